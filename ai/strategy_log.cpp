// The diagnostic dump of both group tables. Its lines are the developers' own, in
// their language, drawn with the DOS box characters 0xB1 (shade), 0xFA (dot) and 0xEC.
#include "ai/groups.h"
#include "ai/work.h"
#include "battle/state/battle_state.h"
#include "host/dos.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Single bytes above 0x7F, so the log must be read in a DOS code page and not as UTF-8.
const char SHADE = '\xB1', DOT = '\xFA', SPOTTED_MARK = '\xEC';
const int RULE_WIDTH = 64;

void line(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void line(std::string& out, const char* format, ...) {
    // Text beyond 255 characters is cut off; the line end is added afterwards, so a cut line still
    // ends properly.
    char buf[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    out += buf;
    out += '\n';
}

// n must not be negative: the cast would turn it into a huge length.
std::string dots(int n) {
    return std::string(static_cast<size_t>(n), DOT);
}

// The 0xFF of a group without such a unit fails the range test and prints as question marks.
const char* unit_name(int slot) {
    return slot >= 0 && slot < BATTLE_UNIT_SLOTS ? battle_units[slot].name : "????";
}

// The group of an order's target unit; 0 for a target outside the table.
int target_group(uint16_t field) {
    // Only the low byte counts, read as signed: 0xFFFF becomes -1 and so group 0.
    int u = ai_field_unit(field);
    return u < 0 ? 0 : battle_units[u].ai_group;
}

// What the target field means depends on the order: a unit slot for 2, 3, 7 and 9, a cell for 10.
// Orders 11 and 14 name the unit to attack in target2 instead. Units are turned into their group
// as it is now, so the printed number follows a unit that has changed groups.
std::string order_text(const AiGroup& g) {
    char buf[96];
    switch (g.order) {
    case 1: return "NAHODNY POHYB";
    case 2: std::snprintf(buf, sizeof buf, "VOLNY UTOK na skupinu c.%d", target_group(g.target)); return buf;
    case 3:
        std::snprintf(buf, sizeof buf, "VIAZANY UTOK na skupinu c.%d", target_group(g.target));
        return buf;
    case 4: return "STATICKA OBRANA";
    case 5: return "POHYBLIVA OBRANA";
    case 6: return "PRIESKUM";
    case 7:
        std::snprintf(buf, sizeof buf, "SPOJENIE SA so skupinou c.%d", target_group(g.target));
        return buf;
    case 8: return "USTUP";
    case 9:
        std::snprintf(buf, sizeof buf, "PRIESKUM DO HLBKY skupiny c.%d", target_group(g.target));
        return buf;
    case 10: std::snprintf(buf, sizeof buf, "PRESUN NA MIESTO s indexom %d", g.target); return buf;
    case 11:
        std::snprintf(buf, sizeof buf, "PRESUN S UTOKOM NA SKUPINU c.%d", target_group(g.target2));
        return buf;
    case 12: return "SEBEVRAZEDNA OBRANA";
    case 13: return "CAKANIE NA KONTAKT";
    case 14:
        std::snprintf(buf, sizeof buf, "KAMIKAZE PRESUN S UTOKOM NA SKUPINU c.%d", target_group(g.target2));
        return buf;
    // Order 0 and every value above 14 end here.
    default: return "ZIADEN ROZKAZ";
    }
}

void write_heading(std::string& out) {
    const std::string rule(RULE_WIDTH, SHADE);
    out += '\n';
    out += rule + '\n';
    char turn[32];
    std::snprintf(turn, sizeof turn, "TURN - %04u", battle_turn);
    // The parts add up to the rule's width: 2 + 25 + 11 + 24 + 2 = 64, with the 11 for a turn of
    // up to four digits, such as TURN - 0012. Changing the text means changing the blanks.
    out += std::string(2, SHADE) + std::string(25, ' ') + turn + std::string(24, ' ') +
           std::string(2, SHADE) + '\n';
    out += rule + '\n';
}

void write_enemy_groups(std::string& out) {
    int members[BATTLE_SIDE_SPLIT];
    const std::string d4 = dots(4);
    line(out, "Pocet skupin Other Side: %d", static_cast<int>(ai_enemy_group_count));
    // Groups count from 1 because record 0 is unused; the second test stops at the table's end
    // should the count be larger.
    for (uint32_t g = 1; g <= ai_enemy_group_count && g < AI_GROUP_SLOTS; g++) {
        const AiGroup& r = ai_enemy_groups[g];
        line(out, "Skupina c.%d:", static_cast<int>(g));
        // Members are gathered from the unit slots now, while speed, strength and leader are the
        // stored figures, so the two can disagree when the record is older than the last change.
        int n = ai_enemy_members(static_cast<int>(g), members);
        for (int i = 0; i < n; i++)
            line(out, "%s%s - %d", d4.c_str(), battle_units[members[i]].name, members[i]);
        line(out, "%sRychlost skupiny: %d policok za kolo", d4.c_str(), r.speed);
        line(out, "%sSila skupiny: %d", d4.c_str(), r.strength);
        line(out, "%sNajsilnejsia jednotka: %s", d4.c_str(), unit_name(r.strongest));
        line(out, "%sVodca skupiny: %s", d4.c_str(), unit_name(r.leader));
        line(out, "%sRozkaz skupiny: %s", d4.c_str(), order_text(r).c_str());
    }
}

void write_player_groups(std::string& out) {
    int members[BATTLE_SIDE_SPLIT];
    const std::string d4 = dots(4);
    out += std::string(RULE_WIDTH, '-') + '\n';
    line(out, "Pocet skupin Aliancie: %d", static_cast<int>(ai_player_group_count));
    for (uint32_t p = 1; p <= ai_player_group_count && p < AI_GROUP_SLOTS; p++) {
        const AiGroup& r = ai_player_groups[p];
        // Spotted members over all members, both from the record: 2 of 5 prints as (2/5).
        line(out, "Skupina c.%d:  (%d/%d)", static_cast<int>(p), r.spotted_count, r.member_count);
        int n = ai_player_members(static_cast<int>(p), members);
        for (int i = 0; i < n; i++) {
            const BattleUnit& u = battle_units[members[i]];
            // Six marks stand before each name: two dots, the spotted mark, a V when the other
            // side sees the cell, and two dots. The first belongs to the unit and the V to its
            // cell, so either can appear alone; a dot fills the place of a missing one.
            std::string l = dots(2);
            l += ai_has(u, UNIT_SPOTTED) ? SPOTTED_MARK : DOT;
            l += ai_valid_cell(u.cell) && map_cells[u.cell].seen_enemy != 0 ? 'V' : DOT;
            l += dots(2);
            out += l + u.name + '\n';
        }
        line(out, "%sRychlost skupiny: %d policok za kolo", d4.c_str(), r.speed);
        line(out, "%sSila skupiny: %d", d4.c_str(), r.strength);
        line(out, "%sNajsilnejsia jednotka: %s", d4.c_str(), unit_name(r.strongest));
        out += '\n';
    }
}

} // namespace

void ai_write_strategy_log() {
    std::string out;
    write_heading(out);
    write_enemy_groups(out);
    write_player_groups(out);
    // The text is complete before the file is opened, so it goes out in one write behind the
    // earlier dumps. If the file cannot be opened, the dump is dropped without a message.
    int h = dos_open("log\\strategy.log", DOS_OPEN_APPEND);
    if (h < 0) return;
    dos_write(h, out.data(), static_cast<uint32_t>(out.size()));
    dos_close(h);
}

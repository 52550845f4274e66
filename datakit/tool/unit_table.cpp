/*
 * Fills binary UnitType records from a comma-separated text table. A static list ties each column
 * name to a kind and a byte offset in the record; the header row tells where each named column
 * stands, and later rows are checked and copied by offset into the record their type number picks.
 * Rows may come in any order, but every type must appear exactly once. Reading stops at the first
 * fault, which may leave the records and the used marks partly filled.
 */
#include "datakit/tool/unit_table.h"

#include <cstddef>
#include <cstring>
#include <fstream>
#include <sstream>

// Indexed by type number. Each read that can open its file resizes and clears it; a failed open
// leaves the earlier marks in place.
std::vector<bool> unit_table_used;

namespace {

// For the three number kinds this decides both the accepted range and how many bytes are written.
enum Kind { TEXT, U8, U16, I32 };
struct Column {
    const char* name;
    Kind kind;
    size_t offset;
    size_t size; // text field size, terminating zero included
};

#define TEXT_COL(n, f)                                                                                       \
    { n, TEXT, offsetof(UnitType, f), sizeof(UnitType::f) }
#define NUM_COL(n, k, off)                                                                                   \
    { n, k, off, 0 }
// The offsets inside a WeaponPictures are literals: texts of 9, 6 and 9 bytes at 0, 9 and 15, then
// one byte at 24. They must change together with that struct. With i = 1, w1_impact lies one whole
// WeaponPictures plus 15 bytes into weapons.
#define WEAPON_COLS(i)                                                                                       \
    {"w" #i "_muzzle", TEXT, offsetof(UnitType, weapons) + i * sizeof(WeaponPictures), 9},                   \
        {"w" #i "_fire_anim", TEXT, offsetof(UnitType, weapons) + i * sizeof(WeaponPictures) + 9, 6},        \
        {"w" #i "_impact", TEXT, offsetof(UnitType, weapons) + i * sizeof(WeaponPictures) + 15, 9}, {        \
        "w" #i "_fire_frames", U8, offsetof(UnitType, weapons) + i * sizeof(WeaponPictures) + 24, 0          \
    }

// The order here is independent of the order in the table, since the header is matched by name. An
// entry added here makes its column mandatory in every table.
const Column COLUMNS[] = {
    // The name keeps to 27 characters: the field's last 9 bytes hold the info name.
    {"name", TEXT, offsetof(UnitType, name), UNIT_TYPE_INFO_OFFSET},
    TEXT_COL("graphics", graphics),
    TEXT_COL("turret_graphics", turret_graphics),
    TEXT_COL("portrait", portrait),
    NUM_COL("class_bits", U8, offsetof(UnitType, class_bits)),
    NUM_COL("ap_max", U8, offsetof(UnitType, ap_max)),
    NUM_COL("anim_frames", U8, offsetof(UnitType, anim_frames)),
    NUM_COL("ap_step", U8, offsetof(UnitType, ap_step)),
    NUM_COL("strength_max", U8, offsetof(UnitType, strength_max)),
    NUM_COL("attack_0", U8, offsetof(UnitType, attack) + 0),
    NUM_COL("attack_1", U8, offsetof(UnitType, attack) + 1),
    NUM_COL("attack_2", U8, offsetof(UnitType, attack) + 2),
    NUM_COL("attack_3", U8, offsetof(UnitType, attack) + 3),
    NUM_COL("defence", U8, offsetof(UnitType, defence)),
    NUM_COL("type_byte_68", U8, offsetof(UnitType, type_byte_68)),
    NUM_COL("initiative", U8, offsetof(UnitType, initiative)),
    NUM_COL("weapon_range", U8, offsetof(UnitType, weapon_range)),
    NUM_COL("combat_flags", U8, offsetof(UnitType, combat_flags)),
    NUM_COL("combat_flags_2", U8, offsetof(UnitType, combat_flags_2)),
    NUM_COL("ap_attack", U8, offsetof(UnitType, ap_attack)),
    WEAPON_COLS(0),
    WEAPON_COLS(1),
    WEAPON_COLS(2),
    NUM_COL("projectile_flags", U8, offsetof(UnitType, projectile_flags)),
    TEXT_COL("projectile", projectile),
    NUM_COL("ability", U16, offsetof(UnitType, ability)),
    TEXT_COL("morph_anim", morph_anim),
    NUM_COL("morph_frames", U8, offsetof(UnitType, morph_frames)),
    NUM_COL("ability_ap", U8, offsetof(UnitType, ability_ap)),
    NUM_COL("ability_radius", U8, offsetof(UnitType, ability_radius)),
    NUM_COL("ability_param_a", U8, offsetof(UnitType, ability_param_a)),
    NUM_COL("ability_param_b", U8, offsetof(UnitType, ability_param_b)),
    NUM_COL("sight", U8, offsetof(UnitType, sight)),
    NUM_COL("figures", U8, offsetof(UnitType, figures)),
    NUM_COL("entrench_delay", U8, offsetof(UnitType, entrench_delay)),
    TEXT_COL("death_anim", death_anim),
    NUM_COL("death_frames", U8, offsetof(UnitType, death_frames)),
    NUM_COL("blast_attack", U8, offsetof(UnitType, blast_attack)),
    NUM_COL("blast_attack_1", U8, offsetof(UnitType, blast_attack_1)),
    NUM_COL("destruction", U16, offsetof(UnitType, destruction)),
    NUM_COL("destruction_param", U16, offsetof(UnitType, destruction_param)),
    NUM_COL("engine_sound", U8, offsetof(UnitType, engine_sound)),
    NUM_COL("weapon_sound_0", U8, offsetof(UnitType, weapon_sounds) + 0),
    NUM_COL("weapon_sound_1", U8, offsetof(UnitType, weapon_sounds) + 1),
    NUM_COL("weapon_sound_2", U8, offsetof(UnitType, weapon_sounds) + 2),
    NUM_COL("sound_z", U8, offsetof(UnitType, sound_z)),
    NUM_COL("sound_s", U8, offsetof(UnitType, sound_s)),
    NUM_COL("sound_h", U8, offsetof(UnitType, sound_h)),
    NUM_COL("exp_t1", I32, offsetof(UnitType, exp_t1)),
    NUM_COL("exp_t2", I32, offsetof(UnitType, exp_t2)),
    {"info", TEXT, offsetof(UnitType, name) + UNIT_TYPE_INFO_OFFSET, UNIT_TYPE_INFO_SIZE},
};

// Knows no quoting, so a text cell cannot contain a comma.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::string cell;
    std::istringstream s(line);
    while (std::getline(s, cell, ',')) out.push_back(cell);
    // getline yields nothing after a final comma, so the empty last cell is added by hand: "a,b,"
    // gives three cells, not two.
    if (!line.empty() && line.back() == ',') out.push_back("");
    return out;
}

// Base 0 also accepts hexadecimal and octal: "0x10" is 16, but "010" is 8. The whole cell must be
// used up, so "12x" fails. A number too large for long long comes back as that type's limit, which
// the callers' range checks refuse.
bool parse_number(const std::string& s, long long& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtoll(s.c_str(), &end, 0);
    return end && *end == 0;
}

} // namespace

bool unit_table_read(const std::string& path, std::vector<UnitType>& types, std::string& error) {
    std::ifstream f(path);
    if (!f) {
        error = "cannot read " + path;
        return false;
    }
    // Text cells are copied without a terminating zero, so the records must start out zeroed.
    types.assign(UNIT_TYPE_COUNT, UnitType{});
    unit_table_used.assign(UNIT_TYPE_COUNT, false);
    std::vector<bool> seen(UNIT_TYPE_COUNT, false);
    // Entry i belongs to COLUMNS[i]. While this is empty, the next line that is neither blank nor
    // a comment is taken as the header.
    std::vector<int> column_of; // CSV column of each record column
    int type_col = -1, used_col = -1;
    std::string line;
    int line_no = 0;
    auto fail = [&](const std::string& what) {
        error = path + ":" + std::to_string(line_no) + ": " + what;
        return false;
    };
    while (std::getline(f, line)) {
        ++line_no;
        // With CRLF line ends, the carriage return would otherwise stick to the last cell and
        // spoil its name or number.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells = split(line);
        if (column_of.empty()) {
            for (size_t i = 0; i < cells.size(); ++i) {
                if (cells[i] == "type") type_col = static_cast<int>(i);
                if (cells[i] == "used") used_col = static_cast<int>(i);
            }
            if (type_col < 0 || used_col < 0) return fail("the header needs the columns type and used");
            for (const Column& c : COLUMNS) {
                int at = -1;
                for (size_t i = 0; i < cells.size(); ++i)
                    if (cells[i] == c.name) at = static_cast<int>(i);
                if (at < 0) return fail(std::string("the header has no column ") + c.name);
                column_of.push_back(at);
            }
            // All needed names have been found by now, so an equal count also rules out a repeated
            // column.
            if (cells.size() != std::size(COLUMNS) + 2) return fail("the header has unknown columns");
            continue;
        }
        // Keeps the lookups through type_col, used_col and column_of within the row.
        if (cells.size() != std::size(COLUMNS) + 2) return fail("wrong number of cells");
        long long t, used;
        if (!parse_number(cells[type_col], t) || t < 0 || t >= UNIT_TYPE_COUNT)
            return fail("bad type number");
        if (seen[t]) return fail("type " + std::to_string(t) + " given twice");
        seen[t] = true;
        if (!parse_number(cells[used_col], used) || (used != 0 && used != 1))
            return fail("used must be 0 or 1");
        unit_table_used[t] = used == 1;
        auto* rec = reinterpret_cast<unsigned char*>(&types[t]);
        for (size_t i = 0; i < std::size(COLUMNS); ++i) {
            const Column& c = COLUMNS[i];
            const std::string& cell = cells[column_of[i]];
            if (c.kind == TEXT) {
                // One byte stays free for the terminator: w0_fire_anim has size 6 and takes at
                // most 5 characters.
                if (cell.size() > c.size - 1)
                    return fail(std::string(c.name) + " \"" + cell + "\" is longer than " +
                                std::to_string(c.size - 1));
                std::memcpy(rec + c.offset, cell.data(), cell.size());
                continue;
            }
            long long v;
            long long lo = c.kind == I32 ? INT32_MIN : 0;
            long long hi = c.kind == U8 ? 255 : c.kind == U16 ? 65535 : INT32_MAX;
            if (!parse_number(cell, v) || v < lo || v > hi)
                return fail(std::string(c.name) + " \"" + cell + "\" is out of range");
            size_t width = c.kind == U8 ? 1 : c.kind == U16 ? 2 : 4;
            // The range check makes this lossless; -1 in an I32 column becomes 0xFFFFFFFF, the
            // same four bytes. The copy takes the first width bytes of u, so 300 in a U16 column
            // is stored as 2C 01.
            uint32_t u = static_cast<uint32_t>(v);
            std::memcpy(rec + c.offset, &u, width); // little-endian, as the record lies in the file
        }
    }
    // Also catches a file without a header or rows, which is reported as type 0 missing.
    for (int t = 0; t < UNIT_TYPE_COUNT; ++t)
        if (!seen[t]) {
            error = path + ": type " + std::to_string(t) + " is missing";
            return false;
        }
    return true;
}

// The values column of a battle unit, as the battle's screen and the army record's
// screen both draw it: the same values and texts, each screen with its own rows.
#include "battleview/unit_info.h"

#include "battle/combat.h"
#include "battle/state/records.h"
#include "battle/stats.h"
#include "campaign/state/records.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

enum : uint8_t { NAME_COLOUR = 253, LINE_COLOUR = 248, VALUE_LINE_COLOUR = 247 };
enum {
    NAME_Y = 8,
    LABEL_X = 20,
    LINE_STEP = 13, // the lines under a heading, and the lines at the column's top
    STRENGTH_LINES = 4,
    POINTS_LINES = 4,
    ATTACK_CLASSES = 3,
    // Info texts.
    T_CLASS_PLAIN = 1,
    T_CLASS_ARMOURED = 2,
    T_CLASS_FLYING = 3,
    T_STRENGTH = 4,
    T_STRENGTH_NOW = 5,
    T_MORALE = 9,
    T_RANK = 10,
    T_EXPERIENCE = 11,
    T_SIGHT = 12,
    T_AP = 13,
    T_AP_FIRST = 14,
    T_ATTACK = 18,
    T_ATTACK_0 = 19,
    T_DEFENCE = 22,
    T_NEXT_RANK = 23,
    T_RANGE = 24,
    T_ATTACK_OBJECTS = 25,
    T_ENTRENCHMENT = 28,
    T_OFFICERS = 30,
    T_ARMY_ACTIVE = 33,
    T_ARMY_INACTIVE = 34,
    T_NO_ARMY = 35,
};

// Where a column puts its rows.
struct Layout {
    int32_t class_y;    // the class line; the type's name 13 below, the army state 26 below
    bool army_state;    // the army state line (active, inactive, no army)
    int32_t value_x;    // the lines under a heading, 13 apart from 13 below it
    int32_t strength_y; // the headings
    int32_t points_y;
    int32_t rank_y;    // rank, experience, next rank, morale, sight, range, entrenchment
    int32_t rank_step; // and defence, rank_step apart
    int32_t attack_y;  // the three classes, then the attack on objects
    int32_t officers_y;
    bool formation_part;    // the totals "%d (+%d+%d)" with the formation part, else "%d (+%d)"
    bool turn_points_first; // between battles the first points line shows the turn's points too
};
// By UnitInfoColumn: class, army state, value x, strength, points, rank, rank step,
// attack, officers, formation part, turn's points first.
constexpr Layout LAYOUTS[] = {
    {22, true, 40, 64, 130, 196, 14, 308, 374, true, false},
    {23, false, 30, 52, 119, 186, 15, 306, 373, false, true},
};
static_assert(std::size(LAYOUTS) == UNITINFO_COLUMN_ARMY + 1);

struct Value {
    char text[48];
};

Value number(int32_t v) {
    Value out;
    std::snprintf(out.text, sizeof out.text, "%d", int(v));
    return out;
}

// The total, the level part and, where the layout shows it, the formation part.
Value total(const Layout& l, const StatParts& p) {
    Value out;
    const int32_t sum = p.base + p.equipment + p.formation + p.level;
    if (l.formation_part)
        std::snprintf(out.text, sizeof out.text, "%d (+%d+%d)", sum, p.level, p.formation);
    else
        std::snprintf(out.text, sizeof out.text, "%d (+%d)", sum, p.level);
    return out;
}

void draw_value(int32_t row, int32_t x, uint8_t colour, int32_t label, const Value& v) {
    unitinfo_column_value(row, x, colour, unitinfo_text(label), v.text);
}

void draw_names(const Layout& l, const BattleUnit& u, int32_t army) {
    char name[sizeof u.name + 1];
    std::snprintf(name, sizeof name, "%.*s", int(strnlen(u.name, sizeof u.name)), u.name);
    unitinfo_column_centred(NAME_Y, NAME_COLOUR, name);
    const int32_t kind = (u.class_bits & CLASS_FLYING)     ? T_CLASS_FLYING
                         : (u.class_bits & CLASS_TARGET_1) ? T_CLASS_ARMOURED
                                                           : T_CLASS_PLAIN;
    unitinfo_column_line(l.class_y, LABEL_X, LINE_COLOUR, unitinfo_text(kind));
    const UnitType& t = battle_unit_type(u);
    char type_name[UNIT_TYPE_INFO_OFFSET + 1];
    std::snprintf(type_name, sizeof type_name, "%.*s", int(strnlen(t.name, UNIT_TYPE_INFO_OFFSET)), t.name);
    unitinfo_column_line(l.class_y + LINE_STEP, LABEL_X, LINE_COLOUR, type_name);
    if (!l.army_state) return;
    const int32_t state = army < 0                                 ? T_NO_ARMY
                          : (army_units[army].flags & ARMY_ACTIVE) ? T_ARMY_ACTIVE
                                                                   : T_ARMY_INACTIVE;
    unitinfo_column_line(l.class_y + 2 * LINE_STEP, LABEL_X, VALUE_LINE_COLOUR, unitinfo_text(state));
}

void draw_strength_and_points(const Layout& l, const BattleUnit& u, bool hide_points) {
    unitinfo_column_heading(l.strength_y, LABEL_X, LINE_COLOUR, unitinfo_text(T_STRENGTH));
    const int32_t strengths[STRENGTH_LINES] = {u.strength, u.strength_max, u.strength_reserve,
                                               int32_t(u.strength_max) - u.strength - u.strength_reserve};
    for (int32_t i = 0; i < STRENGTH_LINES; ++i)
        draw_value(l.strength_y + LINE_STEP * (1 + i), l.value_x, VALUE_LINE_COLOUR, T_STRENGTH_NOW + i,
                   number(strengths[i]));
    unitinfo_column_heading(l.points_y, LABEL_X, LINE_COLOUR, unitinfo_text(T_AP));
    const int32_t points[POINTS_LINES] = {l.turn_points_first ? u.ap_max : u.ap, u.ap_max, u.ap_attack,
                                          u.ap_step};
    for (int32_t i = 0; i < POINTS_LINES; ++i) {
        Value v = number(points[i]);
        if (hide_points) std::snprintf(v.text, sizeof v.text, "?");
        draw_value(l.points_y + LINE_STEP * (1 + i), l.value_x, VALUE_LINE_COLOUR, T_AP_FIRST + i, v);
    }
}

void draw_ranks_and_defence(const Layout& l, const BattleUnit& u, int32_t unit) {
    const UnitType& t = battle_unit_type(u);
    Value next_rank;
    if (u.rank >= STATS_MAX_RANK)
        std::snprintf(next_rank.text, sizeof next_rank.text, "-");
    else
        next_rank = number(stats_calc_rank_threshold(t, u.rank + 2));
    const struct {
        int32_t label;
        Value value;
    } lines[] = {
        {T_RANK, number(u.rank + 1)},
        {T_EXPERIENCE, number(u.experience)},
        {T_NEXT_RANK, next_rank},
        {T_MORALE, number(int8_t(u.morale))},
        {T_SIGHT, number(u.sight)},
        {T_RANGE, number(u.weapon_range)},
        {T_ENTRENCHMENT, number(u.entrenchment)},
        {T_DEFENCE, total(l, stats_get_defence_parts(unit))},
    };
    int32_t row = l.rank_y;
    for (const auto& line : lines) {
        draw_value(row, LABEL_X, LINE_COLOUR, line.label, line.value);
        row += l.rank_step;
    }
}

void draw_attacks(const Layout& l, int32_t unit) {
    unitinfo_column_heading(l.attack_y, LABEL_X, LINE_COLOUR, unitinfo_text(T_ATTACK));
    for (int32_t c = 0; c < ATTACK_CLASSES; ++c)
        draw_value(l.attack_y + LINE_STEP * (1 + c), l.value_x, VALUE_LINE_COLOUR, T_ATTACK_0 + c,
                   total(l, stats_get_attack_parts(unit, c)));
    draw_value(l.attack_y + LINE_STEP * (1 + ATTACK_CLASSES), l.value_x, VALUE_LINE_COLOUR, T_ATTACK_OBJECTS,
               number(combat_get_attack(unit, TARGET_CLASS_OBJECT)));
}

void draw_officers(const Layout& l, int32_t unit, int32_t army) {
    // Only the slots an army record can stand in show the officers' heading.
    if (unit >= ARMY_UNIT_COUNT) return;
    unitinfo_column_heading(l.officers_y, LABEL_X, LINE_COLOUR, unitinfo_text(T_OFFICERS));
    if (army < 0 || !(army_units[army].flags & ARMY_ACTIVE)) return;
    int32_t row = l.officers_y + LINE_STEP;
    for (const Commander& c : commanders) {
        if (!(c.flags & COMMANDER_EXISTS) || c.unit != army) continue;
        const char* rank = c.rank < RANK_RECORD_COUNT ? rank_records[c.rank].short_name : "";
        char line[64];
        std::snprintf(line, sizeof line, "%.*s %.*s", int(strnlen(rank, sizeof rank_records[0].short_name)),
                      rank, int(strnlen(c.name, sizeof c.name)), c.name);
        unitinfo_column_line(row, l.value_x, VALUE_LINE_COLOUR, line);
        row += LINE_STEP;
    }
}

} // namespace

void unitinfo_draw_column(UnitInfoColumn column, int32_t unit, int32_t army, bool hide_points) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return;
    const Layout& layout = LAYOUTS[column];
    if (army >= ARMY_UNIT_COUNT) army = -1; // no record: army_units has no such entry
    const BattleUnit& u = battle_units[unit];
    unitinfo_column_begin();
    draw_names(layout, u, army);
    draw_strength_and_points(layout, u, hide_points);
    draw_ranks_and_defence(layout, u, unit);
    draw_attacks(layout, unit);
    draw_officers(layout, unit, army);
    unitinfo_column_end();
}

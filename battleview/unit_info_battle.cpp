// The unit information screen on a battle unit: the side's units it steps through,
// the rename of a unit with an army record, and the unit's values column.
#include "battleview/unit_info.h"

#include "battle/combat.h"
#include "battle/state/records.h"
#include "battle/stats.h"
#include "campaign/state/records.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"

#include <cstdio>
#include <cstring>

namespace {

enum : uint8_t { NAME_COLOUR = 253, LINE_COLOUR = 248, VALUE_LINE_COLOUR = 247 };
enum {
    SIDE_SLOTS = BATTLE_SIDE_SPLIT,
    LABEL_X = 20,
    VALUE_X = 40,
    OFFICER_STEP = 13,
    // Info texts.
    T_CLASS_PLAIN = 1,
    T_CLASS_ARMOURED = 2,
    T_CLASS_FLYING = 3,
    T_STRENGTH = 4,
    T_STRENGTH_NOW = 5,
    T_STRENGTH_MAX = 6,
    T_STRENGTH_RESERVE = 7,
    T_STRENGTH_LOST = 8,
    T_MORALE = 9,
    T_RANK = 10,
    T_EXPERIENCE = 11,
    T_SIGHT = 12,
    T_AP = 13,
    T_AP_NOW = 14,
    T_AP_TURN = 15,
    T_AP_ATTACK = 16,
    T_AP_STEP = 17,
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

bool in_use(int32_t slot) {
    return battle_units[slot].slot_id != 0;
}
// A unit the player may look at: his own in use, the other side's in use and seen.
bool shown(int32_t slot) {
    if (!in_use(slot)) return false;
    return battle_is_player_slot(slot) || (battle_units[slot].flags & UNIT_VISIBLE);
}
int32_t side_base(int32_t unit) {
    return battle_is_player_slot(unit) ? 0 : int32_t(BATTLE_SIDE_SPLIT);
}
// The army record of a unit, -1 none (the index checked against the army).
int32_t army_of(int32_t unit) {
    const uint16_t index = battle_units[unit].army_index;
    if (!battle_is_player_slot(unit) || (index & ARMY_INDEX_NONE) || index >= ARMY_UNIT_COUNT) return -1;
    return index;
}

int32_t battle_type_of(int32_t unit) {
    return battle_units[unit].type;
}
int32_t battle_count_shown(int32_t unit) {
    int32_t n = 0;
    for (int32_t s = side_base(unit); s < side_base(unit) + SIDE_SLOTS; ++s) n += shown(s);
    return n;
}
int32_t battle_step(int32_t unit, int32_t direction) {
    const int32_t base = side_base(unit);
    for (int32_t i = 1; i <= SIDE_SLOTS; ++i) {
        const int32_t s = base + ((unit - base + direction * i) % SIDE_SLOTS + SIDE_SLOTS) % SIDE_SLOTS;
        if (shown(s)) return s;
    }
    return unit;
}
bool battle_may_rename(int32_t unit) {
    return battle_is_player_slot(unit) && !(battle_units[unit].army_index & ARMY_INDEX_NONE);
}
// The other side's types the campaign has not met show no description.
bool battle_hides_text(int32_t unit) {
    const int32_t type = battle_units[unit].type;
    if (battle_is_player_slot(unit)) return false;
    return type < 0 || type >= CAMPAIGN_UNIT_TYPES || !(unit_type_availability[type] & UNIT_TYPE_AVAILABLE);
}
void battle_rename(int32_t unit) {
    unitinfo_draw_name_list(battle_units[unit].name);
}

void number(char* out, size_t size, int32_t v) {
    std::snprintf(out, size, "%d", int(v));
}
// Total and two parts: "%d (+%d+%d)".
void parts(char* out, size_t size, const StatParts& p) {
    std::snprintf(out, size, "%d (+%d+%d)", p.base + p.equipment + p.formation + p.level, p.level,
                  p.formation);
}

void draw_officers(int32_t unit) {
    if (unit >= ARMY_UNIT_COUNT) return;
    unitinfo_column_heading(374, LABEL_X, LINE_COLOUR, unitinfo_text(T_OFFICERS));
    const int32_t army = army_of(unit);
    if (army < 0 || !(army_units[army].flags & ARMY_ACTIVE)) return;
    int32_t row = 387;
    for (const Commander& c : commanders) {
        if (!(c.flags & COMMANDER_EXISTS) || c.unit != army) continue;
        const char* rank = c.rank < RANK_RECORD_COUNT ? rank_records[c.rank].short_name : "";
        char line[64];
        std::snprintf(line, sizeof line, "%.*s %.*s", int(strnlen(rank, sizeof rank_records[0].short_name)),
                      rank, int(strnlen(c.name, sizeof c.name)), c.name);
        unitinfo_column_line(row, VALUE_X, VALUE_LINE_COLOUR, line);
        row += OFFICER_STEP;
    }
}

} // namespace

const UnitInfoSide unitinfo_battle_side = {
    true, battle_type_of,    battle_count_shown,   battle_step,   battle_may_rename,
    true, battle_hides_text, unitinfo_draw_values, battle_rename,
};

int32_t unitinfo_run_screen(int32_t unit) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return -1;
    return unitinfo_run(unitinfo_battle_side, unit);
}

void unitinfo_draw_values(int32_t unit) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return;
    const BattleUnit& u = battle_units[unit];
    const UnitType& t = battle_unit_type(u);
    const bool own = battle_is_player_slot(unit);
    char v[48];
    unitinfo_column_begin();
    char name[sizeof u.name + 1];
    std::snprintf(name, sizeof name, "%.*s", int(strnlen(u.name, sizeof u.name)), u.name);
    unitinfo_column_centred(8, NAME_COLOUR, name);
    const int32_t kind = (u.class_bits & CLASS_FLYING)     ? T_CLASS_FLYING
                         : (u.class_bits & CLASS_TARGET_1) ? T_CLASS_ARMOURED
                                                           : T_CLASS_PLAIN;
    unitinfo_column_line(22, LABEL_X, LINE_COLOUR, unitinfo_text(kind));
    char type_name[UNIT_TYPE_INFO_OFFSET + 1];
    std::snprintf(type_name, sizeof type_name, "%.*s", int(strnlen(t.name, UNIT_TYPE_INFO_OFFSET)), t.name);
    unitinfo_column_line(35, LABEL_X, LINE_COLOUR, type_name);
    const int32_t army = army_of(unit);
    const int32_t state = army < 0                                 ? T_NO_ARMY
                          : (army_units[army].flags & ARMY_ACTIVE) ? T_ARMY_ACTIVE
                                                                   : T_ARMY_INACTIVE;
    unitinfo_column_line(48, LABEL_X, VALUE_LINE_COLOUR, unitinfo_text(state));
    unitinfo_column_heading(64, LABEL_X, LINE_COLOUR, unitinfo_text(T_STRENGTH));
    const int32_t strengths[4] = {u.strength, u.strength_max, u.strength_reserve,
                                  int32_t(u.strength_max) - u.strength - u.strength_reserve};
    for (int32_t i = 0; i < 4; ++i) {
        number(v, sizeof v, strengths[i]);
        unitinfo_column_value(77 + 13 * i, VALUE_X, VALUE_LINE_COLOUR, unitinfo_text(T_STRENGTH_NOW + i), v);
    }
    unitinfo_column_heading(130, LABEL_X, LINE_COLOUR, unitinfo_text(T_AP));
    const int32_t points[4] = {u.ap, u.ap_max, u.ap_attack, u.ap_step};
    for (int32_t i = 0; i < 4; ++i) {
        // The other side's action points stay hidden.
        if (own)
            number(v, sizeof v, points[i]);
        else
            std::snprintf(v, sizeof v, "?");
        unitinfo_column_value(143 + 13 * i, VALUE_X, VALUE_LINE_COLOUR, unitinfo_text(T_AP_NOW + i), v);
    }
    number(v, sizeof v, u.rank + 1);
    unitinfo_column_value(196, LABEL_X, LINE_COLOUR, unitinfo_text(T_RANK), v);
    number(v, sizeof v, u.experience);
    unitinfo_column_value(210, LABEL_X, LINE_COLOUR, unitinfo_text(T_EXPERIENCE), v);
    if (u.rank >= STATS_MAX_RANK)
        std::snprintf(v, sizeof v, "-");
    else
        number(v, sizeof v, stats_calc_rank_threshold(t, u.rank + 2));
    unitinfo_column_value(224, LABEL_X, LINE_COLOUR, unitinfo_text(T_NEXT_RANK), v);
    number(v, sizeof v, int8_t(u.morale));
    unitinfo_column_value(238, LABEL_X, LINE_COLOUR, unitinfo_text(T_MORALE), v);
    number(v, sizeof v, u.sight);
    unitinfo_column_value(252, LABEL_X, LINE_COLOUR, unitinfo_text(T_SIGHT), v);
    number(v, sizeof v, u.weapon_range);
    unitinfo_column_value(266, LABEL_X, LINE_COLOUR, unitinfo_text(T_RANGE), v);
    number(v, sizeof v, u.entrenchment);
    unitinfo_column_value(280, LABEL_X, LINE_COLOUR, unitinfo_text(T_ENTRENCHMENT), v);
    parts(v, sizeof v, stats_get_defence_parts(unit));
    unitinfo_column_value(294, LABEL_X, LINE_COLOUR, unitinfo_text(T_DEFENCE), v);
    unitinfo_column_heading(308, LABEL_X, LINE_COLOUR, unitinfo_text(T_ATTACK));
    for (int32_t c = 0; c < 3; ++c) {
        parts(v, sizeof v, stats_get_attack_parts(unit, c));
        unitinfo_column_value(321 + 13 * c, VALUE_X, VALUE_LINE_COLOUR, unitinfo_text(T_ATTACK_0 + c), v);
    }
    number(v, sizeof v, combat_get_attack(unit, TARGET_CLASS_OBJECT));
    unitinfo_column_value(360, VALUE_X, VALUE_LINE_COLOUR, unitinfo_text(T_ATTACK_OBJECTS), v);
    draw_officers(unit);
    unitinfo_column_end();
}

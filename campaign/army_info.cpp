#include "campaign/army_info.h"

#include "battle/combat.h"
#include "battle/command.h"
#include "battle/state/records.h"
#include "battle/stats.h"
#include "battle/units.h"
#include "campaign/state/records.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"

#include <cstdio>
#include <cstring>

namespace {

enum : uint8_t { NAME_COLOUR = 253, LINE_COLOUR = 248, VALUE_LINE_COLOUR = 247 };
enum {
    TEMPORARY_SLOT = 0,
    LABEL_X = 20,
    VALUE_X = 30,
    LINE_STEP = 13,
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
};

bool in_army(int32_t slot) {
    return army_units[slot].flags != 0;
}

int32_t army_type_of(int32_t slot) {
    return army_units[slot].type;
}
bool always(int32_t) {
    return true;
}
bool never(int32_t) {
    return false;
}
void army_rename(int32_t slot) {
    armyinfo_rename_dialog(slot);
}

const UnitInfoSide ARMY_SIDE = {
    false, army_type_of, armyinfo_count_shown,     armyinfo_step, always,
    false, never,        armyinfo_draw_type_stats, army_rename,
};

// The record's unit in battle slot 0, alone on the player's side.
void build_temporary_unit(int32_t army_slot) {
    for (int32_t s = 0; s < BATTLE_SIDE_SPLIT; ++s) battle_units[s].slot_id = 0;
    battle_create_unit_from_army(TEMPORARY_SLOT, army_slot, 0);
    battle_units[TEMPORARY_SLOT].slot_id = TEMPORARY_SLOT + 1;
    command_build_hierarchy();
    stats_update_unit(TEMPORARY_SLOT);
}

void number(char* out, size_t size, int32_t v) {
    std::snprintf(out, size, "%d", int(v));
}
// The total and the rank part: "%d (+%d)".
void total_and_rank(char* out, size_t size, const StatParts& p) {
    std::snprintf(out, size, "%d (+%d)", p.base + p.equipment + p.formation + p.level, p.level);
}

void draw_officers(int32_t army_slot) {
    unitinfo_column_heading(373, LABEL_X, LINE_COLOUR, unitinfo_text(T_OFFICERS));
    if (!(army_units[army_slot].flags & ARMY_ACTIVE)) return;
    int32_t row = 386;
    for (const Commander& c : commanders) {
        if (!(c.flags & COMMANDER_EXISTS) || c.unit != army_slot) continue;
        const char* rank = c.rank < RANK_RECORD_COUNT ? rank_records[c.rank].short_name : "";
        char line[64];
        std::snprintf(line, sizeof line, "%.*s %.*s", int(strnlen(rank, sizeof rank_records[0].short_name)),
                      rank, int(strnlen(c.name, sizeof c.name)), c.name);
        unitinfo_column_line(row, VALUE_X, VALUE_LINE_COLOUR, line);
        row += LINE_STEP;
    }
}

} // namespace

int32_t armyinfo_count_shown(int32_t army_slot) {
    int32_t n = 0;
    for (int32_t i = 1; i <= ARMY_UNIT_COUNT; ++i) n += in_army((army_slot + i) % ARMY_UNIT_COUNT);
    return n;
}

int32_t armyinfo_step(int32_t army_slot, int32_t direction) {
    for (int32_t i = 1; i <= ARMY_UNIT_COUNT; ++i) {
        const int32_t s = ((army_slot + direction * i) % ARMY_UNIT_COUNT + ARMY_UNIT_COUNT) % ARMY_UNIT_COUNT;
        if (in_army(s)) return s;
    }
    return army_slot;
}

bool armyinfo_rename_dialog(int32_t army_slot) {
    if (army_slot < 0 || army_slot >= ARMY_UNIT_COUNT) return false;
    return unitinfo_draw_name_list(army_units[army_slot].name);
}

int32_t armyinfo_run_screen(int32_t army_slot) {
    if (army_slot < 0 || army_slot >= ARMY_UNIT_COUNT) return -1;
    return unitinfo_run(ARMY_SIDE, army_slot);
}

void armyinfo_draw_type_stats(int32_t army_slot) {
    if (army_slot < 0 || army_slot >= ARMY_UNIT_COUNT) return;
    build_temporary_unit(army_slot);
    const BattleUnit& u = battle_units[TEMPORARY_SLOT];
    const UnitType& t = battle_unit_type(u);
    char v[48];
    unitinfo_column_begin();
    char name[sizeof u.name + 1];
    std::snprintf(name, sizeof name, "%.*s", int(strnlen(u.name, sizeof u.name)), u.name);
    unitinfo_column_centred(8, NAME_COLOUR, name);
    const int32_t kind = (u.class_bits & CLASS_FLYING)     ? T_CLASS_FLYING
                         : (u.class_bits & CLASS_TARGET_1) ? T_CLASS_ARMOURED
                                                           : T_CLASS_PLAIN;
    unitinfo_column_line(23, LABEL_X, LINE_COLOUR, unitinfo_text(kind));
    char type_name[UNIT_TYPE_INFO_OFFSET + 1];
    std::snprintf(type_name, sizeof type_name, "%.*s", int(strnlen(t.name, UNIT_TYPE_INFO_OFFSET)), t.name);
    unitinfo_column_line(36, LABEL_X, LINE_COLOUR, type_name);
    unitinfo_column_heading(52, LABEL_X, LINE_COLOUR, unitinfo_text(T_STRENGTH));
    const int32_t strengths[4] = {u.strength, u.strength_max, u.strength_reserve,
                                  int32_t(u.strength_max) - u.strength - u.strength_reserve};
    for (int32_t i = 0; i < 4; ++i) {
        number(v, sizeof v, strengths[i]);
        unitinfo_column_value(65 + LINE_STEP * i, VALUE_X, VALUE_LINE_COLOUR,
                              unitinfo_text(T_STRENGTH_NOW + i), v);
    }
    unitinfo_column_heading(119, LABEL_X, LINE_COLOUR, unitinfo_text(T_AP));
    // Between battles the first line shows the turn's points too.
    const int32_t points[4] = {u.ap_max, u.ap_max, u.ap_attack, u.ap_step};
    for (int32_t i = 0; i < 4; ++i) {
        number(v, sizeof v, points[i]);
        unitinfo_column_value(132 + LINE_STEP * i, VALUE_X, VALUE_LINE_COLOUR, unitinfo_text(T_AP_FIRST + i),
                              v);
    }
    number(v, sizeof v, u.rank + 1);
    unitinfo_column_value(186, LABEL_X, LINE_COLOUR, unitinfo_text(T_RANK), v);
    number(v, sizeof v, u.experience);
    unitinfo_column_value(201, LABEL_X, LINE_COLOUR, unitinfo_text(T_EXPERIENCE), v);
    if (u.rank >= STATS_MAX_RANK)
        std::snprintf(v, sizeof v, "-");
    else
        number(v, sizeof v, stats_calc_rank_threshold(t, u.rank + 2));
    unitinfo_column_value(216, LABEL_X, LINE_COLOUR, unitinfo_text(T_NEXT_RANK), v);
    number(v, sizeof v, int8_t(u.morale));
    unitinfo_column_value(231, LABEL_X, LINE_COLOUR, unitinfo_text(T_MORALE), v);
    number(v, sizeof v, u.sight);
    unitinfo_column_value(246, LABEL_X, LINE_COLOUR, unitinfo_text(T_SIGHT), v);
    number(v, sizeof v, u.weapon_range);
    unitinfo_column_value(261, LABEL_X, LINE_COLOUR, unitinfo_text(T_RANGE), v);
    number(v, sizeof v, u.entrenchment);
    unitinfo_column_value(276, LABEL_X, LINE_COLOUR, unitinfo_text(T_ENTRENCHMENT), v);
    total_and_rank(v, sizeof v, stats_get_defence_parts(TEMPORARY_SLOT));
    unitinfo_column_value(291, LABEL_X, LINE_COLOUR, unitinfo_text(T_DEFENCE), v);
    unitinfo_column_heading(306, LABEL_X, LINE_COLOUR, unitinfo_text(T_ATTACK));
    for (int32_t c = 0; c < 3; ++c) {
        total_and_rank(v, sizeof v, stats_get_attack_parts(TEMPORARY_SLOT, c));
        unitinfo_column_value(319 + LINE_STEP * c, VALUE_X, VALUE_LINE_COLOUR, unitinfo_text(T_ATTACK_0 + c),
                              v);
    }
    number(v, sizeof v, combat_get_attack(TEMPORARY_SLOT, TARGET_CLASS_OBJECT));
    unitinfo_column_value(358, VALUE_X, VALUE_LINE_COLOUR, unitinfo_text(T_ATTACK_OBJECTS), v);
    draw_officers(army_slot);
    unitinfo_column_end();
}

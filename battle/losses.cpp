/*
 * Takes a lost unit off the battle map and settles what depends on it, and provides helpers for
 * flag pictures, random amounts and repeated drawing. battle_remove_destroyed_unit works in a
 * fixed order: the steps that need the unit's type, flags, class or cell run first, and the slot
 * is cleared only after them. For a player's unit with an army record, the officers are then
 * released, which also renews the command bonuses and the values of the player's units.
 */
#include "battle/losses.h"

#include "ai/state/records.h"
#include "battle/command.h"
#include "battle/group_links.h"
#include "battle/sight.h"
#include "battle/state/ai_entries.h"
#include "battle/state/battle_state.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battle/stats.h"
#include "campaign/state/records.h"
#include "gamedata/loaders.h"
#include "gamedata/scripts/mission.h"
#include "gamedata/tables.h"
#include "platform/buffers.h"
#include "platform/rng.h"
#include "platform/ui_help.h"

#include <cstdio>
#include <cstring>

namespace {

enum {
    SPECIAL_UNIT_1 = 48,
    SPECIAL_UNIT_2 = 49,
    FLAT_SHAPE = 1,
    LAST_SHAPE = 13,
    FLAT_FLAGS = 10, // flag pictures of a flat cell; two a slope shape follow them
};

bool valid_cell(int cell) {
    return cell >= 0 && cell < map_width * map_height && cell < MAP_CELL_CAPACITY;
}

// Looks through both sides' sets, so combat_plant_flag can replace a flag of either side.
bool is_flag_object(uint16_t object) {
    for (int i = 0; i < MAP_FLAG_PICTURES; ++i)
        if (object == map_flag_objects[i] || object == map_flag_objects_l[i]) return true;
    return false;
}

// Capped at the table's room, so that the loops over mission_objectives stay inside the array
// whatever count the mission gives.
int objective_count() {
    return mission_objective_count < MISSION_OBJECTIVE_MAX ? mission_objective_count : MISSION_OBJECTIVE_MAX;
}

void lower_reinforcement_budget(const BattleUnit& u) {
    // The field is read as a reinforcement point only with UNIT_REINFORCEMENT set, and its range
    // is checked because it indexes both budget tables.
    if (!(u.flags & UNIT_REINFORCEMENT) || u.reinforcement_point >= REINFORCEMENT_POINTS) return;
    int32_t& first = reinforcement_first_budgets[u.reinforcement_point];
    int32_t& second = reinforcement_second_budgets[u.reinforcement_point];
    // The second budget is touched only once the first is used up, and neither falls below zero: 0
    // and 3 become 0 and 2.
    if (first > 0)
        first--;
    else if (second > 0)
        second--;
}

void mark_protected_unit_lost(int slot) {
    if (slot != SPECIAL_UNIT_1 && slot != SPECIAL_UNIT_2) return;
    for (int i = 0; i < objective_count(); ++i) {
        const MissionObjective& o = mission_objectives[i];
        if ((o.kind == OBJECTIVE_TRANSPORT_UNIT || o.kind == OBJECTIVE_SAVE_UNIT) && o.argument == slot)
            protected_unit_lost = 1;
    }
}

// Independent tests: a unit of several classes counts in each.
void count_loss(int slot, const BattleUnit& u) {
    bool player = battle_is_player_slot(slot);
    if (u.class_bits & CLASS_FLYING)
        (player ? battle_stats.player_flying_lost : battle_stats.enemy_flying_lost)++;
    if (u.class_bits & CLASS_TARGET_1)
        (player ? battle_stats.player_class1_lost : battle_stats.enemy_class1_lost)++;
    if (u.class_bits & CLASS_TARGET_0)
        (player ? battle_stats.player_class0_lost : battle_stats.enemy_class0_lost)++;
}

void fulfil_destroy_unit_objectives(int slot) {
    for (int i = 0; i < objective_count(); ++i) {
        MissionObjective& o = mission_objectives[i];
        // No slot equals -1, so a later unit placed in the same slot cannot match this objective
        // again.
        if (o.kind == OBJECTIVE_DESTROY_UNIT && o.argument == slot) o.argument = -1;
    }
}

void free_cell_level(const BattleUnit& u) {
    if (!valid_cell(u.cell)) return;
    MapCell& c = map_cells[u.cell];
    // Only the unit's own level is cleared; a unit on the other level of the same cell keeps its
    // reference.
    if (u.class_bits & CLASS_FLYING)
        c.air_unit = 0;
    else
        c.ground_unit = 0;
}

void break_summon_links(const BattleUnit& u) {
    // For summoned units and their summoners this field holds the partner's slot, not a
    // reinforcement point. A value outside the slots means there is no partner to update.
    int partner = u.reinforcement_point;
    if (partner >= BATTLE_UNIT_SLOTS) return;
    // The lost unit's role decides which flag the partner gives up: losing the summoned unit frees
    // its summoner, and the reverse below.
    if (u.flags & UNIT_SUMMONED) battle_units[partner].flags &= ~UNIT_SUMMONER;
    if (u.flags & UNIT_SUMMONER) battle_units[partner].flags &= ~UNIT_SUMMONED;
}

// One line a released officer: his rank's short name, his name, the lost text.
void show_officers_lost(const uint8_t* released, int n) {
    message_text[0] = 0;
    size_t used = 0;
    for (int i = 0; i < n; ++i) {
        const Commander& c = commanders[released[i]];
        const char* rank = c.rank < RANK_RECORD_COUNT ? rank_records[c.rank].short_name : "";
        // The precisions stop each copy at the size of its field, so a name that fills its field
        // without a terminator is not read past the end.
        int w = std::snprintf(message_text + used, sizeof message_text - used, "%.*s %.*s %.*s\r\n",
                              static_cast<int>(sizeof rank_records[0].short_name), rank,
                              static_cast<int>(sizeof c.name), c.name, OTHER_TEXT_MAX,
                              other_texts[OTHER_TEXT_OFFICER_LOST]);
        // snprintf returns the length the line needed, so a result reaching the end of the buffer
        // means it was cut. The loop stops there and the notice shows what fitted.
        if (w < 0 || used + static_cast<size_t>(w) >= sizeof message_text) break;
        used += static_cast<size_t>(w);
    }
    battle_view.view_show_notice(message_text);
}

} // namespace

void battle_release_army_officers(int army_index) {
    if (army_index < 0 || army_index >= ARMY_UNIT_COUNT) return;
    uint8_t released[COMMANDER_COUNT];
    int n = command_release_commanders(army_index, released);
    if (n > 0) {
        battle_stats.officers_lost += static_cast<uint32_t>(n);
        show_officers_lost(released, n);
    }
    // Done even when no officer was released. The bonuses are renewed before the values of the
    // player's units are worked out again.
    command_update_bonuses();
    for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s) stats_update_unit(s);
}

void battle_remove_destroyed_unit(int slot) {
    if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
    BattleUnit& u = battle_units[slot];
    const bool player = battle_is_player_slot(slot);
    // Comes first because the flag depends on the unit's class bits and cell.
    combat_plant_flag(slot);
    lower_reinforcement_budget(u);
    if (u.type == UNIT_TYPE_KEY) key_unit_lost = 1;
    mark_protected_unit_lost(slot);
    count_loss(slot, u);
    u.damage = 0;
    if (player) battle_ai.ai_forget_destroyed_unit(slot);
    battle_unlink_from_group(slot);
    ai_player_revealed = 1;
    if (!player) fulfil_destroy_unit_objectives(slot);
    free_cell_level(u);
    break_summon_links(u);
    // The scan is given the slot, so it runs before the slot is cleared below.
    los_scan_window(slot, u.sight, -1, SCAN_SIGHT);
    u.strength = 0;
    u.strength_reserve = 0;
    u.slot_id = 0;
    u.flags = 0;
    // army_index is not among the fields cleared above, so it still names the unit's record here.
    if (player && u.army_index < ARMY_INDEX_NONE && u.army_index < ARMY_UNIT_COUNT) {
        battle_release_army_officers(u.army_index);
        // Cleared after the officers are released; ARMY_ACTIVE goes with the other flags, so the
        // record no longer counts as an active unit.
        army_units[u.army_index].flags = 0;
    }
}

void combat_plant_flag(int slot) {
    if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
    const BattleUnit& u = battle_units[slot];
    if ((u.class_bits & CLASS_FLYING) || !valid_cell(u.cell)) return;
    MapCell& c = map_cells[u.cell];
    // An object that is not a flag keeps its place; an empty cell or an older flag is written
    // over.
    if (c.object != 0 && !is_flag_object(c.object)) return;
    // A shape outside the table would pick an entry past the flag pictures.
    if (c.shape < FLAT_SHAPE || c.shape > LAST_SHAPE) return;
    const uint32_t* set = (u.class_bits & CLASS_FLAG_FIRST_SIDE) ? map_flag_objects : map_flag_objects_l;
    // A flat cell takes one of entries 0 to 9. Each slope shape has a pair after them: shape 2
    // takes 10 or 11, and shape 13 takes 32 or 33.
    int entry = c.shape == FLAT_SHAPE ? static_cast<int>(rng_below(FLAT_FLAGS))
                                      : 2 * c.shape + 6 + static_cast<int>(rng_below(2));
    c.object = static_cast<uint16_t>(set[entry]);
}

int battle_vary_amount(int a) {
    // The division rounds down: 100 gives b = 75 and a band of 50, so the result is 75 to 124,
    // while 1 gives 0 or 1.
    int b = 3 * a / 4;
    int band = 2 * (a - b);
    // A negative band is passed as 0, because the cast would turn it into a huge unsigned range.
    return b + static_cast<int>(rng_below(band > 0 ? static_cast<uint32_t>(band) : 0));
}

void battle_draw_repeated(const ByteRunFrame* sprite, uint32_t address, int32_t count, int32_t step) {
    if (!sprite) return;
    const int64_t pitch = view_geometry.view_pitch;
    // Kept in 64 bits so that large addresses and steps do not overflow before the bounds test.
    int64_t at = int64_t(address) + 48 * pitch + 80;
    for (int32_t i = 0; i < count; ++i, at += step) {
        // Every copy stays inside the work buffer, whatever the geometry.
        int64_t first = at + int64_t(sprite->top) * pitch;
        // The end is exclusive: the start of the last row plus left and width. With top 0, 10
        // rows, pitch 800, left 4 and width 20 it lies 7224 bytes after at.
        int64_t last = at + (int64_t(sprite->top) + sprite->rows - 1) * pitch + sprite->left + sprite->width;
        // Only this copy is skipped; later ones are still tried, since the step may bring them
        // inside the buffer.
        if (first < 0 || last > int64_t(WORK_BUFFER_SIZE)) continue;
        sprite_draw(work_buffer + at, sprite, static_cast<int32_t>(pitch));
    }
}

/*
 * Keeps the list of units still to act as an array without gaps, so dropping a unit moves the next
 * one into its place and a loop that drops entries must not advance its index then. Route searches
 * share one buffer: ai_route fills ai_route_cells, and ai_last_route_cell_marked must read it
 * before the next search overwrites it.
 */
#include "ai/work.h"

#include "battle/movement.h"

uint16_t ai_action_list[AI_ACTION_LIST_ROOM];
uint16_t ai_action_count = 0;
int32_t ai_aggression_offset = 0;
int32_t ai_ratio_offset = 0;
int32_t ai_coordination_mode = 2;
int32_t ai_blocking_cells[AI_BLOCKING_CELL_ROOM];
int32_t ai_blocking_cell_count = 0;
int32_t ai_player_unit_count = 0;
int32_t ai_player_spotted_count = 0;
uint16_t ai_route_start = 0;
uint16_t ai_route_goal = 0;
uint16_t ai_route_rally = 0;
int32_t ai_route_cells[MAP_CELL_CAPACITY];

void ai_list_clear() {
    ai_action_count = 0;
}

// Removes the first match only; a second entry for the same unit would stay.
void ai_list_drop(int unit) {
    for (int i = 0; i < ai_action_count; i++) {
        if (ai_action_list[i] != unit) continue;
        for (int j = i + 1; j < ai_action_count; j++) ai_action_list[j - 1] = ai_action_list[j];
        ai_action_count--;
        return;
    }
}

// A full list ignores the unit without telling the caller; the front insert does the same.
void ai_list_put_back(int unit) {
    if (ai_action_count < AI_ACTION_LIST_ROOM)
        ai_action_list[ai_action_count++] = static_cast<uint16_t>(unit);
}

void ai_list_insert_front(int unit) {
    if (ai_action_count >= AI_ACTION_LIST_ROOM) return;
    // Runs from the back so that no entry is overwritten before it has been copied.
    for (int j = ai_action_count; j > 0; j--) ai_action_list[j] = ai_action_list[j - 1];
    ai_action_list[0] = static_cast<uint16_t>(unit);
    ai_action_count++;
}

bool ai_list_has(int unit) {
    for (int i = 0; i < ai_action_count; i++)
        if (ai_action_list[i] == unit) return true;
    return false;
}

void ai_list_drop_absent() {
    int n = 0;
    // n never runs ahead of i, so the list can be packed in place with its order kept.
    for (int i = 0; i < ai_action_count; i++)
        if (ai_present(ai_action_list[i])) ai_action_list[n++] = ai_action_list[i];
    ai_action_count = static_cast<uint16_t>(n);
}

int ai_route(int unit, int target, int mode) {
    return path_find_route_to_target(unit, target, mode, ai_route_cells, MAP_CELL_CAPACITY);
}

// Length 12 with limit 5 looks at indexes 4 down to 0.
int ai_last_route_cell_marked(int length, int limit, uint8_t mark) {
    int n = length < limit ? length : limit;
    if (n > MAP_CELL_CAPACITY) n = MAP_CELL_CAPACITY;
    for (int i = n - 1; i >= 0; i--)
        if (ai_valid_cell(ai_route_cells[i]) && (map_cells[ai_route_cells[i]].marks & mark))
            return ai_route_cells[i];
    return -1;
}

int ai_enemy_members(int group, int* out) {
    int n = 0;
    for (int s = AI_FIRST_ENEMY; s < BATTLE_UNIT_SLOTS; s++)
        if (ai_in_group(s, group, false)) out[n++] = s;
    return n;
}

int ai_player_members(int group, int* out) {
    int n = 0;
    for (int s = 0; s < BATTLE_SIDE_SPLIT; s++)
        if (ai_in_group(s, group, true)) out[n++] = s;
    return n;
}

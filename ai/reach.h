// Two caches that let the other side weigh cells quickly during its turn.
//
// Threat masks (MapCell.threat_mask): for every cell, bit u set when player unit u
// (0-49) can fire on it; built once per other-side turn and kept through it (a unit
// destroyed meanwhile stays in them).
//
// Reach lists: for each unit of the acting group, the cells it can still reach this
// turn with the action points left there, and the player units it could attack from
// each. They live in the AI's own reach area, one slice per unit sized by the moves the
// unit can make, and are brought up to date before every decision of that group. From
// them each unit gets its plan of five best cells (AiUnitPlan).
#pragma once
#include "ai/work.h"
#include "battle/sight.h"

#include <cstdint>

enum {
    AI_MASK_BYTES = 7,
    AI_REACH_STALE = 0xFF, // AiReachRecord.ap_left of a record no longer reachable
    AI_REACH_MAX_MOVES = SIGHT_RING_COUNTS - 1,
    AI_REACH_SLICE_MAX = 1313,                                      // sight_ring_cell_counts of 20 moves
    AI_REACH_AREA_RECORDS = BATTLE_SIDE_SPLIT * AI_REACH_SLICE_MAX, // every unit of the side at 20 moves
    AI_PLAN_NONE = -1,
};

#pragma pack(push, 1)
struct AiReachRecord {
    uint16_t cell;
    uint8_t mask[AI_MASK_BYTES]; // the player units the unit could attack standing here
    uint8_t ap_left;             // action points left there; AI_REACH_STALE
};
#pragma pack(pop)
static_assert(sizeof(AiReachRecord) == 10);
static_assert(offsetof(AiReachRecord, ap_left) == 9);

// The five (score, cell) pairs of one unit of the other side; a cell of -1 means none.
struct AiUnitPlan {
    int16_t net_score, net_cell;         // best attack value minus danger
    int16_t target_score, target_cell;   // best single-target score times shots
    int16_t safe_score, safe_cell;       // least danger (the negated attack value where 0)
    int16_t ability_score, ability_cell; // best special-ability score 0-100
    int16_t firing_danger, firing_cell;  // least danger among cells with a target
};
static_assert(sizeof(AiUnitPlan) == 20);

struct AiReachList {
    AiReachRecord* records; // the unit's slice, nullptr when it has none
    uint16_t count;         // live records
    uint16_t room;          // records the slice holds
};

extern AiReachList ai_reach_lists[BATTLE_SIDE_SPLIT]; // units 50-99
extern AiUnitPlan ai_unit_plans[BATTLE_SIDE_SPLIT];
extern AiReachRecord ai_reach_area[AI_REACH_AREA_RECORDS];
extern uint32_t ai_new_cells[AI_REACH_SLICE_MAX];
extern uint8_t ai_new_ap[AI_REACH_SLICE_MAX];

inline AiReachList& ai_reach_list_of(int unit) {
    return ai_reach_lists[unit - BATTLE_SIDE_SPLIT];
}
inline AiUnitPlan& ai_plan_of(int unit) {
    return ai_unit_plans[unit - BATTLE_SIDE_SPLIT];
}
inline bool ai_mask_has(const uint8_t* mask, int unit) {
    return (mask[unit >> 3] & (1u << (unit & 7))) != 0;
}

void ai_build_threat_masks();
int ai_count_cell_threats(int cell);
// The sum of the player's attack estimates against the unit over the cell's threats.
int ai_cell_danger(int unit, int cell);
// The player units the unit could attack if it stood on the cell.
void ai_cell_attack_mask(int unit, int cell, uint8_t* out);
// Slices for the present members of the group; every other unit's list is emptied.
void ai_allocate_reach_lists(int group);
// Brings the reach lists and plans of every unit in ai_action_list up to date.
void ai_update_reach_lists();
int ai_cmp_reach_records(const AiReachRecord& a, const AiReachRecord& b);
// 1 + the index of the record holding the cell among the first count (sorted), 0 none;
// a mark other than -1 becomes the found record's ap_left.
int ai_find_reach_record(AiReachRecord* records, int count, int cell, int mark);
// The seen player unit the unit would best attack from the cell, -1 none.
int ai_best_target_from_cell(int unit, int cell);
// 1 / 0: the unit can hit the seen player unit from where it stands; -1 no record there.
int ai_reach_has_target(int unit, int player_unit);
void ai_forget_destroyed_unit(int32_t player_unit);
void ai_clear_reach_list(int unit);
void ai_clear_all_reach_lists();

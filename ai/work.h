// The enemy AI's working state between its calls: the units of the acting group still
// to act, the route of a moving group, the planner's settings and blocking cells, and
// small helpers over the battle's records that every part of the AI shares.
#pragma once
#include "ai/state/records.h"
#include "battle/state/records.h"

#include <cstdint>

// One answer of the AI to the battle: what the battle carries out next.
enum AiStep : int32_t {
    AI_STEP_AGAIN = 0,   // nothing to carry out; ask again at once
    AI_STEP_DONE = 1,    // the other side's turn (or the reaction fire) is over
    AI_STEP_ATTACK = 2,  // record unit attacks record target
    AI_STEP_MOVE = 3,    // record unit moves to record cell
    AI_STEP_HEAL = 4,    // record unit heals
    AI_STEP_SPECIAL = 5, // record unit uses its special ability
};

// The action record the battle owns and the AI fills.
#pragma pack(push, 1)
struct AiActionRecord {
    uint8_t unit;
    uint8_t target;
    uint32_t cell;
};
#pragma pack(pop)
static_assert(sizeof(AiActionRecord) == 6);
static_assert(offsetof(AiActionRecord, cell) == 2);

enum {
    AI_ACTION_LIST_ROOM = 50,
    AI_BLOCKING_CELL_ROOM = 100,
    AI_FIRST_ENEMY = BATTLE_SIDE_SPLIT,
    AI_MAX_GROUP = AI_GROUP_SLOTS - 1, // record 50 would lie past the table
};

constexpr int AI_NO_UNIT = 0xFF;            // a group's unit field: none
constexpr uint16_t AI_TARGET_NONE = 0xFFFF; // an order's target unit: none

// BattleUnit.ai_state: what the executor noted on a unit of the other side this turn.
enum : uint8_t {
    AI_MARK_NONE = 0,
    AI_MARK_FIGHT = 1,   // sent to a cell to fight from there
    AI_MARK_MOVED = 4,   // made its move of this group step
    AI_MARK_HEAL = 5,    // to heal
    AI_MARK_ABILITY = 7, // on its way to its ability cell
};

// The executor's once-flag on a unit (its first AI bit).
constexpr uint32_t UNIT_AI_ONCE = 1u << 11;

// AiGroup.state_flags and AiGroup.flags
enum : uint8_t {
    GROUP_TO_PREPARE = 0x08,           // other side, state_flags
    GROUP_HELD_DEFENCE = 0x08,         // other side, flags: a defence order this turn
    PLAYER_GROUP_SEEN_NOW = 0x01,      // state_flags
    PLAYER_GROUP_AIMED_AT = 0x04,      // state_flags
    PLAYER_GROUP_SEEN_AT_START = 0x01, // flags, set by the battle
    PLAYER_GROUP_SCOUTED = 0x02,       // flags
    PLAYER_GROUP_KNOWN = 0x04,         // flags
};

// The units of the acting group still to act, in acting order (also the shooters of a
// reaction fire).
extern uint16_t ai_action_list[AI_ACTION_LIST_ROOM];
extern uint16_t ai_action_count;
void ai_list_clear();
void ai_list_drop(int unit);         // removes it, later entries move forward
void ai_list_put_back(int unit);     // appends it
void ai_list_insert_front(int unit); // puts it first
bool ai_list_has(int unit);
void ai_list_drop_absent();

// The planner's settings (ai_reset) and the blocking cells of one planning pass.
extern int32_t ai_aggression_offset;
extern int32_t ai_ratio_offset;
extern int32_t ai_coordination_mode;
extern int32_t ai_blocking_cells[AI_BLOCKING_CELL_ROOM];
extern int32_t ai_blocking_cell_count;

// The player's units present and, of them, those spotted, as the last refresh of the
// player's groups counted them.
extern int32_t ai_player_unit_count;
extern int32_t ai_player_spotted_count;

// The route of the moving group being carried out, and the route list every route
// search of the AI writes: room for a route over every map cell.
extern uint16_t ai_route_start;
extern uint16_t ai_route_goal;
extern uint16_t ai_route_rally;
extern int32_t ai_route_cells[MAP_CELL_CAPACITY];

// Route search into ai_route_cells (modes 3 and 4) or a step count (mode 1).
int ai_route(int unit, int target, int mode);
// The route cell of highest index below `limit` whose range marks have `mark`, -1 none.
int ai_last_route_cell_marked(int length, int limit, uint8_t mark);

inline bool ai_present(int slot) {
    return slot >= 0 && slot < BATTLE_UNIT_SLOTS && battle_units[slot].slot_id != 0;
}
inline bool ai_has(const BattleUnit& u, uint32_t flag) {
    return (u.flags & flag) != 0;
}
// A unit slot kept in a group field, read as a signed byte: -1 (0xFF, 0xFFFF) none.
inline int ai_field_unit(uint16_t field) {
    int v = static_cast<int8_t>(field & 0xFF);
    return v >= 0 && v < BATTLE_UNIT_SLOTS ? v : -1;
}
inline bool ai_is_flying(const BattleUnit& u) {
    return (u.class_bits & CLASS_FLYING) != 0;
}
// Steps per turn (a per-step cost of 0: no steps).
inline int ai_steps_per_turn(const BattleUnit& u) {
    return u.ap_step ? u.ap_max / u.ap_step : 0;
}
// Movement class code for choosing a leader: the smallest leads.
inline int ai_movement_code(const BattleUnit& u) {
    switch (u.class_bits & 0x0E) {
    case 4: return 4;
    case 10: return 3;
    case 2:
    case 8: return 2;
    default: return 0;
    }
}
// Flying units and movers through object class 0x6000.
inline bool ai_special_mover(const BattleUnit& u) {
    return (u.class_bits & 0x0C) != 0;
}
// Health as current / maximum strength, (1000 - damage) / 1000 for a single-figure
// unit; a maximum of 0 gives 0.
inline float ai_health(const BattleUnit& u) {
    if (u.strength_max == 1) return static_cast<float>(1000 - u.damage) / 1000.0f;
    if (u.strength_max == 0) return 0.0f;
    return static_cast<float>(u.strength) / static_cast<float>(u.strength_max);
}
inline bool ai_in_group(int slot, int group, bool player_side) {
    const BattleUnit& u = battle_units[slot];
    return u.slot_id != 0 && u.ai_group == group && (slot < BATTLE_SIDE_SPLIT) == player_side;
}
// Present members in slot order, written to out (room for 50); returns their number.
int ai_enemy_members(int group, int* out);
int ai_player_members(int group, int* out);
inline bool ai_valid_cell(int cell) {
    return cell >= 0 && cell < map_width * map_height && cell < MAP_CELL_CAPACITY;
}

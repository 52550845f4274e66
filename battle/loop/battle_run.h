// The battle's frame: one mission's battle from set-up to result.
// PLACEHOLDER: battle_run_placeholder.cpp stands in for the battle until it is
// built; it asks for the result.
#pragma once
#include "battle/state/battle_state.h" // key_unit_lost
#include "gamedata/scripts/mission.h"

#include <cstdint>

// 1 after the battle options chose another war-map resolution.
extern uint32_t resolution_change_pending;

// battle_run's result.
enum : int32_t {
    BATTLE_NOT_SET_UP = -1,
    BATTLE_LOST = 0,
    BATTLE_WON = 1,
    BATTLE_LEFT = 2, // left to the menu: the battle saved itself
    BATTLE_KEY_UNIT_LOST = 3,
    BATTLE_ENTER_AGAIN = 4,
};

// Result: BATTLE_*.
// Headless: the answers of TARNVALE_BATTLE (for example "4,1"), then the keys.
// Result 3 also sets key_unit_lost; result 2 writes MISSION.CNT, MAP.CNT and
// BIG_MAP.CNT as the battle does when it is left.
int32_t battle_run(MissionRecord* mission, uint16_t* unit_list, uint16_t unit_count);

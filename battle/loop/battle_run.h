// The battle's frame: one mission's battle from set-up to result. battle_run sets
// up the screen, the view's geometry, the unit library, the map, its palette and
// tables and the panel's pictures, plays the battle (battle_run_turns), then keeps
// the map's and the mission's state for later visits and tidies SAVE\WORKDIR by
// the result.
#pragma once
#include "battle/state/battle_state.h" // key_unit_lost
#include "gamedata/scripts/mission.h"

#include <cstdint>

// 1 after the battle options chose another war-map resolution: the battle then
// ends with BATTLE_ENTER_AGAIN and the next battle_run takes resolution_change_mode
// (0x101, 0x103 or 0x105) as its screen mode.
extern uint32_t resolution_change_pending;
extern uint32_t resolution_change_mode;

// battle_run's result.
enum : int32_t {
    BATTLE_NOT_SET_UP = -1,
    BATTLE_LOST = 0,
    BATTLE_WON = 1,
    BATTLE_LEFT = 2, // left to the menu: the battle saved itself
    BATTLE_KEY_UNIT_LOST = 3,
    BATTLE_ENTER_AGAIN = 4, // a new resolution (saved, resumed) or a tutorial restarted
};

// Result: BATTLE_*. mission is the mission to play, unit_list the army records
// chosen for it (unit_count of them; 0 for tutorials and resumed battles).
//
// Headless test runs may answer battles through TARNVALE_BATTLE (for example
// "4,1"): each call takes the next answer before any set-up and returns it. An
// answer of 3 also sets key_unit_lost; 2 and 4 leave MISSION.CNT, MAP.CNT and
// BIG_MAP.CNT as a battle left to the menu does; 0, 1 and 3 delete them. Once the
// list is used up the battle is played.
int32_t battle_run(MissionRecord* mission, uint16_t* unit_list, uint16_t unit_count);

enum { MAP_COLOUR_COUNT = 11 };
// MAPCOLOR.COL of the map's terrain set: the overview map's colours.
extern uint8_t map_colour_table[MAP_COLOUR_COUNT];

// The set-up's and the tear-down's steps that tests run on their own.
// A night battle: every colour (R, G, B) of the 256 becomes (0, max(R, G, B), 0).
void battle_palette_to_night(uint8_t* palette);
// After the battle: <map>.MAP written and MISSION.SAV deleted unless the result is 2
// or 4 or a tutorial was played; <mission>.MIS written for a lost battle outside a
// tutorial whose mission has no follow-up on failure; the four pieces of an
// interrupted battle deleted unless the result is 2, or 4 with a new resolution.
void battle_tear_down(const MissionRecord* mission, const char* map, int32_t result);

// Battles answered by a test run (TARNVALE_BATTLE, headless only), and the files of
// an interrupted battle.
#pragma once
#include "gamedata/scripts/mission.h"

#include <cstdint>

// True with *result the next answer of TARNVALE_BATTLE, when one is left; the
// answer acts as the battle would end (see battle_run.h). Nothing is set up.
bool battle_answer_next(const MissionRecord* mission, int32_t* result);

// The battle saved for resuming: MAP.CNT with the selected unit and the view's
// origin, BIG_MAP.CNT and MISSION.CNT (the mission record). RET_DATA.CNT, the
// fourth piece, is main's.
void battle_save_pieces(const MissionRecord* mission, int32_t selected_unit, int32_t origin_col,
                        int32_t origin_row);
// Deletes MAP.CNT, BIG_MAP.CNT, MISSION.CNT and RET_DATA.CNT.
void battle_delete_pieces();

// The tactical battle inside battle_run: the start (a fresh set-up or a resumed
// battle), the turn cycle of both sides and the end with its pictures, texts,
// statistics and the write-back into the army.
//
// The cycle, until the battle is over:
//   turn start -> pass refresh -> the player's passes (each ending in a pass
//   refresh) -> end of the player's turn -> the other side's run -> reload offer
//   after a defeat -> back to the turn start, or the battle end.
#pragma once
#include "battle/loop/loop_state.h"
#include "gamedata/scripts/mission.h"

#include <cstdint>

// The state of one battle_run_turns call beside the player's loop state
// (loop_state.h: the selected unit, the pass's flags, the result, the origin),
// shared with the player's loop and the other side's run.
struct BattleLoopState {
    int32_t redraw_request;   // the first pass goes straight to the frame end
    int32_t event_fired;      // an event moved the view: draw it in the next pass
    int32_t show_start_text;  // 1 until the start text was offered
    int32_t resumed;          // a resume or reload: the next turn start keeps the saved flags
    int32_t first_turn_start; // the next turn start is the first after a fresh set-up
    int32_t origin_before_col, origin_before_row; // the origin when the player's pass ended
    int32_t remembered_group;                     // selected_group over the other side's turn
    int32_t units_to_place;                       // the deployment's count
};
extern BattleLoopState battle_loop;

// The highest view origin for this map and screen (column, row).
extern int32_t view_origin_max_col, view_origin_max_row;

// The battle itself: BATTLE_* (0-4).
int32_t battle_run_turns(uint16_t* unit_list, uint16_t unit_count, MissionRecord* mission);

// The steps of the cycle (battle_turns.cpp), for the player's loop and tests.
void battle_turn_start();
// False when the battle is over (a key unit was lost): no pass follows.
bool battle_pass_refresh(MissionRecord* mission);
void battle_end_player_turn(MissionRecord* mission);

// The bottom bar drawn for the selected unit (-1 none) and marked for the next
// presentation.
void battle_draw_bottom_bar(int32_t selected);

// The rules a turn start applies (turn_rules.cpp).
// The player's units at the start of the player's turn, in slot order: action
// points, the strength doubling, morale regain, flags.
void battle_player_turn_start_rules();
// The other side's units as the player's turn starts: stunned and suppressed
// cleared, entrenchment.
void battle_other_side_turn_end_rules();
// One unit's entrenchment step at its side's turn start.
void battle_entrench_unit(int slot);
// The morale loss of player units idle for 16 turns or more.
void battle_apply_turn_loss();
// Marks the types of the player's units and of the other side's units he sees as
// seen in unit_type_availability.
void battle_mark_seen_unit_types();
// The player's selected unit stays, or the next one that may act is taken; false
// when no player unit may act.
bool battle_pick_selected_unit();

// The start and the end (battle_start.cpp, battle_end.cpp).
// The bottom bar's place for the screen, the map's row stride and the highest view
// origin for the map and the view's geometry.
void battle_set_view_limits();
void battle_start_fresh(uint16_t* unit_list, uint16_t unit_count, MissionRecord* mission);
// Resumes from a battle state file (MAP.CNT, or MISSION.SAV for the reload): true
// when it was read.
bool battle_resume_from(const char* file);
// The resume's steps after the state was read, with the saved selected unit and
// view origin: a selection that names no player unit on the map is dropped, the
// origin is kept inside the map's window.
void battle_resume_apply(int32_t selected, int32_t origin_col, int32_t origin_row);
// After the other side's run: the reload of MISSION.SAV offered after a defeat.
void battle_offer_reload();
void battle_end(MissionRecord* mission);

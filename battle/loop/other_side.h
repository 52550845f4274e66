// The other side's loop: a whole turn of the computer's side (battle_phase 0), its
// continuation after the player's units have answered one of its moves (phase 4),
// or its reaction fire against a move of the player (phase 1). The enemy AI
// (battle_ai) is asked for one action at a time; the loop starts each as a running
// action on acting_unit and waits for it (busy), and ends when the AI answers 1,
// when a move of the other side hands over to the player's reaction fire, or when
// the battle is over (battle_over, battle_result).
//
// An AI that never decides cannot hang the battle: it is asked at most 64 times a
// frame (the next frame asks on) and 20000 times a run, after which the run ends as
// answer 1 would, with one logged line.
//
// The turn cycle runs battle_run_other_side; tests drive its three parts.
#pragma once
#include "battle/reinforcements.h"

#include <cstdint>

// The AI's answers (ai_run_group_step, ai_pick_reaction_shooter), with the action
// buffer: byte 0 the acting unit, byte 1 the target unit, bytes 2-5 a cell.
enum AiAnswer : int32_t {
    AI_UNDECIDED = 0,
    AI_FINISHED = 1,
    AI_ATTACK = 2,
    AI_MOVE = 3,
    AI_HEAL = 4,
    AI_ABILITY = 5,
};

enum {
    AI_ASKS_PER_FRAME = 64,
    AI_ASKS_PER_RUN = 20000,
    AI_ANSWER_BYTES = 6,
    ENEMY_KNOWS_TURNS = 2, // BattleUnit.seen_by_enemy of a player unit the other side sees
    AI_SEEN_TURNS = 10,    // AiSeenUnit.turns_left of it
};

// The action the loop started last and waits for.
enum OtherSideAction : int32_t {
    OTHER_ACTION_NONE = 0,
    OTHER_ACTION_ATTACK = 1,
    OTHER_ACTION_MOVE = 2,
    OTHER_ACTION_ABILITY = 3,
};

struct OtherSideRun {
    int32_t done = 0;  // the run is over
    int32_t phase = 0; // battle_phase as the run began
    int32_t action = OTHER_ACTION_NONE;
    int32_t current_group = -1;  // the AI's group, kept between its steps
    int32_t ability_pending = 0; // the ability waits for its morph
    int32_t move_cut = 0;        // an event stopped the move short of its end
    int32_t asks = 0;            // this run
    int32_t full_redraw = 0;     // the frame ends with the whole view drawn
    int32_t first_frame = 0;     // the next full redraw presents the whole frame
    int32_t present_whole = 0;   // the next frame starts by presenting the whole view drawn anew
    uint8_t answer[AI_ANSWER_BYTES] = {};
    ReinforcementSequence reinforcement;
};

// The start of a run: the turn-start rules by battle_phase, the AI's groups and plan,
// the reinforcement choice; the whole view drawn.
void other_side_begin_run(OtherSideRun* r);
// One frame of the run; 0 once the run or the battle is over.
int32_t other_side_frame(OtherSideRun* r);
// The end of a run: the points' cooldowns, the player's sight rescanned, the
// player's bar back.
void other_side_end_run();
// A whole run, its frames paced by the host.
void battle_run_other_side();

// What the other side learns of the player's units after one of its moves: a unit on
// a cell it sees is known for 2 turns, and newly spotted.
void other_side_update_knowledge();

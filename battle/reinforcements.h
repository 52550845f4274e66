// New units of the other side at the map's reinforcement points.
//
// A point (map_reinforcement_cells, at most 4) sends while it has budget left, its
// cooldown is 0, no ground unit stands on it and a standing object (a wall, bridge
// or special object with strength left) is one of its corner neighbours N, E, S, W.
// A unit that came from a point and is destroyed spends the point's first budget
// (10 at the set-up); once that is used up, each loss spends the second budget (12)
// and later units arrive one rank higher per loss. A point that sends waits 8 runs
// of the other side's loop.
//
// The other side's loop starts a sequence when a run begins (not for its own
// reaction fire) and advances it in every frame whose step countdown is 0: the
// unit's type is drawn, the view centred on a point the player sees, the portal
// shown, the unit created and the AI told; the AI's actions wait for its end.
// Draws, in this order: one rng_below(100) per eligible point, the pick among the
// candidates; then per state-1 pass the type, the rank (two draws) and the unit's
// experience.
#pragma once
#include <cstdint>

enum {
    REINFORCEMENT_COOLDOWN = 8,       // runs of the other side's loop between two units of a point
    REINFORCEMENT_FIRST_BUDGET = 10,  // losses before the rank rises
    REINFORCEMENT_SECOND_BUDGET = 12, // losses after that, one rank each
    REINFORCEMENT_CHANCE = 36,        // a point is a candidate when rng_below(100) is at most this
    REINFORCEMENT_RANK_MAX = 12,
    SAMPLE_PORTAL = 42, // entry of sample_names the portal plays
};

// Cooldown 0 and both budgets full at every point (the set-up).
void battle_reset_reinforcements();
// The end of a run of the other side's loop: every cooldown above 0 drops by 1.
void battle_lower_reinforcement_cooldowns();

// The point that sends this run, or -1 (no candidate, or every other-side slot in use).
int battle_pick_reinforcement();
// A type of the level's attack list that neither flies nor summons, or -1.
int battle_pick_attack_type();
// A rank between the level's lowest and highest reinforcement rank, the lowest
// drawn most often.
int battle_roll_reinforcement_rank();
// Puts a new unit of the type and rank on the cell in the first free other-side
// slot, with its sight, its picture and a group of its own; the slot (50-99), or -1
// when every other-side slot is in use or the type lies outside the table.
int battle_spawn_enemy_unit(int cell, int type, int rank, int32_t origin_col, int32_t origin_row);

enum ReinforcementState : int32_t {
    REINFORCEMENT_IDLE = 0,
    REINFORCEMENT_ARRIVING = 1, // choosing and creating the unit
    REINFORCEMENT_PORTAL = 2,   // waiting for the portal's animation to end
};
struct ReinforcementSequence {
    int32_t state = REINFORCEMENT_IDLE;
    int32_t point = -1;
    int32_t anim_slot = -1;
};
// Results of battle_advance_reinforcements, bits.
enum : int32_t { REINFORCEMENT_REDRAW_VIEW = 1 };

// The start of a run of the other side's loop in battle_phase: unless the run is
// its reaction fire (phase 1), a point is picked; 1 when one was and the sequence
// runs (the AI's actions wait until its state is idle again), else 0.
int battle_start_reinforcements(ReinforcementSequence* s);
// One step of the sequence; REINFORCEMENT_REDRAW_VIEW when the whole view is to be
// drawn anew (the view moved to the point, or the sequence ended).
int32_t battle_advance_reinforcements(ReinforcementSequence* s, int32_t* origin_col, int32_t* origin_row);

// The attack sequences: one unit firing at another unit or at a map cell, played
// as a state machine with one call a frame. The battle loop sets attack_phase to
// ATTACK_SET_UP (and, for a cell, cell_object_after_attack to the cell's object
// word), then calls the sequence every frame and stores its result back in
// attack_phase until it is ATTACK_NONE. Only one attack runs at a time.
//
// A call runs the steps whose number attack_phase holds, tested in the order set-up,
// turning, fire animation, muzzle flash, shot, unseen shell, flight, impact,
// impact picture, death animation, finish; a step that sets a later number lets
// that step run in the same call.
#pragma once
#include <cstdint>

#include "battle/attack_pictures.h"
#include "battle/state/bar_link.h" // overlay_changed: the view is shaded anew at the next full present

enum AttackPhase : uint32_t {
    ATTACK_NONE = 0,
    ATTACK_SET_UP = 1,
    ATTACK_TURNING = 2,
    ATTACK_FIRE_ANIMATION = 3,
    ATTACK_MUZZLE_FLASH = 4,
    ATTACK_SHOT = 5,
    ATTACK_FLIGHT = 6,
    ATTACK_IMPACT = 7,
    ATTACK_DEATH_ANIMATION = 8,
    ATTACK_IMPACT_PICTURE = 9,
    ATTACK_FINISH = 10,
    ATTACK_UNSEEN_SHELL = 11,
};

enum { ATTACK_LIST_ROOM = 100 };

struct BlastEntry {
    uint8_t slot;
    uint8_t percent; // damage percentage of the blast on the unit
};

struct AttackState {
    // The target's strength, reserve and damage as they will be at the finish.
    int32_t result_strength, result_reserve, result_damage;
    int32_t dx, dy; // screen vector; dy positive when the target is higher on the screen
    float slope;    // the shorter component of (dx, dy) over the longer
    int32_t facing; // wanted, 0-15
    int32_t target_x, target_y, start_x, start_y;
    int32_t flight_length, flight_step;
    int32_t shell_x, shell_y; // where the frame end draws the projectile
    int32_t frame;            // of the fire and death animations
    int32_t fire_animation_shown, fire_sound_played;
    int32_t wait_frames;
    int32_t anim_slot; // the slot the finish waits for, -1 none
    int32_t death_pending;
    int32_t blast_count;
    BlastEntry blasts[ATTACK_LIST_ROOM];
    uint8_t candidates[ATTACK_LIST_ROOM];
};

extern uint32_t attack_phase; // AttackPhase
extern AttackState attack_state;
extern uint16_t cell_object_after_attack;

// The projectile in flight, which the frame end draws centred on the shell
// position (0 transparent) and removes again: its picture, whether it is on the
// screen this pass, whether the block under it was saved, and where.
extern uint8_t projectile_picture[ATTACK_PROJECTILE_SIZE];
extern uint32_t projectile_shown;
extern uint32_t projectile_saved;
extern uint32_t projectile_address;

// attacker and target: unit slots. The new attack_phase, ATTACK_NONE when over.
uint32_t combat_attack_unit(int attacker, int target, int32_t origin_col, int32_t origin_row);
// attacker: a unit slot; cell: a map cell with a wall, bridge or special object.
uint32_t combat_attack_cell(int attacker, int cell, int32_t origin_col, int32_t origin_row);

// The steps that the attack on a unit and the attack on a cell share; each works on
// attack_state and sets attack_phase.
#pragma once
#include <cstdint>

#include "battle/attack_aim.h"

// UnitType.combat_flags
enum : uint8_t {
    COMBAT_FLAG_NO_TURN = 0x01,     // fires without turning
    COMBAT_FLAG_INDIRECT = 0x02,    // the shell stays unseen longer, even after the fire animation
    COMBAT_FLAG_AP_WEAPON = 0x04,   // hits cost action points, not members
    COMBAT_FLAG_STAND_AFTER = 0x08, // shown standing again after the fire animation
    COMBAT_FLAG_AIM_ASIDE = 0x20,   // aims a quarter turn aside
};
// UnitType.combat_flags_2
enum : uint8_t { COMBAT_FLAG2_REPAIRABLE = 0x01 }; // the specialist repairs it

struct AttackClip {
    int32_t x0, x1, y0, y1; // the area an unseen attacker's shot starts in, from the view's size
};

// Set-up items of both attacks: the screen vector (target_aim without a flying lift;
// target_cell for an attacker out of view), the wanted facing, the points, the
// muzzle, the flight, the turret sample; attack_phase := ATTACK_TURNING.
void attack_aim_at(int attacker, ScreenPoint target_aim, int target_cell, bool target_flies,
                   const AttackClip& clip, int32_t origin_col, int32_t origin_row);
void attack_step_turning(int attacker, int32_t origin_col, int32_t origin_row);
// The fire animation of the target class; the firing sound on the first frame when
// `sound` (target_unit -1 for a cell).
void attack_step_fire_animation(int attacker, int target_class, bool sound, int target_cell, int target_unit,
                                int32_t origin_col, int32_t origin_row);
void attack_step_muzzle_flash(int attacker, int target_class);
// A visible projectile: its picture for the wanted facing; attack_phase := ATTACK_FLIGHT.
void attack_start_projectile(int attacker);
void attack_step_unseen_shell();
void attack_step_flight();
// Waits for the slot of the last impact picture: true once it is freed (or none).
bool attack_impact_done();
// The end of an attack's redraw, once the pictures of the units it touched are loaded:
// backgrounds saved, units and slots drawn in depth order, the frame presented.
void attack_draw_after_impact(int32_t origin_col, int32_t origin_row);
// Pays the attack and resets the shot's flags; the attacker is marked for redrawing.
void attack_pay(int attacker);
bool attack_unit_in_view(int unit);

// One unit's attack on another unit.
#include "ai/state/records.h"
#include "battle/attack.h"
#include "battle/attack_steps.h"
#include "battle/combat.h"
#include "battle/combat_sounds.h"
#include "battle/grid.h"
#include "battle/group_links.h"
#include "battle/losses.h"
#include "battle/redraw.h"
#include "battle/sight.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battle/stats.h"
#include "campaign/state/records.h"
#include "gamedata/loaders.h"
#include "platform/log.h"
#include "platform/rng.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// The clip area follows the view: at 640 x 480 it spans x 110..770 and y 62..562.
enum {
    CLIP_X0 = 110,
    CLIP_X_PAST_VIEW = 130,
    CLIP_Y0 = 62,
    CLIP_Y_PAST_VIEW = 82,
    NEAR_DISTANCE = 4, // closer shots need no unseen shell
    SHELL_WAIT = 20,   // frames of an unseen shell
    SHELL_WAIT_INDIRECT = 50,
    REPAIR_PER_HIT = 280, // thousandths of a member a specialist repairs
    DAMAGE_WHOLE = 1000,  // thousandths of one member
    DAMAGE_MOST = 999,
    FLYING_TARGET_CELL_DROP = 24,
};

// destroyed() tests for the last two by name; any other value is handled like DESTRUCTION_REMOVED.
enum DestructionKind { DESTRUCTION_REMOVED = 0, DESTRUCTION_CHANGES_TYPE = 1, DESTRUCTION_EXPLODES = 2 };

struct Args {
    int attacker, target;
    int32_t col, row;
};

BattleUnit& unit(int slot) {
    return battle_units[slot];
}
const UnitType& type_of(int slot) {
    return battle_unit_type(battle_units[slot]);
}
bool flies(int slot) {
    return (battle_units[slot].class_bits & CLASS_FLYING) != 0;
}
// Such a unit has its wear in `damage`, in thousandths, as its strength can only be 1 or 0.
bool single_member(const BattleUnit& u) {
    return u.strength_max == 1;
}

// strength / strength_max for a squad, (1000 - damage) / 1000 for a single member;
// a zero maximum counts as whole.
float condition(const BattleUnit& u) {
    // Damage 250 gives 0.75, the same as a squad with 6 of 8 members.
    if (single_member(u))
        return static_cast<float>(DAMAGE_WHOLE - u.damage) / static_cast<float>(DAMAGE_WHOLE);
    if (u.strength_max == 0) return 1.0f;
    return static_cast<float>(u.strength) / static_cast<float>(u.strength_max);
}

// trunc(strength / strength_max x 100) in single precision; 0 for no maximum.
int percent_left(const BattleUnit& u) {
    if (u.strength_max == 0) return 0;
    // 7 of 8 members give 87, not 88.
    return static_cast<int>(static_cast<float>(u.strength) / static_cast<float>(u.strength_max) * 100.0f);
}

// Needs a flag on both sides. The shot still has to pass the hit roll in impact() before it
// repairs anything.
bool is_repair(int attacker, int target) {
    return (type_of(attacker).combat_flags & COMBAT_FLAG_SPECIALIST) &&
           (type_of(target).combat_flags_2 & COMBAT_FLAG2_REPAIRABLE);
}

void set_up(const Args& a) {
    AttackState& s = attack_state;
    const BattleUnit& t = unit(a.target);
    // finish() writes these results back whatever happened, so they start as the target's present
    // values: a miss or an action-point weapon then leaves members and damage as they were.
    s.result_strength = t.strength;
    s.result_reserve = t.strength_reserve;
    s.result_damage = t.damage;
    attack_pay(a.attacker);
    const AttackClip clip{CLIP_X0, static_cast<int32_t>(view_geometry.view_width) + CLIP_X_PAST_VIEW, CLIP_Y0,
                          static_cast<int32_t>(view_geometry.view_height) + CLIP_Y_PAST_VIEW};
    attack_aim_at(a.attacker, attack_cell_aim_point(t.cell), t.cell, flies(a.target), clip, a.col, a.row);
}

// Chooses how the shot travels: a drawn projectile, an immediate impact or an unseen shell that
// only costs time.
void shot(const Args& a) {
    AttackState& s = attack_state;
    const UnitType& t = type_of(a.attacker);
    const int target_class = combat_target_class(a.target);
    // One bit per target class: class 2 is tested with mask 4.
    if (t.projectile_flags & (1u << target_class)) {
        attack_start_projectile(a.attacker);
        return;
    }
    const bool indirect = (t.combat_flags & COMBAT_FLAG_INDIRECT) != 0;
    // A fire animation already took up the time, so a direct shot lands at once after it. An
    // indirect one still waits its 50 frames, unless the target is nearer than 4.
    if ((s.fire_animation_shown && !indirect) ||
        path_measure_distance(unit(a.attacker).cell, unit(a.target).cell) < NEAR_DISTANCE) {
        attack_phase = ATTACK_IMPACT;
        return;
    }
    attack_phase = ATTACK_UNSEEN_SHELL;
    s.wait_frames = indirect ? SHELL_WAIT_INDIRECT : SHELL_WAIT;
}

// Groups count from 1, and the number is held below AI_GROUP_SLOTS to stay inside the table. The
// call comes before the hit roll, so a miss wakes the group as well.
void wake_waiting_group(int target) {
    if (battle_is_player_slot(target)) return;
    int g = unit(target).ai_group;
    uint32_t count = ai_enemy_group_count < AI_GROUP_SLOTS ? ai_enemy_group_count : AI_GROUP_SLOTS - 1;
    if (g >= 1 && static_cast<uint32_t>(g) <= count && ai_enemy_groups[g].order == AI_ORDER_WAIT_CONTACT)
        ai_enemy_groups[g].order = AI_ORDER_NONE;
}

// Action-point weapon: the target loses points instead of members.
void drain_action_points(int target, int percent) {
    BattleUnit& t = unit(target);
    // At least one point is lost. With ap_max 10 and 25 percent n is 2: 6 points become 4, and a
    // penalty of 1 becomes 3. The penalty stops at ap_max.
    int n = t.ap_max * percent / 100;
    if (n < 1) n = 1;
    t.ap = static_cast<uint8_t>(t.ap > n ? t.ap - n : 0);
    int penalty = t.ap_penalty + n;
    t.ap_penalty = static_cast<uint8_t>(penalty > t.ap_max ? t.ap_max : penalty);
}

// Must run while the target still has its strength from before the hit, since the experience and
// the morale gain compare that strength with `hit`.
void award_experience_and_morale(const Args& a, int hit, int killed, int percent) {
    BattleUnit& at = unit(a.attacker);
    BattleUnit& t = unit(a.target);
    int x = stats_calc_hit_experience(hit, killed, a.target);
    if (x > 0) {
        // Kept from before stats_update_unit, so a rise in rank can be noticed. The morale gain
        // below already uses the new rank.
        int rank = at.rank;
        // Saved experience can sit near the top of its range: the sum stops there.
        const int64_t sum = int64_t(at.experience) + x;
        at.experience = static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : sum);
        stats_update_unit(a.attacker);
        if (at.rank > rank && battle_is_player_slot(a.attacker))
            combat_sounds.sound_play(sample_names[SAMPLE_PROMOTION]);
    }
    // The byte is read as signed, so a stored 255 counts as -1. The loss comes as a negative
    // number and is added.
    int morale = static_cast<int8_t>(t.morale) + combat_calc_morale_loss(a.target, percent);
    t.morale = static_cast<uint8_t>(morale < 0 ? 0 : morale);
    morale = static_cast<int8_t>(at.morale) + combat_calc_morale_gain(a.attacker, a.target, percent, hit);
    at.morale = static_cast<uint8_t>(morale > 100 ? 100 : morale);
}

// The blast of an exploding unit: the units it damages, with their percentages.
void list_blast_victims(int exploding) {
    AttackState& s = attack_state;
    const UnitType& t = type_of(exploding);
    int n = combat_list_targets(exploding, t.destruction_param, 5, s.candidates, exploding);
    // The count returned may be larger than the list, so it is cut before the loop reads
    // candidates.
    if (n > ATTACK_LIST_ROOM) n = ATTACK_LIST_ROOM;
    for (int i = 0; i < n; ++i) {
        const int v = s.candidates[i];
        BattleUnit& u = unit(v);
        // Listed units lose a level of entrenchment even when the blast then misses them or cannot
        // reach them.
        if (u.entrenchment > 0) u.entrenchment--;
        // A blast on the ground leaves flying units alone, and a blast in the air leaves ground
        // units alone.
        if (flies(exploding) != flies(v)) continue;
        const int attack =
            (!flies(exploding) && (u.class_bits & CLASS_TARGET_1)) ? t.blast_attack_1 : t.blast_attack;
        // An explicit attack value leaves out the morale and status changes that
        // combat_calc_hit_chance makes for a unit's own shot.
        const int chance = combat_calc_hit_chance(exploding, v, attack);
        if (static_cast<int>(rng_below(100)) > chance) continue;
        int q = combat_calc_damage_percent(exploding, v, attack, 1, 0);
        if (type_of(v).destruction_param != 0) {
            // The limit is about the percentage that would finish the unit. Damage 700 gives 300 /
            // 10 + 1 = 31, so a roll of 40 is cut to 15.
            const int limit = single_member(u) ? (DAMAGE_WHOLE - u.damage) / 10 + 1 : percent_left(u);
            if (q >= limit) q = limit / 2;
            // After the halving q can equal the limit only when both are 0: a squad with nothing
            // left is skipped.
            if (q == limit) continue;
        }
        if (s.blast_count < ATTACK_LIST_ROOM)
            s.blasts[s.blast_count++] = {static_cast<uint8_t>(v), static_cast<uint8_t>(q)};
    }
}

// A wiped-out unit that becomes another type keeps up to half its members.
void change_type_on_destruction(const Args& a, int killed) {
    AttackState& s = attack_state;
    BattleUnit& t = unit(a.target);
    const int new_type = type_of(a.target).destruction_param;
    int n = t.strength + t.strength_reserve - killed;
    // With a maximum of 10, strength 3, reserve 4 and 2 killed, 5 remain, which is cut to 4. A
    // maximum of 3 leaves 0, and the unit is destroyed after all.
    if (n >= t.strength_max / 2) n = t.strength_max / 2 - 1;
    // The new type indexes the unit-type table: a unit of a type outside it is destroyed.
    if (new_type >= UNIT_TYPE_COUNT) log_errorf("Unit type %d changes into type %d", t.type, new_type);
    if (n < 1 || new_type >= UNIT_TYPE_COUNT) {
        // A zero result strength is what makes finish() remove the unit.
        s.result_strength = s.result_reserve = 0;
        s.frame = 0;
        return;
    }
    battle_unlink_from_group(a.target);
    t.strength = static_cast<uint8_t>(n);
    t.strength_reserve = 0;
    s.result_strength = n;
    s.result_reserve = 0;
    // The old sight is taken off the map before the type values change and the new sight is added
    // afterwards. With the type changed first, the scan would take off a different range than was
    // added.
    los_scan_window(a.target, t.sight, -1, SCAN_SIGHT);
    battle_copy_type_values(a.target, new_type);
    // The precision leaves room for the terminator and stops the read of the type's name at the
    // same length.
    std::snprintf(t.name, sizeof t.name, "%.*s", static_cast<int>(sizeof t.name - 1),
                  unit_types[new_type].name);
    stats_update_unit(a.target);
    los_scan_window(a.target, t.sight, 1, SCAN_SIGHT);
    los_commit_visibility();
    battle_redraw_moving_unit(a.target, nullptr, 0, a.col, a.row);
}

void destroyed(const Args& a, int killed) {
    AttackState& s = attack_state;
    const UnitType& t = type_of(a.target);
    combat_sounds.sound_play_unit_b(a.target, a.col, a.row);
    switch (t.destruction) {
    case DESTRUCTION_CHANGES_TYPE: change_type_on_destruction(a, killed); break;
    case DESTRUCTION_EXPLODES:
        s.death_pending = 1;
        // The fire animation left its count here; the death animation starts again from 0.
        s.frame = 0;
        s.result_strength = s.result_reserve = 0;
        // The victims are only listed now. Their damage waits in s.blasts until finish(), after
        // the death animation.
        list_blast_victims(a.target);
        break;
    default:
        s.result_strength = s.result_reserve = 0;
        s.frame = 0;
        // Without an animation name the attack goes straight on to its finish.
        s.death_pending = t.death_anim[0] != 0;
        break;
    }
}

// Works out the target's losses into the result fields; strength, reserve and damage of the unit
// itself are normally written in finish(), once the pictures have run.
void resolve_hit(const Args& a) {
    AttackState& s = attack_state;
    BattleUnit& t = unit(a.target);
    const int percent = combat_calc_damage_percent(a.attacker, a.target, -1, 1, 0);
    if (type_of(a.attacker).combat_flags & COMBAT_FLAG_AP_WEAPON) {
        drain_action_points(a.target, percent);
        return;
    }
    float c = condition(t);
    // A worn target suffers more and a worn attacker does less. A condition of 0 divides as 1.
    const float ratio = condition(unit(a.attacker)) / (c != 0.0f ? c : 1.0f);
    // Strength 8, 50 percent, an attacker at 0.75 and a whole target give 3.0 members.
    float f = static_cast<float>(t.strength) * static_cast<float>(percent) * ratio / 100.0f;
    const bool repair = is_repair(a.attacker, a.target);
    int hit;
    if (repair) {
        if (single_member(t)) {
            // Damage 500 goes down to 220, and anything up to 280 is cleared.
            s.result_damage = t.damage > REPAIR_PER_HIT ? t.damage - REPAIR_PER_HIT : 0;
            hit = 0;
        } else {
            hit = static_cast<int>(f);
            s.result_damage = 0;
        }
    } else {
        // Earlier damage counts as part of a member. 3.0 with damage 500 gives 3.5: 3 members are
        // hit, and 500 stays as the new damage.
        f += static_cast<float>(t.damage) / static_cast<float>(DAMAGE_WHOLE);
        hit = static_cast<int>(f);
        s.result_damage =
            static_cast<int32_t>((f - static_cast<float>(hit)) * static_cast<float>(DAMAGE_WHOLE));
    }
    // The factor is at most 1, so killed never exceeds hit. The members hit but not killed move to
    // the reserve.
    int killed =
        static_cast<int>(static_cast<float>(hit) * combat_roll_effect_factor(a.target, percent, a.attacker));
    if (repair) killed = 0;
    if (!repair) award_experience_and_morale(a, hit, killed, percent);

    if (t.strength > hit || repair) {
        combat_sounds.sound_play_unit_a(a.target, a.col, a.row);
        if (repair) {
            // A repair brings members back from the reserve, so it cannot give more than the
            // reserve holds.
            const int r = t.strength_reserve < hit ? t.strength_reserve : hit;
            s.result_strength = t.strength + r;
            s.result_reserve = t.strength_reserve - r;
        } else {
            // Strength 8 and reserve 1 with 3 hit and 2 killed become strength 5 and reserve 2.
            s.result_strength = t.strength - hit;
            s.result_reserve = t.strength_reserve + (hit - killed);
        }
        return;
    }
    destroyed(a, killed);
}

void impact(const Args& a) {
    wake_waiting_group(a.target);
    const int chance = combat_calc_hit_chance(a.attacker, a.target, -1);
    BattleUnit& t = unit(a.target);
    // The draw is 0..99, so a chance of 100 cannot miss.
    if (static_cast<int>(rng_below(100)) <= chance) {
        combat_sounds.sound_play_weapon(a.attacker, t.cell, a.target, SHOT_HIT, a.col, a.row);
        resolve_hit(a);
    } else {
        combat_sounds.sound_play_weapon(a.attacker, t.cell, a.target, SHOT_MISS, a.col, a.row);
    }
    // Lowered after the roll and the damage, so this shot still meets the full entrenchment.
    if (t.entrenchment > 0) t.entrenchment--;
    attack_phase = ATTACK_IMPACT_PICTURE;
}

// Runs after a hit and after a miss alike. The next phase is set first, so a picture that cannot
// be started does not hold up the attack.
void impact_picture(const Args& a) {
    AttackState& s = attack_state;
    const BattleUnit& t = unit(a.target);
    s.anim_slot = -1;
    attack_phase = s.death_pending ? ATTACK_DEATH_ANIMATION : ATTACK_FINISH;
    const int shape = t.cell < MAP_CELL_CAPACITY ? map_cells[t.cell].shape : 0;
    ScreenPoint cell = attack_cell_position(t.cell);
    if (flies(a.target) && (shape == 2 || shape == 3 || shape == 4 || shape == 13))
        cell.y += FLYING_TARGET_CELL_DROP;
    const int32_t x = s.target_x - (cell.x + AIM_CELL_X);
    // Shape 1 is the reference height: the correction is zero there and shifts the picture by the
    // difference on other shapes.
    const int32_t y =
        s.target_y - (cell.y + ANIM_CELL_Y) + attack_half_centre_height(shape) - attack_half_centre_height(1);
    char name[sizeof(WeaponPictures::impact) + 1] = {};
    std::memcpy(name, type_of(a.attacker).weapons[combat_target_class(a.target)].impact,
                sizeof(WeaponPictures::impact));
    s.anim_slot = attack_start_picture(name, t.cell, y * static_cast<int32_t>(view_geometry.view_pitch) + x);
}

void death_animation(const Args& a) {
    AttackState& s = attack_state;
    BattleUnit& t = unit(a.target);
    if (!attack_unit_in_view(a.target)) {
        attack_phase = ATTACK_FINISH;
        return;
    }
    t.facing = 0;
    t.flags |= UNIT_NO_STATUS_BOX;
    const UnitType& type = type_of(a.target);
    // One frame per call, as in the fire animation; a type with no frames goes straight to the
    // finish.
    if (s.frame < type.death_frames) {
        char base[sizeof type.death_anim + 1] = {};
        std::memcpy(base, type.death_anim, sizeof type.death_anim);
        battle_redraw_moving_unit(a.target, base, s.frame, a.col, a.row);
        s.frame++;
        return;
    }
    attack_phase = ATTACK_FINISH;
}

// Called once for the target alone, so units lost in its blast do not add to the count.
void count_kills(int attacker) {
    if (!battle_is_player_slot(attacker)) return;
    for (uint8_t c : unit(attacker).commanders)
        if (c < COMMANDER_COUNT) commanders[c].battle_kills++; // 255 is none; others come from saves
}

// A unit that the blast cannot destroy keeps at least one member, or its last
// thousandth of one.
void apply_blast(const BlastEntry& b) {
    BattleUnit& u = unit(b.slot);
    // The slot may have been emptied since the list was made.
    if (u.slot_id == 0) return;
    const bool protected_type = type_of(b.slot).destruction_param != 0;
    bool gone;
    if (single_member(u)) {
        // One percent is 10 thousandths: damage 700 and 40 percent give 1100, which destroys the
        // unit, or 999 if its type is protected.
        int damage = u.damage + b.percent * 10;
        if (protected_type && damage >= DAMAGE_WHOLE) damage = DAMAGE_MOST;
        u.damage = static_cast<int16_t>(damage);
        gone = damage >= DAMAGE_WHOLE;
    } else {
        // The share is of the full strength, not of what is left: 40 percent of a maximum of 10
        // takes 4 members even from a squad of 5.
        int lost = u.strength_max * b.percent / 100;
        if (protected_type && lost >= u.strength) lost = u.strength - 1;
        gone = lost >= u.strength;
        u.strength = static_cast<uint8_t>(gone ? 0 : u.strength - lost);
    }
    if (gone) battle_remove_destroyed_unit(b.slot);
    u.flags |= UNIT_DRAWN;
}

void finish(const Args& a) {
    AttackState& s = attack_state;
    // The phase stays at ATTACK_FINISH until the impact picture's slot is free, so nothing below
    // runs twice.
    if (!attack_impact_done()) return;
    attack_phase = ATTACK_NONE;
    // The old pictures go first, before units change or vanish and their drawn state no longer
    // matches the screen.
    battle_view.render_erase_units();
    battle_view.render_restore_anim_slots();
    BattleUnit& t = unit(a.target);
    t.strength = static_cast<uint8_t>(s.result_strength);
    t.strength_reserve = static_cast<uint8_t>(s.result_reserve);
    t.damage = static_cast<int16_t>(s.result_damage);
    if (s.result_strength == 0) {
        battle_remove_destroyed_unit(a.target);
        battle_view.render_highlight_cell(t.cell, a.col, a.row, 0);
        count_kills(a.attacker);
        for (int i = 0; i < s.blast_count && i < ATTACK_LIST_ROOM; ++i) apply_blast(s.blasts[i]);
        // One commit after the target and the blast victims are gone covers them together.
        los_commit_visibility();
    }
    for (int slot : {a.attacker, a.target}) {
        // The target may just have been removed, and the attacker may have died in its blast.
        if (unit(slot).slot_id == 0) continue;
        battle_view.unitgfx_load(slot, 0);
        unit(slot).flags |= UNIT_DRAWN;
    }
    attack_draw_after_impact(a.col, a.row);
}

} // namespace

// Advances the attack by one call and returns the phase; the attack is over at ATTACK_NONE. The
// tests stand in phase order without else, so a step that finishes at once hands over to the next
// in the same call. In another order such steps would each cost an extra call.
uint32_t combat_attack_unit(int attacker, int target, int32_t origin_col, int32_t origin_row) {
    if (attacker < 0 || attacker >= BATTLE_UNIT_SLOTS || target < 0 || target >= BATTLE_UNIT_SLOTS) {
        attack_phase = ATTACK_NONE;
        return attack_phase;
    }
    const Args a{attacker, target, origin_col, origin_row};
    const int target_class = combat_target_class(target);
    // Units with this ability make no firing sound.
    const bool silent = type_of(attacker).ability == ABILITY_SURE_SHOT;
    if (attack_phase == ATTACK_SET_UP) set_up(a);
    if (attack_phase == ATTACK_TURNING) attack_step_turning(attacker, origin_col, origin_row);
    if (attack_phase == ATTACK_FIRE_ANIMATION)
        attack_step_fire_animation(attacker, target_class, !silent, unit(target).cell, target, origin_col,
                                   origin_row);
    if (attack_phase == ATTACK_MUZZLE_FLASH) attack_step_muzzle_flash(attacker, target_class);
    if (attack_phase == ATTACK_SHOT) shot(a);
    if (attack_phase == ATTACK_UNSEEN_SHELL) attack_step_unseen_shell();
    if (attack_phase == ATTACK_FLIGHT) attack_step_flight();
    if (attack_phase == ATTACK_IMPACT) impact(a);
    if (attack_phase == ATTACK_IMPACT_PICTURE) impact_picture(a);
    if (attack_phase == ATTACK_DEATH_ANIMATION) death_animation(a);
    if (attack_phase == ATTACK_FINISH) finish(a);
    return attack_phase;
}

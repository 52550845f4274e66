// The attack on a unit, the attack on a map cell with what the cell becomes, and
// the dive of a unit that falls on its target before the attack is resolved.
#include "battle/attack.h"
#include "battle/combat.h"
#include "battle/combat_sounds.h"
#include "battle/grid.h"
#include "battle/group_links.h"
#include "battle/loop/action_steps.h"
#include "battle/loop/actions.h"
#include "battle/loop/loop_state.h"
#include "battle/loop/map_pointer.h"
#include "battle/losses.h"
#include "battle/map_demolish.h"
#include "battle/redraw.h"
#include "battle/sight.h"
#include "battle/state/map_file.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battle/units.h"
#include "battleview/render_anims.h"
#include "campaign/state/records.h"
#include "platform/tick.h"

namespace {

enum : int32_t {
    PACE_ATTACK_START = 3, // phases 1-3
    PACE_ATTACK_DEATH = 8, // phase 8 of an attack on a unit
    PACE_ATTACK = 1,
    SIGHT_REOPEN_MARGIN = 4, // units this far past their sight see through a fallen wall
    SELECTION_ARROW_SLOT = 0,
};

enum : uint8_t { AI_STATE_SUMMONING = 5 };

// The dive: rows the unit has dropped after each of its 22 frames, faster and faster.
const int32_t dive_rows[DIVE_FRAMES] = {1,  2,  4,  6,  8,  10, 14, 18, 22, 26,  30,
                                        34, 42, 50, 58, 66, 74, 82, 90, 98, 106, 114};

bool on_same_side(int32_t a, int32_t b) {
    return battle_is_player_slot(a) == battle_is_player_slot(b);
}

// The arrow marks the player's selected unit only.
void show_selection_arrow(int32_t unit) {
    if (!battle_is_player_slot(unit)) return;
    AnimationSlot& arrow = anim_slots[SELECTION_ARROW_SLOT];
    if (selection_arrow_hidden == 0 && (battle_units[unit].flags & UNIT_IN_VIEW))
        arrow.flags |= SLOT_VISIBLE;
    else
        arrow.flags &= static_cast<uint8_t>(~SLOT_VISIBLE);
}

void attack_ended() {
    // The dive's freed slot may be taken again once its attack no longer reads it.
    battle_slot_held = -1;
    action_refresh_marks(true);
    action_complete();
}

bool valid_cell(int32_t cell) {
    return cell >= 0 && cell < map_width * map_height && cell < MAP_CELL_CAPACITY;
}

// A fallen wall no longer blocks the view of the units near it.
void reopen_view_around(int32_t cell) {
    bool near[BATTLE_UNIT_SLOTS] = {};
    for (int s = 0; s < BATTLE_UNIT_SLOTS; ++s) {
        const BattleUnit& u = battle_units[s];
        if (u.slot_id == 0) continue;
        near[s] = path_measure_distance(u.cell, cell) <= u.sight + SIGHT_REOPEN_MARGIN;
        if (near[s]) los_scan_window(s, u.sight, -1, SCAN_SIGHT);
    }
    map_cells[cell].object = 0;
    for (int s = 0; s < BATTLE_UNIT_SLOTS; ++s)
        if (near[s]) los_scan_window(s, battle_units[s].sight, 1, SCAN_SIGHT);
}

void replace_special_object(MapCell& c) {
    c.cell_flags &= static_cast<uint8_t>(~CELL_ATTACKABLE);
    const uint16_t frame = c.object & OBJECT_PICTURE_MASK;
    for (int32_t k = 0; k < map_special_object_count && k < MAP_OBJECT_PICTURES_MAX; ++k)
        if (map_special_objects[k].intact_object == frame) {
            c.object = static_cast<uint16_t>(map_special_objects[k].destroyed_object | OBJECT_SPECIAL);
            break;
        }
    panel_subject = PanelSubject{SUBJECT_UNIT, 0};
}

// What the attacked cell becomes, by the class of its object.
void settle_cell(int32_t cell) {
    MapCell& c = map_cells[cell];
    const uint16_t cls = c.object & OBJECT_CLASS_MASK;
    if (cls == OBJECT_BRIDGE) {
        if (cell_object_after_attack == 0) battle_demolish_around_cell(cell);
    } else if (cls == OBJECT_SPECIAL) {
        if (cell_object_after_attack == 0) replace_special_object(c);
    } else if (cls >= OBJECT_WALL_FIRST && cls <= OBJECT_WALL_LAST) {
        if (cell_object_after_attack == 0) {
            reopen_view_around(cell);
            panel_subject = PanelSubject{SUBJECT_UNIT, 0};
        } else {
            c.object = cell_object_after_attack;
        }
    }
}

void note_attacker_seen(int32_t unit) {
    if (!action_is_player(unit)) return;
    BattleUnit& u = battle_units[unit];
    u.seen_by_enemy = 3;
    action_note_spotted(unit);
}

// The diver leaves the map; its slot is freed but held until its attack ends.
void dive_leave_map(int32_t unit) {
    BattleUnit& u = battle_units[unit];
    const bool player = action_is_player(unit);
    // Marked as moving, so that the erase takes its picture away too.
    u.flags |= UNIT_ANIMATED;
    battle_view.render_erase_units();
    u.flags &= ~UNIT_ANIMATED;
    if (player) anim_slots[SELECTION_ARROW_SLOT].flags &= static_cast<uint8_t>(~SLOT_VISIBLE);
    los_scan_window(unit, u.sight, -1, SCAN_SIGHT);
    if (valid_cell(u.cell) && map_cells[u.cell].air_unit == unit + 1) map_cells[u.cell].air_unit = 0;
    if ((u.flags & UNIT_SUMMONED) && u.reinforcement_point < BATTLE_UNIT_SLOTS) {
        BattleUnit& summoner = battle_units[u.reinforcement_point];
        summoner.flags &= ~UNIT_SUMMONER;
        if (summoner.ai_state == AI_STATE_SUMMONING) summoner.ai_state = 0;
    }
    const bool army = player && u.army_index < ARMY_INDEX_NONE && u.army_index < ARMY_UNIT_COUNT;
    // Its officers must not ride an army record that is freed below.
    if (army) battle_release_army_officers(u.army_index);
    u.slot_id = 0;
    u.flags = 0;
    battle_slot_held = unit;
    if (army) army_units[u.army_index].flags = 0;
    battle_view.render_restore_anim_slots();
    battle_view.render_save_anim_slots_bg();
    battle_view.render_save_units_bg();
    battle_view.render_queue_anim_slots(view_origin_col, view_origin_row);
    battle_view.render_queue_units(view_origin_col, view_origin_row);
    battle_view.render_draw_sorted();
    action_present();
}

} // namespace

void action_step_attack_unit() {
    const int32_t unit = acting_unit_slot();
    BattleUnit& u = battle_units[unit];
    if (attack_target < 0 || attack_target >= BATTLE_UNIT_SLOTS || on_same_side(unit, attack_target)) {
        attack_phase = ATTACK_NONE;
        return;
    }
    if (action_type(unit).ability == ABILITY_SURE_SHOT && u.drawn_offset == 0 && u.slot_id != 0) {
        attack_phase = ATTACK_NONE;
        dive_state = 1;
        return;
    }
    if (action_is_player(unit)) {
        u.seen_by_enemy = 3;
        action_remember_seen(unit);
        action_note_spotted(unit);
        if (action_cell_seen_by_other_side(unit, u.cell)) action_reveal_group(unit);
    }
    busy = 1;
    slow_countdowns[1] = attack_phase <= ATTACK_FIRE_ANIMATION    ? PACE_ATTACK_START
                         : attack_phase == ATTACK_DEATH_ANIMATION ? PACE_ATTACK_DEATH
                                                                  : PACE_ATTACK;
    attack_phase = combat_attack_unit(unit, attack_target, view_origin_col, view_origin_row);
    anim_mark_visible_slots(view_origin_col, view_origin_row);
    show_selection_arrow(unit);
    if (attack_phase == ATTACK_NONE) attack_ended();
}

void action_step_attack_cell() {
    const int32_t unit = acting_unit_slot();
    const int32_t cell = attack_target;
    if (!valid_cell(cell)) {
        attack_phase = ATTACK_NONE;
        return;
    }
    if (attack_phase == ATTACK_SET_UP) {
        cell_object_after_attack = map_cells[cell].object;
        if (!combat_can_attack_cell(cell)) {
            attack_phase = ATTACK_NONE;
            return;
        }
    } else {
        note_attacker_seen(unit);
    }
    busy = 1;
    slow_countdowns[1] = attack_phase <= ATTACK_FIRE_ANIMATION ? PACE_ATTACK_START : PACE_ATTACK;
    attack_phase = combat_attack_cell(unit, cell, view_origin_col, view_origin_row);
    show_selection_arrow(unit);
    if (attack_phase != ATTACK_NONE) return;
    settle_cell(cell);
    attack_ended();
}

void action_step_dive() {
    const int32_t unit = acting_unit_slot();
    BattleUnit& u = battle_units[unit];
    if (dive_state == 1) {
        u.flags |= UNIT_AIRBORNE;
        action_frame = 0;
        action_frame_total = DIVE_FRAMES;
        dive_state = 2;
        u.facing &= static_cast<uint8_t>(~1u);
        combat_sounds.sound_play_weapon(unit, u.cell, -1, SHOT_FIRE, view_origin_col, view_origin_row);
    }
    if (action_frame < DIVE_FRAMES) {
        if (action_frame < 0) action_frame = 0;
        u.drawn_offset = dive_rows[action_frame] * static_cast<int32_t>(view_geometry.view_pitch);
        action_frame++;
        action_follow_with_arrow(unit);
        battle_draw_unit(unit, view_origin_col, view_origin_row, 1);
        return;
    }
    u.flags &= ~UNIT_AIRBORNE;
    battle_unlink_from_group(unit);
    attack_phase = ATTACK_SET_UP;
    attack_kind = ATTACK_KIND_UNIT;
    dive_state = 0;
    dive_leave_map(unit);
}

// A move along the traced path, one step after another, and the portal move that
// jumps to its destination.
#include "ai/state/records.h"
#include "battle/grid.h"
#include "battle/loop/action_steps.h"
#include "battle/loop/actions.h"
#include "battle/loop/loop_state.h"
#include "battle/loop/panel_buttons.h"
#include "battle/loop/unit_groups.h"
#include "battle/move_core.h"
#include "battle/move_step.h"
#include "battle/redraw.h"
#include "battle/sight.h"
#include "battle/state/battle_state.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battle/view_centre.h"
#include "battle/combat_sounds.h"
#include "platform/keyboard.h"
#include "platform/log.h"
#include "platform/sound_pos.h"
#include "platform/tick.h"

namespace {

enum : int32_t {
    PACE_MOVE_TURN = 3,
    PACE_MOVE_SQUAD = 2,
    PACE_MOVE = 1,
    PACE_PORTAL = 5,
    WAIT_CONTACT_REACH = 12, // waiting groups closer than this wake up
};

bool flies(const BattleUnit& u) {
    return (u.class_bits & CLASS_FLYING) != 0;
}

// Also drops the cached pointer position and the hovered cell, so that neither outlives the move.
void after_arrival_sounds(int32_t cell) {
    sound_discover_sources_a(cell);
    sound_discover_sources_b(cell);
    combat_sounds.sound_update_environment(view_origin_col, view_origin_row);
    pointer_cache_x = pointer_cache_y = POINTER_CACHE_RESET;
    hover_cell = -1;
}

// A move that stops because something came into view shows the first unit of the
// other side that the player is about to see and plays the contact sound.
void show_contact(int32_t unit) {
    for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s) {
        const BattleUnit& e = battle_units[s];
        if (e.slot_id == 0 || (e.flags & UNIT_VISIBLE) || e.cell >= MAP_CELL_CAPACITY) continue;
        const MapCell& c = map_cells[e.cell];
        // The unit is not yet marked visible, but its cell has player sight pending: that is what
        // makes it newly found.
        if (c.seen_player_pending <= 0) continue;
        // A flying unit needs more than pending sight on its cell: seen_player_units must be set
        // there too.
        if (flies(e) && c.seen_player_units == 0) continue;
        int32_t col = e.col, row = e.row;
        view_centre_on_cell(&col, &row);
        if (col != view_origin_col || row != view_origin_row) {
            view_origin_col = col;
            view_origin_row = row;
            redraw_kind = REDRAW_FULL;
            go_to_frame_end = 1;
        }
        action_play_contact_sound(unit);
        return;
    }
}

// The other side's groups that wait for contact wake up near a player unit it sees.
void wake_waiting_groups(const BattleUnit& u) {
    for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s) {
        const BattleUnit& e = battle_units[s];
        // The group number is used as an index below, so one outside the table is passed over.
        if (e.slot_id == 0 || e.ai_group >= AI_GROUP_SLOTS) continue;
        AiGroup& g = ai_enemy_groups[e.ai_group];
        // One member near enough frees its whole group: a distance of 11 wakes it, 12 does not.
        if (g.order == AI_ORDER_WAIT_CONTACT && path_measure_distance(e.cell, u.cell) < WAIT_CONTACT_REACH)
            g.order = AI_ORDER_NONE;
    }
}

// Tested after each step, so the commanded square counts even in the middle of a longer path, and
// the move stops there. Clearing the pending flag keeps the same command from being counted twice.
void tutorial_unit_reached(int32_t unit) {
    if (!battle_tutorial_active || !battle_tutorial_pending) return;
    const TutorialCommand& t = battle_tutorial_command;
    if (t.kind != TUTORIAL_UNIT_TO_SQUARE || t.unit != unit || t.square != battle_units[unit].cell) return;
    move_interrupted = 1;
    battle_tutorial_step++;
    battle_tutorial_pending = 0;
}

void end_move(int32_t unit) {
    BattleUnit& u = battle_units[unit];
    action_unsettle(u);
    u.flags &= ~UNIT_ANIMATED;
    // The move is paid once, here, and not step by step: action_step is the number of steps made,
    // so a move stopped after 2 of 5 steps pays path_costs[2]. A negative cost, or one above what
    // the unit has, takes all of its ap.
    int32_t cost = path_costs[action_step];
    if (cost < 0 || cost > u.ap) cost = u.ap;
    action_pay(u, cost);
    // Must follow the payment, so that a panicking unit ends with nothing left whatever the move
    // cost.
    if (u.morale <= PANIC_MORALE) u.ap = 0;
    battle_draw_unit(unit, view_origin_col, view_origin_row, 0);
    action_present();
    action_refresh_marks(true);
    panel_refresh();
    sound_play_engine_stop(unit, view_origin_col, view_origin_row);
    action_complete();
}

// The step from path_cells[i] has ended.
void step_ended(int32_t unit, int32_t from, int32_t to) {
    BattleUnit& u = battle_units[unit];
    if (key_was_pressed(KEYN_ESC)) move_interrupted = 1;
    // A step refused at its start leaves the unit where it stood: it is not counted
    // (else the move would be paid one step it never made).
    const bool entered = move_step_entered(unit, to);
    const int32_t end_cell = entered ? to : from;
    after_arrival_sounds(u.cell);
    // An interrupted group order also gives up the selected group.
    if (group_order.pending && move_interrupted) selected_group = -1;
    tutorial_unit_reached(unit);
    if (move_interrupted && u.morale > PANIC_MORALE && action_is_player(unit)) show_contact(unit);
    // Reaction fire is offered only when the step leads from an unseen cell to a seen one. After a
    // refused step both cells are the same, so the test cannot succeed.
    if (!action_cell_seen_by_other_side(unit, from) && action_cell_seen_by_other_side(unit, end_cell)) {
        if (action_is_player(unit)) u.seen_by_enemy = 2;
        if (action_hand_over_to_reaction_fire(unit)) move_interrupted = 1;
    }
    // Counted before end_move can run, because the price is looked up by this number; after the
    // last step it equals path_steps.
    if (entered) action_step++;
    if (action_is_player(unit) && action_cell_seen_by_other_side(unit, u.cell)) {
        action_remember_seen(unit);
        wake_waiting_groups(u);
        action_reveal_group(unit);
    }
    action_note_spotted(unit);
    if (action_step >= path_steps || move_interrupted)
        end_move(unit);
    else
        move_anim_state = MOVE_START;
}

} // namespace

// Each call runs one stretch of the current step: move_step_run returns the state the next call
// starts from, and MOVE_DONE hands over to step_ended, which either sets MOVE_START for the next
// step or ends the move.
void action_step_move() {
    const int32_t unit = acting_unit_slot();
    BattleUnit& u = battle_units[unit];
    // A path of no steps, or a step past its end, has nothing left to walk.
    if (path_steps <= 0 || path_steps >= PATH_MAX_CELLS || action_step < 0 || action_step >= path_steps) {
        // end_move looks up path_costs by action_step, so a number outside the table is set to 0
        // first.
        if (action_step < 0 || action_step >= PATH_MAX_CELLS) action_step = 0;
        move_anim_state = MOVE_DONE;
        end_move(unit);
        return;
    }
    if (move_anim_state == MOVE_START) {
        // Forgets an earlier Esc as each step starts, so only a press during the step stops the
        // move; while a group order is pending an earlier press still counts.
        if (!group_order.pending) key_clear_pressed(KEYN_ESC);
        // Started once for the whole path; end_move stops it.
        if (action_step == 0) sound_start_engine(unit, view_origin_col, view_origin_row);
        action_unsettle(u);
    }
    if (move_anim_state == MOVE_START || move_anim_state == MOVE_TURN)
        slow_countdowns[1] = PACE_MOVE_TURN;
    else
        slow_countdowns[1] = (action_type(unit).class_bits & MOVE_CLASS_MASK) == MOVE_CLASS_SQUAD
                                 ? PACE_MOVE_SQUAD
                                 : PACE_MOVE;
    busy = 1;
    const int32_t i = action_step;
    const int32_t from = path_cells[i], to = path_cells[i + 1];
    // The cell after the next one, or 0 on the last step. A path of 3 steps has cells 0 to 3: at
    // step 1 this is path_cells[3], at step 2 it is 0.
    const int32_t next = i + 1 < path_steps ? path_cells[i + 2] : 0;
    move_anim_state = move_step_run(unit, from, to, next, view_origin_col, view_origin_row);
    action_follow_with_arrow(unit);
    if (move_anim_state == MOVE_DONE) step_ended(unit, from, to);
}

namespace {

// Set by portal_jump and read by portal_arrive, several calls later, once the closing frames are
// drawn.
uint8_t portal_came_into_view = 0;
int32_t portal_from_cell = 0;

bool cell_on_map(int32_t cell) {
    return cell >= 0 && cell < map_width * map_height && cell < MAP_CELL_CAPACITY;
}

// The unit leaves its cell and appears on the destination; false when the
// destination is off the map or its layer is taken (nothing moves then, so no
// unit is written over another).
bool portal_jump(int32_t unit) {
    BattleUnit& u = battle_units[unit];
    const int32_t to = path_cells[1];
    if (!cell_on_map(to) || !cell_on_map(u.cell)) return false;
    uint8_t& to_layer = flies(u) ? map_cells[to].air_unit : map_cells[to].ground_unit;
    // A layer holds the slot number plus 1, with 0 for empty, so the unit's own entry does not
    // count as taken.
    if (to_layer != 0 && to_layer != unit + 1) {
        log_errorf("Unit %d cannot jump onto the taken cell %d", unit, to);
        return false;
    }
    battle_view.render_erase_units();
    // Sight is taken away while the unit still has its old cell and added again only after cell,
    // col and row are changed; otherwise the two scans would not start from the right cells.
    los_scan_window(unit, u.sight, -1, SCAN_SIGHT);
    u.flags &= ~UNIT_DRAWN;
    portal_from_cell = u.cell;
    (flies(u) ? map_cells[u.cell].air_unit : map_cells[u.cell].ground_unit) = 0;
    // Written after the old entry is cleared, so a jump onto the unit's own cell leaves it entered
    // there.
    to_layer = static_cast<uint8_t>(unit + 1);
    u.cell = static_cast<uint16_t>(to);
    u.col = static_cast<uint16_t>(to % map_width);
    u.row = static_cast<uint16_t>(to / map_width);
    const int64_t lift = flies(u) ? int64_t{FLYING_LIFT_ROWS} * view_geometry.view_pitch : 0;
    // Worked out in 64 bits so that a lift larger than the offset gives a negative number, set to
    // 0 below, and does not wrap: offset 1000 less lift 3000 becomes 0.
    const int64_t address = int64_t{map_cells[to].view_offset} - lift;
    u.cell_address = address > 0 ? static_cast<uint32_t>(address) : 0;
    portal_came_into_view = los_scan_window(unit, u.sight, 1, SCAN_SIGHT);
    battle_view.view_mark_units_in_view(view_origin_col, view_origin_row);
    battle_view.render_restore_anim_slots();
    battle_view.render_draw_cell_anims(view_origin_col, view_origin_row);
    battle_view.render_save_anim_slots_bg();
    battle_view.render_save_units_bg();
    battle_view.render_queue_anim_slots(view_origin_col, view_origin_row);
    battle_view.render_queue_units(view_origin_col, view_origin_row);
    battle_view.render_draw_sorted();
    return true;
}

void portal_turn(int32_t unit) {
    BattleUnit& u = battle_units[unit];
    if (u.facing == PORTAL_FACING) {
        portal_move_state = 3;
        portal_frame = 0;
        portal_frames = action_type(unit).morph_frames;
        sound_start_engine(unit, view_origin_col, view_origin_row);
        return;
    }
    // A turn that is skipped or out of view is made at once; otherwise each call turns one
    // sixteenth. Either way the next stage starts on a later call, when the facing is found to
    // match.
    if (move_anim_skip == 1 || !(u.flags & UNIT_IN_VIEW)) {
        u.facing = u.turret_facing = PORTAL_FACING;
    } else {
        u.facing = static_cast<uint8_t>(move_step_facing(u.facing, PORTAL_FACING));
        action_redraw(0);
        action_present();
    }
}

void portal_arrive(int32_t unit) {
    BattleUnit& u = battle_units[unit];
    after_arrival_sounds(u.cell);
    if (path_steps >= 1) action_pay(u, path_costs[1]);
    u.flags &= ~UNIT_ANIMATED;
    battle_draw_unit(unit, view_origin_col, view_origin_row, 0);
    action_present();
    action_refresh_marks(true);
    if (portal_came_into_view) action_play_contact_sound(unit);
    action_complete();
    portal_move_state = 0;
    // Runs after the state is back to 0 and compares the cell left with the cell reached. A
    // refused jump leaves them equal, so it draws no fire.
    if (!action_cell_seen_by_other_side(unit, portal_from_cell) &&
        action_cell_seen_by_other_side(unit, u.cell)) {
        if (action_is_player(unit)) u.seen_by_enemy = 2;
        action_hand_over_to_reaction_fire(unit);
    }
}

} // namespace

// Runs the portal move by portal_move_state: 1 prepares, 2 turns the unit, 3 plays the morph
// frames and then jumps, 4 plays them backwards, 5 settles the arrival and returns the state to 0.
void action_step_portal() {
    const int32_t unit = acting_unit_slot();
    BattleUnit& u = battle_units[unit];
    slow_countdowns[1] = PACE_PORTAL;
    busy = 1;
    if (portal_move_state == 1) {
        action_unsettle(u);
        // Both are reset here so that a refused jump reports no contact and no change of cell.
        portal_came_into_view = 0;
        portal_from_cell = u.cell;
        portal_move_state = 2;
    } else if (portal_move_state == 2) {
        portal_turn(unit);
    }
    // Not joined to the chain above: when portal_turn moves on to state 3, the first morph frame
    // is drawn in the same call.
    if (portal_move_state == 3) {
        // With 4 frames, four calls draw 0 to 3 and the fifth jumps; state 4 then draws 3 down to
        // 0 and moves on in the call that draws 0. With no frames the jump comes at once.
        if (portal_frame < portal_frames) {
            action_redraw_morph_frame(portal_frame);
            portal_frame++;
        } else {
            portal_jump(unit);
            portal_move_state = 4;
            portal_frame = portal_frames;
            sound_play_engine_stop(unit, view_origin_col, view_origin_row);
        }
    } else if (portal_move_state == 4) {
        if (portal_frame > 0) {
            portal_frame--;
            action_redraw_morph_frame(portal_frame);
        }
        if (portal_frame <= 0) portal_move_state = 5;
    } else if (portal_move_state == 5) {
        portal_arrive(unit);
    }
    action_follow_with_arrow(unit);
}

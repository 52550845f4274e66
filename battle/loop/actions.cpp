// The running actions' state, their starts, the order of their steps in a pass and
// what their steps share.
#include "battle/loop/actions.h"

#include "ai/state/records.h"
#include "battle/loop/action_steps.h"
#include "battle/loop/loop_state.h"
#include "battle/attack.h"
#include "battle/grid.h"
#include "battle/move_step.h"
#include "battle/reaction_fire.h"
#include "battle/redraw.h"
#include "battle/sight.h"
#include "battle/state/ai_entries.h"
#include "battle/units.h"
#include "battle/state/bar_link.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battle/combat_sounds.h"
#include "gamedata/loaders.h"
#include "platform/picture.h"
#include "platform/tick.h"

// Turns a request into state that is played out over many passes. A start function records the
// unit and sets its action's state nonzero; actions_step then calls the matching step until that
// state is 0 again. All actions share acting_unit, action_frame and one countdown, so a start for
// another unit while an action runs would redirect the running one. The helpers after actions_step
// give the steps common rules for payment, marks, drawing and sighting, and pass control to
// reaction fire.
int32_t acting_unit = 0;
int32_t path_cells[PATH_MAX_CELLS];
int32_t path_costs[PATH_MAX_CELLS];
int32_t path_steps = 0;
int32_t action_step = 0;
uint32_t portal_move_state = 0;
int32_t portal_frame = 0, portal_frames = 0;
int32_t attack_kind = ATTACK_KIND_UNIT;
int32_t attack_target = 0;
int32_t dive_state = 0, landing_state = 0, takeoff_state = 0;
int32_t action_frame = 0, action_frame_total = 0;
int32_t turn_state = 0;
int32_t turn_target_facing = 0;
int32_t morph_direction = 1;
uint8_t ability_requested = 0;

namespace {

enum : uint16_t { SEEN_TURNS = 10 };
enum : uint8_t { AI_GROUP_SEEN = 0x01, CONTACT_SOUND_NAME = 2 };

void begin(int32_t unit) {
    acting_unit = unit;
}

} // namespace

void actions_reset() {
    acting_unit = 0;
    path_steps = 0;
    action_step = 0;
    move_anim_state = 0;
    portal_move_state = 0;
    portal_frame = portal_frames = 0;
    attack_phase = ATTACK_NONE;
    attack_kind = ATTACK_KIND_UNIT;
    attack_target = 0;
    dive_state = landing_state = takeoff_state = 0;
    action_frame = action_frame_total = 0;
    turn_state = 0;
    turn_target_facing = 0;
    morph_state = 0;
    morph_direction = 1;
    morph_keep_picture = 0;
    ability_requested = 0;
    // The held slot is reset to -1 because 0 is a valid unit slot.
    battle_slot_held = -1;
}

bool actions_move_running() {
    return move_anim_state != 0 || portal_move_state != 0;
}

int32_t action_start_move(int32_t unit, int32_t destination) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return 0;
    // The path is traced before begin, so a failed start leaves acting_unit, path_steps and the
    // move states as they were, though the path arrays may already be overwritten. n is the index
    // of the last entry, not the number of entries, and so must itself stay below PATH_MAX_CELLS.
    const int32_t n = path_trace_to_cell(destination, path_cells, path_costs, unit);
    // The tracer writes at most one entry per window cell; a count past that
    // would index past the path.
    if (n <= 0 || n >= PATH_MAX_CELLS) return 0;
    begin(unit);
    path_steps = n;
    action_step = 0;
    if (action_type(unit).ability == ABILITY_PORTAL_MOVE)
        portal_move_state = 1;
    else
        move_anim_state = 1;
    battle_units[unit].flags |= UNIT_ANIMATED;
    return n;
}

void action_start_attack(int32_t unit, int32_t kind, int32_t target) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return;
    begin(unit);
    // Any kind other than ATTACK_KIND_CELL counts as an attack on a unit. The kind decides whether
    // target is read as a slot or as a cell.
    attack_kind = kind == ATTACK_KIND_CELL ? ATTACK_KIND_CELL : ATTACK_KIND_UNIT;
    attack_target = target;
    attack_phase = ATTACK_SET_UP;
}

void action_start_turn(int32_t unit, int32_t facing) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return;
    begin(unit);
    // The mask keeps bits 1 to 3, which leaves the even facings 0 to 14: 13 becomes 12, and 16
    // wraps to 0.
    turn_target_facing = facing & 0x0E;
    turn_state = 1;
}

void action_start_morph(int32_t unit, int32_t direction, int32_t keep_picture) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return;
    begin(unit);
    // Reduced to a step of exactly one frame direction; 0 counts as forward.
    morph_direction = direction < 0 ? -1 : 1;
    morph_keep_picture = keep_picture;
    morph_state = 1;
}

void action_request_ability(int32_t unit) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return;
    begin(unit);
    ability_requested = 1;
}

void action_start_landing(int32_t unit) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return;
    begin(unit);
    landing_state = 1;
}

void action_start_take_off(int32_t unit) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return;
    begin(unit);
    takeoff_state = 1;
}

void actions_step() {
    // The countdown is tested once for the whole pass. A step that sets it again does not hold
    // back the actions below it until the next pass.
    if (slow_countdowns[1] != 0) return;
    if (dive_state != 0) {
        loop_set_cursor(CURSOR_BUSY);
        action_step_dive();
    }
    if (landing_state != 0) {
        loop_set_cursor(CURSOR_BUSY);
        action_step_landing();
    }
    if (takeoff_state != 0) {
        loop_set_cursor(CURSOR_BUSY);
        action_step_take_off();
    }
    if (turn_state != 0) {
        loop_set_cursor(CURSOR_BUSY);
        action_step_turn();
    }
    // Tested after the turn's step, so a morph can begin in the very pass that ends the turn. The
    // ability below follows a finished morph in the same way.
    if (morph_state != 0 && turn_state == 0) {
        loop_set_cursor(CURSOR_BUSY);
        action_step_morph();
    }
    if (ability_requested && turn_state == 0 && morph_state == 0) {
        loop_set_cursor(CURSOR_BUSY);
        action_step_ability();
    }
    if (attack_phase != ATTACK_NONE) {
        loop_set_cursor(CURSOR_BUSY);
        if (attack_kind == ATTACK_KIND_CELL)
            action_step_attack_cell();
        else
            action_step_attack_unit();
    }
    if (portal_move_state != 0) {
        loop_set_cursor(CURSOR_BUSY);
        action_step_portal();
    }
    if (move_anim_state != 0) {
        loop_set_cursor(CURSOR_BUSY);
        action_step_move();
    }
}

// What the steps share.

int32_t acting_unit_slot() {
    return acting_unit >= 0 && acting_unit < BATTLE_UNIT_SLOTS ? acting_unit : 0;
}

const UnitType& action_type(int32_t unit) {
    return battle_unit_type(battle_units[unit]);
}

bool action_is_player(int32_t unit) {
    return battle_is_player_slot(unit);
}

void action_follow_with_arrow(int32_t unit) {
    if (action_is_player(unit)) battle_set_unit_screen_pos(unit);
}

bool action_cell_seen_by_other_side(int32_t unit, int32_t cell) {
    if (cell < 0 || cell >= MAP_CELL_CAPACITY) return false;
    const MapCell& c = map_cells[cell];
    // Each cell keeps a separate count for either side; a player unit is looked up in the enemy's,
    // any other unit in the player's.
    return action_is_player(unit) ? c.seen_enemy != 0 : c.seen_player != 0;
}

void action_pay(BattleUnit& u, int32_t cost) {
    // A negative cost would add points in the subtraction below, so it is ignored. Otherwise 10
    // points less 3 leave 7, and less 12 leave 0.
    if (cost < 0) return;
    u.ap = cost >= u.ap ? 0 : static_cast<uint8_t>(u.ap - cost);
}

void action_unsettle(BattleUnit& u) {
    u.entrenchment = 0;
    u.entrench_countdown = static_cast<uint8_t>(battle_unit_type(u).entrench_delay + 1);
}

void action_refresh_marks(bool commit) {
    const int32_t u = acting_unit_slot();
    // A unit that left the map (the diver, a unit that blew itself up) has no
    // targets and no range.
    const bool on_map = battle_units[u].slot_id != 0;
    // Both kinds of marks are cleared even for a unit that is gone, so none of its old ones stay
    // on the map.
    los_clear_target_marks();
    if (on_map) los_scan_window(u, battle_units[u].weapon_range, 1, SCAN_ATTACK);
    path_clear_range_marks();
    if (on_map) path_compute_range(u);
    if (commit) los_commit_visibility();
}

void action_complete() {
    strip_unit = -1;
    busy = 0;
    redraw_kind = REDRAW_FULL;
    go_to_frame_end = 1;
}

void action_present() {
    battle_view.panel_present_frame(0);
}

void action_redraw(int32_t frame) {
    const int32_t u = acting_unit_slot();
    // Limits the redraw to the marked units. It must be 0 again at the end, or later redraws would
    // be limited too.
    redraw_moving_only = 1;
    move_mark_nearby_units(u);
    battle_view.render_erase_units();
    // The old backgrounds go back before new ones are saved; in the other order the unit's old
    // picture would be saved as background and leave a trail.
    battle_view.render_restore_anim_slots();
    battle_view.unitgfx_load(u, frame);
    battle_view.render_save_anim_slots_bg();
    battle_view.render_save_units_bg();
    battle_units[u].flags |= UNIT_DRAWN;
    battle_view.render_queue_anim_slots(view_origin_col, view_origin_row);
    battle_view.render_queue_units(view_origin_col, view_origin_row);
    battle_view.render_draw_sorted();
    move_clear_nearby_marks();
    redraw_moving_only = 0;
}

void action_redraw_morph_frame(int32_t frame) {
    const int32_t u = acting_unit_slot();
    const UnitType& t = action_type(u);
    // morph_anim may fill its array without a closing zero. The extra zeroed byte ends the copy
    // even then.
    char base[sizeof t.morph_anim + 1] = {};
    for (size_t i = 0; i < sizeof t.morph_anim && t.morph_anim[i]; ++i) base[i] = t.morph_anim[i];
    battle_redraw_moving_unit(u, base, frame, view_origin_col, view_origin_row);
}

void action_remember_seen(int32_t unit) {
    if (unit < 0 || unit >= AI_SEEN_UNIT_COUNT) return;
    // A new sighting overwrites the cell and starts the 10 turns again.
    ai_seen_units[unit] = AiSeenUnit{battle_units[unit].cell, SEEN_TURNS};
}

void action_reveal_group(int32_t unit) {
    if (!action_is_player(unit)) return;
    const uint8_t group = battle_units[unit].ai_group;
    // Only the request to plan again is raised here; the group's seen flag is read but not set.
    if (group < AI_GROUP_SLOTS && !(ai_player_groups[group].flags & AI_GROUP_SEEN)) ai_player_revealed = 1;
}

void action_note_spotted(int32_t unit) {
    BattleUnit& u = battle_units[unit];
    // Once UNIT_SPOTTED is set the unit is passed over, so player_spotted is raised once per
    // spotting and not at every step.
    if (!action_is_player(unit) || (u.flags & UNIT_SPOTTED)) return;
    if (!action_cell_seen_by_other_side(unit, u.cell)) return;
    u.flags |= UNIT_SPOTTED;
    player_spotted = 1;
}

void action_play_contact_sound(int32_t unit) {
    const uint8_t record = action_type(unit).sound_h;
    // The record number comes from the unit-type table.
    if (record >= H_SOUND_COUNT) return;
    const char* name = h_sound_names[record][CONTACT_SOUND_NAME];
    // An empty name means the type has no contact sound.
    if (name[0]) combat_sounds.sound_play(name);
}

bool action_hand_over_to_reaction_fire(int32_t unit) {
    const int32_t n = battle_ai.ai_list_reaction_shooters(unit, reaction_fire_shooters);
    // The list has room for REACTION_FIRE_ROOM shooters.
    reaction_fire_count = n > 0 ? static_cast<uint32_t>(n < REACTION_FIRE_ROOM ? n : REACTION_FIRE_ROOM) : 0;
    // The count has been written even when it is 0, so shooters listed for an earlier target do
    // not linger.
    if (reaction_fire_count == 0) return false;
    reaction_fire_target = static_cast<uint32_t>(unit);
    // Phase 1 is what auto_reaction_fire_step waits for; it reads reaction_fire_target to pick
    // each shooter.
    battle_phase = 1;
    leave_player_loop = 1;
    return true;
}

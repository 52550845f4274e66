// The turn cycle: the turn start, the pass refresh before every pass of the player's
// input loop, the end of the player's turn, and the loop over them.
#include "battle/loop/battle_turns.h"

#include "battle/loop/battle_answer.h"
#include "battle/loop/actions.h"
#include "battle/loop/player_loop.h"
#include "battle/loop/other_side.h"
#include "battle/loop/panel_buttons.h"

#include "ai/state/records.h"
#include "battle/events.h"
#include "battle/map_state.h"
#include "battle/move_step.h"
#include "battle/attack.h"
#include "battle/movement.h"
#include "battle/objectives.h"
#include "battle/reaction_fire.h"
#include "battle/sight.h"
#include "battle/state/ai_entries.h"
#include "battle/state/bar_link.h"
#include "battle/state/battle_state.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battle/view_centre.h"
#include "battleview/bar_bottom.h"
#include "battleview/bar_state.h"
#include "battleview/view_setup.h"
#include "campaign/state/records.h"
#include "gamedata/config.h"
#include "gamedata/loaders.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/sound_pos.h"
#include "platform/tick.h"
#include "platform/ui_box.h"
#include "platform/ui_help.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// Runs one battle to its result. battle_run_turns sets the battle up, then for each turn calls
// battle_turn_start, alternates battle_pass_refresh with player_loop_run until the player leaves
// or the battle is over, and calls battle_end_player_turn, which hands over to the other side. The
// steps pass control through globals: battle_over ends the loops, leave_player_loop ends the
// player's part, and battle_loop carries what must outlast a step. The turn start has to come
// before the first refresh, because it clears leave_player_loop and chooses the selected unit.
BattleLoopState battle_loop;
int32_t view_origin_max_col = 0, view_origin_max_row = 0;

namespace {

enum {
    STEP_COUNTDOWN = 1,
    SAMPLE_PLAYER_REACTION_FIRE = 24,
    MOVEMENT_JUMP = 2,
    FADE_STEP = 4,
    TEXT_DEPLOYMENT_LABEL = 22,
    COUNTER_W = 100,
    COUNTER_H = 16,
    COUNTER_ROW = 106,  // the visible area's top (buffer row 96) and 10 rows
    COUNTER_RIGHT = 20, // from the visible area's right edge (buffer column 120 + width): 100 left of it
    COUNTER_COLOUR = 255,
    PANEL_BUTTON_OTHER_SIDE = 3, // the label of the button enabled for the other side's turn
    QUICK_HELP_TOP = 480,        // the bar's zones are laid out from a 480-row screen
};

bool in_use(int slot) {
    return battle_units[slot].slot_id != 0;
}

// Depends on movement_type_current, so move_anim_skip goes stale when the type changes; the pass
// refresh and the end of the player's turn both store it anew.
uint32_t anim_skip() {
    return movement_type_current == MOVEMENT_JUMP ? 1 : 2;
}

// The other side's units the player sees from their cells.
void other_side_visible_from_cells() {
    // Slots below BATTLE_SIDE_SPLIT are the player's, the rest the other side's. A unit whose cell
    // lies outside the map array keeps the visibility it had.
    for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s) {
        BattleUnit& u = battle_units[s];
        if (!in_use(s) || u.cell >= MAP_CELL_CAPACITY) continue;
        const MapCell& c = map_cells[u.cell];
        const bool seen =
            (u.class_bits & CLASS_FLYING) ? c.seen_player || c.seen_player_units : c.seen_player;
        u.flags = seen ? u.flags | UNIT_VISIBLE : u.flags & ~UNIT_VISIBLE;
    }
}

// Readies the player's units according to battle_phase: 0 is a full new turn with its rules, 1 is
// reaction fire, 4 only lets them all act again. In other phases the units stay as they are.
void player_units_by_phase() {
    if (battle_phase == 0) {
        ++battle_turn;
        battle_player_turn_start_rules();
        battle_other_side_turn_end_rules();
        battle_apply_turn_loss();
    } else if (battle_phase == 1) {
        if (sample_names[SAMPLE_PLAYER_REACTION_FIRE][0])
            sound_play(sample_names[SAMPLE_PLAYER_REACTION_FIRE]);
        // The right to act is taken from every player unit first, so that the listed shooters
        // below are the only ones to get it back.
        for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s)
            if (in_use(s)) battle_units[s].flags = (battle_units[s].flags | UNIT_VISIBLE) & ~UNIT_MAY_ACT;
        // The counter may exceed the array's room; only the entries that fit are read.
        const uint32_t n = reaction_fire_count < uint32_t(REACTION_FIRE_ROOM) ? reaction_fire_count
                                                                              : uint32_t(REACTION_FIRE_ROOM);
        for (uint32_t i = 0; i < n; ++i)
            if (reaction_fire_shooters[i] < BATTLE_UNIT_SLOTS)
                battle_units[reaction_fire_shooters[i]].flags |= UNIT_REACTION_SHOOTER | UNIT_MAY_ACT;
        battle_ai.ai_start_reaction_fire();
    } else if (battle_phase == 4) {
        for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s)
            if (in_use(s))
                battle_units[s].flags =
                    (battle_units[s].flags | UNIT_VISIBLE | UNIT_MAY_ACT) & ~UNIT_REACTION_SHOOTER;
    }
}

// Shows what the selected unit can attack and where it can move. Old target marks go even without
// a valid player selection; the rest needs a used slot on the player's side.
void mark_selected_unit_reach() {
    const int32_t sel = selected_unit;
    los_clear_target_marks();
    if (sel < 0 || sel >= BATTLE_SIDE_SPLIT || !in_use(sel)) return;
    los_scan_window(sel, battle_units[sel].weapon_range, 1, SCAN_ATTACK);
    path_clear_range_marks();
    path_compute_range(sel);
}

// Runs for fresh and resumed turns alike. leave_player_loop must be cleared here: left set from
// the previous turn, it would end the new one after a single pass.
void prepare_first_pass() {
    leave_player_loop = 0;
    battle_loop.redraw_request = 1;
    battle_selected_unit = selected_unit;
    battle_view.panel_draw_unit_strip(selected_unit, -1);
    for (int i = 0; i < panel_button_count && i < PANEL_BUTTON_SLOTS; ++i)
        panel_buttons[i].flags &= ~BUTTON_PRESSED;
    wait_countdown = 0;
    // The help zones move down with the bar: the row offset is 0 on a 480-row screen and 120 on a
    // 600-row one.
    help_load_zones("BATTLES.QH", int32_t(view_geometry.panel_x), screen_height - QUICK_HELP_TOP, 0);
}

void mark_army_and_protected_units() {
    for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s) {
        BattleUnit& u = battle_units[s];
        if (!in_use(s) || (u.army_index & ARMY_INDEX_NONE) || u.army_index >= ARMY_UNIT_COUNT) continue;
        if (army_units[u.army_index].flags & ARMY_ACTIVE) u.flags |= UNIT_ARMY_ACTIVE;
    }
    const int32_t n =
        mission_objective_count < MISSION_OBJECTIVE_MAX ? mission_objective_count : MISSION_OBJECTIVE_MAX;
    for (int32_t i = 0; i < n; ++i) {
        const MissionObjective& o = mission_objectives[i];
        // For these two kinds the argument is a unit slot, hence the range check before it is used
        // as an index; other kinds are passed over.
        const bool guards = o.kind == OBJECTIVE_TRANSPORT_UNIT || o.kind == OBJECTIVE_SAVE_UNIT;
        if (guards && o.argument >= 0 && o.argument < BATTLE_UNIT_SLOTS)
            battle_units[o.argument].flags |= UNIT_PROTECTED;
    }
}

// The deployment counter, drawn into the view buffer with the pixels under it kept
// in `saved`; returns where (0 none).
uint32_t draw_deployment_counter(uint8_t* saved) {
    if (battle_stage != 2) return 0;
    const ViewGeometry& g = view_geometry;
    // With a view 640 wide the column is 660, and the counter's 100 columns end at 760, the
    // visible right edge.
    const uint32_t at = g.view_pitch * COUNTER_ROW + g.view_width + COUNTER_RIGHT;
    // The sum is taken in 64 bits so that it cannot wrap. A counter that would run past the buffer
    // is not drawn, and the 0 returned tells the restore to do nothing.
    if (uint64_t(at) + uint64_t(COUNTER_H) * g.view_pitch > WORK_BUFFER_SIZE) return 0;
    // The pixels are copied row by row before the text covers them; `saved` must hold COUNTER_W *
    // COUNTER_H bytes, here 1600.
    for (int r = 0; r < COUNTER_H; ++r)
        std::memcpy(saved + r * COUNTER_W, work_buffer + at + r * g.view_pitch, COUNTER_W);
    char s[OTHER_TEXT_MAX + 16];
    std::snprintf(s, sizeof s, "%s: %02d/%02d", other_texts[TEXT_DEPLOYMENT_LABEL], int(units_placed),
                  int(deploy_unit_count));
    text_draw_clipped(s, work_buffer + at, COUNTER_W, int32_t(g.view_pitch), COUNTER_COLOUR);
    return at;
}

// Undoes draw_deployment_counter with the offset it returned. The view's pitch must not change
// between the two, or the rows would land elsewhere.
void restore_deployment_counter(uint32_t at, const uint8_t* saved) {
    if (!at) return;
    for (int r = 0; r < COUNTER_H; ++r)
        std::memcpy(work_buffer + at + r * view_geometry.view_pitch, saved + r * COUNTER_W, COUNTER_W);
}

bool is_none(const char* name) {
    return strcasecmp(name, "none") == 0;
}

// The mission's start text (a tutorial's <mission>.S) in a box over the view.
void offer_start_text(const MissionRecord* mission) {
    // A restored mission gets no start text. The flag is cleared below whether or not a box
    // appeared, so a missing text is not tried again on each pass.
    if (battle_loop.show_start_text && !mission_state_restored) {
        char name[MISSION_NAME_SIZE + 3];
        if (tutorial_mode)
            std::snprintf(name, sizeof name, "%.12s.S", mission->name);
        else
            std::snprintf(name, sizeof name, "%.12s", mission->start_text);
        // Outside the tutorial "none" in upper or lower case means no text. A negative load result
        // also skips the box, without an error.
        if ((tutorial_mode || !is_none(name)) && name[0] &&
            archive_load_text(name, message_text, sizeof message_text, 0) >= 0) {
            const ViewGeometry& g = view_geometry;
            ui_message_box_in_buffer(message_text, work_buffer + g.view_visible_origin, 0, 0,
                                     int32_t(g.view_width), int32_t(g.view_height), int32_t(g.view_pitch),
                                     BOX_NOTICE, -1);
        }
    }
    battle_loop.show_start_text = 0;
}

// SeePlace events whose cell the player sees and SeeUnit events whose unit he sees.
void run_sighting_events(const MissionRecord* mission) {
    // Holds the indices of the events that ran. They are removed after the loop, so the list keeps
    // its order while it is being walked.
    int32_t fired[BATTLE_EVENT_MAX];
    int32_t fired_count = 0;
    bool cursor_set = false;
    const int32_t n = battle_event_count < BATTLE_EVENT_MAX ? battle_event_count : BATTLE_EVENT_MAX;
    for (int32_t i = 0; i < n; ++i) {
        BattleEvent& e = battle_events[i];
        bool due = false;
        if (e.kind == BATTLE_EVENT_SEE_PLACE)
            due = e.target >= 0 && e.target < MAP_CELL_CAPACITY && map_cells[e.target].seen_player;
        else if (e.kind == BATTLE_EVENT_SEE_UNIT)
            due = e.target >= 0 && e.target < BATTLE_UNIT_SLOTS &&
                  (battle_units[e.target].flags & UNIT_VISIBLE);
        if (!due) continue;
        if (!cursor_set) pointer_select_cursor(7), cursor_set = true;
        // An event that ran loses its mark on the cell or unit and is removed later. One that
        // moves the view stays in the list and stops the loop, with event_fired asking for a
        // redraw. Other results leave the event to be tested again on the next refresh.
        const int32_t r =
            event_run(&e, mission->name, &view_origin_col, &view_origin_row, 0, EVENT_PHASE_NO_UNITS);
        if (r == EVENT_RAN) {
            if (e.kind == BATTLE_EVENT_SEE_PLACE)
                map_cells[e.target].cell_flags &= ~CELL_SEE_PLACE;
            else
                battle_units[e.target].flags &= ~UNIT_SEE_UNIT_EVENT;
            fired[fired_count++] = i;
            // Visibility is committed before the next event is tested, as the event just run may
            // have changed what the player sees.
            los_commit_visibility();
        } else if (r == EVENT_MOVE_VIEW) {
            battle_loop.event_fired = 1;
            break;
        }
    }
    // The highest index goes first, so a removal cannot shift an entry still to be removed: with 2
    // and 5 fired, 5 goes and 2 still names the same event.
    for (int32_t k = fired_count - 1; k >= 0; --k) event_remove(fired[k]);
    if (fired_count) selection_changed = 1;
}

} // namespace

void battle_draw_bottom_bar(int32_t selected) {
    battle_view.panel_draw_unit_strip(selected, -1);
    panel_buttons_dirty = 1;
    battle_view.panel_draw_bottom_bar(0, BOTTOM_BAR_UNIT, 0, selected);
    bar_marks = BAR_MARK_ALL;
    // With page flipping there are two pages, and each needs the new bar.
    bar_redraw_count = page_flipping_on ? 2 : 1;
}

// Opens a turn. After a resume or reload the unit flags, the phase's rules and the selection are
// left as loaded; the resets around that block still run.
void battle_turn_start() {
    BattleLoopState& L = battle_loop;
    slow_countdowns[STEP_COUNTDOWN] = 0;
    actions_reset();
    movement_type_current = movement_type_alliance;
    if (!L.resumed) {
        for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s)
            if (in_use(s))
                battle_units[s].flags = (battle_units[s].flags | UNIT_MAY_ACT) & ~UNIT_REACTION_SHOOTER;
        if (!L.first_turn_start && battle_phase != 4) other_side_visible_from_cells();
        if (battle_stage != 2) {
            for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s) battle_units[s].flags |= UNIT_VISIBLE;
            player_units_by_phase();
            // No unit able to act ends the battle with result 0. battle_end_player_turn still
            // follows, and its objective check can turn that into 1.
            if (!battle_pick_selected_unit()) {
                battle_over = 1;
                battle_result = 0;
            }
            // The view returns to the selected unit only if it moved since the player's last turn
            // ended, as it may while the other side acts. In reaction fire it stays where it is.
            if (battle_phase != 1 &&
                (view_origin_col != L.origin_before_col || view_origin_row != L.origin_before_row) &&
                selected_unit >= 0 && selected_unit < BATTLE_SIDE_SPLIT) {
                const BattleUnit& u = battle_units[selected_unit];
                view_origin_col = u.col, view_origin_row = u.row;
                view_centre_on_cell(&view_origin_col, &view_origin_row);
                go_to_frame_end = 1;
            }
            mark_selected_unit_reach();
        }
    }
    L.first_turn_start = 0;
    prepare_first_pass();
}

// Brings screen and input into a known state before a pass: first the frame, then the start text
// and sighting events, then the clearing of input, and last the bar.
bool battle_pass_refresh(MissionRecord* mission) {
    BattleLoopState& L = battle_loop;
    mark_army_and_protected_units();
    redraw_moving_only = 0;
    move_anim_skip = anim_skip();
    uint8_t saved[COUNTER_W * COUNTER_H];
    // The counter exists in the buffer only for this presentation; its pixels are put back at once
    // so that later drawing does not build on the text.
    const uint32_t counter = draw_deployment_counter(saved);
    overlay_changed = 1;
    battle_view.panel_present_frame(1);
    overlay_changed = 0;
    restore_deployment_counter(counter, saved);
    sound_update_environment(view_origin_col, view_origin_row);
    // The fade comes after the frame is presented, so the picture is already in place when the
    // colours rise.
    if (fade_in_pending) {
        fade_in_pending = 0;
        palette_fade_in(FADE_STEP, war_map_palette);
    }
    offer_start_text(mission);
    run_sighting_events(mission);
    redraw_kind = REDRAW_FULL;
    busy = 0;
    // Clicks latched while the text or the events were running are dropped, or they would act on
    // the map in the coming pass.
    left_click.latched = 0;
    right_click.latched = 0;
    loop_reset_pointer();
    go_to_frame_end = L.resumed ? 1 : 0;
    // The flag is cleared here and not in battle_turn_start, because both steps need to see it.
    if (L.resumed) {
        L.resumed = 0;
        selection_changed = 1;
    }
    panel_buttons_refresh();
    battle_draw_bottom_bar(selected_unit);
    // Result 3 is set only after the frame and bar are drawn. Returning false makes
    // battle_run_turns leave the inner loop without a player pass.
    if (key_unit_lost) {
        battle_over = 1;
        battle_result = 3;
        return false;
    }
    idle_ticks = 0;
    key_queue_clear();
    return true;
}

void battle_end_player_turn(MissionRecord* mission) {
    BattleLoopState& L = battle_loop;
    // Results 2 and 4 save the battle, and that happens before the flags and the selected group
    // below are changed.
    if (battle_result == 2 || battle_result == 4)
        battle_save_pieces(mission, selected_unit, view_origin_col, view_origin_row);
    for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s)
        if (in_use(s))
            battle_units[s].flags = (battle_units[s].flags | UNIT_MAY_ACT) & ~UNIT_REACTION_SHOOTER;
    // Kept for the next turn start, which compares it with the origin after the other side has
    // acted.
    L.origin_before_col = view_origin_col, L.origin_before_row = view_origin_row;
    // Objectives are checked even when the battle is already over, and meeting them replaces the
    // earlier result with 1.
    if (objective_check_all()) {
        battle_over = 1;
        battle_result = 1;
    }
    L.remembered_group = selected_group;
    selected_group = -1;
    movement_type_current = movement_type_other_side;
    move_anim_skip = anim_skip();
    for (int i = 0; i < panel_button_count && i < PANEL_BUTTON_SLOTS; ++i)
        if (panel_buttons[i].label == PANEL_BUTTON_OTHER_SIDE) panel_buttons[i].flags &= ~BUTTON_DISABLED;
    // A finished battle skips the other side's run, and selected_group then stays -1.
    if (battle_over) return;
    battle_run_other_side();
    selected_group = battle_loop.remembered_group;
}

int32_t battle_run_turns(uint16_t* unit_list, uint16_t unit_count, MissionRecord* mission) {
    battle_start_fresh(unit_list, unit_count, mission);
    while (!battle_over) {
        battle_turn_start();
        while (!battle_over) {
            if (!battle_pass_refresh(mission)) break;
            player_loop_run(mission, PassRequests{&battle_loop.redraw_request, &battle_loop.event_fired});
            if (battle_over || leave_player_loop) break;
        }
        // Reached on every way out of the inner loop, a lost key unit and a battle already over
        // included.
        battle_end_player_turn(mission);
        // battle_over is tested again only after this offer, so a reload that clears it carries
        // the battle on with a new turn start.
        battle_offer_reload();
    }
    battle_end(mission);
    return battle_result;
}

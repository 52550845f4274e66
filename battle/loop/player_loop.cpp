/*
 * Drives the player's part of a battle turn: player_loop_run repeats player_pass until one returns
 * true or the battle is over, then runs the frame end once. A pass first settles results, pending
 * leaves and redraw requests, then hands its one key down a chain of tutorial, group, turning,
 * leave and flight steps, where a step that ends the pass skips the later ones. Mouse and
 * remaining key input comes last, in input_part, and only while busy is clear. The steps work
 * through shared globals, mainly busy, selected_unit, the view origin, the overlay modes and
 * go_to_frame_end. Their order matters, because an earlier step may consume the key or click that
 * a later one would use.
 */
#include "battle/loop/player_loop.h"

#include "battle/abilities.h"
#include "battle/attack.h"
#include "battle/events.h"
#include "battle/loop/actions.h"
#include "battle/loop/auto_actions.h"
#include "battle/loop/deployment.h"
#include "battle/loop/frame_end.h"
#include "battle/loop/loop_services.h"
#include "battle/loop/loop_state.h"
#include "battle/loop/map_pointer.h"
#include "battle/loop/panel_buttons.h"
#include "battle/loop/tutorial_steps.h"
#include "battle/loop/unit_groups.h"
#include "battle/move_step.h"
#include "battle/objectives.h"
#include "battle/redraw.h"
#include "battle/state/bar_link.h"
#include "battle/state/battle_state.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battle/view_centre.h"
#include "battleview/bar_state.h"
#include "battleview/render_core.h"
#include "battleview/view_setup.h"
#include "host/host.h"
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/sound_pos.h"
#include "platform/tick.h"
#include "platform/ui_help.h"

uint8_t leave_pending = 0;
int32_t (*player_hands)(int32_t key) = nullptr;

namespace {

enum : int32_t {
    PLAYER_SLOTS = 50,
    FACING_STEPS = 16,
    HELP_TEXT_COLOUR = 231,
    HELP_FILL_COLOUR = 128,
    AMBIENCE_TICKS = 10,
    PALETTE_TICKS = 8,
    PALETTE_CYCLE_FIRST = 219,
    PALETTE_CYCLE_COUNT = 4,
    ACTION_COUNTDOWN = 1,
    PALETTE_COUNTDOWN = 3,
    EDGE_BOTTOM_ROWS = 4, // the pointer's lowest row lies this far above the screen's foot
    QUESTION_SIZE = 1024,
    KEYN_A = 0x1E,
    KEYN_M = 0x32,
    KEYN_SYSRQ = 0x54,
};

// The Shift state of the previous pass, which read_modifiers compares with the current one to
// notice a change.
uint8_t shift_before = 0;
char question[QUESTION_SIZE];

// The range is tested before the array is read, so a slot outside the table simply counts as
// unused.
bool in_use(int32_t slot) {
    return slot >= 0 && slot < BATTLE_UNIT_SLOTS && battle_units[slot].slot_id != 0;
}

// Player units occupy slots 0 to 49; a used slot from 50 up is rejected here.
bool player_unit(int32_t slot) {
    return slot >= 0 && slot < PLAYER_SLOTS && in_use(slot);
}

bool move_morph_or_attack() {
    return move_anim_state != 0 || morph_state != 0 || attack_phase != ATTACK_NONE;
}

// Any running action, or one asked for and not yet started.
bool action_running_or_requested() {
    // Requests count as well as running states, since leaving the battle or starting another order
    // between a request and its first step would cut across it.
    return busy || move_morph_or_attack() || portal_move_state != 0 || turn_state != 0 || dive_state != 0 ||
           landing_state != 0 || takeoff_state != 0 || ability_requested != 0 || group_order.pending;
}

// Accepts the plain and the grey version of a key: for KEY_CODE_LEFT both 0x4B00 and 0x4BE0 match.
bool is_key(int32_t key, int32_t code) {
    return key == code || key == (code | KEY_PREFIX_GREY);
}

// Only records the result. The current pass still runs to its own return, and player_pass then
// reports true because battle_over is set.
void end_battle(int32_t result) {
    battle_over = 1;
    battle_result = result;
}

// Leaving a tutorial counts as a defeat; another battle gets the separate left result.
int32_t leave_result() {
    return battle_tutorial_active ? BATTLE_RESULT_LOST : BATTLE_RESULT_LEFT;
}

void read_modifiers() {
    alt_held = (key_is_down(KEYN_ALT) || key_is_down(KEYN_RALT)) ? 1 : 0;
    ctrl_held = (key_is_down(KEYN_CTRL) || key_is_down(KEYN_RCTRL)) ? 1 : 0;
    shift_held = (key_is_down(KEYN_LSHIFT) || key_is_down(KEYN_RSHIFT)) ? 1 : 0;
    // Overwriting the cached position makes the comparison in input_part see a moved pointer, so
    // pointer_update runs for the new Shift state even when the mouse stood still.
    if (shift_held != shift_before) pointer_cache_x = pointer_cache_y = POINTER_CACHE_SHIFT;
    shift_before = shift_held;
}

// The group keys; true when one acted (the pass ends).
bool group_keys(int32_t key) {
    if (battle_stage != STAGE_ORDERS) return false;
    // A digit is refused while an action runs or waits, so the group cannot change under it; '3'
    // chooses group 3.
    if (key >= '1' && key <= '8' && !action_running_or_requested()) {
        group_choose(key - '0');
        go_to_frame_end = 1;
        return true;
    }
    if (selected_group == GROUP_NONE) return false;
    if (alt_held && key == 'A') {
        group_take_all();
        go_to_frame_end = 1;
        return true;
    }
    // Taking Esc here ends the pass before the leave question is reached, so with a group chosen
    // the key cancels the group only.
    if (key == KEY_CODE_ESC) {
        group_cancel();
        go_to_frame_end = 1;
        return true;
    }
    return false;
}

void palette_step() {
    // Rotates four palette entries, 219 to 222, and restarts the countdown that player_pass tests.
    // The blinking start button shares this rhythm.
    palette_rotate_range(PALETTE_CYCLE_FIRST, PALETTE_CYCLE_COUNT, war_map_palette);
    palette_cycle_colours(war_map_palette);
    slow_countdowns[PALETTE_COUNTDOWN] = PALETTE_TICKS;
    deploy_blink_start_button();
}

void turn_selected(int32_t key) {
    if (busy || !in_use(selected_unit) || selected_unit >= PLAYER_SLOTS) return;
    int32_t step = 0;
    if (is_key(key, KEY_CODE_PGUP)) step = 1;
    // A step back is written as 15 steps forward, which keeps the sum from going negative: facing
    // 0 becomes 15, and with PgUp facing 15 becomes 16 % 16 = 0.
    if (is_key(key, KEY_CODE_PGDN)) step = FACING_STEPS - 1;
    if (step == 0) return;
    BattleUnit& u = battle_units[selected_unit];
    // With Shift held only the turret turns and the hull keeps its facing.
    uint8_t& facing = shift_held ? u.turret_facing : u.facing;
    facing = uint8_t((facing + step) % FACING_STEPS);
    battle_draw_unit(selected_unit, view_origin_col, view_origin_row, 0);
    battle_view.panel_present_frame(0);
}

// strip_unit remembers whose strip was drawn last, so the drawing is done only when the selection
// differs from it.
void strip_step() {
    if (selected_unit == strip_unit) return;
    // A unit subject is stored as its slot plus one, hence the subtraction.
    int32_t subject = panel_subject.kind == SUBJECT_UNIT ? panel_subject.value - 1 : NO_UNIT;
    bar_marks |= BAR_MARK_LEFT;
    battle_view.panel_draw_unit_strip(selected_unit, subject);
    // With page flipping the bar has to be drawn on both pages, or the old strip would return at
    // the next flip.
    bar_redraw_count = page_flipping_on ? 2 : 1;
    strip_unit = selected_unit;
}

// Asks whether to leave. If the text cannot be loaded no question appears and the battle goes on.
// The cursor is saved first and put back on each path.
void leave_question() {
    const uint8_t cursor = cursor_number;
    loop_set_cursor(CURSOR_ARROW);
    const char* name = battle_tutorial_active ? "MSG0024" : "MSG0018";
    if (loop_services.archive_load_text(name, question, QUESTION_SIZE) >= 1) {
        // The last byte is forced to zero so the message box gets a terminated string even when
        // the text fills the buffer.
        question[QUESTION_SIZE - 1] = 0;
        if (loop_services.ui_message_box_in_buffer(question) == 1) {
            // An action running now finishes its step first; the battle is then
            // stored without anything half done.
            if (action_running_or_requested())
                leave_pending = 1;
            else
                end_battle(leave_result());
        }
        loop_frame_end_full();
    }
    loop_set_cursor(cursor);
}

void screenshot_step() {
    if (!key_was_pressed(KEYN_SYSRQ) && !key_was_pressed(KEYN_F12)) return;
    // Both pressed marks are cleared, so one press gives one picture rather than one in each later
    // pass.
    key_clear_pressed(KEYN_SYSRQ);
    key_clear_pressed(KEYN_F12);
    screen_save_screenshot();
}

// The held overlay keys and the right button; true when the overlay changed.
bool overlay_step() {
    // A selects overlay 1; M, or the right button above the bar, selects overlay 2. Neither starts
    // while a group is chosen. Once all three are released the mode returns to overlay_base_mode:
    // with base 0, holding M gives 2 and releasing it gives 0 again.
    const bool a_down = key_is_down(KEYN_A), m_down = key_is_down(KEYN_M);
    const bool right_down = pointer_buttons[1] != 0;
    const bool no_group = selected_group == GROUP_NONE;
    uint8_t mode = view_overlay_mode;
    if (mode != 1 && a_down && no_group)
        mode = 1;
    else if (mode != 2 && no_group &&
             (m_down || (right_down && hover_mode != HOVER_UNIT_INFO && pointer_y < view_geometry.panel_y)))
        mode = 2;
    else if (mode != overlay_base_mode && !a_down && !m_down && !right_down)
        mode = overlay_base_mode;
    if (mode == view_overlay_mode) return false;
    view_overlay_mode = mode;
    overlay_changed = 1;
    loop_frame_end_full();
    return true;
}

void centre_on_unit(int32_t slot) {
    // Copies are passed because view_centre_on_cell takes a cell and returns the view origin in
    // the same two variables; the unit's own position must not change.
    int32_t col = battle_units[slot].col, row = battle_units[slot].row;
    view_centre_on_cell(&col, &row);
    view_origin_col = col;
    view_origin_row = row;
}

// "P": the previous unit in use, looking at the 50 slots at most.
void previous_unit() {
    // A selection outside the player's slots starts the search at 0, so slot 49 is looked at
    // first.
    const int32_t from = player_unit(selected_unit) || (selected_unit >= 0 && selected_unit < PLAYER_SLOTS)
                             ? selected_unit
                             : 0;
    for (int32_t k = 1; k <= PLAYER_SLOTS; ++k) {
        // Walks downwards and wraps: from slot 2 it looks at 1, 0, 49 and so on. The added 100
        // keeps the left side of the remainder positive. The last step comes back to the starting
        // slot, so a lone unit selects itself again.
        const int32_t s = (from - k + PLAYER_SLOTS * 2) % PLAYER_SLOTS;
        if (!in_use(s)) continue;
        selected_unit = battle_selected_unit = s;
        loop_services.sound_play_unit_random(s, view_origin_col, view_origin_row);
        const BattleUnit& u = battle_units[s];
        // The view jumps only when the unit lies outside the inner window; otherwise the map stays
        // where it is.
        if (!view_cell_in_inner_window(u.col, u.row, view_origin_col, view_origin_row)) centre_on_unit(s);
        selection_changed = 1;
        break;
    }
    loop_frame_end_full();
}

void heal_all() {
    // Each unit has to pass the same test as the heal button, so those that may not heal are
    // skipped without stopping the rest.
    for (int32_t s = 0; s < PLAYER_SLOTS; ++s)
        if (in_use(s) && panel_unit_may_heal(s)) battle_heal_unit(s, view_origin_col, view_origin_row);
    panel_refresh();
    loop_frame_end_full();
}

void help_screen() {
    loop_services.hud_show_help();
    panel_refresh();
    view_overlay_mode = overlay_base_mode;
    // Clicks latched while the help was open are dropped, otherwise they would act on the map
    // afterwards.
    left_click.latched = 0;
    right_click.latched = 0;
    loop_reset_pointer();
    loop_frame_end_full();
    fade_in_pending = 1;
}

void overview() {
    int32_t col = view_origin_col, row = view_origin_row;
    // On success col and row hold the chosen cell, which still has to be turned into a view
    // origin; on a cancel the old origin stays.
    if (loop_services.overview_run(&col, &row)) {
        view_centre_on_cell(&col, &row);
        view_origin_col = col;
        view_origin_row = row;
    }
    loop_reset_pointer();
    loop_frame_end_full();
}

// The keys of the orders stage after the clicks; true when one ended the pass.
bool order_keys(int32_t key) {
    if (battle_stage != STAGE_ORDERS) return false;
    switch (key) {
    case 'C': {
        if (!player_unit(selected_unit)) return false;
        const int32_t col = view_origin_col, row = view_origin_row;
        centre_on_unit(selected_unit);
        // When centring moved nothing the pass goes on, which saves a full redraw.
        if (col == view_origin_col && row == view_origin_row) return false;
        loop_frame_end_full();
        return true;
    }
    case KEY_CODE_F1: help_screen(); return true;
    case 'O':
    case KEY_CODE_F2:
    case KEY_CODE_F3: panel_run_action(LABEL_OPTIONS, MOUSE_LEFT); return true;
    case KEY_CODE_ENTER:
    case KEY_CODE_ENTER_PAD:
        // The turn cannot be ended in the middle of a move, morph or attack; the key is then left
        // unused.
        if (move_morph_or_attack()) return false;
        panel_run_action(LABEL_END_TURN, MOUSE_LEFT);
        go_to_frame_end = 1;
        return true;
    case 'P': previous_unit(); return true;
    // N and H only press the button. Its action runs later through panel_run_pressed, unlike the
    // options and end turn keys, which run theirs at once.
    case 'N': return panel_press_label(LABEL_NEXT_UNIT);
    case 'H':
        if (alt_held) {
            heal_all();
            return true;
        }
        return panel_unit_may_heal(selected_unit) && panel_press_label(LABEL_HEAL);
    case 'I':
        status_boxes_shown = !status_boxes_shown;
        selection_changed = 1;
        go_to_frame_end = 1;
        return true;
    default: return false;
    }
}

// The left and right clicks with their deployment and tutorial shares; true when
// the pass ends.
bool left_click_step() {
    if (!left_click.latched) return false;
    // The tutorial may refuse a click on the map, and the latch is cleared so the same click is
    // not offered again. Clicks on the bar are not tested here.
    if (battle_stage == STAGE_ORDERS && left_click.y < view_geometry.panel_y &&
        !tutorial_left_click_passes(left_click.x, left_click.y)) {
        left_click.latched = 0;
        return false;
    }
    int32_t deploy_cell = 0;
    bool ends = pointer_left_click(&deploy_cell);
    // The call stands before "|| ends" so that the unit is placed even when the click has already
    // ended the pass. A cell of 0 means there is nothing to place.
    if (deploy_cell > 0) ends = deploy_place_at(deploy_cell) || ends;
    return ends;
}

bool right_click_step() {
    if (!right_click.latched) return false;
    // With a group chosen a right click cancels it instead of reaching the map; holding Shift lets
    // the click through.
    if (battle_stage == STAGE_ORDERS && selected_group != GROUP_NONE && !shift_held) {
        right_click.latched = 0;
        group_cancel();
        go_to_frame_end = 1;
        return true;
    }
    int32_t deploy_unit = NO_UNIT;
    bool ends = pointer_right_click(&deploy_unit);
    // As with placing, the removal comes first in the expression so it cannot be skipped.
    if (deploy_unit != NO_UNIT) ends = deploy_remove(deploy_unit) || ends;
    return ends;
}

bool space_step(int32_t key) {
    if (battle_stage != STAGE_ORDERS || key != KEY_CODE_SPACE) return false;
    static const uint8_t NEXT[3] = {2, 0, 1}; // 0 -> 2 -> 1 -> 0
    // A mode outside the table goes back to 0. The base mode follows, so releasing a held overlay
    // key later returns to the mode chosen here.
    view_overlay_mode = view_overlay_mode < 3 ? NEXT[view_overlay_mode] : 0;
    overlay_base_mode = view_overlay_mode;
    overlay_changed = 1;
    loop_frame_end_full();
    return true;
}

// Steps 22-23 of a pass while not busy; true when an item ended the pass.
bool input_part(int32_t key, const MissionRecord* mission, uint8_t overlay_at_start) {
    if (battle_stage == STAGE_CHOOSER) {
        pointer_run_chooser(key);
        return go_to_frame_end != 0;
    }
    // Runs before the clicks are handled, so a right click the tutorial refuses is gone by the
    // time right_click_step looks for it.
    if (battle_stage == STAGE_ORDERS && !shift_held) {
        if (right_click.latched && !tutorial_right_click_passes()) right_click.latched = 0;
        if (overlay_step()) return true;
    }
    if (battle_stage != STAGE_ORDERS && battle_stage != STAGE_DEPLOYMENT) return false;
    bool ends = panel_run_pressed();
    // Tested right after the pressed button's action, which can set the request, so the deployment
    // ends in the same pass. The flag is cleared outside the deployment too, and no stale request
    // remains.
    if (battle_start_requested) {
        battle_start_requested = 0;
        if (battle_stage == STAGE_DEPLOYMENT) deploy_start_battle(mission);
        ends = true;
    }
    if (ends) return true;
    // What lies under the pointer is refreshed before the clicks, which would otherwise act on the
    // previous position.
    if (pointer_x != pointer_cache_x || pointer_y != pointer_cache_y) pointer_update();
    if (left_click_step()) return true;
    if (space_step(key)) return true;
    if (right_click_step()) return true;
    // Catches an overlay change made earlier in this pass by a step that did not end it, and
    // redraws for it.
    if (view_overlay_mode != overlay_at_start) {
        loop_frame_end_full();
        return true;
    }
    if (order_keys(key)) return true;
    if (key == KEY_CODE_TAB) {
        overview();
        return true;
    }
    if (player_scroll(key)) {
        go_to_frame_end = 1;
        return true;
    }
    return false;
}

} // namespace

void player_loop_reset() {
    leave_pending = 0;
    shift_before = 0;
    won_at_pass_top = 0;
    visible_slot_count = 0;
    tutorial_steps_reset();
}

int32_t player_read_key() {
    int32_t key = 0;
    // Only the first waiting key counts. Dropping the others stops key repeats from piling up
    // during a slow pass and acting long after release.
    if (key_queue_count() > 0) key = key_read_upper();
    key_queue_clear();
    return key;
}

bool player_scroll(int32_t key) {
    // For example a map 100 columns wide with 20 in view gives a largest origin column of 79. On a
    // map smaller than the view the limit is negative and scrolling right or down does nothing.
    const int32_t max_col = map_width - int32_t(view_geometry.view_cols) - 1;
    const int32_t max_row = map_height - int32_t(view_geometry.view_rows) - 2;
    const int32_t x = pointer_x, y = pointer_y;
    const bool left = x == 0 || is_key(key, KEY_CODE_LEFT);
    const bool up = y == 0 || is_key(key, KEY_CODE_UP);
    // The pointer's left edge can go no further than the screen width less the cursor width, so
    // that is its position at the right border.
    const bool right = x == screen_width - int32_t(cursor_size.width) || is_key(key, KEY_CODE_RIGHT);
    const bool down = y == screen_height - EDGE_BOTTOM_ROWS || is_key(key, KEY_CODE_DOWN);
    uint8_t bits = 0;
    if (left && view_origin_col > 0) --view_origin_col, bits |= REDRAW_SCROLL_LEFT;
    // Rows move in twos, keeping the parity of the origin; an odd row 1 would become -1, which the
    // clamp below sets to 0.
    if (up && view_origin_row > 0) view_origin_row -= 2, bits |= REDRAW_SCROLL_UP;
    if (right && view_origin_col < max_col) ++view_origin_col, bits |= REDRAW_SCROLL_RIGHT;
    // The origin row stays even and inside its limit on a map of any height.
    if (down && view_origin_row + 2 <= max_row) view_origin_row += 2, bits |= REDRAW_SCROLL_DOWN;
    if (view_origin_row < 0) view_origin_row = 0;
    if (bits == 0) return false;
    redraw_kind |= bits;
    return true;
}

bool player_pass(const MissionRecord* mission, const PassRequests& requests) {
    // Taken before anything can change the overlay, so input_part can compare against it.
    const uint8_t overlay_at_start = view_overlay_mode;
    if (!busy) help_tick(HELP_TEXT_COLOUR, HELP_FILL_COLOUR);
    if (protected_unit_lost) end_battle(BATTLE_RESULT_LOST);
    if (leave_pending && !action_running_or_requested()) {
        leave_pending = 0;
        end_battle(leave_result());
    }
    bool ends = false;
    // A requested redraw ends the pass before the key queue is read, so waiting keys are kept for
    // a later pass. Either pointer may be null. The event flag is only read here, not cleared.
    if ((requests.event_fired && *requests.event_fired) ||
        (requests.redraw_request && *requests.redraw_request)) {
        if (requests.redraw_request) *requests.redraw_request = 0;
        loop_frame_end_full();
        return true;
    }
    if (wait_countdown == 0) {
        sound_play_random_ambience(view_origin_col, view_origin_row);
        wait_countdown = AMBIENCE_TICKS;
    }
    music_poll_cd();
    // Objectives are not checked during a move, morph or attack, when units may be between two
    // states.
    if (!move_morph_or_attack() && objective_check_all()) {
        end_battle(BATTLE_RESULT_WON);
        won_at_pass_top = 1;
    }
    battle_selected_unit = selected_unit;
    int32_t key = player_read_key();
    // The key is passed by address so the tutorial can change it before the other steps see it. If
    // the reading step ends the pass, the tests are not run.
    ends = tutorial_read_step() || tutorial_pass_tests(&key);
    if (!ends) {
        read_modifiers();
        ends = group_keys(key);
    }
    if (!ends) {
        if (slow_countdowns[PALETTE_COUNTDOWN] == 0) palette_step();
        turn_selected(key);
        strip_step();
        if (key == KEY_CODE_ESC && battle_stage == STAGE_ORDERS && selected_group == GROUP_NONE)
            leave_question();
        screenshot_step();
        group_order_step();
        ends = auto_reaction_fire_step() || auto_flight_step();
    }
    if (!ends) {
        if (slow_countdowns[ACTION_COUNTDOWN] == 0) actions_step();
        deploy_press_start_if_empty();
        // The input items stop at the first that ends the pass; only some of them
        // also ask for the frame end.
        // A started action sets busy only at its first step, which may come passes
        // later: hands asked before it would start a second action over the first.
        if (!busy && player_hands) key = action_running_or_requested() ? 0 : player_hands(key);
        // Busy is tested again because player_hands may just have started an action. The result is
        // not needed, since the return below looks at the flags the items set.
        if (!busy) input_part(key, mission, overlay_at_start);
    }
    // Runs for a pass whose chain was cut short as well; only the early return for a redraw
    // request bypasses it.
    frame_idle_part();
    return go_to_frame_end || battle_over || leave_player_loop;
}

void player_loop_run(const MissionRecord* mission, const PassRequests& requests) {
    // A request to end the program leaves the battle stored, and so does a headless
    // run without a script: nobody would ever answer it.
    const bool nobody = host_options().headless && host_options().script.empty();
    for (;;) {
        host_yield();
        // Comes before the pass, so with battle_over set the test below stops the loop without
        // running another one.
        if (nobody || host_quit_requested()) end_battle(BATTLE_RESULT_LEFT);
        if (battle_over || player_pass(mission, requests)) break;
    }
    frame_end_run(mission, requests.event_fired && *requests.event_fired);
}

/*
 * Finishes a pass of the player's loop in one of two ways. frame_idle_part steps the animations
 * and presents the dirty rectangles, with the projectile and the chooser laid over them.
 * frame_end_run takes units and slots off the view buffer, brings the buffer in line with the view
 * origin, saves the new backgrounds and draws units and slots again. Both work on shared globals:
 * redraw_kind picks a scroll or a full redraw, selection_changed asks for new marks, and
 * go_to_frame_end keeps the idle part from drawing and presenting what the frame end is about to
 * redo.
 */
#include "battle/loop/frame_end.h"

#include "battle/attack.h"
#include "battle/events.h"
#include "battle/loop/actions.h"
#include "battle/loop/battle_turns.h"
#include "battle/loop/loop_state.h"
#include "battle/loop/map_pointer.h"
#include "battle/move_step.h"
#include "battle/movement.h"
#include "battle/objectives.h"
#include "battle/redraw.h"
#include "battle/sight.h"
#include "battle/state/bar_link.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battleview/render_anims.h"
#include "battleview/render_core.h"
#include "battleview/render_units.h"
#include "battleview/view_redraw.h"
#include "battleview/view_scroll.h"
#include "battle/state/view_entries.h"
#include "platform/buffers.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/tick.h"

#include <cstring>

// Counts the selection arrow too while it is shown; the idle part redraws units and slots when
// this is not 0.
int32_t visible_slot_count = 0;
uint8_t won_at_pass_top = 0;

namespace {

enum : int32_t {
    CELL_STEP = 80,
    PAIR_ROWS = 48,
    PLAYER_SLOTS = 50,
    // An index into slow_countdowns, not a starting value.
    ANIM_COUNTDOWN = 0,
    SELECTION_ARROW_SLOT = 0,
    PROJECTILE_SIZE = 21,
    PROJECTILE_HALF = 10,
    MUSIC_FADE = 6000,
    RANGE_SCAN_DELTA = 1,
    RANGE_SCAN_MODE = 2,
    ANIM_INTERVAL_TICKS = 8, // game ticks between animation steps
};
// The first two are values of battle_phase, the last one is a value of attack_phase.
enum : uint32_t { PHASE_REACTION_FIRE = 1, PHASE_REACTION_OVER = 4, ATTACK_PROJECTILE = 6 };

// A slot_id of 0 marks a free slot. The index is not checked here, so callers keep it in range.
bool in_use(int32_t slot) {
    return battle_units[slot].slot_id != 0;
}

int32_t cell_at(int32_t col, int32_t row) {
    return row * map_width + col;
}

// Holds back the win in frame_end_run until movement, morph and attack have all come to rest.
bool anything_running() {
    return move_anim_state != 0 || morph_state != 0 || attack_phase != ATTACK_NONE;
}

// Runs the events whose place or unit the player now sees. Those that ran lose the mark on their
// cell or unit and leave the list; an event with another result stays in it and is tried again at
// a later frame end.
void run_due_events(const MissionRecord* mission) {
    int32_t fired[BATTLE_EVENT_MAX];
    int32_t fired_count = 0;
    // Clamped to the table's size, so that neither battle_events nor fired is overrun.
    const int32_t n = battle_event_count < 0                  ? 0
                      : battle_event_count > BATTLE_EVENT_MAX ? BATTLE_EVENT_MAX
                                                              : battle_event_count;
    for (int32_t i = 0; i < n; ++i) {
        BattleEvent& e = battle_events[i];
        bool due = false;
        if (e.kind == BATTLE_EVENT_SEE_PLACE)
            due = e.target >= 0 && e.target < MAP_CELL_CAPACITY && map_cells[e.target].seen_player != 0;
        else if (e.kind == BATTLE_EVENT_SEE_UNIT)
            due = e.target >= 0 && e.target < BATTLE_UNIT_SLOTS &&
                  (battle_units[e.target].flags & UNIT_VISIBLE);
        if (!due) continue;
        loop_set_cursor(CURSOR_BUSY);
        // event_run gets copies, so a view position it writes does not move the origin from here.
        int32_t col = view_origin_col, row = view_origin_row;
        const int32_t r = event_run(&e, mission ? mission->name : "", &col, &row, 0, EVENT_PHASE_NO_TEXT);
        // An event that first wants the view at its place is left to the pass
        // refresh, which moves the view and runs it from there.
        if (r == EVENT_MOVE_VIEW) break;
        if (r != EVENT_RAN) continue;
        if (e.kind == BATTLE_EVENT_SEE_PLACE)
            map_cells[e.target].cell_flags &= ~CELL_SEE_PLACE;
        else
            battle_units[e.target].flags &= ~UNIT_SEE_UNIT_EVENT;
        fired[fired_count++] = i;
        los_commit_visibility();
        redraw_kind = REDRAW_FULL;
        if (fade_in_pending && mission) music_play(mission->music, MUSIC_FADE);
    }
    // Highest index first, so that a removal that closes the gap leaves the other noted indices
    // right: with 2 and 5 noted, 5 goes before 2.
    for (int32_t k = fired_count - 1; k >= 0; --k) event_remove(fired[k]);
    if (fired_count) selection_changed = 1;
}

// Both variables change together, and the flag makes frame_end_run work out the marks and the
// arrow for the new unit.
void select(int32_t slot) {
    selected_unit = battle_selected_unit = slot;
    selection_changed = 1;
}

// A selection on a free slot (or none) moves to the next player unit that may act.
void selection_fallback() {
    const int32_t from = selected_unit;
    if (from >= 0 && from < PLAYER_SLOTS && in_use(from)) return;
    // With slot 7 just freed the search runs from 8 to 49 and then from 0; with no selection it
    // starts after 49, so slot 0 is tried first.
    const int32_t start = from >= 0 && from < PLAYER_SLOTS ? from : PLAYER_SLOTS - 1;
    for (int32_t k = 1; k <= PLAYER_SLOTS; ++k) {
        const int32_t s = (start + k) % PLAYER_SLOTS;
        if (in_use(s) && (battle_units[s].flags & UNIT_MAY_ACT)) {
            select(s);
            return;
        }
    }
    // No unit may act, so the first one in use is taken. With none in use at all the player's side
    // is gone and the battle is lost.
    int32_t first = NO_UNIT;
    for (int32_t s = 0; s < PLAYER_SLOTS && first == NO_UNIT; ++s)
        if (in_use(s)) first = s;
    if (first == NO_UNIT) {
        battle_over = 1;
        battle_result = BATTLE_RESULT_LOST;
        return;
    }
    // Units in use that may not act (their shots of the reaction fire are spent):
    // the reaction fire is over, the battle goes on.
    select(first);
    if (battle_phase == PHASE_REACTION_FIRE) {
        battle_phase = PHASE_REACTION_OVER;
        leave_player_loop = 1;
    }
}

// The offset counts bytes, so each row of margin lifts the arrow by one pitch: 12 rows at a pitch
// of 640 are 7680 bytes back.
void place_arrow(int32_t slot) {
    if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
    const BattleUnit& u = battle_units[slot];
    AnimationSlot& arrow = anim_slots[SELECTION_ARROW_SLOT];
    int32_t margin = render_unit_top_margin(slot);
    if (u.class_bits & CLASS_FLYING) margin += FLYING_LIFT_ROWS;
    arrow.cell = u.cell;
    arrow.offset = u.drawn_offset - margin * int32_t(view_geometry.view_pitch);
}

void draw_column(int32_t col, int32_t r0, uint32_t address) {
    render_draw_cell_column(cell_at(col, r0), int32_t(address));
}

void draw_pair(int32_t c0, int32_t row, uint32_t address) {
    render_draw_view_row_pair(cell_at(c0, row), int32_t(address));
}

void rows_occluders(int32_t c0, int32_t r0, int32_t row) {
    render_queue_rows_occluders(cell_at(c0, row), c0, r0);
}

void column_occluders(int32_t col, int32_t r0) {
    render_queue_column_occluders(cell_at(col, r0), col, r0);
}

// The projectile over the shell's place, put on the screen and taken out of the
// buffer again, so that the next present repaints its old place.
void put_projectile() {
    const ViewGeometry& g = view_geometry;
    const int64_t p = g.view_pitch;
    // The shell's place is the middle of the picture: a shell_x of 100 covers columns 90 to 110.
    const int64_t x = int64_t(attack_state.shell_x) - PROJECTILE_HALF,
                  y = int64_t(attack_state.shell_y) - PROJECTILE_HALF;
    const int64_t at = y * p + x;
    // A projectile that crosses a side or the top, or runs past the buffer's end, is left out
    // whole. Without the column tests its rows would wrap into the neighbouring lines.
    if (x < 0 || y < 0 || x + PROJECTILE_SIZE > p ||
        at + (PROJECTILE_SIZE - 1) * p + PROJECTILE_SIZE > g.view_buffer_end)
        return;
    projectile_address = uint32_t(at);
    projectile_saved = 1;
    uint8_t saved[PROJECTILE_SIZE * PROJECTILE_SIZE];
    picture_copy_rect_out(saved, work_buffer + at, PROJECTILE_SIZE, PROJECTILE_SIZE, int32_t(p));
    picture_copy_rect_masked(work_buffer + at, projectile_picture, PROJECTILE_SIZE, PROJECTILE_SIZE,
                             int32_t(p));
    render_add_dirty_rect_args(int32_t(x), int32_t(y), PROJECTILE_SIZE, PROJECTILE_SIZE);
    battle_view.panel_present_frame(0);
    picture_copy_rect(work_buffer + at, saved, PROJECTILE_SIZE, PROJECTILE_SIZE, int32_t(p));
}

} // namespace

// A negative shift reads from higher addresses and has to copy upwards, a positive one downwards;
// the other direction would overwrite bytes before they are read. For left and down at a pitch of
// 640 the shift is 80 - 30720 = -30640, so byte 80 is filled from byte 30720.
bool frame_scroll_copy(uint8_t kind, ScrollCopy* copy) {
    const ViewGeometry& g = view_geometry;
    const int32_t p48 = PAIR_ROWS * int32_t(g.view_pitch);
    const uint32_t L = g.view_scroll_length, S = g.view_scroll_length_short;
    switch (kind) {
    case REDRAW_SCROLL_RIGHT: *copy = {-CELL_STEP, L, 1, 0}; return true;
    case REDRAW_SCROLL_LEFT: *copy = {CELL_STEP, L - CELL_STEP, 0, L}; return true;
    case REDRAW_SCROLL_DOWN: *copy = {-p48, S, 1, 0}; return true;
    case REDRAW_SCROLL_UP: *copy = {p48, S, 0, L}; return true;
    // The source lies 80 bytes further on than in a plain scroll down, so the count is 80 less and
    // the last byte read stays the same.
    case REDRAW_SCROLL_RIGHT | REDRAW_SCROLL_DOWN:
        *copy = {-CELL_STEP - p48, S - CELL_STEP, 1, 0};
        return true;
    case REDRAW_SCROLL_LEFT | REDRAW_SCROLL_DOWN: *copy = {CELL_STEP - p48, S, 1, CELL_STEP}; return true;
    case REDRAW_SCROLL_RIGHT | REDRAW_SCROLL_UP: *copy = {p48 - CELL_STEP, S, 0, L - CELL_STEP}; return true;
    case REDRAW_SCROLL_LEFT | REDRAW_SCROLL_UP: *copy = {p48 + CELL_STEP, S - CELL_STEP, 0, L}; return true;
    default: return false;
    }
}

void frame_update_view_buffer(uint8_t kind) {
    const ViewGeometry& g = view_geometry;
    const int32_t c0 = view_origin_col, r0 = view_origin_row;
    const int32_t R = int32_t(g.view_rows), C = int32_t(g.view_cols);
    ScrollCopy copy;
    // No scroll: the whole window is drawn, which paints over the highlight. With highlight_cell
    // at -1 the next pointer move marks its cell without first unmarking an old one.
    if (!frame_scroll_copy(kind, &copy)) {
        view_draw_row_above(c0, r0);
        render_draw_view_cells(cell_at(c0, r0), int32_t(g.view_first_slot));
        highlight_cell = -1;
        return;
    }
    view_shift_addresses(copy.shift, cell_at(c0, r0));
    if (copy.forward)
        render_copy_forward(work_buffer + copy.at, work_buffer + copy.at - copy.shift, copy.count);
    else
        render_copy_backward(work_buffer + copy.at, work_buffer + copy.at - copy.shift, copy.count);
    view_draw_row_above(c0, r0);
    const bool right = kind & REDRAW_SCROLL_RIGHT, left = kind & REDRAW_SCROLL_LEFT;
    const bool down = kind & REDRAW_SCROLL_DOWN, up = kind & REDRAW_SCROLL_UP;
    // The upper rows' occluders first, then the new strips, then the rest.
    if (up) {
        rows_occluders(c0, r0, r0 + 2);
    } else {
        rows_occluders(c0, r0, r0 + 1);
        if (right || left) rows_occluders(c0, r0, r0 + 2);
    }
    if (right) draw_column(c0 + C - 1, r0, g.view_right_column_address);
    if (left) draw_column(c0, r0, g.view_first_slot);
    // A scroll down uncovers two rows, yet the last six are drawn, as three pairs: with 20 view
    // rows they start at r0 + 14, r0 + 16 and r0 + 18.
    if (down)
        for (int32_t i = 0; i < 3; ++i) draw_pair(c0, r0 + R - 6 + 2 * i, g.view_bottom_pair_addresses[i]);
    if (up) draw_pair(c0, r0, g.view_first_slot);
    if (right) column_occluders(c0 + C - 2, r0);
    if (left) column_occluders(c0 + 1, r0);
    if (down) rows_occluders(c0, r0, r0 + R - 4);
    if (up) rows_occluders(c0, r0, r0 + 4);
}

// The old marks are cleared before each scan, or the previous unit's reach would stay on the map.
// Without a valid unit the marks are left as they are and just the flag is dropped.
void frame_selection_refresh() {
    if (selected_unit >= 0 && selected_unit < BATTLE_UNIT_SLOTS) {
        los_clear_target_marks();
        los_scan_window(selected_unit, battle_units[selected_unit].weapon_range, RANGE_SCAN_DELTA,
                        RANGE_SCAN_MODE);
        path_clear_range_marks();
        path_compute_range(selected_unit);
        place_arrow(selected_unit);
    }
    selection_changed = 0;
}

void frame_end_run(const MissionRecord* mission, bool skip_events) {
    if (view_overlay_mode != 0) overlay_changed = 1;
    if (!skip_events) run_due_events(mission);
    // Units and slots come off before the buffer is scrolled, while their saved backgrounds still
    // match their places; otherwise the scroll would carry their pixels along.
    render_erase_units();
    render_restore_anim_slots();
    render_clear_anim_drawn();
    view_mark_units_in_view(view_origin_col, view_origin_row);
    // During the deployment selected_unit is a unit not yet on the map, or -1 once all are placed.
    // The fallback would replace it, or call the battle lost while no unit is in use.
    if (battle_stage != STAGE_DEPLOYMENT) selection_fallback();
    // Follows the events and the fallback, since both can set the flag.
    if (selection_changed) frame_selection_refresh();
    frame_update_view_buffer(redraw_kind);
    // The countdown is not wound up again here; frame_idle_part does that.
    if (slow_countdowns[ANIM_COUNTDOWN] == 0) {
        anim_advance_cell_anims();
        anim_advance_slots();
    }
    if (anim_collect_cell_anims(view_origin_col, view_origin_row)) render_draw_cell_anims();
    visible_slot_count = anim_mark_visible_slots(view_origin_col, view_origin_row);
    // Set after anim_mark_visible_slots, so that the arrow is added to the fresh count.
    AnimationSlot& arrow = anim_slots[SELECTION_ARROW_SLOT];
    const bool arrow_shown = selection_arrow_hidden == 0 && selected_unit >= 0 &&
                             selected_unit < BATTLE_UNIT_SLOTS &&
                             (battle_units[selected_unit].flags & UNIT_IN_VIEW);
    if (arrow_shown) {
        arrow.flags |= SLOT_VISIBLE;
        ++visible_slot_count;
    } else {
        arrow.flags &= uint8_t(~SLOT_VISIBLE);
    }
    // Draws what the view update queued, so that it becomes part of the backgrounds saved next.
    // The second call puts slots and units on top.
    render_draw_sorted();
    render_save_anim_slots_bg();
    render_save_units_bg();
    render_queue_anim_slots(view_origin_col, view_origin_row);
    render_queue_units(view_origin_col, view_origin_row);
    render_draw_sorted();
    battle_mark_seen_unit_types();
    // A win found at the top of the pass stands, whatever the rest of the pass decided.
    if (won_at_pass_top && !anything_running() && objective_check_all()) {
        battle_over = 1;
        battle_result = BATTLE_RESULT_WON;
    }
}

void frame_idle_part() {
    const ViewGeometry& g = view_geometry;
    if (slow_countdowns[ANIM_COUNTDOWN] == 0) {
        const bool moving =
            (attack_phase >= 1 && attack_phase <= 3) || move_anim_state != 0 || morph_state != 0;
        // The restriction to nearby units lasts for this animation step; flag and marks are both
        // taken back below.
        if (moving) {
            redraw_moving_only = 1;
            move_mark_nearby_units(selected_unit);
        }
        slow_countdowns[ANIM_COUNTDOWN] = ANIM_INTERVAL_TICKS;
        anim_advance_cell_anims();
        anim_advance_slots();
        // When the frame end follows, it draws units and slots itself, so the step is advanced
        // here but not drawn.
        if (!go_to_frame_end) {
            const bool cells = anim_collect_cell_anims(view_origin_col, view_origin_row) != 0;
            if (cells || visible_slot_count != 0) {
                render_erase_units();
                render_restore_anim_slots();
                if (cells) render_draw_cell_anims();
                render_save_anim_slots_bg();
                render_save_units_bg();
                render_queue_anim_slots(view_origin_col, view_origin_row);
                render_queue_units(view_origin_col, view_origin_row);
                render_draw_sorted();
            }
        }
        if (moving) {
            redraw_moving_only = 0;
            move_clear_nearby_marks();
        }
    }
    if (go_to_frame_end) return;
    const bool rects_pending = dirty_rect_count != 0;
    // Presenting changed rectangles can cover the chooser and the projectile, so both are put on
    // again after it.
    if (rects_pending) {
        chooser.redraw = 1;
        projectile_shown = 1;
    }
    const bool chooser_open = battle_stage == STAGE_CHOOSER && chooser.redraw;
    if (chooser_open) pointer_draw_chooser(rects_pending);
    const bool projectile = attack_phase == ATTACK_PROJECTILE && projectile_shown == 1;
    const uint32_t p = g.view_pitch;
    // The last projectile is still on the screen but no longer in the buffer; marking its place
    // dirty lets the present remove it. Address 64100 at a pitch of 640 gives row 100, column 100.
    if (projectile && projectile_saved && p != 0) {
        const uint32_t row = projectile_address / p, col = projectile_address - row * p;
        render_add_dirty_rect_args(int32_t(col), int32_t(row), PROJECTILE_SIZE, PROJECTILE_SIZE);
    }
    battle_view.panel_present_frame(0);
    if (projectile) put_projectile();
    if (chooser_open) pointer_put_chooser();
    chooser.redraw = 0;
    projectile_shown = 0;
}

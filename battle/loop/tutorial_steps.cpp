/*
 * Drives a scripted tutorial during the orders stage, holding one command at a time in the shared
 * battle_tutorial_command. tutorial_read_step loads the command at the current step index and
 * marks it pending. tutorial_pass_tests and the two click filters then compare input and map state
 * with that command. Meeting it clears the pending mark and moves the index on, so the next read
 * fetches the command after it.
 */
#include "battle/loop/tutorial_steps.h"

#include "battle/attack.h"
#include "battle/loop/loop_services.h"
#include "battle/loop/loop_state.h"
#include "battle/move_step.h"
#include "battle/state/bar_link.h"
#include "battle/state/battle_state.h"
#include "battle/state/records.h"
#include "battle/view_centre.h"
#include "battleview/view_pick.h"
#include "gamedata/scripts/scripts.h"
#include "platform/log.h"
#include "platform/pointer.h"

namespace {

enum : int32_t { KEY_ESC = 0x1B, KEY_F1 = 0x3B00, KEY_F1_GREY = 0x3BE0, MESSAGE_SIZE = 2048 };

char message[MESSAGE_SIZE];
// The last square logged as off the map, so that a waiting step logs it once.
int32_t logged_square = -1;

TutorialCommand& step() {
    return battle_tutorial_command;
}

bool square_on_map(int32_t square) {
    if (square >= 0 && square < map_width * map_height && square < MAP_CELL_CAPACITY) return true;
    if (square != logged_square) {
        logged_square = square;
        log_errorf("Tutorial step %u: square %d lies off the map", unsigned(battle_tutorial_step),
                   int(square));
    }
    return false;
}

void step_done() {
    // The command itself stays in place, so its square and text can still be used after this call,
    // until the next tutorial_read_step overwrites it.
    ++battle_tutorial_step;
    battle_tutorial_pending = 0;
}

// The step's text in a notice over the view; true when it was shown.
bool show_text() {
    pointer_cache_x = pointer_cache_y = POINTER_CACHE_RESET;
    if (loop_services.archive_load_text(step().text, message, MESSAGE_SIZE) < 1) return false;
    // A text that fills the whole buffer still ends inside it.
    message[MESSAGE_SIZE - 1] = 0;
    loop_set_cursor(CURSOR_ARROW);
    loop_services.ui_notice_in_buffer(message);
    go_to_frame_end = 1;
    return true;
}

} // namespace

void tutorial_steps_reset() {
    logged_square = -1;
}

bool tutorial_read_step() {
    // A pending step blocks the read, so its command is not replaced before it has been met.
    if (!battle_tutorial_active || battle_stage != STAGE_ORDERS || move_anim_state != 0 ||
        battle_tutorial_pending)
        return false;
    tutorial_read_command(&step(), battle_tutorial_file, int(battle_tutorial_step));
    const int32_t kind = step().kind;
    // An empty command only moves the index on and sets no wait, so the next pass reads the one
    // after it.
    if (kind == TUTORIAL_NONE) ++battle_tutorial_step;
    battle_tutorial_pending = kind != TUTORIAL_NONE ? 1 : 0;
    if (kind == TUTORIAL_END) {
        battle_over = 1;
        battle_result = BATTLE_RESULT_WON;
    }
    if (kind == TUTORIAL_CENTER_ON_SQUARE) {
        // Finished before the square is checked, so a centring step with a square off the map is
        // passed over instead of waiting.
        step_done();
        if (!square_on_map(step().square)) return false;
        // On a map 40 cells wide, square 125 gives row 3 and column 5. view_centre_on_cell then
        // turns the pair into a view origin in place.
        int32_t row = step().square / map_width, col = step().square - row * map_width;
        view_centre_on_cell(&col, &row);
        view_origin_col = col;
        view_origin_row = row;
        loop_frame_end_full();
        return true;
    }
    // A text step is over once its text is offered, and at once without one.
    if (kind == TUTORIAL_EVENT_TEXT) step_done();
    if (step().text[0] == 0) return false;
    return show_text();
}

bool tutorial_pass_tests(int32_t* key) {
    if (!battle_tutorial_active) return false;
    // Needs no pending step: the last command's text can be shown again even after it was met. If
    // the text cannot be shown, the key goes on to the tests below.
    if ((*key == KEY_F1 || *key == KEY_F1_GREY) && step().text[0] != 0) {
        if (show_text()) {
            *key = 0;
            return true;
        }
    }
    if (!battle_tutorial_pending) return false;
    switch (step().kind) {
    case TUTORIAL_WAIT_OBJ_DEST:
        if (attack_phase == 0 && square_on_map(step().square) &&
            map_cells[step().square].object_strength == 0)
            step_done();
        break;
    case TUTORIAL_SEE_SQUARE:
        if (move_anim_state == 0 && square_on_map(step().square) && map_cells[step().square].seen_player != 0)
            step_done();
        break;
    case TUTORIAL_WAIT_FOR_INPUT:
        if (*key == 0) break;
        // A matching key stays in *key for the caller after it has met the step.
        if (tutorial_key_matches(step(), *key))
            step_done();
        else if (*key != KEY_ESC)
            *key = 0;
        break;
    default: break;
    }
    return false;
}

bool tutorial_right_click_passes() {
    if (!battle_tutorial_active || !battle_tutorial_pending || step().kind != TUTORIAL_WAIT_FOR_INPUT)
        return true;
    if (!tutorial_key_matches(step(), TUTORIAL_KEY_RMB)) return false;
    step_done();
    return true;
}

bool tutorial_left_click_passes(int32_t x, int32_t y) {
    if (!battle_tutorial_active || !battle_tutorial_pending) return true;
    if (step().kind == TUTORIAL_WAIT_FOR_INPUT) {
        if (!tutorial_key_matches(step(), TUTORIAL_KEY_LMB)) return false;
        step_done();
        return true;
    }
    if (step().kind == TUTORIAL_LCLICK_ON_SQUARE) {
        // The view origin is passed as one cell number: row 4, column 6 on a map 40 wide is 166.
        int32_t cell = view_screen_to_cell(x, y, view_origin_row * map_width + view_origin_col);
        // A click on another cell is dropped and the step goes on waiting.
        if (!square_on_map(step().square) || cell != step().square) return false;
        step_done();
    }
    return true;
}

// The main menu's column and its three dialogs, with the hit bands they share.
#include "campaign/key_codes.h"
#include "campaign/menu.h"

#include "gamedata/config.h"
#include "gamedata/saves/saves.h"
#include "host/host.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/ui_box.h"
#include "platform/ui_services.h"

#include <cstring>

namespace {

// The band limits are screen coordinates, but the text and choice positions are offsets inside a
// dialog's picture, so moving a dialog means changing both sets. They agree now: LOAD_Y 28 +
// LOAD_TEXT_Y 19 gives LOAD_TOP 47, and DIALOG_Y 114 + CHOICE_Y 69 gives CHOICE_TOP 183.
enum : int32_t {
    // The item column and its bands.
    COLUMN_X = 172,
    COLUMN_Y = 165,
    COLUMN_W = 255,
    COLUMN_H = 272,
    ITEM_PICTURE_H = 62,
    ITEM_STEP = 35,
    ITEM_LEFT = 218,
    ITEM_RIGHT = 424,
    ITEM_TOP = 180,
    ITEM_BAND_ROWS = 27, // rows below the top that still belong to the band
    // The load dialog.
    LOAD_X = 119,
    LOAD_Y = 28,
    LOAD_W = 402,
    LOAD_H = 255,
    LOAD_TEXT_X = 21,
    LOAD_TEXT_Y = 19,
    LOAD_TEXT_W = 361,
    LOAD_STEP = 25,
    LOAD_LEFT = 141,
    LOAD_RIGHT = 500,
    LOAD_TOP = 47,
    LOAD_BAND_ROWS = 17,
    LOAD_LIT_COLOUR = 242,
    LOAD_NAME_COLOUR = 243,
    EMPTY_SLOT_TEXT = 39,
    // The difficulty and tutorial dialogs.
    DIALOG_X = 196,
    DIALOG_Y = 114,
    DIFFICULTY_W = 249,
    DIFFICULTY_H = 152,
    TUTORIAL_W = 250,
    TUTORIAL_H = 214,
    CHOICE_X = 19,
    CHOICE_Y = 69,
    CHOICE_W = 200,
    CHOICE_H = 31,
    CHOICE_LEFT = 216,
    CHOICE_RIGHT = 414,
    CHOICE_TOP = 183, // a choice is (y - CHOICE_TOP) / CHOICE_H below this row
    CHOICE_BOTTOM = 244,
    // Samples and keys.
    SAMPLE_CHOICE = 38,
    POINTER_UNSEEN = 4444, // no pointer position is this: the first pass sees a move
    FADE_STEP = 4,
};

// run_choice_dialog keeps one static save area of the tutorial dialog's size for both dialogs, so
// the difficulty dialog must not outgrow it: 37848 bytes against 53500.
static_assert(DIFFICULTY_W * DIFFICULTY_H <= TUTORIAL_W * TUTORIAL_H);

// Stores the new position in the caller's variables, and the loops then hit-test those, so the
// point compared and the point tested are the same one.
bool pointer_moved(int32_t& last_x, int32_t& last_y) {
    int32_t x = pointer_x, y = pointer_y;
    if (x == last_x && y == last_y) return false;
    last_x = x;
    last_y = y;
    return true;
}

// A right click or Esc leaves a dialog, and so does the host's request to end.
bool dialog_cancelled() {
    // Asked first, so a request to end uses up neither a latched click nor a key.
    if (host_quit_requested()) return true;
    if (right_click.latched) {
        // The latch stays set until someone clears it; left set, this click would count again
        // wherever the latch is tested next.
        right_click.latched = 0;
        return true;
    }
    // A key other than Esc is dropped here; the dialog loops do not see it.
    return key_read_upper() == KEY_ESC;
}

// A choice dialog: the picture with the lit choice's picture (pick gives it per
// choice) copied to the screen.
struct ChoiceDialog {
    // The picture and work each hold w x h bytes, packed with a pitch of w.
    const uint8_t* picture;
    uint8_t* work;
    int32_t w, h;
    // A null result leaves the choice as the base picture shows it.
    const uint8_t* (*pick)(const void* context, int32_t choice, bool lit);
    // Handed to pick unchanged. It points to a local of the calling dialog function, which
    // outlives the loop.
    const void* context;
};

void draw_choices(const ChoiceDialog& d, int32_t lit) {
    // Starting from the whole base picture each time removes the light from the choice that had it
    // before.
    std::memcpy(d.work, d.picture, size_t(d.w) * size_t(d.h));
    for (int32_t i = 0; i < MENU_CHOICE_COUNT; ++i) {
        const uint8_t* p = d.pick(d.context, i, i == lit);
        if (p)
            picture_copy_rect(d.work + (CHOICE_Y + CHOICE_H * i) * d.w + CHOICE_X, p, CHOICE_W, CHOICE_H,
                              d.w);
    }
    screen_put_rect(DIALOG_X, DIALOG_Y, d.w, d.h, d.work, d.w);
}

// Fades out, draws the dialog on a cleared screen, fades in and loops until a click hits a choice
// or the dialog is cancelled. It returns with the palette faded out, so the caller has to draw its
// own screen and fade in again.
int32_t run_choice_dialog(const ChoiceDialog& d) {
    palette_fade_out(FADE_STEP);
    screen_clear();
    // The rectangle under the dialog goes back on a cancel.
    static uint8_t saved[TUTORIAL_W * TUTORIAL_H];
    // Taken after the clear, so a cancel wipes the dialog away but does not bring the menu back;
    // the menu redraws itself in show_again.
    screen_get_rect(DIALOG_X, DIALOG_Y, d.w, d.h, saved);
    int32_t lit = -1;
    draw_choices(d, lit);
    palette_fade_in(FADE_STEP, screen_palette);
    // Clicks latched before or during the fades must not choose or cancel anything.
    left_click.latched = 0;
    right_click.latched = 0;
    int32_t last_x = POINTER_UNSEEN, last_y = POINTER_UNSEEN, result = -1;
    for (;;) {
        music_poll_cd();
        if (pointer_moved(last_x, last_y)) {
            int32_t now = menu_choice_at(last_x, last_y);
            // Moving off the choices also counts as a change: now is -1, the sample sounds and
            // both choices are drawn unlit.
            if (now != lit) {
                lit = now;
                ui_play_sample(SAMPLE_CHOICE);
                draw_choices(d, lit);
            }
        }
        if (left_click.latched) {
            left_click.latched = 0;
            // The click's own position decides, not the lit choice, since the pointer may have
            // moved on since. A miss leaves result at -1, so a cancel later still returns -1.
            result = menu_choice_at(left_click.x, left_click.y);
            if (result >= 0) {
                ui_play_sample(SAMPLE_CHOICE);
                break;
            }
        }
        if (dialog_cancelled()) break;
        ui_poll_screenshot_keys(true);
        host_yield();
    }
    palette_fade_out(FADE_STEP);
    if (result < 0) screen_put_rect(DIALOG_X, DIALOG_Y, d.w, d.h, saved, d.w);
    return result;
}

struct DifficultyPictures {
    const uint8_t* const* lit;
};
// The base picture already shows the choices unlit, so only the lit one needs a picture.
const uint8_t* pick_difficulty(const void* context, int32_t choice, bool lit) {
    return lit ? static_cast<const DifficultyPictures*>(context)->lit[choice] : nullptr;
}

struct TutorialPictures {
    const uint8_t* const* lit;
    const uint8_t* const* finished;
    const uint8_t* const* finished_lit;
};
// A finished tutorial always shows a picture of its own; an unfinished one only lit.
const uint8_t* pick_tutorial(const void* context, int32_t choice, bool lit) {
    const TutorialPictures& t = *static_cast<const TutorialPictures*>(context);
    // Bit 0 stands for choice 0 and bit 1 for choice 1: with tutorials_done at 2, choice 0 is
    // unfinished and choice 1 finished.
    bool finished = (tutorials_done >> choice) & 1;
    if (finished) return lit ? t.finished_lit[choice] : t.finished[choice];
    return lit ? t.lit[choice] : nullptr;
}

void draw_slots(const uint8_t* picture, uint8_t* work, const char names[MENU_SLOT_COUNT][MENU_NAME_SIZE],
                int32_t lit) {
    std::memcpy(work, picture, size_t(LOAD_W) * LOAD_H);
    // The buffer is registered with its size for the text drawing only, and unregistered before it
    // goes to the screen.
    picture_register_buffer(work, LOAD_W, LOAD_H);
    for (int32_t i = 0; i < MENU_SLOT_COUNT; ++i) {
        const char* text = names[i][0] ? names[i] : ui_other_text(EMPTY_SLOT_TEXT);
        uint8_t colour = i == lit ? LOAD_LIT_COLOUR : LOAD_NAME_COLOUR;
        // Slot 2's text starts at row 19 + 25 x 2 = 69 of the dialog, column 21.
        text_draw_centred(text, work + (LOAD_TEXT_Y + LOAD_STEP * i) * LOAD_W + LOAD_TEXT_X, LOAD_TEXT_W,
                          LOAD_W, colour);
    }
    picture_unregister_buffer(work);
    screen_put_rect(LOAD_X, LOAD_Y, LOAD_W, LOAD_H, work, LOAD_W);
}

} // namespace

int32_t menu_item_at(int32_t x, int32_t y) {
    if (x < ITEM_LEFT || x > ITEM_RIGHT) return -1;
    for (int32_t i = 0; i < MENU_ITEM_COUNT; ++i) {
        int32_t top = ITEM_TOP + ITEM_STEP * i;
        // The first band begins one row late: item 0 takes rows 181 to 207, item 1 rows 215 to
        // 242. The rows between two bands belong to no item.
        int32_t first = i == 0 ? top + 1 : top;
        if (y >= first && y <= top + ITEM_BAND_ROWS) return i;
    }
    return -1;
}

// Knows only the geometry, so a slot without a name is returned too and the load dialog has to
// check the name itself. Slot 0 takes rows 48 to 64, slot 1 rows 72 to 89.
int32_t menu_slot_at(int32_t x, int32_t y) {
    if (x < LOAD_LEFT || x > LOAD_RIGHT) return -1;
    for (int32_t i = 0; i < MENU_SLOT_COUNT; ++i) {
        int32_t top = LOAD_TOP + LOAD_STEP * i;
        int32_t first = i == 0 ? top + 1 : top;
        if (y >= first && y <= top + LOAD_BAND_ROWS) return i;
    }
    return -1;
}

int32_t menu_choice_at(int32_t x, int32_t y) {
    if (x < CHOICE_LEFT || x > CHOICE_RIGHT || y <= CHOICE_TOP || y > CHOICE_BOTTOM) return -1;
    // Rows 184 to 213 give 0 and rows 214 to 244 give 1. The bottom limit keeps the result in
    // range, as row 245 would give 62 / 31 = 2.
    return (y - CHOICE_TOP) / CHOICE_H;
}

void menu_read_save_names(char names[MENU_SLOT_COUNT][MENU_NAME_SIZE]) {
    // The title is read straight into a row of names, which must have room for the longest one and
    // its NUL.
    static_assert(MENU_NAME_SIZE == SAVE_TITLE_MAX + 1);
    for (int32_t n = 0; n < MENU_SLOT_COUNT; ++n) {
        // A title without a campaign beside it names nothing that could be loaded.
        if (!save_read_slot_title(n, names[n]) || !save_slot_holds_campaign(n)) names[n][0] = 0;
    }
}

void menu_draw_items(const uint8_t* background, const uint8_t* const lit[MENU_ITEM_COUNT],
                     const uint8_t* const disabled[MENU_ITEM_COUNT], const int32_t states[MENU_ITEM_COUNT],
                     uint8_t* work) {
    std::memcpy(work, background, size_t(COLUMN_W) * COLUMN_H);
    for (int32_t i = 0; i < MENU_ITEM_COUNT; ++i) {
        // A normal item has no picture of its own; the background shows it.
        const uint8_t* p = states[i] == MENU_ITEM_LIT        ? lit[i]
                           : states[i] == MENU_ITEM_DISABLED ? disabled[i]
                                                             : nullptr;
        // The pictures are 62 rows high but only 35 apart, so neighbours overlap by 27 rows and
        // the copy has to be masked to keep what lies under the transparent pixels. The last one
        // ends at row 210 + 62 = 272, exactly the column's height.
        if (p)
            picture_copy_rect_masked(work + ITEM_STEP * i * COLUMN_W, p, COLUMN_W, ITEM_PICTURE_H, COLUMN_W);
    }
    screen_put_rect(COLUMN_X, COLUMN_Y, COLUMN_W, COLUMN_H, work, COLUMN_W);
}

// Unlike the choice dialogs, this one opens over the visible menu without a fade.
int32_t menu_load_dialog(const uint8_t* picture, uint8_t* save, uint8_t* work,
                         const char names[MENU_SLOT_COUNT][MENU_NAME_SIZE]) {
    screen_get_rect(LOAD_X, LOAD_Y, LOAD_W, LOAD_H, save);
    int32_t lit = -1;
    draw_slots(picture, work, names, lit);
    left_click.latched = 0;
    right_click.latched = 0;
    int32_t last_x = POINTER_UNSEEN, last_y = POINTER_UNSEEN;
    for (;;) {
        music_poll_cd();
        if (pointer_moved(last_x, last_y)) {
            int32_t now = menu_slot_at(last_x, last_y);
            // A slot without a name never lights, just as a click on it is ignored below.
            if (now >= 0 && !names[now][0]) now = -1;
            if (now != lit) {
                lit = now;
                draw_slots(picture, work, names, lit);
            }
        }
        if (left_click.latched) {
            left_click.latched = 0;
            int32_t slot = menu_slot_at(left_click.x, left_click.y);
            // Returns with the dialog still on the screen; only a cancel puts the saved rectangle
            // back. The caller either leaves the menu or draws it again when the slot fails to
            // load.
            if (slot >= 0 && names[slot][0]) return slot;
        }
        if (dialog_cancelled()) break;
        ui_poll_screenshot_keys(true);
        host_yield();
    }
    screen_put_rect(LOAD_X, LOAD_Y, LOAD_W, LOAD_H, save, LOAD_W);
    return -1;
}

int32_t menu_difficulty_dialog(const uint8_t* picture, uint8_t* work,
                               const uint8_t* const lit[MENU_CHOICE_COUNT]) {
    DifficultyPictures pictures{lit};
    // The pictures and the temporary dialog record both last until run_choice_dialog returns, so
    // the pointers in them stay valid.
    return run_choice_dialog({picture, work, DIFFICULTY_W, DIFFICULTY_H, pick_difficulty, &pictures});
}

int32_t menu_tutorial_dialog(const uint8_t* picture, uint8_t* work,
                             const uint8_t* const lit[MENU_CHOICE_COUNT],
                             const uint8_t* const finished[MENU_CHOICE_COUNT],
                             const uint8_t* const finished_lit[MENU_CHOICE_COUNT]) {
    TutorialPictures pictures{lit, finished, finished_lit};
    return run_choice_dialog({picture, work, TUTORIAL_W, TUTORIAL_H, pick_tutorial, &pictures});
}

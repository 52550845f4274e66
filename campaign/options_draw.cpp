// The options screen's drawing: the slot buttons and names, the sliders with their
// knobs and buttons, and the resolution and quick-help boxes with their brackets.
// Every box is composed over its piece of the background (OPTIONS.LZ) and put on the
// screen whole.
#include "campaign/frame.h"
#include "campaign/options_screen.h"

#include "gamedata/config.h"
#include "platform/font.h"
#include "platform/picture.h"
#include "platform/screen.h"
#include "platform/ui_help.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cstring>

// Entries 0 to 8 are the load buttons of slots 0 to 8, entries 9 to 17 their save buttons, and the
// last one stands apart at the foot. The rows use the same OPTIONS_SLOT_STEP as the names in
// options_draw_save_names, so buttons and names stay level.
ButtonRecord options_slot_buttons[OPTIONS_SLOT_BUTTONS] = {
#define LOAD_BUTTON(n)                                                                                       \
    { BUTTON_FOUR_PICTURE, 22, uint16_t(22 + OPTIONS_SLOT_STEP * (n)), 70, 28, 0, 0, 52 }
#define SAVE_BUTTON(n)                                                                                       \
    { BUTTON_FOUR_PICTURE, 489, uint16_t(22 + OPTIONS_SLOT_STEP * (n)), 70, 28, 0, 0, 53 }
    LOAD_BUTTON(0),
    LOAD_BUTTON(1),
    LOAD_BUTTON(2),
    LOAD_BUTTON(3),
    LOAD_BUTTON(4),
    LOAD_BUTTON(5),
    LOAD_BUTTON(6),
    LOAD_BUTTON(7),
    LOAD_BUTTON(8),
    SAVE_BUTTON(0),
    SAVE_BUTTON(1),
    SAVE_BUTTON(2),
    SAVE_BUTTON(3),
    SAVE_BUTTON(4),
    SAVE_BUTTON(5),
    SAVE_BUTTON(6),
    SAVE_BUTTON(7),
    SAVE_BUTTON(8),
    {BUTTON_FOUR_PICTURE, 346, 439, 70, 28, 0, 0, 71},
#undef LOAD_BUTTON
#undef SAVE_BUTTON
};
// The rows are those of the tracks, TRACK_Y + SLIDER_STEP x s: 354, 401, 448. Each button is 16
// wide from column 30 and so ends where its track begins, at 46.
ButtonRecord options_minus_buttons[OPTIONS_SLIDER_COUNT] = {
    {BUTTON_FOUR_PICTURE, 30, 354, 16, 16, 0, 0, 54},
    {BUTTON_FOUR_PICTURE, 30, 401, 16, 16, 0, 0, 54},
    {BUTTON_FOUR_PICTURE, 30, 448, 16, 16, 0, 0, 54},
};
ButtonRecord options_plus_buttons[OPTIONS_SLIDER_COUNT] = {
    {BUTTON_FOUR_PICTURE, 187, 354, 16, 16, 0, 0, 55},
    {BUTTON_FOUR_PICTURE, 187, 401, 16, 16, 0, 0, 55},
    {BUTTON_FOUR_PICTURE, 187, 448, 16, 16, 0, 0, 55},
};

namespace {

// The title and track positions are screen coordinates; the knob offsets count from the track's
// corner, and the box and bracket rows from the box's top.
enum {
    SLOT_BUTTON_W = 70,
    SLOT_BUTTON_H = 28,
    SMALL_BUTTON = 16,
    NAME_TEXT_X = 10, // the names are centred as in a 354-pixel field from here
    TITLE_X = 30,
    TITLE_Y = 334,
    TITLE_W = 173,
    TITLE_H = 16,
    SLIDER_STEP = 47, // from one slider to the next
    TRACK_X = 46,
    TRACK_Y = 354,
    KNOB_X = 3, // in the track
    KNOB_Y = 2,
    BOX_FIRST_ROW = 19,
    BOX_ROW_STEP = 16,
    BRACKET_TOP = 16,
    BRACKET_GAP = 3, // between a bracket's arm and the chosen text
    TEXT_GAMMA = 12, // OTHER texts: gamma, music, sound (12-14), quick help, resolution
    TEXT_QUICK_HELP = 15,
    TEXT_RESOLUTION = 38,
    RESOLUTION_ROWS = 3,
    HELP_ROWS = 2,
};
// MODES and MODE_NAMES are read with the same row number, so their order must match.
const uint32_t MODES[RESOLUTION_ROWS] = {SCREEN_MODE_640, SCREEN_MODE_800, SCREEN_MODE_1024};
const char* const MODE_NAMES[RESOLUTION_ROWS] = {"640x480", "800x600", "1024x768"};
// Row 0 is on and row 1 off; the drawing turns quick_help_on into a row that way.
const char* const HELP_NAMES[HELP_ROWS] = {"On", "Off"};
// The brackets' uprights, from the box's left edge.
const int32_t RESOLUTION_ARMS[2] = {44, 133};
const int32_t HELP_ARMS[2] = {2, 71};

// The background's piece under a screen rectangle, into scratch (pitch w).
void take_piece(const uint8_t* background, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* scratch) {
    // The background covers only the content area, so its first byte belongs to screen point
    // (CONTENT_X, CONTENT_Y) and both offsets are taken off first. The copy is packed, and scratch
    // needs w x h bytes.
    picture_copy_rect_pitches(scratch, background + (y - CONTENT_Y) * CONTENT_W + (x - CONTENT_X), w, h,
                              CONTENT_W, w);
}

// The row is a pixel row of the box, not a line number. The box is registered here just for the
// text, so callers must not count on it being registered afterwards.
void centred(const char* text, uint8_t* box, int32_t w, int32_t h, int32_t row, uint8_t colour) {
    picture_register_buffer(box, w, h);
    text_draw_centred(text, box + row * w, w, w, colour);
    picture_unregister_buffer(box);
}

// A button drawn at the origin of a block cleared to colour 0, and the block put at
// the button's place.
void put_button(const ButtonRecord& b, uint8_t* block, const ButtonImages* images, bool row_button) {
    std::memset(block, 0, size_t(b.w) * b.h);
    // The block is only as large as the button, so a copy of the record is moved to (0, 0) for
    // drawing. The record itself keeps its screen position, which the final put needs.
    ButtonRecord at_origin = b;
    at_origin.x = 0;
    at_origin.y = 0;
    picture_register_buffer(block, b.w, b.h);
    if (row_button)
        ui_draw_row_button(&at_origin, 0, 1, block, b.w, nullptr, nullptr, images, 0, 1, -1);
    else
        ui_draw_button(&at_origin, 0, block, b.w, images, OPTIONS_TEXT_COLOUR, OPTIONS_DISABLED_COLOUR);
    picture_unregister_buffer(block);
    screen_put_rect(b.x, b.y, b.w, b.h, block, b.w);
}

// The bracket of a box: from row 16 an upright at each arm down to the middle of the
// chosen row, each topped by a 3-pixel stroke, and a line from each to the chosen
// text, ending in a 3-pixel tick beside it.
void draw_bracket(uint8_t* box, int32_t pitch, const int32_t arms[2], int32_t box_w, int32_t row,
                  const char* text) {
    // With a font 12 high, row 1 gives 19 + 16 + 6 = 41, and the upright runs from row 16 to row
    // 41, 26 pixels.
    const int32_t mid = BOX_FIRST_ROW + BOX_ROW_STEP * row + font_height() / 2;
    const int32_t tw = text_width(text);
    // The same centring as the text's own, so the lines meet it. In a box 100 wide a text of 40
    // covers columns 30 to 69, and the lines end at 27 and 72.
    const int32_t text_left = (box_w - tw) / 2, text_right = text_left + tw - 1;
    const int32_t ends[2] = {text_left - BRACKET_GAP, text_right + BRACKET_GAP};
    const uint8_t c = OPTIONS_TEXT_COLOUR;
    // Side 0 runs right from the left arm to the text, side 1 runs from the text to the right arm.
    // Each line stops one pixel short of its upright.
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t arm = arms[side], end = ends[side];
        picture_fill_column(box + BRACKET_TOP * pitch + arm, mid - BRACKET_TOP + 1, c, pitch);
        picture_fill_row(box + BRACKET_TOP * pitch + arm - 1, 3, c);
        // A text wider than the bracket leaves the joining line out.
        const int32_t from = side == 0 ? arm + 1 : end, to = side == 0 ? end : arm - 1;
        // The tick is left out along with the line; the upright and its top stroke are already
        // drawn.
        if (to < from) continue;
        picture_fill_row(box + mid * pitch + from, to - from + 1, c);
        // Centred on the line, from row mid - 1 to mid + 1.
        picture_fill_column(box + (mid - 1) * pitch + end, 3, c, pitch);
    }
}

// The title stands at row 0 and the names at rows 19, 35 and 51. A chosen of -1 matches no row, so
// every name gets the plain colour.
void draw_box_rows(uint8_t* box, int32_t w, int32_t h, const char* title, const char* const* names,
                   int32_t rows, int32_t chosen) {
    centred(title, box, w, h, 0, OPTIONS_TEXT_COLOUR);
    for (int32_t r = 0; r < rows; ++r)
        centred(names[r], box, w, h, BOX_FIRST_ROW + BOX_ROW_STEP * r,
                r == chosen ? OPTIONS_CHOSEN_COLOUR : OPTIONS_TEXT_COLOUR);
}

} // namespace

// A row outside the table falls back to 640x480, so the result is a mode from the table whatever
// the row.
uint32_t options_resolution_of_row(int32_t row) {
    return row >= 0 && row < RESOLUTION_ROWS ? MODES[row] : uint32_t(SCREEN_MODE_640);
}

// A mode not in the table gives -1; the box is then drawn without a chosen row or a bracket.
int32_t options_row_of_resolution(uint32_t mode) {
    for (int32_t r = 0; r < RESOLUTION_ROWS; ++r)
        if (MODES[r] == mode) return r;
    return -1;
}

// The scratch is reused for one button after another and must hold the largest, 70 x 28 bytes.
void options_draw_slot_buttons(const ButtonImages* images, uint8_t* scratch) {
    for (const ButtonRecord& b : options_slot_buttons) put_button(b, scratch, images, false);
}

void options_draw_plus_minus(const ButtonImages* minus, const ButtonImages* plus) {
    // Room for exactly 16 x 16 bytes: put_button clears and draws w x h of the record, so a larger
    // plus or minus button needs a larger block.
    uint8_t block[SMALL_BUTTON * SMALL_BUTTON];
    for (const ButtonRecord& b : options_minus_buttons) put_button(b, block, minus, true);
    for (const ButtonRecord& b : options_plus_buttons) put_button(b, block, plus, true);
}

void options_draw_save_names(const OptionsSlots& slots, const uint8_t* background, uint8_t* scratch) {
    for (int32_t n = 0; n < OPTIONS_SLOT_COUNT; ++n) {
        const int32_t y = OPTIONS_NAME_Y + OPTIONS_SLOT_STEP * n;
        // A fresh piece of background for each name wipes out the one shown before.
        take_piece(background, OPTIONS_NAME_X, y, OPTIONS_NAME_W, OPTIONS_NAME_H, scratch);
        picture_register_buffer(scratch, OPTIONS_NAME_W, OPTIONS_NAME_H);
        // The text is centred vertically by the font's height. Its field is as wide as the piece
        // but starts 10 pixels in, so the middle of the text lies 10 pixels right of the piece's
        // middle.
        text_draw_centred(options_shown_name(slots, n),
                          scratch + (OPTIONS_NAME_H - font_height()) / 2 * OPTIONS_NAME_W + NAME_TEXT_X,
                          OPTIONS_NAME_W, OPTIONS_NAME_W, OPTIONS_TEXT_COLOUR);
        picture_unregister_buffer(scratch);
        screen_put_rect(OPTIONS_NAME_X, y, OPTIONS_NAME_W, OPTIONS_NAME_H, scratch, OPTIONS_NAME_W);
    }
}

// Here x and y count from the content area's corner, not the screen's. The track must already hold
// clean background, as the knob is drawn over it and an earlier one would stay visible. Position
// is in pixels: at 20 the knob's left edge is in column 23 of the track.
void options_draw_slider_knob(int32_t x, int32_t y, const uint8_t* knob, uint8_t* track, int32_t w, int32_t h,
                              int32_t position, int32_t pitch) {
    // Without a knob picture the bare track is still put on the screen.
    if (knob) {
        picture_register_buffer(track, pitch, h);
        picture_copy_rect_masked(track + KNOB_Y * pitch + position + KNOB_X, knob, OPTIONS_KNOB_W,
                                 OPTIONS_KNOB_H, pitch);
        picture_unregister_buffer(track);
    }
    screen_put_rect(x + CONTENT_X, y + CONTENT_Y, w, h, track, pitch);
}

void options_draw_sliders(const uint8_t* background, uint8_t* scratch, const uint8_t* knob) {
    for (int32_t s = 0; s < OPTIONS_SLIDER_COUNT; ++s) {
        const int32_t ty = TITLE_Y + SLIDER_STEP * s;
        take_piece(background, TITLE_X, ty, TITLE_W, TITLE_H, scratch);
        // The slider number picks the title, so the sliders must keep the order of texts 12 to 14.
        centred(ui_other_text(TEXT_GAMMA + s), scratch, TITLE_W, TITLE_H, 0, OPTIONS_TEXT_COLOUR);
        screen_put_rect(TITLE_X, ty, TITLE_W, TITLE_H, scratch, TITLE_W);
        const int32_t y = TRACK_Y + SLIDER_STEP * s;
        take_piece(background, TRACK_X, y, OPTIONS_TRACK_W, OPTIONS_TRACK_H, scratch);
        // TRACK_X and y are screen coordinates, and the content offset is taken off because
        // options_draw_slider_knob adds it again.
        options_draw_slider_knob(int32_t(TRACK_X) - CONTENT_X, y - CONTENT_Y, knob, scratch, OPTIONS_TRACK_W,
                                 OPTIONS_TRACK_H, options_slider_knob(s), OPTIONS_TRACK_W);
    }
}

// Draws into a box the caller has registered and puts nothing on the screen itself.
void options_draw_resolution_frame(uint8_t* box, int32_t pitch) {
    const int32_t row = options_row_of_resolution(uint32_t(war_map_resolution));
    if (row < 0) return;
    draw_bracket(box, pitch, RESOLUTION_ARMS, OPTIONS_RESOLUTION_W, row, MODE_NAMES[row]);
}

void options_draw_help_frame(uint8_t* box, int32_t pitch) {
    const int32_t row = quick_help_on ? 0 : 1;
    draw_bracket(box, pitch, HELP_ARMS, OPTIONS_HELP_W, row, HELP_NAMES[row]);
}

void options_draw_resolution(const uint8_t* background, uint8_t* scratch) {
    const int32_t w = OPTIONS_RESOLUTION_W, h = OPTIONS_RESOLUTION_H;
    take_piece(background, OPTIONS_RESOLUTION_X, OPTIONS_RESOLUTION_Y, w, h, scratch);
    draw_box_rows(scratch, w, h, ui_other_text(TEXT_RESOLUTION), MODE_NAMES, RESOLUTION_ROWS,
                  options_row_of_resolution(uint32_t(war_map_resolution)));
    // Registered only now, because draw_box_rows registers and unregisters the same buffer for
    // each text. The bracket comes after the rows, while the box is still off the screen, so the
    // two appear together.
    picture_register_buffer(scratch, w, h);
    options_draw_resolution_frame(scratch, w);
    picture_unregister_buffer(scratch);
    screen_put_rect(OPTIONS_RESOLUTION_X, OPTIONS_RESOLUTION_Y, w, h, scratch, w);
}

void options_draw_help_switch(const uint8_t* background, uint8_t* scratch) {
    const int32_t w = OPTIONS_HELP_W, h = OPTIONS_HELP_H;
    take_piece(background, OPTIONS_HELP_X, OPTIONS_HELP_Y, w, h, scratch);
    // The row is worked out from quick_help_on as in options_draw_help_frame, so the coloured name
    // and the bracket fall on the same row.
    draw_box_rows(scratch, w, h, ui_other_text(TEXT_QUICK_HELP), HELP_NAMES, HELP_ROWS,
                  quick_help_on ? 0 : 1);
    picture_register_buffer(scratch, w, h);
    options_draw_help_frame(scratch, w);
    picture_unregister_buffer(scratch);
    screen_put_rect(OPTIONS_HELP_X, OPTIONS_HELP_Y, w, h, scratch, w);
}

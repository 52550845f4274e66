/*
 * Draws the installer's screen, loads the words shown on it and tells which button a point hits.
 * install_texts has to be filled before the drawing starts, since captions, labels and drive rows
 * take their words from it; the size caption and the colours also depend on install_total_bytes.
 * Captions and button labels go into the background picture itself, while drive rows are composed
 * in a work buffer, so the picture under them stays unchanged for the next redraw. A buffer is
 * registered with the picture code before text is drawn into it and unregistered straight after.
 */
#include "installer/core/install_screen.h"

#include "gamedata/parser/defparse.h"
#include "installer/core/install_assets.h"
#include "installer/core/install_timer.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/font.h"
#include "platform/picture.h"
#include "platform/screen.h"

#include <cstdio>
#include <cstring>

// Indexed by InstallText. A line from install_read_text_line holds at most 127 characters, so a
// room of 255 cuts nothing; only the last four entries can shorten a text.
const int32_t install_text_rooms[INSTALL_TEXT_COUNT] = {255, 255, 255, 255, 255, 255, 9, 9, 23, 23};
char install_texts[INSTALL_TEXT_COUNT][INSTALL_TEXT_ROOM_MAX + 1];
bool install_highlight_pending;

const char* install_read_text_line(const char* pos, char* line) {
    return def_next_line(line, INSTALL_TEXT_LINE_SIZE, pos);
}

void install_parse_texts(const char* text) {
    // Clearing first means that a text with too few lines leaves empty strings, not words from an
    // earlier parse.
    for (auto& t : install_texts) t[0] = 0;
    const char* pos = text;
    char line[INSTALL_TEXT_LINE_SIZE];
    for (int32_t i = 0; i < INSTALL_TEXT_COUNT && pos; ++i) {
        pos = install_read_text_line(pos, line);
        if (!pos) break;
        // Each text is cut to its room: the Yes and No labels and the drive row words are short.
        def_copy_text(install_texts[i], size_t(install_text_rooms[i]) + 1, line);
    }
}

void install_load_texts() {
    char name[16];
    std::snprintf(name, sizeof name, "INSTALL.%s", install_language);
    // One byte of the buffer is held back for the terminating zero written below. What
    // scratch_buffer held before is overwritten.
    int32_t n = archive_load_entry(INSTALL_ARCHIVE, name, scratch_buffer, SCRATCH_BUFFER_SIZE - 1);
    if (n < 0) {
        for (auto& t : install_texts) t[0] = 0;
        return;
    }
    scratch_buffer[n] = 0;
    install_parse_texts(reinterpret_cast<const char*>(scratch_buffer));
}

int32_t install_load_text_resource(const char* entry, char* buffer) {
    int32_t size = archive_stream_open(INSTALL_ARCHIVE, entry);
    if (size < 0) return -1;
    // A longer entry is cut to the buffer.
    uint32_t want = uint32_t(size) < INSTALL_MESSAGE_SIZE - 1 ? uint32_t(size) : INSTALL_MESSAGE_SIZE - 1;
    int32_t got = want ? archive_stream_read(buffer, want) : 0;
    archive_stream_close();
    // A failed read ends as an empty text of length 0, just like an empty entry; -1 is kept for an
    // entry that cannot be opened.
    if (got < 0) got = 0;
    buffer[got] = 0;
    return got;
}

// An index outside the table counts as too small, so with no drives listed the Install label takes
// the COLOUR_TOO_SMALL colour. Free space equal to the total passes.
bool install_drive_too_small(int32_t drive) {
    if (drive < 0 || drive >= install_drive_count) return true;
    return drive_entries[drive].free_bytes < install_total_bytes;
}

// out needs up to 14 bytes: 4,294,967,295 is 13 characters and the NUL.
void install_group_digits(uint32_t value, char* out) {
    char digits[16];
    int32_t n = std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(value));
    int32_t o = 0;
    for (int32_t i = 0; i < n; ++i) {
        // A comma goes in where the number of digits still to come is a multiple of three: 1234567
        // has n = 7, so commas precede i = 1 (6 left) and i = 4 (3 left). The test on i keeps
        // 123456 from starting with one.
        if (i > 0 && (n - i) % 3 == 0) out[o++] = ',';
        out[o++] = digits[i];
    }
    out[o] = 0;
}

namespace {

uint8_t* at(uint8_t* picture, int32_t x, int32_t y) {
    return picture + int64_t(y) * SCREEN_W + x;
}

void blit_from_picture(const uint8_t* picture, int32_t x, int32_t y, int32_t w, int32_t h) {
    screen_put_rect(x, y, w, h, picture + int64_t(y) * SCREEN_W + x, SCREEN_W);
}

// A button's label is drawn into the picture over the one drawn before (the glyphs
// take the new colour), then the button's area is copied to the screen.
void draw_button(uint8_t* background, int32_t left, InstallText label, uint8_t colour) {
    picture_register_buffer(background, SCREEN_W, SCREEN_H);
    text_draw_centred(install_texts[label], at(background, left, BUTTON_Y), BUTTON_W, SCREEN_W, colour);
    picture_unregister_buffer(background);
    blit_from_picture(background, left, BUTTON_Y, BUTTON_W, BUTTON_H);
}

uint8_t install_label_colour() {
    return install_drive_too_small(install_selected_drive) ? COLOUR_TOO_SMALL : COLOUR_TEXT;
}

// Both ranges start one past the drawn corner and include their far end: for the Quit button x
// hits from 307 to 372 and y from 419 to 446.
bool in_button(int32_t left, int32_t x, int32_t y) {
    return x >= left + 1 && x <= left + BUTTON_W && y >= BUTTON_Y + 1 && y <= BUTTON_Y + BUTTON_H;
}

} // namespace

// Writes only into the picture; the caller has to bring it to the screen.
void install_draw_captions(uint8_t* background) {
    picture_register_buffer(background, SCREEN_W, SCREEN_H);
    text_draw_centred(install_texts[TEXT_HEADING_DRIVES], at(background, HEADING_DRIVES_X, HEADING_Y),
                      HEADING_DRIVES_W, SCREEN_W, COLOUR_TEXT);
    text_draw_centred(install_texts[TEXT_HEADING_PATH], at(background, HEADING_PATH_X, HEADING_Y),
                      HEADING_PATH_W, SCREEN_W, COLOUR_TEXT);
    char caption[INSTALL_TEXT_ROOM_MAX + 32];
    // The division drops the fraction and the 1 lifts the result above the true size: 5,000,000
    // bytes give 4 + 1 = 5 MB, and an exact 1,048,576 gives 2.
    std::snprintf(caption, sizeof caption, "%s: %d MB", install_texts[TEXT_SIZE_WORD],
                  int(install_total_bytes / 1048576u + 1));
    text_draw_centred(caption, at(background, SIZE_CAPTION_X, SIZE_CAPTION_Y), SIZE_CAPTION_W, SCREEN_W,
                      COLOUR_TEXT);
    picture_unregister_buffer(background);
}

void install_draw_drive_list(int32_t first_visible, const DriveEntry* drives, const uint8_t* background,
                             uint8_t* work) {
    // A fresh copy of the background wipes the old rows and selection bar. work must hold 218 x
    // 104 = 22672 bytes.
    picture_copy_rect_out(work, background + int64_t(DRIVE_BOX_Y) * SCREEN_W + DRIVE_BOX_X, DRIVE_BOX_W,
                          DRIVE_BOX_H, SCREEN_W);
    picture_register_buffer(work, DRIVE_BOX_W, DRIVE_BOX_H);
    // With 8 drives and first_visible 5 only 3 rows are drawn; a zero or negative result draws
    // none.
    int32_t rows = install_drive_count - first_visible;
    if (rows > DRIVE_ROWS) rows = DRIVE_ROWS;
    for (int32_t r = 0; r < rows; ++r) {
        int32_t i = first_visible + r;
        char number[20];
        install_group_digits(drives[i].free_bytes, number);
        if (i == install_selected_drive)
            picture_fill_rect(work + (3 + DRIVE_ROW_STEP * r) * DRIVE_BOX_W + 1, DRIVE_BOX_W - 2, 18,
                              COLOUR_SELECTED_ROW, DRIVE_BOX_W);
        char row[2 * INSTALL_TEXT_ROOM_MAX + 32];
        std::snprintf(row, sizeof row, "%c: %s %s %s", drives[i].letter, install_texts[TEXT_FREE_BEFORE],
                      number, install_texts[TEXT_FREE_AFTER]);
        uint8_t colour = drives[i].free_bytes < install_total_bytes ? COLOUR_TOO_SMALL : COLOUR_ROOM;
        text_draw(row, work + (4 + DRIVE_ROW_STEP * r) * DRIVE_BOX_W + 4, DRIVE_BOX_W, colour);
    }
    picture_unregister_buffer(work);
    screen_put_rect(DRIVE_BOX_X, DRIVE_BOX_Y, DRIVE_BOX_W, DRIVE_BOX_H, work, DRIVE_BOX_W);
}

void install_draw_buttons(uint8_t* background) {
    draw_button(background, QUIT_X, TEXT_QUIT, COLOUR_TEXT);
    draw_button(background, CANCEL_X, TEXT_CANCEL, COLOUR_TEXT);
    draw_button(background, INSTALL_X, TEXT_INSTALL, install_label_colour());
}

// Also puts released arrows back: the pressed pictures never enter the background, so copying from
// it restores the normal ones.
void install_draw_arrows_buttons(uint8_t* background) {
    blit_from_picture(background, ARROW_X, ARROW_UP_Y, ARROW_SIZE, ARROW_SIZE);
    blit_from_picture(background, ARROW_X, ARROW_DOWN_Y, ARROW_SIZE, ARROW_SIZE);
    install_draw_buttons(background);
}

// The pressed colour stays in the background picture too, until the label is drawn again in its
// normal colour.
void install_draw_quit_pressed(uint8_t* background) {
    draw_button(background, QUIT_X, TEXT_QUIT, COLOUR_PRESSED);
}
void install_draw_install_pressed(uint8_t* background) {
    draw_button(background, INSTALL_X, TEXT_INSTALL, COLOUR_PRESSED);
}
void install_draw_cancel_pressed(uint8_t* background) {
    draw_button(background, CANCEL_X, TEXT_CANCEL, COLOUR_PRESSED);
}
void install_draw_cancel_normal(uint8_t* background) {
    draw_button(background, CANCEL_X, TEXT_CANCEL, COLOUR_TEXT);
}

void install_draw_arrow_pressed(bool up) {
    screen_put_rect(ARROW_X, up ? ARROW_UP_Y : ARROW_DOWN_Y, ARROW_SIZE, ARROW_SIZE,
                    up ? install_arrow_up : install_arrow_down, ARROW_SIZE);
}

bool install_hit_quit_button(int32_t x, int32_t y) {
    return in_button(QUIT_X, x, y);
}
bool install_hit_cancel_button(int32_t x, int32_t y) {
    return in_button(CANCEL_X, x, y);
}
bool install_hit_install_button(int32_t x, int32_t y) {
    return in_button(INSTALL_X, x, y);
}

// Another press while a highlight is showing restarts the countdown. install_timer_interrupt
// lowers the ticks but leaves the pending flag alone, so the flag has to be cleared elsewhere.
void install_start_highlight() {
    install_highlight_pending = true;
    install_highlight_ticks = HIGHLIGHT_TICKS;
}

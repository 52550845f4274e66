/*
 * Runs the path field as a loop: a key is read, passed through the filter and applied to the
 * caller's string, and the field is redrawn when something changed. Path and cursor belong to the
 * caller, so they survive from one call to the next. A call ends with an event code: clicks and
 * the up and down keys go back at once, while Esc, Enter and a closing window first reset the
 * keyboard mode and both click latches.
 */
#include "installer/core/install_edit.h"

#include "host/host.h"
#include "installer/core/install_assets.h"
#include "installer/core/install_platform.h"
#include "installer/core/install_screen.h"
#include "installer/core/install_timer.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"

#include <cctype>
#include <cstring>

bool install_fade_pending;

namespace {

enum { PALETTE_FADE_STEP = 2 };

// Extended keys arrive as scan code x 256, so the bound refuses them before the cast would cut
// them to their low byte.
bool is_letter_or_digit(int32_t c) {
    return c < 256 && std::isalnum(static_cast<unsigned char>(c));
}

// The length of the name around the cursor: from the '\' before it to the next '\' or the end.
int32_t name_length_at(const char* path, int32_t cursor) {
    // In "C:\GAMES\TARNV" with the cursor at 5, start stops at 3 and end at 8, which gives 5.
    int32_t start = cursor;
    while (start > 0 && path[start - 1] != '\\') --start;
    int32_t end = cursor;
    while (path[end] && path[end] != '\\') ++end;
    return end - start;
}

void draw_field(const char* path, int32_t cursor, int32_t x, int32_t y, const uint8_t* saved, int32_t w,
                int32_t h, uint8_t* work, uint8_t colour) {
    // Room for 99 characters, the cursor glyph and the ending zero.
    char shown[EDIT_PATH_MAX_CHARS + 2];
    int32_t len = int32_t(std::strlen(path));
    std::memcpy(shown, path, size_t(cursor));
    shown[cursor] = EDIT_CURSOR_CHAR;
    std::memcpy(shown + cursor + 1, path + cursor, size_t(len - cursor) + 1);
    // The saved background goes in first, which wipes the text of the previous draw.
    picture_copy_rect(work, saved, w, h, w);
    picture_register_buffer(work, w, h);
    text_draw(shown, work + int64_t((h - font_height()) / 2) * w, w, colour);
    picture_unregister_buffer(work);
    screen_put_rect(x, y, w, h, work, w);
}

} // namespace

int32_t install_filter_path_key(const char* path, int32_t cursor, int32_t key) {
    if (key == ' ') return 0;
    if (key == '\\') {
        bool before = cursor > 0 && path[cursor - 1] == '\\';
        return before || path[cursor] == '\\' ? 0 : key;
    }
    if (is_letter_or_digit(key)) return name_length_at(path, cursor) >= EDIT_NAME_MAX ? 0 : key;
    // Other printable codes stop here; control codes such as Backspace and the extended keys lie
    // outside the range and pass on.
    if (key >= 33 && key <= 255) return 0;
    return key;
}

bool install_apply_path_key(char* path, int32_t* cursor, int32_t key, int32_t max_chars, int32_t max_width) {
    int32_t len = int32_t(std::strlen(path));
    int32_t& c = *cursor;
    switch (key) {
    case KEY_BACKSPACE:
        if (c <= EDIT_PREFIX) return false;
        std::memmove(path + c - 1, path + c, size_t(len - c) + 1);
        --c;
        return true;
    case KEY_DELETE:
        if (c >= len) return false;
        std::memmove(path + c, path + c + 1, size_t(len - c));
        return true;
    case KEY_LEFT:
        if (c <= EDIT_PREFIX) return false;
        --c;
        return true;
    case KEY_RIGHT:
        if (c >= len) return false;
        ++c;
        return true;
    case KEY_HOME: c = EDIT_PREFIX; return true;
    case KEY_END: c = len; return true;
    default: break;
    }
    // A typed cursor glyph would look like a second cursor; extended keys without a case above are
    // larger than 'z'.
    if (key < 32 || key > 'z' || key == EDIT_CURSOR_CHAR || len >= max_chars) return false;
    std::memmove(path + c + 1, path + c, size_t(len - c) + 1);
    path[c] = char(key);
    ++c;
    // The width is measured with the character in place, so it goes in first and is taken out
    // again when the text has grown too wide.
    if (text_width(path) > max_width) {
        std::memmove(path + c - 1, path + c, size_t(len - c + 1) + 1);
        --c;
        return false;
    }
    return true;
}

int32_t install_edit_path(char* path, int32_t x, int32_t y, const uint8_t* saved_field, int32_t w, int32_t h,
                          int32_t max_chars, int32_t max_width, uint8_t* work, uint8_t colour,
                          int32_t* cursor, uint8_t* background) {
    if (max_chars > EDIT_PATH_MAX_CHARS) max_chars = EDIT_PATH_MAX_CHARS;
    if (max_width == -1) max_width = w;
    int32_t len = int32_t(std::strlen(path));
    // draw_field copies this many bytes of the path, so a cursor past the end would read beyond
    // the string.
    if (*cursor > len) *cursor = len;
    if (*cursor < 0) *cursor = 0;
    draw_field(path, *cursor, x, y, saved_field, w, h, work, colour);
    // The fade follows the first draw, so the field is already in place when the picture appears.
    if (install_fade_pending) {
        install_fade_pending = false;
        palette_fade_in(PALETTE_FADE_STEP, install_palette);
    }
    key_set_mode(KEY_MODE_TRANSLATE);
    int32_t event = 0;
    while (event == 0) {
        host_yield();
        // The window closing is the user's Esc.
        if (host_quit_requested()) {
            event = EDIT_ESC;
            break;
        }
        if (install_highlight_pending && install_highlight_ticks == 0) {
            install_highlight_pending = false;
            install_draw_arrows_buttons(background);
        }
        int32_t key = install_read_key();
        if (key == 27) event = EDIT_ESC;
        if (key == 13) event = EDIT_ENTER;
        if (event) break;
        if (key > 0) key = install_filter_path_key(path, *cursor, key);
        if (left_click.latched) return EDIT_CLICK;
        if (key == KEY_UP) return EDIT_UP;
        if (key == KEY_DOWN) return EDIT_DOWN;
        if (key > 0 && install_apply_path_key(path, cursor, key, max_chars, max_width))
            draw_field(path, *cursor, x, y, saved_field, w, h, work, colour);
    }
    key_set_mode(0);
    left_click.latched = 0;
    right_click.latched = 0;
    return event;
}

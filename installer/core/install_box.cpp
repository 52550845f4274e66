/*
 * Shows a framed message over the installer's screen, waits for an answer and puts the screen
 * back. The box and the picture beneath it both live in the shared scratch_buffer, which nothing
 * may overwrite until the box has closed.
 */
#include "installer/core/install_box.h"

#include "host/host.h"
#include "installer/core/install_assets.h"
#include "installer/core/install_platform.h"
#include "installer/core/install_screen.h"
#include "platform/buffers.h"
#include "platform/keyboard.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/ui_box.h"

#include <cstdio>
#include <cstring>

namespace {

int32_t upper(int32_t k) {
    return (k >= 'a' && k <= 'z') ? k - 32 : k;
}

// The right and bottom edges are outside.
bool inside(int32_t px, int32_t py, int32_t bx, int32_t by) {
    return px >= bx && px < bx + BOX_BUTTON_W && py >= by && py < by + BOX_BUTTON_H;
}

// The cast keeps a letter above 127 positive, so it can equal a key code; an empty label matches
// no key.
bool is_label_key(int32_t key, InstallText label) {
    int32_t first = uint8_t(install_texts[label][0]);
    return first != 0 && upper(key) == first;
}

// Waits for the answer; the Yes and No buttons are at (yes_x, buttons_y) and (no_x, buttons_y).
int32_t wait_answer(int32_t type, int32_t yes_x, int32_t no_x, int32_t buttons_y) {
    // Input from before the box appeared must not answer it.
    left_click.latched = 0;
    right_click.latched = 0;
    key_queue_clear();
    bool question = type == INSTALL_BOX_QUESTION;
    for (;;) {
        host_yield();
        // The window closing is a No.
        if (host_quit_requested()) return 0;
        int32_t key = install_read_key();
        if (key == 27) return 0;
        if (key != INSTALL_KEY_NONE) {
            // Types other than the question return 0 on any key or click.
            if (!question) return 0;
            if (is_label_key(key, TEXT_YES)) return 1;
            if (is_label_key(key, TEXT_NO)) return 0;
        }
        if (left_click.latched) {
            int32_t px = left_click.x, py = left_click.y;
            left_click.latched = 0;
            if (!question) return 0;
            // A click that misses both buttons is dropped and the question stays open.
            if (inside(px, py, yes_x, buttons_y)) return 1;
            if (inside(px, py, no_x, buttons_y)) return 0;
        }
        if (right_click.latched) {
            right_click.latched = 0;
            return 0;
        }
    }
}

} // namespace

int32_t install_message_box(char* text, const uint8_t* texture, int32_t x, int32_t y, int32_t type) {
    BoxLines lines;
    ui_split_lines(text, &lines);
    bool question = type == INSTALL_BOX_QUESTION;
    BoxGeometry g = ui_box_geometry(lines, question);
    ui_box_clamp(g, SCREEN_W, SCREEN_H, 2);
    int32_t x0, y0;
    ui_box_place(g, x, y, type, &x0, &y0);
    uint8_t* saved = scratch_buffer;
    // The second image follows the first: a 200 x 100 box starts 20000 bytes in.
    uint8_t* box = scratch_buffer + size_t(g.w) * g.h;
    install_draw_box_background(x0, y0, g.w, g.h, saved);
    // The box is composed over a copy, leaving the saved background intact for the restore.
    std::memcpy(box, saved, size_t(g.w) * g.h);
    picture_register_buffer(box, g.w, g.h);
    ui_compose_box(box, g.w, g, lines, question, texture, COLOUR_BOX_TEXT, install_texts[TEXT_YES],
                   install_texts[TEXT_NO]);
    picture_unregister_buffer(box);
    screen_put_rect(x0, y0, g.w, g.h, box, g.w);
    int32_t answer = wait_answer(type, x0 + g.yes_x, x0 + g.no_x, y0 + g.button_y);
    // Keeps clicks made during the box from reaching the caller's screen.
    left_click.latched = 0;
    right_click.latched = 0;
    screen_put_rect(x0, y0, g.w, g.h, saved, g.w);
    return answer;
}

int32_t install_show_message(const char* key, int32_t type) {
    static char text[INSTALL_MESSAGE_SIZE];
    // Holds 15 characters, so with "ENG" a key longer than 11 would be cut.
    char entry[16];
    std::snprintf(entry, sizeof entry, "%s.%s", key, install_language);
    // The buffer is static, so without this a load that writes nothing would show the previous
    // message.
    text[0] = 0;
    install_load_text_resource(entry, text);
    return install_message_box(text, frame_texture, -1, -1, type);
}

/*
 * Shows a full-screen guide with one back button, between a fade out and a fade in, and waits
 * until the player leaves. hud_show_help has compose unpack the picture for the current mode and
 * place the button, loads the palette and then calls run_pass until it reports the end. The
 * picture in help_picture is also the surface the button is drawn on, so the pixels beneath it are
 * kept and restored before each redraw. The screen is left faded out on return.
 */
#include "battleview/help_screen.h"

#include "gamedata/config.h"
#include "host/host.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/keyboard.h"
#include "platform/lzw.h"
#include "platform/palette.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/ui_services.h"

#include <cstring>

// compose overwrites the position and flags on each opening; the size and label stay as given
// here.
ButtonRecord battle_help_button = {BUTTON_FOUR_PICTURE, 565, 424, 47, 25, 0, 0, HELP_LABEL_BACK};

namespace {

enum : uint8_t { LABEL_COLOUR = 122, DISABLED_LABEL_COLOUR = 73 };
enum {
    FADE_STEP = 4,
    KEY_ESC = 27,
    KEY_SCREENSHOT_A = 0x54,
    KEY_SCREENSHOT_B = 0x58,
    SAMPLE_HOVER = 37,
    SAMPLE_BUTTON = 38,
    CURSOR_FIRST = 250,
    CURSOR_COLOURS = 6,
    // Where the back button goes on a screen the game has no guide for: as far from
    // the bottom-right corner as on the 640 x 480 guide.
    OTHER_MODE_RIGHT = 75,
    OTHER_MODE_BOTTOM = 56,
};

// One guide: its screen mode, its archive entry and the button's top-left on it.
struct Place {
    uint32_t mode;
    const char* entry;
    int32_t x, y;
};
const Place PLACES[] = {{SCREEN_MODE_640, "HELP640.LZ0", 565, 424},
                        {SCREEN_MODE_800, "HELP800.LZ0", 716, 540},
                        {SCREEN_MODE_1024, "HELP1024.LZ0", 937, 705}};

// The guide as it is shown, in storage of its own (the packed entry lies in the
// work buffer while it is unpacked).
uint8_t help_picture[HELP_PICTURE_MAX];
uint8_t help_palette[PALETTE_BYTES];

struct Screen {
    int32_t w = 0, h = 0;
    ButtonImages images{};
    // Sized for the button's 47 x 25; a larger button record would overrun it.
    uint8_t under[47 * 25]{}; // the picture under the button
    bool pressed = false;
    int32_t hovered = -1;
    // The pointer's last known place; the hover test runs only when it has changed.
    uint16_t seen_x = 0, seen_y = 0;
};

void draw_button(Screen& s) {
    const ButtonRecord& b = battle_help_button;
    uint8_t* at = help_picture + size_t(b.y) * size_t(s.w) + b.x;
    // Puts the bare picture back first, so a new button state is not drawn over the old one.
    picture_copy_rect(at, s.under, b.w, b.h, s.w);
    picture_register_buffer(help_picture, s.w, s.h);
    ui_draw_button(&battle_help_button, 0, help_picture, s.w, &s.images, LABEL_COLOUR, DISABLED_LABEL_COLOUR);
    picture_unregister_buffer(help_picture);
    screen_put_rect(b.x, b.y, b.w, b.h, at, s.w);
}

// The guide for the mode, or a cleared screen; the button at its place.
void compose(Screen& s) {
    // Black by index 0, and what remains when the mode has no guide or its entry does not load.
    std::memset(help_picture, 0, size_t(s.w) * size_t(s.h));
    // The button images take the start of work_buffer, and the packed guide is loaded into the
    // room after them.
    uint8_t* free_at = ui_load_button_images(&s.images, "WMHLP", work_buffer, WORK_BUFFER_SIZE);
    const char* entry = nullptr;
    int32_t bx = s.w - OTHER_MODE_RIGHT, by = s.h - OTHER_MODE_BOTTOM;
    // Without a guide for the mode, bx and by keep the values set above.
    if (help_picture_for_mode(uint32_t(war_map_resolution), &entry, &bx, &by)) {
        const uint32_t room = uint32_t(work_buffer + WORK_BUFFER_SIZE - free_at);
        const int32_t n = archive_load_common(entry, free_at, room);
        // A failed unpacking may have written part of the picture, so it is cleared again.
        if (n > 0 && !help_unpack_picture(free_at, uint32_t(n), s.w, s.h, help_picture))
            std::memset(help_picture, 0, size_t(s.w) * size_t(s.h));
    }
    ButtonRecord& b = battle_help_button;
    // The button stays on the screen whatever the mode.
    b.x = uint16_t(std::max(0, std::min(bx, s.w - int32_t(b.w))));
    b.y = uint16_t(std::max(0, std::min(by, s.h - int32_t(b.h))));
    b.flags = 0;
    // Taken after the guide and the button's place are settled and before the button is first
    // drawn.
    picture_copy_rect_out(s.under, help_picture + size_t(b.y) * size_t(s.w) + b.x, b.w, b.h, s.w);
}

void load_palette() {
    std::memset(help_palette, 0, sizeof help_palette);
    archive_load_common("HELP.PAL", help_palette, sizeof help_palette);
    // Loaded second, over colours 250 to 255 of the guide's palette, so that the cursor keeps its
    // own colours.
    archive_load_common("CURSOR.PAL", help_palette + CURSOR_FIRST * 3, CURSOR_COLOURS * 3);
}

// The border pixels are outside: a button at x 565 and 47 wide takes 566 to 611.
bool on_button(int32_t x, int32_t y) {
    const ButtonRecord& b = battle_help_button;
    return b.x < x && x < b.x + b.w && b.y < y && y < b.y + b.h;
}

// One pass; true when the screen ends.
bool run_pass(Screen& s) {
    if (key_queue_count() > 0 && key_read_code() == KEY_ESC) return true;
    ButtonRecord& b = battle_help_button;
    // Set by a click in an earlier pass, so the pressed button has been drawn before the screen
    // ends.
    if (s.pressed) {
        ui_play_sample(SAMPLE_BUTTON);
        return true;
    }
    if (key_was_pressed(KEY_SCREENSHOT_A) || key_was_pressed(KEY_SCREENSHOT_B)) {
        key_clear_pressed(KEY_SCREENSHOT_A);
        key_clear_pressed(KEY_SCREENSHOT_B);
        screen_save_screenshot();
    }
    if (pointer_x != s.seen_x || pointer_y != s.seen_y) {
        s.seen_x = pointer_x;
        s.seen_y = pointer_y;
        const int32_t h = ui_hover_button(0, 0, &b, 1);
        if (h != s.hovered) {
            // Sounds when the pointer comes onto the button, not while it stays there or leaves.
            if (h >= 0 && !(b.flags & BUTTON_DISABLED)) ui_play_sample(SAMPLE_HOVER);
            s.hovered = h;
            draw_button(s);
        }
    }
    if (left_click.latched) {
        left_click.latched = 0;
        if (on_button(left_click.x, left_click.y) && !(b.flags & BUTTON_DISABLED)) {
            b.flags |= BUTTON_PRESSED;
            button_press_ticks = BUTTON_PRESS_TICKS;
            s.pressed = true;
            draw_button(s);
        }
    }
    if (right_click.latched) {
        right_click.latched = 0;
        return true;
    }
    return false;
}

} // namespace

// Leaves the three outputs untouched when it returns false; compose relies on that for its
// defaults.
bool help_picture_for_mode(uint32_t mode, const char** entry, int32_t* button_x, int32_t* button_y) {
    for (const Place& p : PLACES)
        if (p.mode == mode) {
            *entry = p.entry;
            *button_x = p.x;
            *button_y = p.y;
            return true;
        }
    return false;
}

bool help_unpack_picture(const uint8_t* packed, uint32_t size, int32_t width, int32_t height, uint8_t* out) {
    if (!packed || !out || width <= 0 || height <= 0 || int64_t(width) * height > int64_t(HELP_PICTURE_MAX))
        return false;
    const uint32_t want = uint32_t(width) * uint32_t(height);
    // Succeeds only if the unpacked length is exactly one byte for each pixel; out may be partly
    // written otherwise.
    return lzw_unpack(packed, size, out, want) == int32_t(want);
}

void hud_show_help() {
    palette_fade_out(FADE_STEP);
    static Screen s;
    s = Screen{};
    s.w = screen_width;
    s.h = screen_height;
    // The guide is shown from storage of exactly the screen's size.
    if (s.w < int32_t(battle_help_button.w) || s.h < int32_t(battle_help_button.h) ||
        int64_t(s.w) * s.h > int64_t(HELP_PICTURE_MAX))
        return;
    compose(s);
    load_palette();
    // Input left from before is dropped, so the click or key that opened the guide does not close
    // it at once.
    button_press_ticks = 0;
    left_click.latched = 0;
    right_click.latched = 0;
    key_queue_clear();
    // Drawn while the palette is still dark, so the fade in reveals the finished screen.
    screen_put_rect(0, 0, s.w, s.h, help_picture, s.w);
    draw_button(s);
    palette_fade_in(FADE_STEP, help_palette);
    // Starts from the present place, so the button neither lights up nor sounds until the pointer
    // moves.
    s.seen_x = pointer_x;
    s.seen_y = pointer_y;
    for (;;) {
        host_yield();
        if (host_quit_requested()) break;
        if (run_pass(s)) break;
    }
    palette_fade_out(FADE_STEP);
    // Drops clicks still latched, so they do not reach the screen that follows.
    left_click.latched = 0;
    right_click.latched = 0;
}

/*
 * Holds the battle bar's pixel buffers and the small set of operations that compose into them.
 * panel_load_pictures fills the clean background, badges, tab and button images and must run
 * before panel_restore_rect has anything useful to copy. After that, drawing code restores a
 * rectangle from bar_background and then paints outlines, pictures, icons or text into
 * bar_picture. Nothing here puts pixels on the screen; the result stays in bar_picture.
 */
#include "battleview/bar_state.h"

#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/font.h"
#include "platform/log.h"
#include "platform/picture.h"
#include "gamedata/loaders.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

uint8_t bar_picture[BAR_SIZE];
uint8_t bar_background[BAR_SIZE];
uint8_t bar_top_save[BAR_WIDTH * BAR_TOP_ROWS];
uint8_t action_picture[ACTION_PICTURE_WIDTH * ACTION_PICTURE_HEIGHT];
uint8_t action_tab[ACTION_PICTURE_WIDTH * ACTION_PICTURE_HEIGHT];
uint8_t radar_picture[RADAR_WIDTH * RADAR_HEIGHT];
char radar_frame_name[13] = "RAD00.LZ";
const char* const action_icon_names[ACTION_ICON_COUNT] = {"I_MOVE", "I_SELECT", "I_ATTACK", "I_LOWER",
                                                          "I_UPPER"};
const ByteRunFrame* formation_badges[FORMATION_BADGES];

namespace {

// Backing store for formation_badges: each usable entry there points into its own row here, so
// nothing is freed.
uint8_t badge_storage[FORMATION_BADGES][BADGE_CAPACITY];
uint8_t button_picture_storage[PANEL_BUTTON_PICTURES_SIZE];

// Needed ahead of the library's sprite and text drawing. The functions that write the bar's bytes
// themselves do their own clipping and skip this call.
void register_bar() {
    picture_register_buffer(bar_picture, BAR_WIDTH, BAR_HEIGHT);
}

} // namespace

void panel_load_pictures() {
    register_bar();
    const InterfacePicture& clean = interface_pictures[PIC_LISTA_0];
    // The size must match exactly, because the copy takes BAR_SIZE bytes whatever the source
    // holds.
    if (clean.data && clean.size == BAR_SIZE)
        std::memcpy(bar_background, clean.data, BAR_SIZE);
    else
        std::memset(bar_background, 0, BAR_SIZE);
    char name[] = "WM_FORM0.ICO";
    for (int i = 0; i < FORMATION_BADGES; ++i) {
        // Index 7 is the digit in WM_FORM0.ICO, so i = 2 asks for WM_FORM2.ICO.
        name[7] = char('0' + i);
        int32_t n = archive_load_common(name, badge_storage[i], BADGE_CAPACITY);
        // The data is validated before the cast, so no pointer to a malformed frame is published.
        bool ok = n > 0 && picture_validate_frame(badge_storage[i], uint32_t(n));
        formation_badges[i] = ok ? reinterpret_cast<const ByteRunFrame*>(badge_storage[i]) : nullptr;
        // A missing badge leaves its command level unmarked on every card: say which.
        if (!ok) log_errorf("Error opening file %s !!!!", name);
    }
    if (archive_load_common("I_TAB", action_tab, sizeof action_tab) != int32_t(sizeof action_tab)) {
        std::memset(action_tab, 0, sizeof action_tab);
        log_error("Error opening file with selection table graphics !!!!");
    }
    ui_load_button_images(&panel_button_images, "MAINB_", button_picture_storage,
                          sizeof button_picture_storage);
    std::memcpy(bar_picture, bar_background, BAR_SIZE);
}

void panel_restore_rect(int32_t x, int32_t y, int32_t w, int32_t h) {
    x = std::clamp(x, 0, int32_t(BAR_WIDTH));
    y = std::clamp(y, 0, int32_t(BAR_HEIGHT));
    // The size is cut against the corner already clamped: x = 630 with w = 20 leaves w = 10.
    w = std::clamp(w, 0, int32_t(BAR_WIDTH) - x);
    h = std::clamp(h, 0, int32_t(BAR_HEIGHT) - y);
    for (int32_t r = y; r < y + h; ++r)
        std::memcpy(bar_picture + r * BAR_WIDTH + x, bar_background + r * BAR_WIDTH + x, size_t(w));
}

void bar_outline(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) {
    for (int32_t r = y; r < y + h; ++r)
        for (int32_t c = x; c < x + w; ++c) {
            // Edges are found from the unclipped rectangle, so a side beyond the bar disappears
            // instead of moving to its border.
            bool edge = r == y || r == y + h - 1 || c == x || c == x + w - 1;
            if (edge && r >= 0 && r < BAR_HEIGHT && c >= 0 && c < BAR_WIDTH)
                bar_picture[r * BAR_WIDTH + c] = colour;
        }
}

void bar_put_picture(int32_t x, int32_t y, const uint8_t* px, int32_t w, int32_t h, bool masked) {
    if (!px) return;
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) {
            const int32_t bx = x + c, by = y + r;
            const uint8_t v = px[r * w + c];
            // When masked, value 0 is transparent and leaves the bar's pixel alone.
            if (bx < 0 || by < 0 || bx >= BAR_WIDTH || by >= BAR_HEIGHT || (masked && v == 0)) continue;
            bar_picture[by * BAR_WIDTH + bx] = v;
        }
}

void bar_put_icon(int32_t x, int32_t y, const ByteRunFrame* icon) {
    // A missing badge arrives here as null and draws nothing.
    if (!icon || x < 0 || y < 0 || x >= BAR_WIDTH || y >= BAR_HEIGHT) return;
    register_bar();
    sprite_draw(bar_picture + y * BAR_WIDTH + x, icon, BAR_WIDTH);
}

void bar_text(int32_t x, int32_t y, const char* s, uint8_t colour) {
    if (x < 0 || y < 0 || x >= BAR_WIDTH || y >= BAR_HEIGHT) return;
    register_bar();
    text_draw(s, bar_picture + y * BAR_WIDTH + x, BAR_WIDTH, colour);
}

void bar_text_centred(int32_t x, int32_t y, int32_t width, const char* s, uint8_t colour) {
    // Only the starting corner is tested here; width is the span to centre in, counted from x.
    if (x < 0 || y < 0 || x >= BAR_WIDTH || y >= BAR_HEIGHT) return;
    register_bar();
    text_draw_centred(s, bar_picture + y * BAR_WIDTH + x, width, BAR_WIDTH, colour);
}

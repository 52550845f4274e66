// The big map's panels and the marks over its map: the panel with the start and
// cancel buttons, the mission description, the time counters and the End marker.
#include "campaign/bigmap.h"

#include "campaign/state/records.h"
#include "gamedata/loaders.h"
#include "gamedata/scripts/level.h"
#include "gamedata/scripts/mission.h"
#include "platform/font.h"
#include "platform/picture.h"
#include "platform/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Paints three pictures in buffers lent by the caller: the button panel, the mission description
// and the marks laid over the level map. The two panel functions start from a background, or from
// zeros when there is none, draw over it and put the result on the screen themselves. The counter
// and the End marker are drawn into a scratch of their own first, then copied without their zero
// pixels into the map buffer, which the caller has to show. The button records hold positions
// relative to the panel, and both start disabled.
ButtonRecord bigmap_panel_buttons[BIGMAP_PANEL_BUTTONS] = {
    {BUTTON_FOUR_PICTURE, BIGMAP_START_X - BIGMAP_PANEL_X, BIGMAP_BUTTONS_Y - BIGMAP_PANEL_Y, BIGMAP_BUTTON_W,
     BIGMAP_BUTTON_H, BUTTON_DISABLED, 0, BIGMAP_START_CAPTION},
    {BUTTON_FOUR_PICTURE, BIGMAP_CANCEL_X - BIGMAP_PANEL_X, BIGMAP_BUTTONS_Y - BIGMAP_PANEL_Y,
     BIGMAP_BUTTON_W, BIGMAP_BUTTON_H, BUTTON_DISABLED, 0, BIGMAP_CANCEL_CAPTION},
};

namespace {

enum {
    DESCRIPTION_TOP = 28,
    DESCRIPTION_LINE_STEP = 14,
    DESCRIPTION_WIDE_X = 16, // lines 1 to 7 pass beside the panel's corner ornaments
    DESCRIPTION_WIDE_W = 364,
    DESCRIPTION_NARROW_X = 21,
    DESCRIPTION_WIDE_FIRST = 1,
    DESCRIPTION_WIDE_LAST = 7,
    DESCRIPTION_TEXT_SIZE = 4096,
    MARKER_HALF_W = 8,
    DIGIT_ROOM = 16, // the digits of an i32 and more
};

// Copies the non-zero pixels of a w x h picture (pitch src_pitch) into the map
// buffer at (x, y), clipped to the map.
void put_masked_on_map(uint8_t* buffer, const uint8_t* src, int32_t src_pitch, int32_t x, int32_t y,
                       int32_t w, int32_t h) {
    // Pixel value 0 counts as transparent, so the map shows through. Each row and column is tested
    // against the map, so a mark near the border is cut instead of wrapping into the next row.
    for (int32_t j = 0; j < h; ++j) {
        int32_t my = y + j;
        if (my < 0 || my >= BIGMAP_MAP_H) continue;
        for (int32_t i = 0; i < w; ++i) {
            int32_t mx = x + i;
            uint8_t v = src[j * src_pitch + i];
            if (v != 0 && mx >= 0 && mx < BIGMAP_MAP_W) buffer[my * BIGMAP_MAP_W + mx] = v;
        }
    }
}

const ByteRunFrame* frame_of(const uint8_t* icon) {
    return reinterpret_cast<const ByteRunFrame*>(icon);
}

// A picture's size from its origin: its right edge and its bottom.
int32_t icon_width(const uint8_t* icon) {
    // The left offset counts towards the width, because the sprite is drawn from its origin and
    // its pixels end at left + width. With left 2 and width 9 the icon takes 11 columns. A null
    // icon has width 0.
    return icon ? int32_t(frame_of(icon)->left) + frame_of(icon)->width : 0;
}
int32_t icon_height(const uint8_t* icon) {
    return sprite_bottom(frame_of(icon));
}

void draw_description_line(const char* line, int32_t i, uint8_t* scratch) {
    // A leading '~' is dropped before the line is centred, so it is neither drawn nor measured.
    if (line[0] == '~') ++line;
    int32_t y = DESCRIPTION_TOP + DESCRIPTION_LINE_STEP * i;
    // A line that would cross the panel's bottom is left out whole, since a partly drawn one would
    // write past the buffer's 174 rows.
    if (y + font_height() > BIGMAP_DESCRIPTION_H) return;
    bool wide = i >= DESCRIPTION_WIDE_FIRST && i <= DESCRIPTION_WIDE_LAST;
    int32_t x = wide ? DESCRIPTION_WIDE_X : DESCRIPTION_NARROW_X;
    // Both spans share one centre, so wide and narrow lines stay aligned: 16 + 364 / 2 and 21 +
    // 354 / 2 are both 198.
    int32_t w = wide ? int32_t(DESCRIPTION_WIDE_W) : int32_t(BIGMAP_DESCRIPTION_WRAP);
    text_draw_centred(line, scratch + y * BIGMAP_DESCRIPTION_W + x, w, BIGMAP_DESCRIPTION_W,
                      BIGMAP_DESCRIPTION_COLOUR);
}

} // namespace

void bigmap_draw_panel_buttons(const ButtonImages* images, const uint8_t* background, uint8_t* scratch) {
    if (background)
        std::memcpy(scratch, background, BIGMAP_PANEL_W * BIGMAP_PANEL_H);
    else
        std::memset(scratch, 0, BIGMAP_PANEL_W * BIGMAP_PANEL_H);
    picture_register_buffer(scratch, BIGMAP_PANEL_W, BIGMAP_PANEL_H);
    for (int32_t i = 0; i < BIGMAP_PANEL_BUTTONS; ++i)
        ui_draw_button(bigmap_panel_buttons, i, scratch, BIGMAP_PANEL_W, images, BIGMAP_LABEL_COLOUR,
                       BIGMAP_LABEL_DISABLED_COLOUR);
    picture_unregister_buffer(scratch);
    screen_put_rect(BIGMAP_PANEL_X, BIGMAP_PANEL_Y, BIGMAP_PANEL_W, BIGMAP_PANEL_H, scratch, BIGMAP_PANEL_W);
}

void bigmap_draw_description(int32_t territory, const uint8_t* background, uint8_t* scratch) {
    if (background)
        std::memcpy(scratch, background, BIGMAP_DESCRIPTION_W * BIGMAP_DESCRIPTION_H);
    else
        std::memset(scratch, 0, BIGMAP_DESCRIPTION_W * BIGMAP_DESCRIPTION_H);
    // For territory 0, a number out of range or a held territory the bare background still goes to
    // the screen, which wipes the text shown before.
    if (territory > 0 && territory < TERRITORY_COUNT &&
        !(campaign_level.territories[territory].flags & TERRITORY_HELD)) {
        static char text[DESCRIPTION_TEXT_SIZE];
        char name[LEVEL_NAME_SIZE];
        std::memcpy(name, campaign_level.territories[territory].mission, sizeof name);
        // The copy takes the field's full size, so the last byte is forced to zero in case the
        // name fills it.
        name[LEVEL_NAME_SIZE - 1] = 0;
        // Emptied first because the buffer is static and would otherwise still hold the previous
        // territory's text if nothing is loaded.
        text[0] = 0;
        mission_load_text(text, name, BIGMAP_DESCRIPTION_WRAP, sizeof text);
        text[sizeof text - 1] = 0;
        // The shadow style is a global shared with other text drawing, so it is put back after the
        // last line.
        uint8_t shadow = text_shadow;
        text_shadow = TEXT_SHADOW_THIN;
        picture_register_buffer(scratch, BIGMAP_DESCRIPTION_W, BIGMAP_DESCRIPTION_H);
        char* p = text;
        // Cuts the text into lines in place. An empty line still advances i and so leaves a blank
        // row.
        for (int32_t i = 0; *p; ++i) {
            char* end = p;
            while (*end && *end != '\r' && *end != '\n') ++end;
            // The terminator is kept before it is overwritten with 0: it tells whether more text
            // follows. At the text's real end p stays on the zero and the loop stops.
            char stop = *end;
            *end = 0;
            draw_description_line(p, i, scratch);
            p = end;
            if (stop) ++p;
            // A CR LF pair counts as one break: "A\r\nB" puts A at row 28 and B at row 42, without
            // an empty line between.
            if (stop == '\r' && *p == '\n') ++p;
        }
        picture_unregister_buffer(scratch);
        text_shadow = shadow;
    }
    screen_put_rect(BIGMAP_DESCRIPTION_X, BIGMAP_DESCRIPTION_Y, BIGMAP_DESCRIPTION_W, BIGMAP_DESCRIPTION_H,
                    scratch, BIGMAP_DESCRIPTION_W);
}

void bigmap_draw_counter(int32_t territory, const uint8_t* map, uint8_t* buffer) {
    if (territory < 0 || territory >= TERRITORY_COUNT) return;
    const Territory& t = campaign_level.territories[territory];
    // The test for a time above 0 also keeps a minus sign out of the digits, which index
    // digit_icons directly.
    if (!(t.flags & TERRITORY_VISIBLE) || (t.flags & TERRITORY_HELD) || t.time <= 0) return;
    char digits[DIGIT_ROOM];
    std::snprintf(digits, sizeof digits, "%d", int(t.time));
    int32_t height = 0;
    for (const char* d = digits; *d; ++d) height = std::max(height, icon_height(digit_icons[*d - '0']));
    if (height <= 0) return;
    // The static scratch has BIGMAP_MAP_H rows, so taller icons must not raise the height past
    // that.
    height = std::min(height, int32_t(BIGMAP_MAP_H));
    static uint8_t scratch[BIGMAP_COUNTER_SCRATCH_W * BIGMAP_MAP_H];
    std::memset(scratch, 0, size_t(BIGMAP_COUNTER_SCRATCH_W) * size_t(height));
    picture_register_buffer(scratch, BIGMAP_COUNTER_SCRATCH_W, height);
    int32_t width = 0;
    for (const char* d = digits; *d; ++d) {
        const uint8_t* icon = digit_icons[*d - '0'];
        // Stops at the first digit that has no icon or would pass the 100 columns; width then
        // covers just the digits drawn.
        if (!icon || width + icon_width(icon) > BIGMAP_COUNTER_SCRATCH_W) break;
        sprite_draw(scratch + width, frame_of(icon), BIGMAP_COUNTER_SCRATCH_W);
        width += icon_width(icon);
    }
    picture_unregister_buffer(scratch);
    int32_t cx, cy;
    territory_bounds(territory, map, &cx, &cy);
    // Centres the number: with a centre of (100, 50), a width of 20 and a height of 12 its top
    // left is (90, 44).
    put_masked_on_map(buffer, scratch, BIGMAP_COUNTER_SCRATCH_W, cx - width / 2, cy - height / 2, width,
                      height);
}

void bigmap_draw_last_marker(const uint8_t* map, uint8_t* buffer) {
    int32_t end = campaign_level.end_territory;
    // An end territory of 0 means there is none to mark.
    if (end == 0 || end >= TERRITORY_COUNT || !(campaign_level.territories[end].flags & TERRITORY_VISIBLE))
        return;
    const uint8_t* icon = last_territory_icon;
    int32_t w = icon_width(icon), h = icon_height(icon);
    // These limits keep w * h within the scratch, which is as large as the map and is used here
    // with a pitch of w.
    if (w <= 0 || h <= 0 || w > BIGMAP_MAP_W || h > BIGMAP_MAP_H) return;
    static uint8_t scratch[BIGMAP_MAP_BYTES];
    std::memset(scratch, 0, size_t(w) * size_t(h));
    picture_register_buffer(scratch, w, h);
    sprite_draw(scratch, frame_of(icon), w);
    picture_unregister_buffer(scratch);
    int32_t cx, cy;
    territory_bounds(end, map, &cx, &cy);
    // The marker is shifted left by a fixed 8 pixels, not by half its own width, but up by half
    // its height: centre (100, 50) and height 20 give (92, 40).
    put_masked_on_map(buffer, scratch, w, cx - MARKER_HALF_W, cy - h / 2, w, h);
}

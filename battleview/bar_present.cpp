#include "battleview/bar_present.h"

#include "battle/state/bar_link.h"
#include "battle/state/view_geometry.h"
#include "battleview/bar_state.h"
#include "battleview/render_core.h"
#include "gamedata/config.h"
#include "gamedata/loaders.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/font.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

enum : uint8_t { OVERLAY_TEXT_COLOUR = 255 };
enum {
    LABEL_W = 100,
    LABEL_H = 16,
    LABEL_Y = 10,
    NOTICE_Y = 24,
    NOTICE_H = 16,
    TEXT_SHADOW_REACH = 3, // the drop shadow lies this far right of a text
    TEXT_REACTION_FIRE = 4,
    TEXT_DEPLOYED = 22,
    OVERLAYS_MAX = 4,
};

// The parts of the bar by their mark bits: column and width.
struct Part {
    uint8_t bit;
    int32_t x, w;
};
const Part PARTS[3] = {{BAR_MARK_MIDDLE, BAR_MIDDLE_X, BAR_MIDDLE_WIDTH},
                       {BAR_MARK_LEFT, BAR_LEFT_X, BAR_LEFT_WIDTH},
                       {BAR_MARK_RIGHT, BAR_RIGHT_X, BAR_RIGHT_WIDTH}};

// A view area saved before a text is drawn over it, in screen coordinates, and
// where its pixels wait in the scratch area.
struct Saved {
    int32_t x, y, w, h;
    uint32_t at;
};
struct Overlays {
    Saved areas[OVERLAYS_MAX];
    int32_t count = 0;
    uint32_t used = 0;
    uint32_t base = 0; // the view buffer's address of the screen's top-left pixel
};

uint32_t pitch() {
    return view_geometry.view_pitch;
}

// The area is clipped to the view; false when nothing of it lies there.
bool save_area(Overlays& o, int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t vw = int32_t(view_geometry.view_width), vh = int32_t(view_geometry.view_height);
    x = std::max(x, 0);
    w = std::min(w, vw - x);
    h = std::min(h, vh - y);
    if (w <= 0 || h <= 0 || o.count >= OVERLAYS_MAX) return false;
    if (o.used + uint32_t(w * h) > SCRATCH_BUFFER_SIZE) return false;
    Saved& s = o.areas[o.count++];
    s = {x, y, w, h, o.used};
    for (int32_t r = 0; r < h; ++r)
        std::memcpy(scratch_buffer + s.at + uint32_t(r * w),
                    work_buffer + o.base + uint32_t(y + r) * pitch() + x, size_t(w));
    o.used += uint32_t(w * h);
    return true;
}

void restore_areas(const Overlays& o) {
    for (int32_t i = o.count - 1; i >= 0; --i) {
        const Saved& s = o.areas[i];
        for (int32_t r = 0; r < s.h; ++r)
            std::memcpy(work_buffer + o.base + uint32_t(s.y + r) * pitch() + s.x,
                        scratch_buffer + s.at + uint32_t(r * s.w), size_t(s.w));
    }
}

// A text over the view: in the label's area, or centred on the notices' row. The
// changed rectangle of the area when asked for.
void overlay_text(Overlays& o, const char* s, bool label, bool add_rect) {
    if (!s || !s[0]) return;
    const int32_t vw = int32_t(view_geometry.view_width);
    int32_t x, y, w, h;
    if (label) {
        x = vw - LABEL_W, y = LABEL_Y, w = LABEL_W, h = LABEL_H;
    } else {
        w = text_width(s) + TEXT_SHADOW_REACH;
        x = (vw - w) / 2, y = NOTICE_Y, h = NOTICE_H;
    }
    if (!save_area(o, x, y, w, h)) return;
    const Saved& a = o.areas[o.count - 1];
    uint8_t* at = work_buffer + o.base + uint32_t(a.y) * pitch() + a.x;
    if (label)
        text_draw_clipped(s, at, a.w - TEXT_SHADOW_REACH, int32_t(pitch()), OVERLAY_TEXT_COLOUR);
    else
        text_draw(s, at, int32_t(pitch()), OVERLAY_TEXT_COLOUR);
    if (add_rect) render_add_dirty_rect_args(a.x + VIEW_MARGIN_X, a.y + VIEW_MARGIN_Y, a.w, a.h);
}

const char* overlay_label() {
    return view_overlay_mode == 1 || view_overlay_mode == 2 ? display_texts[view_overlay_mode - 1] : nullptr;
}

void draw_notices(Overlays& o, bool add_rect) {
    if (battle_phase == 1) overlay_text(o, other_texts[TEXT_REACTION_FIRE], false, add_rect);
    if (battle_stage == 0 && selected_group != -1 && battle_phase != 1) {
        char s[GROUP_NOTICE_SIZE + 1];
        std::memcpy(s, group_notice_text, GROUP_NOTICE_SIZE);
        s[GROUP_NOTICE_SIZE] = 0;
        overlay_text(o, s, false, add_rect);
    }
}

// The bar's pixels over the view where they are not 0, eight at a time: a byte's
// mask is 0xFF when any of its bits is set.
void put_opaque(uint8_t* view, const uint8_t* bar, int32_t w) {
    constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full, HIGH = 0x8080808080808080ull;
    int32_t x = 0;
    for (; x + 8 <= w; x += 8) {
        uint64_t b, v;
        std::memcpy(&b, bar + x, 8);
        std::memcpy(&v, view + x, 8);
        const uint64_t set = (((b & LOW7) + LOW7) | b) & HIGH;
        const uint64_t mask = (set >> 7) * 0xFF;
        v = (b & mask) | (v & ~mask);
        std::memcpy(view + x, &v, 8);
    }
    for (; x < w; ++x)
        if (bar[x]) view[x] = bar[x];
}

// The bar's top rows over the view's last 20 rows, masked; the strip they cover is
// kept in bar_top_save.
struct TopRows {
    uint32_t address = 0;
    int32_t w = 0;
};
TopRows lay_bar_top(uint32_t base) {
    TopRows t;
    const ViewGeometry& g = view_geometry;
    const int32_t vh = int32_t(g.view_height);
    if (vh < BAR_TOP_ROWS) return t;
    t.w = std::min(int32_t(BAR_WIDTH), int32_t(g.view_width) - int32_t(g.panel_x));
    if (t.w <= 0) return t;
    t.address = base + uint32_t(vh - BAR_TOP_ROWS) * g.view_pitch + g.panel_x;
    for (int32_t r = 0; r < BAR_TOP_ROWS; ++r) {
        uint8_t* view = work_buffer + t.address + uint32_t(r) * g.view_pitch;
        std::memcpy(bar_top_save + r * BAR_WIDTH, view, size_t(t.w));
        put_opaque(view, bar_picture + r * BAR_WIDTH, t.w);
    }
    return t;
}
// Whether one of the first n changed rectangles (screen coordinates) covers a pixel
// of the strip lay_bar_top lays.
bool rects_reach_bar_top(uint16_t n) {
    const ViewGeometry& g = view_geometry;
    const int32_t vh = int32_t(g.view_height), x0 = int32_t(g.panel_x);
    const int32_t x1 = x0 + std::min(int32_t(BAR_WIDTH), int32_t(g.view_width) - x0);
    for (uint16_t i = 0; i < n; ++i) {
        const DirtyRect& r = dirty_rects[i];
        if (r.y + r.h > vh - BAR_TOP_ROWS && r.y < vh && r.x < x1 && r.x + r.w > x0) return true;
    }
    return false;
}
void take_bar_top(const TopRows& t) {
    for (int32_t r = 0; r < BAR_TOP_ROWS && t.w > 0; ++r)
        std::memcpy(work_buffer + t.address + uint32_t(r) * view_geometry.view_pitch,
                    bar_top_save + r * BAR_WIDTH, size_t(t.w));
}

// The wide screens' sides: the side pattern repeated every 32 columns from the
// bar's left edge rounded up to a multiple of 32, left and right of the bar.
void put_side_strips(int32_t first_row, bool hidden, bool masked) {
    const int32_t px = int32_t(view_geometry.panel_x), py = int32_t(view_geometry.panel_y);
    if (screen_width <= BAR_WIDTH || px <= 0) return;
    static uint8_t pattern[BAR_SIDE_PATTERN_WIDTH * BAR_HEIGHT];
    if (archive_load_common("LISTAPAT.LZ", pattern, sizeof pattern) != int32_t(sizeof pattern)) return;
    const int32_t width = screen_width, rows = BAR_HEIGHT - first_row;
    if (int64_t(width) * BAR_HEIGHT > SCRATCH_BUFFER_SIZE) return;
    const int32_t start = (px + BAR_SIDE_PATTERN_WIDTH - 1) / BAR_SIDE_PATTERN_WIDTH * BAR_SIDE_PATTERN_WIDTH;
    const int32_t right = px + BAR_WIDTH;
    // Only the rows and columns that are put: left of the bar and right of it.
    auto lay = [&](int32_t x0, int32_t x1) {
        for (int32_t r = first_row; r < BAR_HEIGHT; ++r)
            for (int32_t x = x0; x < x1; ++x) {
                const int32_t k =
                    ((x - start) % BAR_SIDE_PATTERN_WIDTH + BAR_SIDE_PATTERN_WIDTH) % BAR_SIDE_PATTERN_WIDTH;
                scratch_buffer[r * width + x] = pattern[r * BAR_SIDE_PATTERN_WIDTH + k];
            }
    };
    lay(0, std::min(px, width));
    lay(std::max(right, 0), width);
    const uint8_t* src = scratch_buffer + first_row * width;
    auto put = [&](int32_t x, int32_t w) {
        if (w <= 0) return;
        if (hidden)
            screen_put_rect_hidden(x, py + first_row, w, rows, src + x, width);
        else if (masked)
            screen_put_rect_masked(x, py + first_row, w, rows, src + x, width);
        else
            screen_put_rect(x, py + first_row, w, rows, src + x, width);
    };
    put(0, px);
    put(right, width - right);
}

void count_down() {
    --bar_redraw_count; // from 0 it wraps to 255
    if (bar_redraw_count == 0) bar_marks = 0;
}

void flip(uint32_t base) {
    const ViewGeometry& g = view_geometry;
    const uint8_t* source = work_buffer + base;
    const int32_t w = int32_t(g.view_width), h = int32_t(g.view_height), p = int32_t(g.view_pitch);
    switch (war_map_resolution) {
    case SCREEN_MODE_640: screen_present_640(source, w, h, p); break;
    case SCREEN_MODE_800: screen_present_800(source, w, h, p); break;
    case SCREEN_MODE_1024: screen_present_1024(source, w, h, p); break;
    default: break;
    }
}

// The view buffer holds the screen with its margins: a geometry that does not fit
// the buffer presents nothing rather than reading past it.
bool geometry_fits(uint32_t base) {
    const ViewGeometry& g = view_geometry;
    if (g.view_pitch == 0 || g.view_width > g.view_pitch) return false;
    const uint64_t end = uint64_t(base) + uint64_t(g.view_height) * g.view_pitch;
    return end <= std::min<uint64_t>(g.view_buffer_end, WORK_BUFFER_SIZE);
}

void present_full() {
    const ViewGeometry& g = view_geometry;
    const uint32_t base = g.view_visible_origin + uint32_t(std::max(view_shake_rows, 0)) * g.view_pitch;
    if (!geometry_fits(base)) return;
    const bool hide_pointer = page_flipping_on == 0;
    if (hide_pointer) pointer_hide();
    if (bar_redraw_count > 0) {
        for (const Part& p : PARTS)
            if (bar_marks & p.bit)
                screen_put_rect_hidden(int32_t(g.panel_x) + p.x, int32_t(g.panel_y) + BAR_TOP_ROWS, p.w,
                                       BAR_HEIGHT - BAR_TOP_ROWS,
                                       bar_picture + BAR_TOP_ROWS * BAR_WIDTH + p.x, BAR_WIDTH);
        if (bar_marks & BAR_MARK_SIDES) put_side_strips(BAR_TOP_ROWS, true, false);
    }
    Overlays o;
    o.base = base;
    if (overlay_changed) overlay_text(o, overlay_label(), true, false);
    draw_notices(o, false);
    const TopRows top = lay_bar_top(base);
    flip(base);
    take_bar_top(top);
    restore_areas(o);
    count_down();
    if (hide_pointer) pointer_show();
}

void present_changes() {
    const ViewGeometry& g = view_geometry;
    const uint32_t base = g.view_visible_origin;
    if (!geometry_fits(base)) return;
    Overlays o;
    o.base = base;
    if (view_overlay_mode != 0 && (overlay_changed || dirty_rect_count != 0))
        overlay_text(o, overlay_label(), true, overlay_changed != 0);
    draw_notices(o, true);
    if (battle_stage == 2) {
        char s[96];
        std::snprintf(s, sizeof s, "%s: %02d/%02d", other_texts[TEXT_DEPLOYED], int(units_placed),
                      int(deploy_unit_count));
        overlay_text(o, s, true, false);
    }
    const uint16_t n = std::min<uint16_t>(dirty_rect_count, DIRTY_RECT_CAPACITY);
    // The bar's top rows go over the view only for a present that shows some of them.
    const TopRows top = rects_reach_bar_top(n) ? lay_bar_top(base) : TopRows{};
    for (uint16_t i = 0; i < n; ++i) {
        const DirtyRect& r = dirty_rects[i];
        screen_put_rect(r.x, r.y, r.w, r.h, work_buffer + base + uint32_t(r.y) * g.view_pitch + r.x,
                        int32_t(g.view_pitch));
    }
    take_bar_top(top);
    restore_areas(o);
    dirty_rect_count = 0;
}

} // namespace

void panel_present_frame(int32_t full) {
    if (full == 1)
        present_full();
    else
        present_changes();
}

void panel_redraw_marked() {
    if (bar_redraw_count == 0) return;
    const ViewGeometry& g = view_geometry;
    for (const Part& p : PARTS)
        if (bar_marks & p.bit)
            screen_put_rect_masked(int32_t(g.panel_x) + p.x, int32_t(g.panel_y), p.w, BAR_HEIGHT,
                                   bar_picture + p.x, BAR_WIDTH);
    if (bar_marks & BAR_MARK_SIDES) put_side_strips(0, false, true);
    count_down();
}

void panel_redraw_whole_bar() {
    bar_marks = BAR_MARK_ALL;
    bar_redraw_count = page_flipping_on ? 2 : 1;
    panel_redraw_marked();
}

// A war map for the renderer's tests, built in code: a map of flat cells with one
// tile picture, pictures written from pixels by the formats' rules (independently
// of the kit's encoders), shade tables that say which one was applied, and the
// view geometry of a screen mode, on a headless host whose error log tests read.
//
//   RenderWorld w;                       // 20 x 60 cells at 640 x 480, all seen
//   w.object(3, 10, 0x9000, w.add_object(tall_post(7)));
//   view_redraw_full(0, 0);
//   EXPECT_EQ(w.at(w.slot_x(3, 10), w.slot_y(3, 10)), ...);
#pragma once
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battle/move_step.h"
#include "battleview/render_anims.h"
#include "battleview/render_core.h"
#include "battleview/render_units.h"
#include "battleview/view_redraw.h"
#include "gamedata/loaders.h"
#include "platform/buffers.h"
#include "platform/screen.h"
#include "tests/battleview/sprite_fixture.h"

#include <deque>
#include <string>
#include <vector>

namespace rtest {

using tvtest::Pixels;

inline void put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
inline void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A masked-run frame from pixels (x from the slot's left edge, y from the anchor
// row): the row count, the columns and the first row, then the masked rows.
inline std::string masked_frame(const Pixels& px) {
    std::string out;
    int top = 1 << 20, bottom = -(1 << 20), left = 1 << 20, right = -1;
    for (const auto& [p, v] : px) {
        top = std::min(top, p.second);
        bottom = std::max(bottom, p.second);
        left = std::min(left, p.first);
        right = std::max(right, p.first);
    }
    if (px.empty()) top = bottom = left = right = 0;
    put16(out, px.empty() ? 0 : unsigned(bottom - top + 1));
    out += char(left);
    out += char(right - left + 1);
    put32(out, uint32_t(int32_t(top)));
    if (px.empty()) return out;
    tvtest::put_masked_rows(out, px, top, bottom);
    return out;
}

// A run-length frame (x from the left edge, y from row 0, y >= 0): one run per
// stretch of set pixels.
inline std::string run_frame(const Pixels& px) {
    int top = 1 << 20, bottom = -1, left = 1 << 20, right = -1;
    for (const auto& [p, v] : px) {
        top = std::min(top, p.second);
        bottom = std::max(bottom, p.second);
        left = std::min(left, p.first);
        right = std::max(right, p.first);
    }
    std::string out;
    put16(out, unsigned(top));
    put16(out, unsigned(left));
    put16(out, unsigned(right - left + 1));
    out += char(bottom - top + 1);
    for (int y = top; y <= bottom; ++y) {
        int x = 0;
        while (true) {
            int a = x;
            while (a <= right && !px.count({a, y})) ++a;
            if (a > right) break;
            int b = a;
            while (b <= right && px.count({b, y})) ++b;
            out += char(a - x);
            out += char(b - a);
            for (int i = a; i < b; ++i) out += char(px.at({i, y}));
            x = b;
        }
        out += char(0xFF);
    }
    return out;
}

// A picture animation (.PNM) of run-length frames, or a cell animation (.ANM) of
// masked frames: a count byte, offsets from the byte after it, the frames.
inline std::string animation(const std::vector<std::string>& frames) {
    std::string out(1, char(frames.size()));
    uint32_t at = uint32_t(4 * frames.size());
    for (const std::string& f : frames) {
        put32(out, at);
        at += uint32_t(f.size());
    }
    for (const std::string& f : frames) out += f;
    return out;
}

inline Pixels rect(int x, int y, int w, int h, uint8_t colour) {
    return tvtest::block(x, y, w, h, colour);
}

// The shade tables mark what they did: table k adds k to every colour but 0.
enum : uint8_t {
    SHADE_DARK = 1,
    SHADE_UNEXPLORED = 2,
    SHADE_DARKER = 3,
    SHADE_RED = 4,
    SHADE_BLUE = 5,
    SHADE_DARK_BLUE = 6,
    REMAP_ADD = 0x40
};

class RenderWorld : public tvtest::SpriteWorld {
  public:
    // The tile every cell starts with: a 80 x 48 block of colour 10 whose first row
    // is the anchor row.
    std::string flat_tile = masked_frame(rect(0, 0, 80, 48, 10));

    explicit RenderWorld(uint32_t width = 640, int32_t cols = 20, int32_t rows = 60) {
        view_geometry_compute(&view_geometry, width, width * 3 / 4, WORK_BUFFER_SIZE);
        map_width = cols;
        map_height = rows;
        map_row_stride = map_width * MAP_CELL_SIZE;
        std::memset(work_buffer, 0, WORK_BUFFER_SIZE);
        std::memset(tile_frames, 0, sizeof tile_frames);
        std::memset(object_frames, 0, sizeof object_frames);
        tile_frame_count = 0;
        object_frame_count = 0;
        tile(flat_tile);
        for (int i = 0; i < cols * rows; ++i) {
            MapCell& c = map_cells[i];
            c.shape = 1;
            c.height = VIEW_HEIGHT_MIDDLE;
            c.marks = CELL_EXPLORED;
            c.seen_player = 1;
        }
        fill_table(shade_dark, SHADE_DARK);
        fill_table(shade_unexplored, SHADE_UNEXPLORED);
        fill_table(shade_darker, SHADE_DARKER);
        fill_table(shade_red, SHADE_RED);
        fill_table(shade_blue, SHADE_BLUE);
        fill_table(shade_dark_blue, SHADE_DARK_BLUE);
        for (int i = 0; i < 256; ++i) colour_remap_table[i] = uint8_t(i + REMAP_ADD);
        for (AnimationSlot& s : anim_slots) {
            s.frame = SLOT_FREE;
            s.flags = 0;
            s.drawn = 0;
            s.countdown = 0;
        }
        anim_slot_count = 0;
        cell_anim_count = 0;
        cell_anims_in_view_count = 0;
        draw_list_count = 0;
        dirty_rect_count = 0;
        highlight_mode = 0;
        highlight_target = 0;
        view_overlay_mode = 0;
        show_enemy_view = show_all_units = show_enemy_ap_bars = status_boxes_shown = 0;
        redraw_moving_only = 0;
        selected_group = -1;
        move_anim_state = 0;
        render_reset_fault_log();
        render_forget_shaded_copies();
        render_reset_frame_marks();
        for (auto& p : interface_pictures) p.data = nullptr, p.size = 0;
        for (int i = 0; i < SHAPE_HIGHLIGHT_COUNT; ++i)
            shape_highlights[i] = nullptr, shape_highlight_sizes[i] = 0;
    }

    static void fill_table(uint8_t* t, uint8_t add) {
        for (int i = 0; i < 256; ++i) t[i] = i == 0 ? 0 : uint8_t(i + add);
    }

    // Pictures stay where the tables point for the test's length.
    const uint8_t* keep(const std::string& bytes) {
        store.push_back(bytes);
        return reinterpret_cast<const uint8_t*>(store.back().data());
    }
    int tile(const std::string& frame) {
        tile_frames[tile_frame_count] = keep(frame);
        return tile_frame_count++;
    }
    // The object's picture number (1-based).
    int add_object(const std::string& frame) {
        object_frames[object_frame_count] = keep(frame);
        return ++object_frame_count;
    }
    MapCell& cell(int col, int row) { return map_cells[row * map_width + col]; }
    int index(int col, int row) const { return row * map_width + col; }
    void object(int col, int row, uint16_t cls, int picture) {
        cell(col, row).object = uint16_t(cls | picture);
    }

    // The buffer position of window cell (c, r)'s slot at level 0x80.
    static int slot_x(int c, int r) { return 40 + 80 * c - ((r & 1) ? 40 : 0); }
    static int slot_y(int, int r) { return 48 + 24 * r; }
    static int32_t slot_address(int c, int r) {
        return slot_y(c, r) * int32_t(view_geometry.view_pitch) + slot_x(c, r);
    }
    static uint8_t at(int x, int y) { return work_buffer[size_t(y) * view_geometry.view_pitch + size_t(x)]; }
    static uint8_t& px(int x, int y) { return work_buffer[size_t(y) * view_geometry.view_pitch + size_t(x)]; }

    // A unit with its picture in its sprite buffer (no library), standing on a cell.
    BattleUnit& place(int slot, int col, int row, const Pixels& picture, bool flying = false) {
        BattleUnit& u = battle_units[slot];
        u = BattleUnit{};
        u.slot_id = uint8_t(slot + 1);
        u.col = uint16_t(col);
        u.row = uint16_t(row);
        u.cell = uint16_t(index(col, row));
        u.strength_max = u.strength = 1;
        if (flying) u.class_bits |= CLASS_FLYING;
        std::string f = tvtest::sprite_frame(picture);
        std::memcpy(u.sprite, f.data(), f.size());
        (flying ? cell(col, row).air_unit : cell(col, row).ground_unit) = uint8_t(slot + 1);
        return u;
    }
    // An animation slot of a picture animation on a cell.
    AnimationSlot& slot(int n, int col, int row, const std::string& pnm, uint8_t frames, uint8_t delay = 0,
                        uint8_t flags = 0, int32_t offset = 0) {
        AnimationSlot& s = anim_slots[n];
        s.frame = 0;
        s.frame_count = frames;
        s.delay = delay;
        s.countdown = 0;
        s.cell = uint16_t(index(col, row));
        s.offset = offset;
        s.flags = flags;
        s.picture = keep(pnm);
        s.drawn = 0;
        ++anim_slot_count;
        return s;
    }

    std::vector<uint8_t> buffer() const {
        return std::vector<uint8_t>(work_buffer, work_buffer + WORK_BUFFER_SIZE);
    }

  private:
    std::deque<std::string> store;
};

} // namespace rtest

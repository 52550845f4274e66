// What both combat targets share: the input read as bytes, a flat explored map in a
// 640 x 480 view, and a view that steps and frees the animation slots.
#pragma once
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "fuzz/maps/fuzz_map_world.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace fuzzcombat {

struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t byte() {
        if (n == 0) return 0;
        n--;
        return *p++;
    }
    uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
    std::string bytes(size_t count) {
        if (count > n) count = n;
        std::string s(reinterpret_cast<const char*>(p), count);
        p += count;
        n -= count;
        return s;
    }
    void fill(void* dst, size_t count) {
        std::memset(dst, 0, count);
        std::string s = bytes(count);
        std::memcpy(dst, s.data(), s.size());
    }
};

inline void stepping_view() {
    battle_view = battle_view_defaults();
    battle_view.anim_frees_slots = []() -> int32_t { return 1; };
}

// The view's animation tick: a one-shot slot is freed after its last frame.
inline void advance_slots() {
    for (AnimationSlot& a : anim_slots) {
        if (a.frame == SLOT_FREE || !(a.flags & SLOT_ONE_SHOT)) continue;
        if (++a.frame >= a.frame_count) {
            a.frame = SLOT_FREE;
            anim_slot_count--;
        }
    }
}

inline void flat_map(int width, int height) {
    std::memset(map_cells, 0, sizeof map_cells);
    std::memset(battle_units, 0, sizeof battle_units);
    map_width = width;
    map_height = height;
    map_row_stride = width * MAP_CELL_SIZE;
    view_geometry = ViewGeometry{};
    view_geometry.view_pitch = 920;
    view_geometry.view_width = 640;
    view_geometry.view_height = 400;
    view_geometry.view_cols = 11;
    view_geometry.view_rows = 30;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            MapCell& m = map_cells[r * width + c];
            m.shape = 1;
            m.height = 126;
            m.marks = CELL_EXPLORED;
            m.view_offset = static_cast<uint32_t>((48 + 24 * r) * 920 + 40 + 80 * c + ((r & 1) ? 0 : 40));
        }
    for (AnimationSlot& a : anim_slots) a.frame = SLOT_FREE;
    anim_slot_count = 0;
}

} // namespace fuzzcombat

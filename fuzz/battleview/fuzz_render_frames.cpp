// Any bytes as the pictures the war map draws, at any place of the view buffer: the
// first bytes choose the screen mode, an address (from before the buffer's start
// to past its end), the light, the cell marks and the overlay mode; the rest is
// taken as a tile and object (masked-run frame), an animation slot's picture
// (run-length frame), a cell animation and a unit's picture, each only when it
// passes the check its loader makes. They are drawn through the renderer's cycle
// (cells, draw list with occluders, units with status boxes and height lines,
// slots, cell animations), and erased again; nothing may be written outside the
// view buffer.
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battleview/render_anims.h"
#include "battleview/render_core.h"
#include "battleview/render_units.h"
#include "battleview/unit_sprites.h"
#include "battleview/view_redraw.h"
#include "host/dos.h"
#include "platform/buffers.h"
#include "platform/picture.h"
#include "tests/support/test_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    if (!dos_map_drive('C', tvtest::run_temp_dir()) || dos_set_drive('C') != 0) std::abort();
}

struct Reader {
    const uint8_t* p;
    size_t n;
    uint32_t take(int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v |= uint32_t(n ? *p : 0) << (8 * i);
            if (n) ++p, --n;
        }
        return v;
    }
};

const uint32_t WIDTHS[3] = {640, 800, 1024};
const int MAP_W = 24, MAP_H = 60;

std::vector<uint8_t> frame_store, anim_store, cell_anim_store;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setup();
    Reader r{data, size};
    uint32_t width = WIDTHS[r.take(1) % 3];
    view_geometry_compute(&view_geometry, width, width * 3 / 4, WORK_BUFFER_SIZE);
    uint32_t pitch = view_geometry.view_pitch;
    int64_t address = int64_t(r.take(3) % (WORK_BUFFER_SIZE + 4 * pitch)) - 2 * int64_t(pitch);
    uint8_t light = uint8_t(r.take(1) & 1), marks = uint8_t(r.take(1));
    view_overlay_mode = uint8_t(r.take(1) % 4);
    status_boxes_shown = uint8_t(r.take(1) & 1);
    uint32_t flags = r.take(4);
    int32_t offset = int32_t(r.take(2)) - 32768;
    std::vector<uint8_t> rest(r.p, r.p + r.n);

    map_width = MAP_W;
    map_height = MAP_H;
    map_row_stride = MAP_W * MAP_CELL_SIZE;
    std::memset(map_cells, 0, sizeof(MapCell) * MAP_W * MAP_H);
    std::memset(battle_units, 0, sizeof battle_units);
    for (AnimationSlot& s : anim_slots) s.frame = SLOT_FREE, s.drawn = 0, s.flags = 0;
    cell_anim_count = 0;
    draw_list_count = 0;
    dirty_rect_count = 0;
    tile_frame_count = object_frame_count = 0;

    // The picture as each kind, where its loader's check lets it through.
    frame_store = rest;
    frame_store.resize(rest.size() + 16);
    uint32_t used;
    bool masked = map_check_masked_frame(frame_store.data(), uint32_t(rest.size()), &used);
    if (masked) {
        tile_frames[0] = object_frames[0] = frame_store.data();
        tile_frame_count = object_frame_count = 1;
        render_draw_masked_frame(frame_store.data(), int32_t(address), false, light, marks);
        render_draw_masked_frame(frame_store.data(), int32_t(address), true, light, marks);
    }
    if (picture_validate_frame(rest.data(), uint32_t(rest.size()))) {
        render_draw_byte_run_frame(rest.data(), int32_t(address), true, light, marks);
        anim_store = {1, 4, 0, 0, 0}; // one frame, right behind its offset
        anim_store.insert(anim_store.end(), rest.begin(), rest.end());
        if (!picture_validate_animation(anim_store.data(), uint32_t(anim_store.size()))) std::abort();
        AnimationSlot& s = anim_slots[1 + (flags & 31)];
        s = AnimationSlot{};
        s.frame = 0;
        s.frame_count = uint8_t(1 + (flags >> 8 & 3));
        s.flags = uint8_t(flags >> 10 & (SLOT_VISIBLE | SLOT_ONE_SHOT));
        s.cell = uint16_t((flags >> 12) % (MAP_W * MAP_H));
        s.offset = offset * int32_t(flags >> 28 & 1 ? pitch : 1);
        s.picture = anim_store.data();
        anim_slot_count = 1;
    }
    cell_anim_store.assign(1, uint8_t(1));
    for (int i = 0; i < 4; ++i) cell_anim_store.push_back(uint8_t(i == 0 ? 4 : 0));
    cell_anim_store.insert(cell_anim_store.end(), rest.begin(), rest.end());
    if (map_check_cell_animation(cell_anim_store.data(), uint32_t(cell_anim_store.size()))) {
        cell_anims[0] = CellAnimation{0,
                                      2,
                                      0,
                                      0,
                                      uint16_t(flags % MAP_W),
                                      uint16_t((flags >> 5) % MAP_H),
                                      0,
                                      0,
                                      cell_anim_store.data() + 1};
        cell_anim_count = 1;
    }

    // A map of the tile with tall and low objects, units on it.
    for (int i = 0; i < MAP_W * MAP_H; ++i) {
        MapCell& c = map_cells[i];
        c.tile = 0;
        c.shape = uint8_t(1 + i % 13);
        c.height = uint8_t(0x7E + (i + (flags & 7)) % 5);
        c.marks = uint8_t(marks ^ uint8_t(i));
        c.seen_player = uint8_t(i & light);
        c.object = uint16_t(((i * 7 + flags) % 3 == 0) ? 0x9001 : (i % 5 == 0) ? 0x8801 : 0);
    }
    if (!masked) tile_frame_count = 0;
    if (unitgfx_frame_length(rest.data(), uint32_t(rest.size())) && rest.size() <= UNIT_SPRITE_SIZE) {
        for (int k = 0; k < 3; ++k) {
            int slot = k == 2 ? 70 : k;
            BattleUnit& u = battle_units[slot];
            u.slot_id = uint8_t(slot + 1);
            u.col = uint16_t(3 + 4 * k);
            u.row = uint16_t(10 + (flags >> (3 * k) & 7));
            u.cell = uint16_t(u.row * MAP_W + u.col);
            u.flags = flags & ~uint32_t(UNIT_IN_VIEW);
            u.class_bits = k == 1 ? CLASS_FLYING : 0;
            u.drawn_offset = offset;
            u.ap = uint8_t(flags >> 8);
            u.ap_max = uint8_t(flags >> 16);
            u.ap_attack = uint8_t(flags >> 24);
            u.entrenchment = uint8_t(flags >> 4);
            u.strength_max = uint8_t(flags >> 12);
            u.strength = uint8_t(flags >> 20);
            u.damage = int16_t(flags >> 2);
            u.command_mark = uint8_t(flags >> 6);
            u.group = int8_t(flags >> 26 & 7);
            std::memcpy(u.sprite, rest.data(), rest.size());
            MapCell& c = map_cells[u.cell];
            (k == 1 ? c.air_unit : c.ground_unit) = uint8_t(slot + 1);
        }
        selected_group = int32_t(flags >> 26 & 7);
    }

    // Frames of play at an origin chosen by the input.
    int32_t oc = int32_t(flags >> 16 & 7), orow = int32_t(flags >> 19 & 15) * 2;
    view_redraw_full(oc, orow);
    render_highlight_cell(orow * MAP_W + oc + 3, oc, orow, 1);
    for (int i = 0; i < 3; ++i) {
        view_animation_tick(oc, orow, (i == 1) ? 0 : -1, false);
        view_redraw_begin();
        if (battle_units[0].slot_id) battle_units[0].flags |= UNIT_DRAWN, battle_units[0].bg_saved = 0;
        view_redraw_end(oc, orow);
    }
    view_redraw_begin();
    return 0;
}

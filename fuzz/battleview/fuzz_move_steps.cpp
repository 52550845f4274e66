// Steps of the move animation over arbitrary cells and units: the input fills the
// cells around the mover (shapes, heights, occupants, recorded addresses), the
// mover's record and the step's cells, states, speed and setting; each step runs
// until its state is 0 or for at most 200 calls. What it draws must stay inside the
// view buffer (the sanitizers watch), and a step never runs longer than the slide's
// frames allow.
#include "battle/move_step.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battleview/move_anim.h"
#include "battleview/render_core.h"
#include "platform/buffers.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <cstring>

namespace {

template <class T> void take(T* dst, const uint8_t*& p, const uint8_t* end) {
    size_t n = std::min(sizeof(T), size_t(end - p));
    std::memcpy(dst, p, n);
    p += n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    static bool ready = false;
    if (!ready) {
        view_geometry_compute(&view_geometry, 640, 480, WORK_BUFFER_SIZE);
        ready = true;
    }
    map_width = 20;
    map_height = 40;
    map_row_stride = map_width * MAP_CELL_SIZE;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    const int unit = p[0] % 100;
    const int from = 10 * map_width + 3 + p[1] % 200;
    const int to = from + int(p[2] % 5) - 2 + (int(p[3] % 3) - 1) * map_width;
    const int next = p[4] & 1 ? to + 1 : p[4] & 2 ? int(p[4]) * 37 - 500 : 0;
    movement_type_current = p[5] % 3;
    move_anim_skip = p[6] & 1 ? 1 : 2;
    const int32_t oc = p[7] % 12, orow = (p[8] % 20) & ~1;
    p += 12;
    for (int i = 0; i < map_width * map_height; ++i) {
        MapCell& c = map_cells[i];
        std::memset(&c, 0, sizeof c);
        c.shape = 1;
        c.height = 0x80;
        c.view_offset = uint32_t(48 * 920 + 40 + (i % map_width) * 80 + (i / map_width) * 24 * 920);
    }
    for (int k = -2; k <= 2; ++k)
        for (int cell : {from + k, to + k, from + k * map_width})
            if (cell >= 0 && cell < map_width * map_height) take(&map_cells[cell], p, end);
    BattleUnit& u = battle_units[unit];
    take(reinterpret_cast<uint8_t(*)[BATTLE_UNIT_SAVED_BYTES]>(&u), p, end);
    u.slot_id = uint8_t(unit + 1);
    for (int step = 0; step < 3; ++step) {
        move_anim_state = step == 0 ? MOVE_START : p < end ? *p++ % 7 : MOVE_START;
        for (int call = 0; call < 200 && move_anim_state != MOVE_DONE; ++call)
            move_anim_state = uint32_t(anim_step_move(unit, from, to, next, oc, orow));
    }
    dirty_rect_count = 0;
    return 0;
}

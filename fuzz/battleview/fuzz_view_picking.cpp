// Picking over arbitrary cells and points: the input gives the map's size, every
// cell's shape and height level, the bar's top rows, the screen mode, the origin and
// the points. A picked cell must lie on the map.
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battleview/bar_state.h"
#include "battleview/view_pick.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    static const uint32_t widths[3] = {640, 800, 1024};
    const uint32_t w = widths[data[0] % 3];
    view_geometry_compute(&view_geometry, w, w * 3 / 4, 1577472);
    map_width = 1 + data[1] % 120;
    const int32_t pairs = std::min(74, MAP_CELL_CAPACITY / (2 * map_width));
    map_height = 2 * (1 + data[2] % pairs);
    map_row_stride = map_width * MAP_CELL_SIZE;
    const int32_t cells = map_width * map_height;
    const int32_t origin = int32_t(uint32_t(data[3] | data[4] << 8) % uint32_t(cells + 200)) - 100;
    std::memset(bar_picture, 0, BAR_WIDTH * BAR_TOP_ROWS);
    for (int i = 0; i < BAR_WIDTH * BAR_TOP_ROWS; i += 37) bar_picture[i] = data[5];
    size_t at = 8;
    for (int32_t i = 0; i < cells; ++i) {
        const uint8_t a = at < size ? data[at++] : 0, b = at < size ? data[at++] : 0;
        map_cells[i].shape = a;
        map_cells[i].height = b;
    }
    for (int k = 0; k < 64; ++k) {
        const int32_t x = int32_t(data[(at + 3 * k) % size] * 5) - 10 + (k & 1) * 640;
        const int32_t y = int32_t(data[(at + 3 * k + 1) % size] * 3) - 10 + (k & 2) * 200;
        const int32_t cell = view_screen_to_cell(x, y, origin);
        if (cell < 0 || cell >= cells) std::abort();
    }
    return 0;
}

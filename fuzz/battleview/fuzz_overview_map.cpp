// The overview over arbitrary cells, units, colours and map sizes: the input gives
// the map's width and height (up to the cell table), every cell's bytes, the units'
// seen marks, the colours, the view's origin and the show-all switch. Composing
// writes nothing past the image, and a picked cell lies inside the map.
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battleview/overview_map.h"
#include "platform/buffers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 24) return 0;
    static const uint32_t widths[3] = {640, 800, 1024};
    const uint32_t w = widths[data[0] % 3];
    view_geometry_compute(&view_geometry, w, w * 3 / 4, WORK_BUFFER_SIZE);
    map_width = 1 + (data[1] | data[2] << 8) % 400;
    map_height = 1 + data[3] % std::max(1, std::min(255, MAP_CELL_CAPACITY / map_width));
    map_row_stride = map_width * MAP_CELL_SIZE;
    show_all_units = data[4] & 1;
    overview_fog_discovered = data[4] >> 1 & 1;
    const int32_t origin_col = int32_t(data[5]) - 20, origin_row = int32_t(data[6]) - 20;
    std::memcpy(map_colours, data + 7, OVERVIEW_COLOURS);
    for (int s = 0; s < BATTLE_UNIT_SLOTS; ++s)
        battle_units[s].flags = data[(18 + s) % size] & 1 ? UNIT_VISIBLE : 0;
    size_t at = 24;
    const int32_t cells = map_width * map_height;
    for (int32_t i = 0; i < cells; ++i) {
        uint8_t* c = reinterpret_cast<uint8_t*>(&map_cells[i]);
        for (int b = 0; b < 21; ++b) c[b] = at < size ? data[at++] : data[(i + b) % size];
    }

    const OverviewGeometry g = overview_geometry(map_width, map_height, int32_t(view_geometry.view_width),
                                                 int32_t(view_geometry.view_height));
    // A guard band behind the image (the image itself fits the view buffer or is
    // refused); a stray write lands in it first.
    const size_t image = std::min(size_t(g.pitch) * size_t(g.image_rows), size_t(WORK_BUFFER_SIZE));
    const size_t guard = std::min(size_t(WORK_BUFFER_SIZE) - image, size_t(65536));
    std::memset(work_buffer + image, 0xA5, guard);
    if (overview_compose(0, g.columns, g.rows, origin_col, origin_row))
        for (size_t i = image; i < image + guard; ++i)
            if (work_buffer[i] != 0xA5) std::abort();
    for (int k = 0; k < 16; ++k) {
        int32_t col = -1, row = -1;
        const int32_t x = int32_t(data[(at + 2 * k) % size]) * 5 - 20,
                      y = int32_t(data[(at + 2 * k + 1) % size]) * 3 - 20;
        if (overview_pick(g, x, y, &col, &row) &&
            (col < 0 || col >= map_width || row < 0 || row >= map_height))
            std::abort();
    }
    return 0;
}

// The territory click map: the check on any bytes, and on the maps it passes the
// five routines, which must stay inside the map and the pictures.
#include "campaign/territory_map.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    // The first byte: the level pictures' size, or the map's own (so small maps get through);
    // the second chooses the selected territory and the flags.
    const uint8_t mode = data[0], pick = data[1];
    const uint8_t* map = data + 2;
    const uint32_t map_size = uint32_t(size - 2);
    uint16_t h = uint16_t(map[0] | (map[1] << 8)), w = uint16_t(map[2] | (map[3] << 8));
    if (mode & 1) {
        w = CLK_MAP_WIDTH;
        h = CLK_MAP_HEIGHT;
    }
    if (territory_map_check(map, map_size, w, h) != nullptr) return 0;
    if (size_t(w) * h > size_t(CLK_MAP_WIDTH) * CLK_MAP_HEIGHT * 4) return 0;
    std::vector<uint8_t> src(size_t(w) * h), dst(size_t(w) * h);
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i);
    uint8_t flags[CLK_TERRITORY_LIMIT];
    for (int t = 0; t < CLK_TERRITORY_LIMIT; ++t) flags[t] = uint8_t((pick + t * 5) & 0x0B);
    const int32_t selected = pick % CLK_TERRITORY_LIMIT;
    territory_draw_hatched(flags, src.data(), map, dst.data(), selected);
    territory_copy_held(flags, src.data(), map, dst.data());
    for (int32_t y = -1; y <= h; ++y) {
        int32_t x = int32_t((uint32_t(y) * 7919u + pick) % (uint32_t(w) + 2)) - 1;
        int32_t t = territory_at_point(x, y, map);
        if (t < 0 || t >= CLK_TERRITORY_LIMIT) std::abort();
        if ((x < 0 || y < 0 || x >= w || y >= h) && t != 0) std::abort();
    }
    TerritoryBox a, b;
    territory_pair_bounds(selected, (selected + 1) % CLK_TERRITORY_LIMIT, map, dst.data(), &a, &b);
    for (const TerritoryBox& box : {a, b})
        if (box.x + box.width > w || box.y + box.height > h) std::abort();
    int32_t cx, cy;
    territory_bounds(selected, map, &cx, &cy);
    return 0;
}

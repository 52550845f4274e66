#include "battleview/view_scroll.h"

#include "battle/state/records.h"
#include "battle/state/view_geometry.h"

#include <cstdint>
#include <cstring>

namespace {

// By value: the records' fields are packed and may lie unaligned.
uint32_t shifted(uint32_t address, int32_t delta) {
    return address != 0 ? uint32_t(int32_t(address) + delta) : 0;
}

} // namespace

void view_shift_addresses(int32_t delta, int32_t first_cell) {
    for (BattleUnit& u : battle_units) {
        if (u.slot_id == 0) continue;
        u.cell_address = shifted(u.cell_address, delta);
        u.picture_address = shifted(u.picture_address, delta);
        u.drawn_address = shifted(u.drawn_address, delta);
        u.height_line_address = shifted(u.height_line_address, delta);
        u.status_address = shifted(u.status_address, delta);
    }
    const int32_t cells = map_width * map_height;
    for (uint32_t r = 0; r < view_geometry.view_rows; ++r)
        for (uint32_t c = 0; c < view_geometry.view_cols; ++c) {
            const int64_t cell = int64_t(first_cell) + int64_t(r) * map_width + c;
            if (cell < 0 || cell >= cells || cell >= MAP_CELL_CAPACITY) continue;
            map_cells[cell].view_offset = shifted(map_cells[cell].view_offset, delta);
        }
}

void render_copy_forward(uint8_t* destination, const uint8_t* source, uint32_t n) {
    // Toward lower addresses, or without overlap, the dword walk gives what a
    // block move gives; the block move is many times faster over a whole view.
    const uintptr_t d0 = reinterpret_cast<uintptr_t>(destination), s0 = reinterpret_cast<uintptr_t>(source);
    if (d0 <= s0 || d0 >= s0 + n) {
        std::memmove(destination, source, n);
        return;
    }
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint32_t d;
        std::memcpy(&d, source + i, 4);
        std::memcpy(destination + i, &d, 4);
    }
    for (; i < n; ++i) destination[i] = source[i];
}

void render_copy_backward(uint8_t* destination_last, const uint8_t* source_last, uint32_t n) {
    // Toward higher addresses, or without overlap, the same as a block move.
    const uintptr_t d0 = reinterpret_cast<uintptr_t>(destination_last + 1) - n;
    const uintptr_t s0 = reinterpret_cast<uintptr_t>(source_last + 1) - n;
    if (n == 0) return;
    if (d0 >= s0 || d0 + n <= s0) {
        std::memmove(destination_last + 1 - n, source_last + 1 - n, n);
        return;
    }
    // The dword ending at the last bytes first, then down.
    uint8_t* d = destination_last + 1;
    const uint8_t* s = source_last + 1;
    uint32_t left = n;
    for (; left >= 4; left -= 4) {
        d -= 4;
        s -= 4;
        uint32_t v;
        std::memcpy(&v, s, 4);
        std::memcpy(d, &v, 4);
    }
    while (left-- > 0) *--d = *--s;
}

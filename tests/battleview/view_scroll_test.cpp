// The scroll's helpers: both dword copies move what memmove moves, in the direction
// each is made for, and a shift moves every stored address of the view buffer.
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battleview/view_scroll.h"
#include "tests/support/battle_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Bytes 256 apart would be equal by i * 7 alone, as 7 x 256 is a multiple of 256. The i / 251 term
// sets them apart: b[0] is 0 and b[256] is 1, so a copy displaced by 256 bytes shows.
std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + i / 251);
    return b;
}

TEST(ScrollCopies, BothDirectionsEqualMemmove) {
    struct Case {
        const char* why;
        size_t from, to, n;
    };
    const Case cases[] = {
        {"one cell left: overlapping, down by 80", 80, 0, 4000},
        {"two rows up: overlapping, down by 48 rows", 48 * 920, 0, 28 * 24 * 920},
        {"one cell right: overlapping, up by 80", 0, 80, 4000},
        {"two rows down: overlapping, up by 48 rows", 0, 48 * 920, 28 * 24 * 920},
        {"apart", 0, 100000, 8000},
        {"a length that is no multiple of 4", 13, 6, 1002},
        {"a length that is no multiple of 4, upward", 6, 13, 1002},
        {"nothing", 40, 0, 0},
    };
    for (const Case& c : cases) {
        // Both ranges fit: for 13, 6, 1002 they end at 1015 and 1008 of 1121 bytes. The bytes
        // beyond them are compared too, so a write past the end shows.
        std::vector<uint8_t> want = pattern(c.from + c.to + c.n + 100), got = want;
        std::memmove(want.data() + c.to, want.data() + c.from, c.n);
        // A destination at or below the source is copied from its first byte up, one above it from
        // its last byte down, with both pointers on byte n - 1. From 0 to 80 over 4000 bytes, an
        // upward copy would overwrite byte 80 before reading it.
        if (c.to <= c.from)
            render_copy_forward(got.data() + c.to, got.data() + c.from, uint32_t(c.n));
        else
            render_copy_backward(got.data() + c.to + c.n - 1, got.data() + c.from + c.n - 1, uint32_t(c.n));
        EXPECT_TRUE(got == want) << c.why;
    }
}

TEST(ScrollShift, EveryStoredAddressMoves) {
    BattleFixture f;
    f.map(40, 60);
    view_geometry_compute(&view_geometry, 640, 480, 1577472);
    BattleUnit& a = f.unit(0, 1, 5, 5);
    BattleUnit& b = f.unit(60, 1, 7, 9);
    BattleUnit& unused = battle_units[3];
    for (BattleUnit* u : {&a, &b, &unused}) {
        u->cell_address = 50000;
        u->picture_address = 40000;
        u->drawn_address = 41000;
        u->height_line_address = 60000;
        u->status_address = 39000;
    }
    // Zero marks a missing line and is no address: shifted by -80 it would wrap to 4294967216.
    b.height_line_address = 0; // none: stays none
    const int first = f.cell(2, 4);
    // The whole map is filled, so the cells bordering the window are checked as well: columns 1
    // and 13, rows 3 and 34.
    for (int i = 0; i < 40 * 60; ++i) map_cells[i].view_offset = 70000 + uint32_t(i);
    view_shift_addresses(-80, first);

    for (BattleUnit* u : {&a, &b}) {
        EXPECT_EQ(uint32_t(u->cell_address), 49920u);
        EXPECT_EQ(uint32_t(u->picture_address), 39920u);
        EXPECT_EQ(uint32_t(u->drawn_address), 40920u);
        EXPECT_EQ(uint32_t(u->status_address), 38920u);
    }
    EXPECT_EQ(uint32_t(a.height_line_address), 59920u);
    EXPECT_EQ(uint32_t(b.height_line_address), 0u);
    EXPECT_EQ(uint32_t(unused.cell_address), 50000u) << "a slot not in use keeps its fields";
    // Packed fields are compared by value. The window: 30 rows of 11 cells from (2, 4).
    for (int row = 0; row < 60; ++row)
        for (int col = 0; col < 40; ++col) {
            const bool inside = row >= 4 && row < 34 && col >= 2 && col < 13;
            const uint32_t was = 70000 + uint32_t(f.cell(col, row));
            EXPECT_EQ(uint32_t(map_cells[f.cell(col, row)].view_offset), inside ? was - 80 : was)
                << col << "," << row;
        }
}

} // namespace

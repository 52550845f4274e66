// The bundled terrain's tiles and the picking bands: every row of every shape's tile
// covers exactly the pixels that picking gives the cell itself.
#include "battleview/view_pick.h"
#include "platform/archive.h"
#include "tests/support/require.h"
#include "tests/support/test_host.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The opaque columns of each row of a masked-run frame: an 8-byte header (16-bit
// rows, x offset, width, 32-bit first row), then per row a 16-bit x skip, the
// opaque dword count, the masked pair count, the opaque dwords and the pairs
// (4 pixels, then a mask with 0xFF over each transparent one).
std::vector<std::set<int>> opaque_columns(const std::vector<uint8_t>& f, int32_t* first_row) {
    std::vector<std::set<int>> rows;
    if (f.size() < 8) return rows;
    int n = f[0] | f[1] << 8;
    std::memcpy(first_row, &f[4], 4);
    size_t at = 8;
    for (int r = 0; r < n && at + 4 <= f.size(); ++r) {
        int x = f[at] | f[at + 1] << 8;
        int opaque = f[at + 2], masked = f[at + 3];
        at += 4;
        std::set<int> cols;
        for (int i = 0; i < 4 * opaque; ++i) cols.insert(x++);
        at += size_t(4 * opaque);
        for (int p = 0; p < masked && at + 8 <= f.size(); ++p, at += 8)
            for (int i = 0; i < 4; ++i, ++x)
                if (f[at + 4 + size_t(i)] == 0) cols.insert(x);
        rows.push_back(cols);
    }
    return rows;
}

TEST(PickTiles, EveryBundledTileRowIsItsCellsPickingSpan) {
    REQUIRE_BUNDLED_DATA();
    const std::string archive = tvtest::BUNDLED_CD + "/DATA/TERRAIN1.FS";
    ASSERT_TRUE(fs::exists(archive)) << archive;
    tvtest::TempDir dir;
    fs::create_directories(dir.file("DATA"));
    fs::copy_file(archive, dir.file("DATA/TERRAIN1.FS"));
    tvtest::start_headless(dir.path());
    // Every terrain's tiles: CG<shape letter A-M><cost digit><terrain letter>.DTA.
    int32_t it = archive_find_prefix("TERRAIN1", "CG");
    ASSERT_GE(it, 0);
    std::vector<uint8_t> frame(16384);
    char name[13];
    int tiles = 0;
    std::set<int> shapes;
    int32_t n;
    while ((n = archive_next_with_prefix("CG", frame.data(), uint32_t(frame.size()), &it, name)) >= 0) {
        const int shape = name[2] - 'A' + 1;
        if (shape < 1 || shape > 13) continue;
        frame.resize(size_t(n));
        int32_t first_row = 0;
        std::vector<std::set<int>> rows = opaque_columns(frame, &first_row);
        frame.resize(16384);
        EXPECT_EQ(first_row, pick_shape_y_adjust[shape - 1]) << name << ": the tile starts at its band";
        ASSERT_LE(int(rows.size()), pick_shape_heights[shape - 1]) << name;
        for (int r = 0; r < int(rows.size()); ++r) {
            int a, b;
            pick_cell_span(shape, r, &a, &b);
            std::set<int> want;
            for (int x = a; x < b; ++x) want.insert(x);
            EXPECT_EQ(rows[size_t(r)], want) << name << " row " << r;
        }
        for (int r = int(rows.size()); r < pick_shape_heights[shape - 1]; ++r) {
            int a, b;
            pick_cell_span(shape, r, &a, &b);
            EXPECT_EQ(a, b) << name << ": band row " << r << " lies below the tile";
        }
        shapes.insert(shape);
        ++tiles;
    }
    EXPECT_EQ(shapes.size(), 13u);
    EXPECT_GE(tiles, 13);
}

} // namespace

// tvkit's map tool: map files from their sources, the layers read back through the
// game's loader, and the sources it refuses.
#include "tests/support/test_host.h"
#include "tests/support/game_binary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

const std::string CATALOGUE = std::string(TV_SOURCE_DIR) + "/datakit/content-src/terrain/TERRAIN1.txt";

// Runs the tool through the shell with both output streams going to out.txt in t, so a second call
// in the same directory replaces the first one's text. Arguments are joined unquoted: a path with
// a space would split in two.
int tvkit(const std::string& args, const tvtest::TempDir& t, std::string* out = nullptr) {
    std::string outfile = t.file("out.txt");
    int rc = std::system((tvtest::TVKIT_BINARY + " " + args + " >" + outfile + " 2>&1").c_str());
    if (out) *out = t.read("out.txt");
    // A shell that did not exit normally gives -1, which matches neither the 0 of a success nor
    // the 1 of a refusal.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The listing that `map layers` takes from a source is the reference: the map built from that
// source has to dump as identical text.
TEST(MapKit, EveryBundledMapDumpsTheLayersOfItsSource) {
    tvtest::TempDir t;
    const std::string archive = tvtest::BUNDLED_CD + "/DATA/TERRAIN1.FS";
    ASSERT_TRUE(std::filesystem::exists(archive));
    int maps = 0;
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(TV_SOURCE_DIR) + "/datakit/content-src/maps")) {
        std::string src = e.path().string(), name = e.path().stem().string();
        std::string layers, dump;
        ASSERT_EQ(tvkit("map layers " + src, t, &layers), 0) << layers;
        ASSERT_EQ(tvkit("map build " + src + " " + t.file(name + ".DTA"), t), 0) << name;
        ASSERT_EQ(tvkit("map dump " + t.file(name + ".DTA") + " --archive " + archive, t, &dump), 0) << dump;
        EXPECT_EQ(dump, layers) << name;
        EXPECT_NE(layers.find("\nstart "), std::string::npos) << name;
        ++maps;
    }
    // Pins the number of source maps, since an empty or shortened directory would otherwise pass.
    // Adding a map means changing it.
    EXPECT_EQ(maps, 6);
}

// A 1 x 2 map: cell 0 of the corners given (N E S W), cell 1 closing them as a ramp or flat.
std::string two_cells(int n, int e, int s, int w) {
    // Writes four corner rows, ".n", "we", "ws", "s."; the dots are corners that belong to neither
    // cell. Cell 1 gets N = W = w and E = S = s, so it is flat when the two are equal and a ramp
    // when they differ by one. With (2, 1, 1, 1) the rows are ".2", "11", "11", "1.". Heights must
    // be single digits, as nothing separates them.
    int r1 = w, r1b = e, r2 = s;
    return "size 1 2\nterrain-set TERRAIN1\ncorners\n." + std::to_string(n) + "\n" + std::to_string(r1) +
           std::to_string(r1b) + "\n" + std::to_string(w) + std::to_string(r2) + "\n" + std::to_string(s) +
           ".\nend\n";
}

// Little-endian. The bytes are made unsigned first, since a char of 0x80 or more may be negative
// and would spoil the upper bits.
uint16_t u16(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

TEST(MapKit, ACellsCornersGiveItsShapeAndItsLowestCornerItsLevel) {
    struct Case {
        int n, e, s, w;
        char shape; // the tile's third letter
        int level;
    } cases[] = {
        {1, 1, 1, 1, 'A', 1}, {2, 2, 1, 2, 'B', 1}, {2, 1, 1, 1, 'C', 1}, {2, 1, 1, 2, 'D', 1},
        {1, 1, 1, 2, 'E', 1}, {2, 1, 2, 2, 'F', 1}, {1, 1, 2, 2, 'G', 1}, {1, 1, 2, 1, 'H', 1},
        {1, 2, 2, 2, 'I', 1}, {1, 2, 2, 1, 'J', 1}, {1, 2, 1, 1, 'K', 1}, {2, 2, 2, 1, 'L', 1},
        {2, 2, 1, 1, 'M', 1}, {4, 4, 4, 4, 'A', 4},
    };
    for (const Case& k : cases) {
        tvtest::TempDir t;
        t.write("m.txt", two_cells(k.n, k.e, k.s, k.w));
        std::string out;
        ASSERT_EQ(tvkit("map build " + t.file("m.txt") + " " + t.file("M.DTA") + " --catalogue " + CATALOGUE,
                        t, &out),
                  0)
            << k.shape << out;
        std::string b = t.read("M.DTA");
        uint32_t tiles;
        std::memcpy(&tiles, b.data() + 4, 4);
        // The tile count is at byte 4, the tile names start at byte 26 with eight bytes each, and
        // the cell words follow. With 2 tiles, cell 0 is at 26 + 16 = 42.
        uint16_t word = u16(b, 26 + 8 * tiles);
        // The low 12 bits of the word pick the tile, the high 4 bits are the level: 0x1001 is tile
        // 1 at level 1, its third letter at byte 26 + 8 + 2 = 36.
        EXPECT_EQ(b[26 + 8 * (word & 0xFFF) + 2], k.shape) << k.n << k.e << k.s << k.w;
        EXPECT_EQ(word >> 12, k.level) << k.n << k.e << k.s << k.w;
    }
}

// The message fragment in each case shows which rule refused the source, so a refusal for some
// other reason does not pass.
TEST(MapKit, SourcesThatBreakARuleAreRefused) {
    struct Case {
        const char* what;
        std::string source;
        const char* message;
    } cases[] = {
        {"a saddle", two_cells(2, 1, 2, 1), "fit no shape"},
        {"corners two levels apart", two_cells(3, 1, 1, 1), "fit no shape"},
        {"a level above 4", two_cells(5, 5, 5, 5), "above 4"},
        {"an odd height", "size 2 3\nterrain-set TERRAIN1\n", "even height"},
        {"a cell outside the map", "size 4 4\nterrain-set TERRAIN1\nstart 4,0\n", "outside"},
        {"a short corner row", "size 2 2\nterrain-set TERRAIN1\ncorners\n.00\n00\n", "digits"},
        {"an unknown terrain", "size 2 2\nterrain-set TERRAIN1\nbase q\n", "no terrain"},
        {"an unknown object", "size 2 2\nterrain-set TERRAIN1\nobject NOPE 0,0\n", "no object"},
        {"two objects on a cell", "size 2 2\nterrain-set TERRAIN1\nobject OAK 0,0\nobject PINE 0,0\n",
         "already"},
        {"an object on a slope", two_cells(2, 1, 1, 1) + "object OAK 0,0\n", "flat cells"},
        {"a bridge that bends", "size 8 8\nterrain-set TERRAIN1\nbridge 0 2,2 4,4\n", "straight"},
        {"a start square on an object", "size 30 60\nterrain-set TERRAIN1\nobject OAK 10,20\nstart 10,20\n",
         "holds an object"},
        {"a start square off the playable area", "size 30 60\nterrain-set TERRAIN1\nstart 1,20\n",
         "playable"},
        {"five reinforcement cells",
         "size 30 60\nterrain-set TERRAIN1\nreinforcement 10,20 11,20 12,20 13,20 14,20\n", "reinforcement"},
        {"an unknown line", "size 2 2\nterrain-set TERRAIN1\nvolcano 1,1\n", "unknown line"},
        {"another terrain set", "size 2 2\nterrain-set OTHER\n", "catalogue given"},
    };
    for (const Case& k : cases) {
        tvtest::TempDir t;
        t.write("m.txt", k.source);
        std::string out;
        // The status has to be exactly 1: the shell's own 127 for a command not found is no
        // refusal.
        EXPECT_EQ(tvkit("map build " + t.file("m.txt") + " " + t.file("M.DTA") + " --catalogue " + CATALOGUE,
                        t, &out),
                  1)
            << k.what;
        EXPECT_NE(out.find(k.message), std::string::npos) << k.what << ": " << out;
        EXPECT_FALSE(t.exists("M.DTA")) << k.what;
    }
}

TEST(MapKit, TheTerrainSetHasEveryPictureAMapCanName) {
    tvtest::TempDir t;
    ASSERT_EQ(tvkit("terrain build " + CATALOGUE + " " + t.file("gen"), t), 0);
    for (const char* entry :
         {"TERRAIN1/CGA1G.DTA", "TERRAIN1/CGM3M.DTA", "TERRAIN1/MTAAAU.DTA", "TERRAIN1/MTACDV.DTA",
          "TERRAIN1/MRA0.DTA", "TERRAIN1/MRFB.DTA", "TERRAIN1/SOR0_05.DTA", "TERRAIN1/SOR1_05.DTA",
          "TERRAIN1/START.DTA", "TERRAIN1/CIEL.DTA", "TERRAIN1/FKA_0009.DTA", "TERRAIN1/FLM_0001.DTA",
          "TERRAIN1/RIPPLE.ANM", "TERRAIN1/SMOKE.PNM", "COMMON/SIPKA.PNM"})
        EXPECT_TRUE(t.exists("gen/" + std::string(entry))) << entry;
    // A tile of each shape is as high as the shape's band: 48, 66 or 30 rows.
    struct Case {
        // Both numbers follow from the raised corners. Flat ground takes 48 rows; a raised N
        // corner adds 18 rows at the top and moves the offset to -18, a raised S corner takes 18
        // off the bottom. CGL1G raises both: 48 + 18 - 18 = 48 rows at -18.
        const char* tile;
        int rows, y_offset;
    } cases[] = {{"CGA1G", 48, 0},  {"CGB1G", 66, -18}, {"CGC1G", 66, -18}, {"CGD1G", 66, -18},
                 {"CGE1G", 48, 0},  {"CGF1G", 48, -18}, {"CGG1G", 30, 0},   {"CGH1G", 30, 0},
                 {"CGI1G", 30, 0},  {"CGJ1G", 30, 0},   {"CGK1G", 48, 0},   {"CGL1G", 48, -18},
                 {"CGM1G", 66, -18}};
    for (const Case& k : cases) {
        std::string f = t.read("gen/TERRAIN1/" + std::string(k.tile) + ".DTA");
        ASSERT_GE(f.size(), 8u) << k.tile;
        int32_t y;
        std::memcpy(&y, f.data() + 4, 4);
        EXPECT_EQ(u16(f, 0), k.rows) << k.tile;
        EXPECT_EQ(y, k.y_offset) << k.tile;
    }
}

} // namespace

// The bundled terrain set as the view draws it, read back from the built CD's
// archive: the tiles of any consistent relief meet without gaps, each terrain and
// each side has a colour of its own, and the kit's check passes it and refuses what
// breaks the view's rules.
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string CD = std::string(TV_BINARY_DIR) + "/cd";
const std::string SET = CD + "/DATA/TERRAIN1.FS";

int tvkit(const std::string& args, const tvtest::TempDir& t, std::string* out = nullptr) {
    std::string outfile = t.file("out.txt");
    int rc = std::system(
        (std::string(TV_BINARY_DIR) + "/datakit/tvkit " + args + " >" + outfile + " 2>&1").c_str());
    if (out) *out = t.read("out.txt");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

uint32_t u32(const std::string& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The entries of an archive: a count, 21-byte records (name, offset, size), the data.
std::map<std::string, std::string> archive(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::map<std::string, std::string> out;
    if (b.size() < 4) return out;
    uint32_t n = u32(b, 0);
    for (uint32_t i = 0; i < n && 4 + 21 * (i + 1) <= b.size(); ++i) {
        size_t at = 4 + 21 * size_t(i);
        out[std::string(b.c_str() + at)] = b.substr(u32(b, at + 13), u32(b, at + 17));
    }
    return out;
}

// The pixels of a masked-run frame, (x, y from the anchor row) -> colour.
std::map<std::pair<int, int>, uint8_t> pixels(const std::string& f) {
    std::map<std::pair<int, int>, uint8_t> px;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(f.data());
    uint16_t rows;
    int32_t top;
    std::memcpy(&rows, p, 2);
    std::memcpy(&top, p + 4, 4);
    p += 8;
    for (int r = 0; r < rows; ++r) {
        int x = p[0] | p[1] << 8, opaque = p[2], masked = p[3];
        p += 4;
        for (int i = 0; i < 4 * opaque; ++i) px[{x++, top + r}] = *p++;
        for (int g = 0; g < masked; ++g, p += 8)
            for (int k = 0; k < 4; ++k, ++x)
                if (p[4 + k] == 0) px[{x, top + r}] = p[k];
    }
    return px;
}

// Rise of the N, E, S, W corners of shapes 1-13 over the cell's level.
const int RISE[13][4] = {{0, 0, 0, 0}, {1, 1, 0, 1}, {1, 0, 0, 0}, {1, 0, 0, 1}, {0, 0, 0, 1},
                         {1, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 0}, {0, 1, 1, 1}, {0, 1, 1, 0},
                         {0, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 0, 0}};

} // namespace

TEST(TerrainArt, TilesOfAnyReliefMeetWithoutGaps) {
    auto set = archive(SET);
    ASSERT_FALSE(set.empty()) << SET;
    std::vector<std::map<std::pair<int, int>, uint8_t>> tiles;
    for (int s = 0; s < 13; ++s) tiles.push_back(pixels(set[std::string("CG") + char('A' + s) + "1G.DTA"]));
    // Corner heights of a 12 x 24 map: cell (x, y) has N at corner row y, W and E at
    // row y + 1, S at row y + 2 (N and S in column x + 1 on even rows, x on odd ones).
    // Two rolling slopes, one rising to the east and one to the west, whose cells
    // have every shape between them and no saddle.
    const int W = 12, H = 24, PITCH = 1400;
    for (double east : {0.35, -0.35}) {
        auto corner = [&](int c, int r) {
            return int(std::floor(1.2 + east * c + 0.11 * r + 0.8 * std::sin(r * 0.5)));
        };
        std::vector<int> coverage(size_t(PITCH * PITCH), 0);
        std::vector<std::pair<int, int>>
            inner; // pixels of the cells off the map's edge, and those around them
        std::vector<bool> shapes(13, false);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                int ns = (y & 1) ? x : x + 1;
                int n = corner(ns, y), w = corner(x, y + 1), e = corner(x + 1, y + 1), s = corner(ns, y + 2);
                int shape = -1, level = 0;
                for (int k = 0; k < 13 && shape < 0; ++k) {
                    int l = n - RISE[k][0];
                    if (e == l + RISE[k][1] && s == l + RISE[k][2] && w == l + RISE[k][3])
                        shape = k, level = l;
                }
                ASSERT_GE(shape, 0) << "the field has a saddle at " << x << "," << y;
                shapes[size_t(shape)] = true;
                int sx = 100 + 80 * x - ((y & 1) ? 40 : 0), sy = 400 + 24 * y - 18 * level;
                bool off_edge = x > 0 && x < W - 1 && y > 1 && y < H - 2;
                for (const auto& [p, c] : tiles[size_t(shape)]) {
                    ++coverage[size_t((sy + p.second) * PITCH + sx + p.first)];
                    if (off_edge)
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx)
                                inner.push_back({sx + p.first + dx, sy + p.second + dy});
                }
            }
        int gaps = 0, twice = 0, kinds = 0;
        for (const auto& [x, y] : inner) gaps += coverage[size_t(y * PITCH + x)] == 0;
        for (int c : coverage) twice += c > 1;
        for (bool k : shapes) kinds += k;
        EXPECT_EQ(gaps, 0) << east;
        // Only the two pixels at a tile's top and bottom corners may lie under a neighbour too.
        EXPECT_LE(twice, 4 * W * H) << east;
        EXPECT_GE(kinds, 9) << east;
    }
}

TEST(TerrainArt, EachTerrainAndEachSideHasAColourOfItsOwn) {
    auto set = archive(SET);
    ASSERT_FALSE(set.empty()) << SET;
    const std::string& pal = set["MAP.PAL"];
    auto units = archive(CD + "/DATA/COMMON.FS");
    ASSERT_EQ(pal.size(), 384u);
    std::string full = pal + units["UNITS.PAL"];
    ASSERT_EQ(full.size(), 672u);
    struct Mean {
        double r = 0, g = 0, b = 0;
    };
    auto mean = [&](const std::string& frame) {
        Mean m;
        auto px = pixels(frame);
        for (const auto& [p, c] : px) {
            m.r += uint8_t(full[3 * c]), m.g += uint8_t(full[3 * c + 1]), m.b += uint8_t(full[3 * c + 2]);
        }
        double n = double(px.size());
        return Mean{m.r / n, m.g / n, m.b / n};
    };
    auto apart = [](Mean a, Mean b) {
        return std::sqrt(std::pow(a.r - b.r, 2) + std::pow(a.g - b.g, 2) + std::pow(a.b - b.b, 2));
    };
    const char* flat[] = {"CGA1G", "CGA1F", "CGA0D", "CGA2S", "CGA3M", "CGA1W", "CGA2R"};
    for (int i = 0; i < 7; ++i)
        for (int j = i + 1; j < 7; ++j)
            EXPECT_GT(
                apart(mean(set[std::string(flat[i]) + ".DTA"]), mean(set[std::string(flat[j]) + ".DTA"])), 35)
                << flat[i] << " and " << flat[j] << " look alike";
    // The two sides' flags: blue against red.
    Mean k = mean(set["FKA_0000.DTA"]), l = mean(set["FLA_0000.DTA"]);
    EXPECT_GT(k.b, k.r);
    EXPECT_GT(l.r, l.b);
    EXPECT_GT(apart(k, l), 60);
}

TEST(TerrainArt, TheKitsCheckPassesTheSetAndRefusesWhatBreaksTheViewsRules) {
    tvtest::TempDir t;
    std::string out;
    EXPECT_EQ(tvkit("terrain check " + SET, t, &out), 0) << out;
    // A flat tile stood on the band of a slope, a picture whose row runs past its end,
    // a set without its palette.
    auto set = archive(SET);
    std::string tall = set["CGA1G.DTA"], broken = set["OAK.DTA"];
    int32_t raised = -18;
    std::memcpy(&tall[4], &raised, 4);
    broken.resize(broken.size() - 3);
    set["CGA1G.DTA"] = tall;
    set["OAK.DTA"] = broken;
    set.erase("MAP.PAL");
    std::string list;
    for (const auto& [name, bytes] : set) {
        t.write("bad/" + name, bytes);
        list += name + " bad/" + name + "\n";
    }
    t.write("list.txt", list);
    ASSERT_EQ(tvkit("fs build " + t.file("BAD.FS") + " --manifest " + t.file("list.txt"), t, &out), 0) << out;
    EXPECT_EQ(tvkit("terrain check " + t.file("BAD.FS"), t, &out), 1);
    EXPECT_NE(out.find("CGA1G.DTA: its first row"), std::string::npos) << out;
    EXPECT_NE(out.find("OAK.DTA: rows outside"), std::string::npos) << out;
    EXPECT_NE(out.find("MAP.PAL: missing"), std::string::npos) << out;
}

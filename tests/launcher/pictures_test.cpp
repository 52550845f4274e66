// The launcher's pictures: the icon reader, the embedded resources the data kit
// drew, and the window region traced from the background.
#include "launcher/core/bitmaps.h"
#include "launcher/core/dialog.h"
#include "launcher/core/outline.h"
#include "launcher/core/resources.h"
#include "launcher_fixture.h"

#include <gtest/gtest.h>

namespace {

const uint8_t* bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// An icon file around one image (an 8-bit DIB with a four-colour palette and a
// 1-bit mask, 4 x 2 pixels) or around raw image bytes.
std::string icon_file(const std::string& image) {
    std::string o = std::string("\0\0\1\0\1\0", 6);
    o += char(4), o += char(2), o += '\0', o += '\0';
    o += std::string("\1\0\x08\0", 4);
    uint32_t n = uint32_t(image.size()), at = 22;
    for (int i = 0; i < 4; ++i) o += char((n >> (8 * i)) & 0xFF);
    for (int i = 0; i < 4; ++i) o += char((at >> (8 * i)) & 0xFF);
    return o + image;
}

std::string dib8() {
    std::string h(40, '\0');
    h[0] = 40, h[4] = 4, h[8] = 4, h[12] = 1, h[14] = 8,
    h[32] = 4; // 4 wide, 2 rows and 2 mask rows, 4 colours
    std::string palette = std::string("\0\0\0\0", 4) + std::string("\0\0\xFF\0", 4) +
                          std::string("\0\xFF\0\0", 4) +
                          std::string("\xFF\0\0\0", 4); // black, red, green, blue (BGR0)
    std::string rows = std::string("\3\3\3\3", 4) + std::string("\0\1\2\3", 4);   // bottom row, then the top
    std::string mask = std::string("\0\0\0\0", 4) + std::string("\x80\0\0\0", 4); // the top-left pixel clear
    return h + palette + rows + mask;
}

TEST(IconFile, ADeviceIndependentBitmapWithItsPaletteAndMask) {
    std::string file = icon_file(dib8());
    LauncherIcon icon;
    ASSERT_TRUE(launcher_icon_read(bytes(file), file.size(), icon));
    ASSERT_EQ(icon.w, 4);
    ASSERT_EQ(icon.h, 2);
    auto px = [&](int x, int y) {
        const uint8_t* p = &icon.rgba[size_t(y * 4 + x) * 4];
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    EXPECT_EQ(px(0, 0), 0x00000000u); // colour 0, clear in the mask
    EXPECT_EQ(px(1, 0), 0xFF0000FFu); // red
    EXPECT_EQ(px(2, 0), 0x00FF00FFu);
    EXPECT_EQ(px(3, 1), 0x0000FFFFu); // the bottom row is blue
}

TEST(IconFile, A32BitImageKeepsItsAlphaAndAPngImageIsKeptAsItIs) {
    std::string file = ltest::test_icon(3);
    LauncherIcon icon;
    ASSERT_TRUE(launcher_icon_read(bytes(file), file.size(), icon));
    EXPECT_EQ(icon.w, 3);
    EXPECT_EQ(icon.rgba[3], 0);           // top-left clear
    EXPECT_EQ(icon.rgba[4 * 4 + 3], 255); // the middle opaque
    EXPECT_EQ(icon.rgba[4 * 4], 255);     // and red
    std::string png = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x10\0\0\0\x10", 24) + "rest";
    std::string pfile = icon_file(png);
    ASSERT_TRUE(launcher_icon_read(bytes(pfile), pfile.size(), icon));
    EXPECT_EQ(icon.w, 16);
    EXPECT_EQ(icon.png, png);
    EXPECT_TRUE(icon.rgba.empty());
}

TEST(IconFile, FilesThatAreNoIconOrDoNotHoldTheirImageAreRefused) {
    std::string good = icon_file(dib8());
    std::string wide = dib8();
    wide[4] = char(200); // a width the data cannot hold
    std::string deep = dib8();
    deep[14] = 16; // 16 bits a pixel
    std::string colour = dib8();
    colour[40 + 16 + 4] = 9; // a pixel beyond the four colours
    const std::string cases[] = {
        "",
        good.substr(0, 5),
        good.substr(0, good.size() - 1),                 // the mask cut short
        std::string("\0\0\2\0\1\0", 6) + good.substr(6), // a cursor file
        std::string("\0\0\1\0\0\0", 6),                  // no image
        icon_file(wide),
        icon_file(deep),
        icon_file(colour),
        icon_file(std::string("\x89PNG\r\n\x1A\n", 8)), // a PNG without its header
    };
    for (const std::string& c : cases) {
        LauncherIcon icon;
        EXPECT_FALSE(launcher_icon_read(bytes(c), c.size(), icon)) << c.size();
    }
}

TEST(Resources, TheKitsPicturesHaveTheSizesTheWindowPlacesThem) {
    LauncherBitmap b;
    ASSERT_TRUE(launcher_load_bitmap("130.BMP", b));
    EXPECT_EQ(b.w, LAUNCHER_BACKGROUND_W);
    EXPECT_EQ(b.h, LAUNCHER_BACKGROUND_H);
    for (const char* caption : {"INSTALL", "SETUP", "RUN", "UNINSTALL", "EXIT"})
        for (char face : {'U', 'D', 'F', 'X'}) {
            std::string name = std::string(caption) + face + ".BMP";
            ASSERT_TRUE(launcher_load_bitmap(name, b)) << name;
            EXPECT_EQ(b.w, 75) << name;
            EXPECT_EQ(b.h, 32) << name;
        }
    LauncherIcon icon;
    ASSERT_TRUE(launcher_load_icon("128.ICO", icon));
    EXPECT_EQ(icon.w, 32);
    EXPECT_EQ(icon.h, 32);
}

TEST(Outline, TheRegionIsExactlyTheBackgroundsPaintedPixels) {
    LauncherBitmap b;
    LauncherOutline o;
    ASSERT_TRUE(launcher_load_bitmap("130.BMP", b));
    ASSERT_TRUE(launcher_load_outline("OUTLINE.TBL", o));
    EXPECT_EQ(o.x.front(), o.x.back());
    EXPECT_EQ(o.y.front(), o.y.back());
    std::vector<uint8_t> region = launcher_outline_region(o, 0, 0, LAUNCHER_WINDOW_W, LAUNCHER_WINDOW_H);
    size_t differ = 0, inside = 0;
    for (int y = 0; y < LAUNCHER_WINDOW_H; ++y)
        for (int x = 0; x < LAUNCHER_WINDOW_W; ++x) {
            bool painted = x < b.w && y < b.h && b.pixels[size_t(y * b.w + x)] != 0;
            bool in = region[size_t(y * LAUNCHER_WINDOW_W + x)] != 0;
            differ += painted != in;
            inside += in;
        }
    EXPECT_EQ(differ, 0u);
    // Not a plain rectangle: the corners of the window are cut away.
    EXPECT_LT(inside, size_t(LAUNCHER_BACKGROUND_W) * LAUNCHER_BACKGROUND_H);
    EXPECT_EQ(region[0], 0);
}

TEST(Outline, APolygonCoversThePixelsWhoseCentresItHolds) {
    // An L through pixel corners, moved by (2, 1): rows 1-2 cover x 2-5, rows 3-4 x 2-3.
    LauncherOutline o;
    o.x = {0, 4, 4, 2, 2, 0, 0};
    o.y = {0, 0, 2, 2, 4, 4, 0};
    std::vector<uint8_t> r = launcher_outline_region(o, 2, 1, 8, 6);
    const char* want[6] = {"........", "..####..", "..####..", "..##....", "..##....", "........"};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(r[size_t(y * 8 + x)] != 0, want[y][x] == '#') << x << "," << y;
    std::string table(4 + 7 * 8, '\0');
    table[0] = 7;
    EXPECT_TRUE(launcher_outline_read(bytes(table), table.size(), o)); // all at (0,0): closed
    EXPECT_FALSE(launcher_outline_read(bytes(table), table.size() - 1, o));
    table[4] = 1; // the first x differs from the last
    EXPECT_FALSE(launcher_outline_read(bytes(table), table.size(), o));
    table[0] = 3; // too few points
    EXPECT_FALSE(launcher_outline_read(bytes(table), 4 + 3 * 8, o));
}

} // namespace

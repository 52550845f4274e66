// Screenshots: names, run-length coding, and a file an independent reader accepts.
#include "tests/support/screen_fixture.h"

#include "host/dos.h"
#include "tests/support/require.h"

#include <cstdio>
#include <cstdlib>

using namespace tvtest;

namespace {

// Every test starts in mode 0x101 with the name counter back at its beginning, so the first free
// name is QORN0000.PCX.
class ShotTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The counter outlives a single test. Without this reset a test would go on from the
        // number the previous one reached, and the fixed names below would not match.
        screen_reset_screenshot_name();
        palette_load_gamma(nullptr, 0);
        ASSERT_TRUE(enter_mode(0x101));
    }
    std::string shot(const char* name) const { return dir.read(name); }
};

std::string name_of(int n) {
    char buf[16];
    // Four digits with leading zeros: 7 gives QORN0007.PCX, 12 characters, which fits the buffer
    // with its closing zero.
    std::snprintf(buf, sizeof buf, "QORN%04d.PCX", n);
    return buf;
}

// The system's python first: a user's own python may lack PIL.
} // namespace

TEST_F(ShotTest, NamesCountUp) {
    screen_save_screenshot();
    EXPECT_TRUE(dir.exists("QORN0000.PCX"));
    dir.write("QORN0001.PCX", "x");
    screen_save_screenshot();
    EXPECT_TRUE(dir.exists("QORN0002.PCX"));
    // Fills 3 to 9, so the next free number is 10 and the search has to step over several taken
    // names and into a second digit.
    for (int n = 3; n <= 9; ++n) dir.write(name_of(n), "x");
    screen_save_screenshot();
    EXPECT_TRUE(dir.exists("QORN0010.PCX"));
    EXPECT_EQ(shot("QORN0001.PCX"), "x");
}

TEST_F(ShotTest, AllNamesTakenOverwritesNothing) {
    // The name lives on between calls: the search starts where the last shot ended.
    dir.write("QORN0000.PCX", "k");
    dir.write("QORN9999.PCX", "k");
    // The search begins at the last four-digit number, which is taken. QORN0000.PCX is there to
    // catch a wrap back to the start that writes over it.
    screen_set_screenshot_number(9999);
    screen_save_screenshot();
    EXPECT_EQ(shot("QORN0000.PCX"), "k");
    EXPECT_EQ(shot("QORN9999.PCX"), "k");
    EXPECT_TRUE(dir.exists("TARNVALE.ERR"));
}

TEST_F(ShotTest, RunsAndHeader) {
    std::vector<uint8_t> row(640, 5);
    // 640 equal pixels are more than one run can hold: ten runs of 63 make 630, and a run of 10 is
    // left, coded 0xCA.
    screen_put_rect(0, 0, 640, 1, row.data(), 640);
    std::vector<uint8_t> row1(640, 0);
    // 0xC5 has both top bits set, the mark of a run count, so even a single such pixel must be
    // written as a run of one. 0x3F below lacks them and stands as a bare byte.
    row1[0] = 0xC5;
    screen_put_rect(0, 1, 640, 1, row1.data(), 640);
    row1[0] = 0x3F;
    screen_put_rect(0, 2, 640, 1, row1.data(), 640);
    screen_save_screenshot();
    std::string f = shot("QORN0000.PCX");
    ASSERT_GT(f.size(), 128u + 769u);
    // Low byte first. The casts to uint8_t keep bytes above 0x7F from being sign-extended.
    auto u16 = [&](size_t o) { return unsigned(uint8_t(f[o])) | unsigned(uint8_t(f[o + 1])) << 8; };
    EXPECT_EQ(uint8_t(f[0]), 0x0A);
    EXPECT_EQ(uint8_t(f[1]), 5);
    EXPECT_EQ(uint8_t(f[2]), 1);
    EXPECT_EQ(uint8_t(f[3]), 8);
    // The header stores the last column and row, not the size, hence 639 and 479.
    EXPECT_EQ(u16(8), 639u);
    EXPECT_EQ(u16(10), 479u);
    EXPECT_EQ(u16(12), 640u);
    EXPECT_EQ(u16(14), 480u);
    EXPECT_EQ(uint8_t(f[65]), 1);
    EXPECT_EQ(u16(66), 640u);
    EXPECT_EQ(u16(68), 1u);
    std::string want;
    for (int i = 0; i < 10; ++i) want += "\xFF\x05";
    want += "\xCA\x05";
    std::string zeros; // 639 zeros: ten runs of 63 and one of 9
    // The length is given because the literal holds a zero byte, where a plain C string would end.
    for (int i = 0; i < 10; ++i) zeros += std::string("\xFF\x00", 2);
    zeros += std::string("\xC9\x00", 2);
    want += "\xC1\xC5" + zeros;
    want += "\x3F" + zeros;
    EXPECT_EQ(f.substr(128, want.size()), want);
    // The palette is found from the end of the file: one marker byte, then 256 colours of three
    // bytes.
    EXPECT_EQ(uint8_t(f[f.size() - 769]), 0x0C);
}

TEST_F(ShotTest, TextModeLeavesAnEmptyFile) {
    screen_set_text_mode();
    screen_save_screenshot();
    EXPECT_TRUE(dir.exists("QORN0000.PCX"));
    EXPECT_EQ(shot("QORN0000.PCX"), "");
}

TEST_F(ShotTest, AnIndependentReaderSeesTheScreen) {
    std::string python = python_with_pil();
    TV_REQUIRE(!python.empty(), "python3 with Pillow");
    struct Case {
        uint16_t mode;
        int w, h;
    };
    int shots = 0;
    for (const Case& c : {Case{0x101, 640, 480}, Case{0x103, 800, 600}, Case{0x105, 1024, 768}}) {
        SCOPED_TRACE(testing::Message() << "mode " << std::hex << c.mode);
        ASSERT_TRUE(enter_mode(c.mode));
        std::vector<uint8_t> picture = pattern(size_t(c.w) * c.h, c.mode);
        // Every seventh pixel takes its left neighbour's value. Index 0 copies itself, since it
        // has no neighbour.
        for (size_t i = 0; i < picture.size(); i += 7) picture[i] = picture[i - (i ? 1 : 0)]; // some runs
        screen_put_rect(0, 0, c.w, c.h, picture.data(), c.w);
        uint8_t pal[768];
        for (int i = 0; i < 768; ++i) pal[i] = uint8_t(i * 37 + c.mode);
        palette_set(pal);
        // The counter runs on through the three modes, so the loop's own count predicts each name.
        std::string name = name_of(shots++);
        screen_save_screenshot();
        ASSERT_TRUE(dir.exists(name));
        std::string out = dir.file("decoded.bin");
        // The script writes width and height high byte first, then 768 palette bytes and the pixel
        // indices. A failed assert in it gives a non-zero exit status.
        std::string cmd =
            python +
            " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
            "assert im.mode == 'P', im.mode; "
            "open(sys.argv[2], 'wb').write(bytes([im.size[0] >> 8, im.size[0] & 255, im.size[1] >> 8, "
            "im.size[1] & 255]) + bytes(im.getpalette()[:768]) + im.tobytes())\" " +
            dir.file(name) + " " + out;
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::string d = dir.read("decoded.bin");
        ASSERT_EQ(d.size(), 4 + 768 + picture.size());
        EXPECT_EQ((uint8_t(d[0]) << 8) | uint8_t(d[1]), c.w);
        EXPECT_EQ((uint8_t(d[2]) << 8) | uint8_t(d[3]), c.h);
        // The file holds the DAC's 6-bit levels moved up to 8 bits: 63 becomes 252.
        for (int i = 0; i < 768; ++i) ASSERT_EQ(uint8_t(d[4 + i]), uint8_t(host_vesa_dac()[i] << 2)) << i;
        EXPECT_EQ(std::memcmp(d.data() + 4 + 768, picture.data(), picture.size()), 0);
    }
}

// The bundled interface pictures: they load, and a message box drawn with them looks
// like the reference picture kept in tests/ui/reference/ (TV_UPDATE_REFERENCE=1
// rewrites it when the look changes on purpose).
#include "platform/picture.h"
#include "platform/ui_box.h"
#include "platform/ui_services.h"
#include "tests/support/png_io.h"
#include "tests/support/archive_builder.h"
#include "tests/support/game_binary.h"
#include "tests/support/test_host.h"
#include "tests/support/ui_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace uitest;
namespace fs = std::filesystem;

// Checks the built interface data: the archive's font and frames load, the generated picture files
// have consistent sizes, and a question box still matches its stored picture. The fixture copies
// the built archive into the test's directory, so a test can replace it there and close the open
// archive to see the new one. The box test schedules a screen capture and an answering key before
// it opens the box, since ui_message_box returns once it is answered; then it compares pixel
// values.
const std::string kGen = tvtest::BUNDLED_GEN_COMMON;
const std::string kCommon = tvtest::BUNDLED_CD + "/DATA/COMMON.FS";
const std::string kReference = std::string(TV_SOURCE_DIR) + "/tests/ui/reference/message_box.png";

// Binary mode keeps each byte as stored, and a file that cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class Bundled : public UiTest {
  protected:
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so a missing archive
    // is reported here and not through failed loads.
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(fs::exists(kCommon)) << "build the data kit first";
        dir.write("DATA/COMMON.FS", slurp(kCommon));
    }
};

TEST_F(Bundled, PicturesAreWellFormed) {
    EXPECT_GT(font_load("font_001.fnt"), 0);
    EXPECT_GT(font_height(), 8);
    for (int c = 32; c <= 126; ++c) EXPECT_GT(font_char_width(c), 0) << c;
    EXPECT_EQ(ui_load_frames(), 4);
    int pictures = 0;
    for (auto& e : fs::directory_iterator(kGen)) {
        std::string ext = e.path().extension().string();
        std::string data = slurp(e.path());
        const uint8_t* p = reinterpret_cast<const uint8_t*>(data.data());
        if (ext == ".BTN" || ext == ".ICO") {
            EXPECT_TRUE(picture_validate_frame(p, uint32_t(data.size()))) << e.path();
            ++pictures;
        }
        if (ext == ".CUR") {
            // Both size bytes must exist before they are read below; a 16 by 16 cursor, for
            // example, takes 2 + 256 = 258 bytes.
            ASSERT_GE(data.size(), 2u);
            EXPECT_EQ(p[0] % 4, 0) << e.path();
            EXPECT_LE(p[0], 32) << e.path();
            EXPECT_EQ(data.size(), size_t(2 + p[0] * p[1])) << e.path();
        }
    }
    // Without a minimum, a directory holding no buttons or icons would pass the loop unnoticed.
    EXPECT_GE(pictures, 18);
    for (const char* c :
         {"SIPKA", "TARGT_U", "TARGT_D", "TARGT_UD", "DOJAZD", "OTAZNIK", "SELECT", "WAIT", "UNT_INF"})
        EXPECT_TRUE(fs::exists(kGen + "/" + c + ".CUR")) << c;
}

TEST_F(Bundled, OversizedFontIsRefused) {
    ASSERT_GT(font_load("FONT_001.FNT"), 0);
    int32_t w = font_char_width('A');
    std::string big(5000, '\0');
    big[0] = 1, big[1] = 8, big[2] = 8;
    dir.write("DATA/COMMON.FS",
              tvtest::fs_image({{"BIG.FNT", big}, {"SHORT.FNT", std::string("\x02\x04\x02\xF0", 4)}}));
    // The earlier font_load may have left the old archive open; closing it makes the next load
    // read the replaced file.
    archive_close_current();
    EXPECT_EQ(font_load("big.fnt"), -1);
    EXPECT_EQ(font_load("SHORT.FNT"), -1) << "truncated glyphs";
    EXPECT_EQ(font_load("NONE.FNT"), -1);
    EXPECT_EQ(font_char_width('A'), w) << "the loaded font stays";
    EXPECT_NE(dir.read("TARNVALE.ERR").find("BIG.FNT"), std::string::npos);
}

const char* other_text(int32_t n) {
    return n == 1 ? "Yes" : n == 2 ? "No" : "";
}
UiTextSource g_texts = {other_text, nullptr, nullptr, nullptr, nullptr, nullptr};

// Colours for looking at the reference file; the comparison works on pixel values. Entries 16 to
// 31 form a grey ramp, so 20 becomes (64, 64, 64), while 100 keeps the general formula's (100, 50,
// 155).
std::vector<uint8_t> view_palette() {
    std::vector<uint8_t> pal(768);
    for (int i = 0; i < 256; ++i) {
        uint8_t r = uint8_t(i), g = uint8_t(i / 2), b = uint8_t(255 - i);
        if (i >= 16 && i < 32) r = g = b = uint8_t((i - 16) * 16);
        if (i == 0) r = g = b = 0;
        if (i == 119) r = 240, g = 240, b = 225;
        if (i == 107) r = 230, g = 200, b = 80;
        if (i == 254) r = g = b = 8;
        pal[size_t(i) * 3] = r, pal[size_t(i) * 3 + 1] = g, pal[size_t(i) * 3 + 2] = b;
    }
    return pal;
}

TEST_F(Bundled, MessageBoxMatchesTheReference) {
    ui_set_text_source(&g_texts);
    ASSERT_GT(font_load("FONT_001.FNT"), 0);
    ASSERT_EQ(ui_load_frames(), 4);
    text_shadow = TEXT_SHADOW_DROP;
    std::vector<uint8_t> backdrop(640 * 480, 0);
    screen_put_rect(0, 0, 640, 480, backdrop.data(), 640);
    const char* text = "~Mission complete\r\nAll objectives are fulfilled {|.\r\nReturn to the map?";
    // ui_split_lines takes a writable pointer, so measuring uses this copy and the box gets a
    // fresh string.
    std::string copy = text;
    BoxLines lines;
    ui_split_lines(copy.data(), &lines);
    BoxGeometry g = ui_box_geometry(lines, true);
    int32_t x0, y0;
    ui_box_place(g, -1, -1, BOX_QUESTION, &x0, &y0);
    std::vector<uint8_t> shot(size_t(g.w) * g.h);
    // Tick 2 falls while the box stands open, before the key at tick 3 answers it.
    at_tick(2, [&] { screen_get_rect(x0, y0, g.w, g.h, shot.data()); });
    key_at(3, {'n'});
    std::string arg = text;
    EXPECT_EQ(ui_message_box(arg.data(), nullptr, -1, -1, BOX_QUESTION, -1, nullptr, nullptr), 0);
    ui_set_text_source(nullptr);

    const char* update = std::getenv("TV_UPDATE_REFERENCE");
    if (update && *update == '1') {
        fs::create_directories(fs::path(kReference).parent_path());
        ASSERT_TRUE(pngio::write(kReference, shot, g.w, g.h, view_palette()));
        GTEST_SKIP() << "reference rewritten: " << kReference;
    }
    std::vector<uint8_t> want;
    int w = 0, h = 0;
    ASSERT_TRUE(pngio::read(kReference, want, w, h)) << "no reference; run with TV_UPDATE_REFERENCE=1";
    // shot holds g.w * g.h bytes, so the sizes must agree before the loop indexes it by want's
    // length.
    ASSERT_EQ(w, g.w);
    ASSERT_EQ(h, g.h);
    size_t differ = 0;
    for (size_t i = 0; i < want.size(); ++i) differ += want[i] != shot[i];
    EXPECT_EQ(differ, 0u) << "the message box no longer matches " << kReference;
}

} // namespace

// SLIDE.DEF and the slides: which lines become slides, how a slide is composed
// with the mask, and what a shown slide changes of the screen and its palette.
#include "host/vesa.h"
#include "installer/core/install_slides.h"
#include "installer_fixture.h"

namespace {

using insttest::InstallerTest;
using insttest::Pcx;

// Follows a slide from its line in the definition text to the pixels on the screen. The parser
// fills a global list of thresholds and picture names, which a helper copies for comparison. The
// mask step is tested on six bytes alone, then as part of showing a whole picture, where the
// global mask and palette and the host's video memory are checked. Showing needs the screen mode
// set, the CD current and the mask filled first.
struct Shown {
    int32_t threshold;
    std::string picture;
    bool operator==(const Shown& o) const { return threshold == o.threshold && picture == o.picture; }
};
std::vector<Shown> slides() {
    std::vector<Shown> out;
    for (int32_t i = 0; i < slide_count; ++i)
        out.push_back({slide_entries[i].threshold, slide_entries[i].picture});
    return out;
}

TEST(SlideShow, AddPictureLinesInFileOrder) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<Shown> want;
    } cases[] = {
        {"two slides",
         "SlideShow {\n AddPicture(0,A.PCX)\n\tAddPicture(50,SLIDE2.PCX)\n}\n",
         {{0, "A.PCX"}, {50, "SLIDE2.PCX"}}},
        {"a blank after the comma is part of the name",
         "SlideShow {\nAddPicture(25, B.PCX)\n}\n",
         {{25, " B.PCX"}}},
        {"the keyword's first letter must be upper case",
         "SlideShow {\naddpicture(1,A.PCX)\nADDPICTURE(2,B.PCX)\nAddPicturex(3,C.PCX)\n}\n",
         {{2, "B.PCX"}}},
        {"other keywords and lines after the block",
         "SlideShow {\nShow(1,A.PCX)\nAddPicture(-5,C.PCX)\n}\nAddPicture(9,D.PCX)\n",
         {{-5, "C.PCX"}}},
        {"a header with an argument", "SlideShow(main) {\nAddPicture(7,E.PCX)\n}\n", {{7, "E.PCX"}}},
        {"no block", "AddPicture(1,A.PCX)\n", {}},
        {"a name longer than 12 characters is left out",
         "SlideShow {\nAddPicture(1,ABCDEFGHI.PCX)\nAddPicture(2,ABCDEFGH.PCX)\n}\n",
         {{2, "ABCDEFGH.PCX"}}},
    };
    // Each parse must start from an empty list: the text without a block follows one that left
    // E.PCX, and expects nothing. ABCDEFGHI.PCX has 13 characters and is dropped whole rather than
    // cut, since a cut name would point to another file.
    for (const Case& c : cases) {
        install_parse_slide_show(c.text);
        EXPECT_EQ(slides(), c.want) << c.what;
    }
}

TEST(SlideShow, LinesPastTheHundredthAreIgnored) {
    std::string text = "SlideShow {\n";
    for (int i = 0; i < 105; ++i) text += "AddPicture(" + std::to_string(i) + ",S.PCX)\n";
    install_parse_slide_show((text + "}\n").c_str());
    ASSERT_EQ(slide_count, INSTALL_MAX_SLIDES);
    EXPECT_EQ(slide_entries[99].threshold, 99);
}

// The answer is 1 or -1, and -1 counts as true in C++, so callers must compare with 1. Blanks
// before the keyword are skipped, but one inside it is not.
TEST(SlideShow, KeywordTest) {
    struct Case {
        const char* line;
        int32_t want;
    } cases[] = {{"AddPicture(1,A)", 1},   {"  \tADDPICTURE(1,A)", 1}, {"addPicture(1,A)", -1},
                 {"AddPictures(1,A)", -1}, {"Add Picture(1,A)", -1},   {"", -1}};
    for (const Case& c : cases) EXPECT_EQ(install_is_add_picture(c.line), c.want) << c.line;
}

// After this step 0 means that the background shows through. The 5 under mask 0 becomes 0, and a 0
// inside the mask becomes 254 so that it is still drawn. Any mask value but 0 counts as inside, as
// 1, 9 and 255 show.
TEST(SlideShow, TheMaskCutsTheWindowAndColourZeroInsideIsDrawn) {
    uint8_t slide[6] = {0, 5, 0, 7, 166, 0};
    const uint8_t mask[6] = {0, 0, 1, 1, 9, 255};
    install_compose_slide(slide, mask, 6);
    const uint8_t want[6] = {0, 0, 254, 7, 166, 254};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(slide[i], want[i]) << i;
}

class Slides : public InstallerTest {
  protected:
    // A slide whose every pixel is `value`, its palette entry i all i % 64.
    static std::string slide_file(int w, int h, uint8_t value) {
        Pcx p;
        p.w = w;
        p.h = h;
        p.pixels.assign(size_t(w) * size_t(h), value);
        // Three bytes make one entry, so i / 3 is the entry's number. The remainder keeps values
        // to 63, the range of a VGA colour, and clear of the 0xAA used below as the mark of an
        // untouched byte.
        for (int i = 0; i < 768; ++i) p.palette[size_t(i)] = char(i / 3 % 64);
        return p.bytes();
    }
};

TEST_F(Slides, OnlyA604By272PictureIsShownAndItBringsEntries0To165) {
    cd.write("DATA/SLIDE/GOOD.PCX", slide_file(604, 272, 9));
    cd.write("DATA/SLIDE/LOW.PCX", slide_file(604, 200, 9));
    cd.write("DATA/SLIDE/WIDE.PCX", slide_file(640, 272, 9));
    start_screen();
    enter_cd();
    std::memset(install_mask, 1, sizeof install_mask);
    // The mask has 604 bytes a row, so this clears x = 0 in each of its 272 rows.
    for (int y = 0; y < 272; ++y) install_mask[size_t(y) * 604] = 0; // the left column is outside
    std::memset(install_palette, 0xAA, sizeof install_palette);
    // Taken before any slide is shown, as the reference for pixels that must not change.
    std::vector<uint8_t> before(host_vesa_memory(), host_vesa_memory() + 640 * 480);
    // The refused pictures come first, while screen and palette are still untouched. The first two
    // are sound files with one wrong dimension each, and the third does not exist.
    for (const char* name : {"LOW.PCX", "WIDE.PCX", "NONE.PCX"}) {
        install_show_slide(name, false);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), host_vesa_memory())) << name;
        EXPECT_EQ(install_palette[0], 0xAA) << name;
    }
    install_show_slide("GOOD.PCX", false);
    const uint8_t* vram = host_vesa_memory();
    // The window starts at x 18, y 19 on a screen of 640 bytes a row. Its last pixel is therefore
    // x 18 + 603 = 621, y 19 + 271 = 290, and its first column is the one the mask cuts.
    EXPECT_EQ(vram[19 * 640 + 18], before[19 * 640 + 18]) << "outside the mask the background stays";
    EXPECT_EQ(vram[19 * 640 + 19], 9);
    EXPECT_EQ(vram[290 * 640 + 621], 9);
    EXPECT_EQ(vram[291 * 640 + 621], before[291 * 640 + 621]) << "below the window";
    // 166 entries of 3 bytes are 498 bytes; from entry 166 on the palette keeps its earlier
    // colours.
    for (int i = 0; i < 166 * 3; ++i) ASSERT_EQ(install_palette[i], i / 3 % 64) << i;
    for (int i = 166 * 3; i < 768; ++i) ASSERT_EQ(install_palette[i], 0xAA) << i;
}

} // namespace

// Font loading, measuring, drawing and the word wrapper.
#include "platform/font.h"
#include "platform/picture.h"
#include "tests/support/ui_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using uitest::width_of;

// Measures, draws, loads and wraps text with a small test font, and checks the results in plain
// byte buffers. The loaded font and text_shadow are global state: SetUp loads the test font and
// picks the thin shadow, a test may change either, and TearDown puts the drop shadow back. Drawing
// tests pass colour 7, so glyph pixels can be told from TEXT_SHADOW_COLOUR and from the untouched
// background. Where overruns matter, the buffer is followed by guard bytes that must keep their
// value.
class Font : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::load_test_font();
        text_shadow = TEXT_SHADOW_THIN;
    }
    void TearDown() override { text_shadow = TEXT_SHADOW_DROP; }
};

TEST_F(Font, WidthsWithBothShadowsAndEscapes) {
    struct Case {
        const char* s;
        uint8_t shadow;
        int32_t want;
    };
    const int32_t a = width_of('A'), b = width_of('B'), w = width_of('w');
    const Case cases[] = {
        {"", TEXT_SHADOW_DROP, 0},
        {"A", TEXT_SHADOW_THIN, a},
        {"A", TEXT_SHADOW_DROP, a + 3},
        {"AB", TEXT_SHADOW_THIN, a + 2 + b},
        // The escape byte has no glyph but its spacing counts; the colour byte counts as a character.
        {"\001wA", TEXT_SHADOW_THIN, 0 + 2 + w + 2 + a},
        {"\xC8", TEXT_SHADOW_THIN, width_of(200)},
    };
    for (const Case& c : cases) {
        // text_width depends on the global shadow setting, so it is set before measuring. With the
        // 4-pixel 'A', the thin shadow gives 4 and the drop shadow 4 + 3 = 7.
        text_shadow = c.shadow;
        EXPECT_EQ(text_width(c.s), c.want) << "'" << c.s << "' shadow " << int(c.shadow);
    }
    EXPECT_EQ(font_height(), 8);
    // Glyphs cover 32 to 214, so 31 and 215 are the nearest codes without one.
    EXPECT_EQ(font_char_width(31), 0);
    EXPECT_EQ(font_char_width(215), 0);
}

// First column of the row holding colour c, or -1.
int first_col(const uint8_t* buf, int pitch, int row, uint8_t c, int from = 0) {
    for (int x = from; x < pitch; ++x)
        if (buf[row * pitch + x] == c) return x;
    return -1;
}

TEST_F(Font, EscapesAndUndrawnBytesDoNotMoveThePen) {
    uint8_t buf[16 * 40] = {};
    // The literal is split because the compiler would otherwise take the 'A' as a further hex
    // digit of the escape before it.
    text_draw("\001\x09\xC8\x05"
              "A",
              buf, 40, 7);
    EXPECT_EQ(first_col(buf, 40, 0, 9), 0); // the escape switched the colour; 200 and 5 drew nothing
    EXPECT_EQ(first_col(buf, 40, 0, 7), -1);
}

TEST_F(Font, OnlyCharacters32To182AreDrawnButEveryGlyphHasItsWidth) {
    struct Case {
        uint8_t c;
        int32_t width; // font_char_width
        bool drawn;    // writes pixels and moves the pen
    };
    const Case cases[] = {{31, 0, false},
                          {32, width_of(32), true},
                          {182, width_of(182), true},
                          {183, width_of(183), false},
                          {200, width_of(200), false},
                          {214, width_of(214), false},
                          {215, 0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(font_char_width(c.c), c.width) << int(c.c);
        uint8_t buf[16 * 40] = {};
        char s[3] = {char(c.c), 'A', 0};
        text_draw(s, buf, 40, 7);
        // 'A' follows at 0 when the first byte drew nothing, else behind it and the spacing.
        int a_at = c.drawn ? width_of(c.c) + 2 : 0;
        EXPECT_EQ(buf[a_at], 7) << int(c.c);
        if (c.drawn) {
            // The test font's blank has pixels too, so code 32 marks column 0 just as a letter
            // does.
            EXPECT_EQ(buf[0], 7) << int(c.c);
        } else if (a_at == 0) {
            EXPECT_EQ(buf[width_of('A')], TEXT_SHADOW_COLOUR) << int(c.c) << ": only 'A' and its shadow";
        }
    }
}

TEST_F(Font, TheThinShadowLiesRightOfAndBelowEachPixel) {
    // The glyph starts one pixel in from the corner, so a shadow cast to the left or upwards would
    // show in column 0 or row 0.
    uint8_t buf[16 * 20] = {};
    text_draw("A", buf + 20 + 1, 20, 7); // 'A' is a 4 x 8 block at (1, 1)
    auto px = [&](int x, int y) { return buf[y * 20 + x]; };
    EXPECT_EQ(px(1, 1), 7);
    EXPECT_EQ(px(4, 8), 7);
    EXPECT_EQ(px(5, 1), TEXT_SHADOW_COLOUR) << "right of the top row's last pixel";
    EXPECT_EQ(px(5, 8), TEXT_SHADOW_COLOUR);
    EXPECT_EQ(px(1, 9), TEXT_SHADOW_COLOUR) << "below the bottom row's first pixel";
    EXPECT_EQ(px(4, 9), TEXT_SHADOW_COLOUR);
    EXPECT_EQ(px(5, 9), 0) << "not diagonally";
    EXPECT_EQ(px(0, 1), 0);
    EXPECT_EQ(px(1, 0), 0);
}

TEST_F(Font, DropShadowAndClippedDrawing) {
    text_shadow = TEXT_SHADOW_DROP;
    uint8_t buf[16 * 20] = {};
    text_draw("A", buf, 20, 7); // a 4 x 8 block
    EXPECT_EQ(buf[0 * 20 + 3], 7);
    // This point and the next fit the block moved 3 right and 3 down: columns 3 to 6, rows 3 to
    // 10.
    EXPECT_EQ(buf[3 * 20 + 4], TEXT_SHADOW_COLOUR);
    EXPECT_EQ(buf[10 * 20 + 6], TEXT_SHADOW_COLOUR);
    EXPECT_EQ(buf[3 * 20 + 3], 7); // the glyph covers its own earlier shadow
    uint8_t clipped[16 * 20] = {};
    // 'A' fills columns 0 to 3 and 2 pixels of spacing follow, so 'B' would begin at column 6,
    // past the limit of 5.
    text_draw_clipped("AB", clipped, 5, 20, 7);
    for (int i = 0; i < 16 * 20; ++i) {
        EXPECT_NE(clipped[i], TEXT_SHADOW_COLOUR) << "clipped text shows no drop shadow at " << i;
        if (i % 20 >= 5) {
            EXPECT_EQ(clipped[i], 0) << i;
        }
    }
}

TEST_F(Font, ThinShadowStaysInsideItsBuffer) {
    // The glyph fills the 32-byte picture exactly, so a shadow below its last row would land in
    // the 32 guard bytes. Registering the buffer gives its height, which the pitch passed to
    // text_draw does not.
    std::vector<uint8_t> mem(4 * 8 + 32, 0xEE);
    picture_register_buffer(mem.data(), 4, 8);
    text_draw("A", mem.data(), 4, 7);
    picture_unregister_buffer(mem.data());
    for (size_t i = 32; i < mem.size(); ++i) EXPECT_EQ(mem[i], 0xEE) << i;
    EXPECT_EQ(mem[0], 7);
}

TEST_F(Font, TallGlyphsAndLongLinesStayInsideTheirBuffer) {
    // 60 glyphs reach code 91, which takes in 'A' and the blank; at 40 rows each is four times as
    // high as the picture.
    auto tall = uitest::make_font(60, 40);
    ASSERT_TRUE(font_init(tall.data(), uint32_t(tall.size())));
    for (uint8_t shadow : {TEXT_SHADOW_THIN, TEXT_SHADOW_DROP}) {
        text_shadow = shadow;
        // 200 bytes of picture, then 4000 guard bytes for overrunning rows to hit.
        std::vector<uint8_t> mem(20 * 10 + 4000, 0xEE);
        picture_register_buffer(mem.data(), 20, 10);
        // Starts at row 5, column 10, so the glyphs run over the bottom and the line runs over the
        // right edge.
        text_draw("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", mem.data() + 5 * 20 + 10, 20,
                  7);
        text_draw_justified("A A A A A A A A", mem.data() + 9 * 20, 300, 20, 7);
        picture_unregister_buffer(mem.data());
        for (size_t i = 200; i < mem.size(); ++i)
            ASSERT_EQ(mem[i], 0xEE) << "shadow " << int(shadow) << " at " << i;
    }
    uitest::load_test_font();
}

TEST_F(Font, CentredAndJustified) {
    struct Case {
        int32_t field;
        int32_t x;
    };
    const int32_t a = width_of('A');
    // The offset is half the spare room, so a field 6 pixels wider gives 3. A field 1 pixel too
    // narrow still starts at 0, not left of the buffer.
    for (const Case& c : {Case{a, 0}, Case{a - 1, 0}, Case{a + 6, 3}}) {
        uint8_t buf[10 * 30] = {};
        text_draw_centred("A", buf, c.field, 30, 7);
        EXPECT_EQ(first_col(buf, 30, 0, 7), c.x) << c.field;
    }
    // With the drop shadow on, its 3 pixels are not counted in the centring.
    text_shadow = TEXT_SHADOW_DROP;
    uint8_t d[16 * 30] = {};
    text_draw_centred("A", d, a, 30, 7);
    EXPECT_EQ(first_col(d, 30, 0, 7), 0);
    text_shadow = TEXT_SHADOW_THIN;

    // "A B C": the first blank gets 3 extra pixels, the second 2.
    int32_t sum = 0;
    // Counts the 2 pixels of spacing after the last letter as well, so a field of sum + 5 leaves 5
    // pixels to share out.
    for (char ch : std::string("A B C")) sum += width_of(uint8_t(ch)) + 2;
    uint8_t buf[10 * 80] = {};
    text_draw_justified("A B C", buf, sum + 5, 80, 7);
    int32_t sp = width_of(' ');
    // The extra pixels go in before the blank: 4 + 2 + 3 = 9 with a 4-pixel 'A'. The blank then
    // keeps its own width and the normal spacing.
    int32_t blank1 = width_of('A') + 2 + 3;
    int32_t b = blank1 + sp + 2;
    int32_t blank2 = b + width_of('B') + 2 + 2;
    int32_t c = blank2 + sp + 2;
    // Each search starts just left of the expected column but behind the previous glyph, so a
    // glyph drawn one pixel early is caught too.
    EXPECT_EQ(first_col(buf, 80, 0, 7, blank1 - 2), blank1);
    EXPECT_EQ(first_col(buf, 80, 0, 7, b - 1), b);
    EXPECT_EQ(first_col(buf, 80, 0, 7, blank2 - 1), blank2);
    EXPECT_EQ(first_col(buf, 80, 0, 7, c - 1), c);
    // A '~' anywhere draws it plainly.
    uint8_t plain[10 * 80] = {};
    text_draw_justified("~A B", plain, 70, 80, 7);
    EXPECT_EQ(first_col(plain, 80, 0, 7, width_of('~') + 2 + width_of('A') + 1),
              width_of('~') + 2 + width_of('A') + 2);
}

TEST_F(Font, LoadingRefusesBadFiles) {
    auto good = uitest::make_font(10);
    // One byte over the limit, with a first byte that announces one glyph.
    std::vector<uint8_t> big(4097, 0);
    big[0] = 1;
    big[1] = 8;
    big[2] = 8;
    auto truncated = good;
    truncated.pop_back();
    std::vector<uint8_t> none = {0};
    std::vector<uint8_t> too_many = good;
    // Codes 32 to 214 make 183 glyphs, so 184 is one too many.
    too_many[0] = 184;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    };
    // The good font goes first, so that the refusals after it can show that they leave it loaded.
    const Case cases[] = {{"good", good, true},
                          {"over 4096 bytes", big, false},
                          {"truncated glyph", truncated, false},
                          {"no glyphs", none, false},
                          {"184 glyphs", too_many, false}};
    for (const Case& c : cases)
        EXPECT_EQ(font_init(c.bytes.data(), uint32_t(c.bytes.size())), c.ok) << c.what;
    // The good 10-glyph font stays after the refusals: beyond its glyphs, width 0.
    EXPECT_EQ(font_char_width(32 + 9), width_of(41));
    EXPECT_EQ(font_char_width(32 + 10), 0);

    font_clear();
    EXPECT_EQ(font_height(), 0);
    // No character has a width now, but the spacing between the two remains: 0 + 2 + 0.
    EXPECT_EQ(text_width("AB"), 2);
    uint8_t buf[64] = {};
    text_draw("AB", buf, 8, 7);
    for (uint8_t v : buf) EXPECT_EQ(v, 0);
}

// Wraps into a buffer with 8 guard bytes behind the permitted size. The returned length leaves out
// the closing zero, which does count against out_size: with 6, "one t" takes 5 characters and the
// zero.
std::string wrap(const std::string& in, int32_t width, int32_t out_size = 4000) {
    std::vector<char> out(size_t(out_size) + 8, 'Z');
    int32_t n = text_word_wrap_bounded(in.c_str(), out.data(), width, out_size);
    EXPECT_EQ(out[size_t(n)], 0);
    for (size_t i = size_t(out_size); i < out.size(); ++i) EXPECT_EQ(out[i], 'Z') << "wrote past the end";
    return std::string(out.data(), size_t(n));
}

TEST_F(Font, WordWrapCases) {
    struct Case {
        const char* what;
        std::string in;
        int32_t width;
        std::string want;
    };
    // Each finished line ends in CR LF, the last one included, and empty input gives nothing. The
    // break goes in before a word that does not fit even when the line is still empty, hence the
    // empty line ahead of "abcdefgh". A line exactly as wide as the limit still fits.
    const Case cases[] = {
        {"forced break 251", "one two\xFBthree", 1000, "one two\r\nthree\r\n"},
        {"'~' line kept whole", "~a b c\r\nmore text", 40, "~a b c\r\nmore\r\ntext\r\n"},
        {"word wider than the width", "abcdefgh", 10, "\r\nabcdefgh\r\n"},
        {"no blanks at line starts", "aa\xFB   bb", 1000, "aa\r\nbb\r\n"},
        {"leading blanks skipped", "   aa", 1000, "aa\r\n"},
        {"double blanks kept", "a  b", 1000, "a  b\r\n"},
        {"CR and LF are word breaks", "a\r\nb\nc\r\r\rd", 1000, "a b c d\r\n"},
        {"line full", "aaa bbb ccc", text_width("aaa bbb"), "aaa bbb\r\nccc\r\n"},
        {"empty", "", 100, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(wrap(c.in, c.width), c.want) << c.what;
}

TEST_F(Font, WordWrapBuffersNeverOverflow) {
    // A 200-character word is broken at the word buffer's size.
    std::string word(200, 'a');
    std::string out = wrap(word, 100000);
    // With so wide a limit, the first CR LF found must be the closing one.
    EXPECT_EQ(out.find("\r\n"), std::string(out).size() - 2);
    EXPECT_LE(out.size(), size_t(WRAP_LINE_MAX + 1));
    // A line longer than the line buffer is cut.
    std::string many;
    // 450 characters with no forced break among them.
    for (int i = 0; i < 150; ++i) many += "ab ";
    std::string lines = wrap(many, 100000);
    // At most WRAP_LINE_MAX - 1 characters of text, then the 2 of CR LF.
    EXPECT_LE(lines.size(), size_t(WRAP_LINE_MAX - 1 + 2));
    // The output size is honoured.
    EXPECT_EQ(wrap("one two three four", 1000, 6), "one t");
}

} // namespace

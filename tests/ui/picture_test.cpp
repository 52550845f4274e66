// Pixel routines and run-length pictures.
#include "platform/picture.h"
#include "tests/support/ui_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Builds a picture in memory: top, left and width as 16-bit values with the low byte first, one
// byte for the row count, then the rows. A row is passed as runs of start column, pixel count and
// pixels, and the 0xFF that ends it is added here. The start column counts from the picture's
// origin and not from left, so with left 2 the first column of the box is written as 2.
std::vector<uint8_t> frame_bytes(uint16_t top, uint16_t left, uint16_t width,
                                 std::vector<std::vector<uint8_t>> rows) {
    std::vector<uint8_t> f = {uint8_t(top),   uint8_t(top >> 8),   uint8_t(left),       uint8_t(left >> 8),
                              uint8_t(width), uint8_t(width >> 8), uint8_t(rows.size())};
    for (auto& r : rows) {
        f.insert(f.end(), r.begin(), r.end());
        f.push_back(0xFF);
    }
    return f;
}
// The result points into v's own bytes, so v has to outlive it and must not be resized meanwhile.
const ByteRunFrame* as_frame(const std::vector<uint8_t>& v) {
    return reinterpret_cast<const ByteRunFrame*>(v.data());
}

TEST(Picture, OutlineOfOneRowAndOneColumn) {
    struct Case {
        int w, h;
        std::vector<int> set; // indexes in a 6-wide buffer
    };
    // An index is 6 * row + column. For 3 x 3 the rows start at 0, 6 and 12, and the centre, index
    // 7, must stay 0. A width of 0 draws nothing.
    const Case cases[] = {{4, 1, {0, 1, 2, 3}},
                          {1, 3, {0, 6, 12}},
                          {3, 3, {0, 1, 2, 6, 8, 12, 13, 14}},
                          {2, 2, {0, 1, 6, 7}},
                          {0, 3, {}}};
    for (const Case& c : cases) {
        uint8_t buf[36] = {};
        picture_outline_rect(buf, c.w, c.h, 9, 6);
        std::vector<int> got;
        for (int i = 0; i < 36; ++i)
            if (buf[i]) got.push_back(i);
        EXPECT_EQ(got, c.set) << c.w << "x" << c.h;
    }
}

TEST(Picture, RemapEachPixelOnceAndNothingBehind) {
    // The table adds 1 to a colour, with 255 wrapping to 0, so a pixel remapped twice would read
    // 12 instead of 11. Columns 5 to 7 lie within the pitch of 8 but outside the width, and keep
    // 10.
    for (int i = 0; i < 256; ++i) colour_remap_table[i] = uint8_t(i + 1);
    uint8_t buf[2 * 8];
    for (int i = 0; i < 16; ++i) buf[i] = 10;
    picture_remap_rect(buf, 5, 2, 8);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 8; ++c) EXPECT_EQ(buf[r * 8 + c], c < 5 ? 11 : 10) << r << "," << c;
}

TEST(Picture, MaskedCopySkipsZeros) {
    const uint8_t src[5] = {0, 0, 0, 0, 7};
    uint8_t dst[5] = {1, 2, 3, 4, 5};
    picture_copy_rect_masked(dst, src, 5, 1, 5);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 5), (std::vector<uint8_t>{1, 2, 3, 4, 7}));
}

TEST(Picture, CopiesAndFillsKeepTheirPitches) {
    uint8_t src[3 * 4], dst[5 * 4] = {};
    for (int i = 0; i < 12; ++i) src[i] = uint8_t(i + 1);
    // The source pitch comes before the destination pitch: the rows beginning 1, 5 and 9 are 4
    // apart in src and land 5 apart, at dst 0, 5 and 10.
    picture_copy_rect_pitches(dst, src, 2, 3, 4, 5);
    EXPECT_EQ(dst[0], 1);
    EXPECT_EQ(dst[1], 2);
    EXPECT_EQ(dst[2], 0);
    EXPECT_EQ(dst[5], 5);
    EXPECT_EQ(dst[10], 9);
    uint8_t packed[6];
    // Here the destination has no pitch of its own: the rows of 2 follow each other without a gap.
    picture_copy_rect_out(packed, src, 2, 3, 4);
    EXPECT_EQ(std::vector<uint8_t>(packed, packed + 6), (std::vector<uint8_t>{1, 2, 5, 6, 9, 10}));
    uint8_t ch[4 * 3] = {};
    // Pixels whose row plus column is even get the colour, so row 1 starts with a gap.
    picture_fill_checkered(ch, 4, 3, 1, 4);
    EXPECT_EQ(std::vector<uint8_t>(ch, ch + 12), (std::vector<uint8_t>{1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0}));
}

TEST(Picture, TextureTilesInStripsOfItsWidth) {
    std::vector<uint8_t> tex(85 * 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 85; ++c) tex[r * 85 + c] = uint8_t(c + 1);
    std::vector<uint8_t> dst(200 * 7, 0);
    picture_tile_texture(tex.data(), dst.data(), 200, 7, 85, 3, 200);
    // Strips of 85, 85 and 30 columns, each starting again at texture column 0.
    EXPECT_EQ(dst[0], 1);
    EXPECT_EQ(dst[84], 85);
    EXPECT_EQ(dst[85], 1);
    EXPECT_EQ(dst[170], 1);
    // Column 199 is column 199 - 170 = 29 of the third strip, and texture column 29 holds 30.
    EXPECT_EQ(dst[199], 30);
    EXPECT_EQ(dst[6 * 200 + 199], 30); // rows wrap after 3
}

TEST(Picture, TileRowsAndColumnsRepeatTheirSource) {
    const uint8_t edge[2 * 3] = {1, 2, 3, 4, 5, 6};
    uint8_t dst[2 * 8] = {};
    // The 8 columns take the 3-wide source as 3 + 3 + 2, and the second row starts again at its
    // own first pixel, 4.
    picture_tile_rows(edge, dst, 8, 3, 2, 8);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 16),
              (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 1, 2, 4, 5, 6, 4, 5, 6, 4, 5}));
    const uint8_t side[2 * 2] = {1, 2, 3, 4};
    uint8_t col[5 * 2] = {};
    picture_tile_columns(side, col, 5, 2, 2, 2);
    EXPECT_EQ(std::vector<uint8_t>(col, col + 10), (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2}));
}

TEST(Sprite, DrawReturnsFullWidthAndBottom) {
    auto f = frame_bytes(3, 2, 4, {{2, 4, 11, 12, 13, 14}});
    ASSERT_TRUE(picture_validate_frame(f.data(), uint32_t(f.size())));
    uint8_t buf[8 * 8] = {};
    // The return value is left 2 + width 4 = 6, the column just past the picture, not the width
    // alone. The bottom is likewise top 3 + 1 row = 4.
    EXPECT_EQ(sprite_draw(buf, as_frame(f), 8), 6);
    EXPECT_EQ(sprite_bottom(as_frame(f)), 4);
    for (int i = 0; i < 64; ++i) {
        int r = i / 8, c = i % 8;
        uint8_t want = (r == 3 && c >= 2 && c <= 5) ? uint8_t(11 + c - 2) : 0;
        EXPECT_EQ(buf[i], want) << r << "," << c;
    }
}

TEST(Sprite, SilhouetteModeLeavesColour254Alone) {
    auto f = frame_bytes(0, 0, 3, {{0, 3, 5, 254, 0}});
    uint8_t buf[3] = {7, 8, 9};
    // Mode 2 writes 254 for the pixels of a run, even for a 0, but where the picture itself holds
    // 254 the buffer keeps its pixel, here the 8.
    EXPECT_EQ(sprite_draw_mode(buf, as_frame(f), 2, 3), 3);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 3), (std::vector<uint8_t>{254, 8, 254}));
    uint8_t plain[3] = {7, 8, 9};
    sprite_draw_mode(plain, as_frame(f), 1, 3);
    EXPECT_EQ(std::vector<uint8_t>(plain, plain + 3), (std::vector<uint8_t>{5, 254, 0}));
}

TEST(Sprite, ValidationRefusesMalformedPictures) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    };
    auto good = frame_bytes(0, 1, 2, {{1, 2, 5, 6}, {2, 1, 7}});
    auto truncated = good;
    // Cuts off the last pixel and the row's 0xFF, so the final run promises one pixel that is no
    // longer there.
    truncated.resize(truncated.size() - 2);
    auto zero_rows = good;
    // Byte 6 is the row count, after the three 16-bit fields.
    zero_rows[6] = 0;
    const Case cases[] = {
        {"good", good, true},
        {"truncated", truncated, false},
        {"no rows", zero_rows, false},
        {"run right of the box", frame_bytes(0, 1, 2, {{1, 3, 5, 6, 7}}), false},
        {"run left of the box", frame_bytes(0, 1, 2, {{0, 2, 5, 6}}), false},
        {"header only", {0, 0, 0, 0, 0, 0}, false},
        {"run count past end", {0, 0, 0, 0, 4, 0, 1, 0, 4, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture_validate_frame(c.bytes.data(), uint32_t(c.bytes.size())), c.ok) << c.what;
}

TEST(Sprite, DrawIntoRegisteredBufferIsClipped) {
    // A picture wider and taller than the 4 x 2 buffer: nothing lands in the guard bytes.
    auto f = frame_bytes(1, 0, 6, {{0, 6, 1, 2, 3, 4, 5, 6}, {0, 6, 1, 2, 3, 4, 5, 6}});
    std::vector<uint8_t> mem(4 * 2 + 16, 0xEE);
    uint8_t* buf = mem.data();
    // Registering gives the drawing calls the buffer's size, which they cannot tell from a bare
    // pointer. It is undone below before mem goes away.
    picture_register_buffer(buf, 4, 2);
    sprite_draw(buf + 2, as_frame(f), 4);
    // Starts at column 3 of row 0, so of the 10 x 10 only one column and two rows fit: indexes 3
    // and 7. It runs after the picture and therefore replaces the pixel at 7.
    picture_fill_rect(buf + 3, 10, 10, 9, 4);
    picture_unregister_buffer(buf);
    for (size_t i = 8; i < mem.size(); ++i) EXPECT_EQ(mem[i], 0xEE) << i;
    // Picture row 1 lands in buffer row 1 from column 2, cut at the row's end.
    EXPECT_EQ(buf[4], 0xEE);
    EXPECT_EQ(buf[6], 1);
    EXPECT_EQ(buf[3], 9);
    EXPECT_EQ(buf[7], 9);
}

TEST(Sprite, MaskedRunFrameSet) {
    // One frame: 1 row, top 1, skip 1, one opaque group, one masked group.
    std::vector<uint8_t> set = {1, 4, 0, 0, 0};
    // The offset 4 in the set counts from the byte after the frame count, so it leads to byte 5,
    // where this frame is appended.
    std::vector<uint8_t> fr = {1, 0, 0, 0, 1,    0,    0,    0,    1,    0,    1,    1,
                               1, 2, 3, 4, 0x10, 0x20, 0x30, 0x40, 0x0F, 0x0F, 0xFF, 0};
    set.insert(set.end(), fr.begin(), fr.end());
    uint8_t buf[2 * 10];
    std::memset(buf, 0xA5, sizeof buf);
    sprite_draw_frame(set.data(), buf, 0, 10);
    EXPECT_EQ(buf[10], 0xA5);
    EXPECT_EQ(buf[11], 1);
    EXPECT_EQ(buf[14], 4);
    // A masked pixel becomes (old & mask) | colour: 0xA5 & 0x0F is 0x05, with 0x10 gives 0x15.
    // Mask 0xFF keeps all old bits and mask 0 keeps none.
    EXPECT_EQ(buf[15], (0xA5 & 0x0F) | 0x10);
    EXPECT_EQ(buf[17], (0xA5 & 0xFF) | 0x30);
    EXPECT_EQ(buf[18], 0x40);
    uint8_t before[20];
    std::memcpy(before, buf, 20);
    sprite_draw_frame(set.data(), buf, 1, 10); // beyond the count: nothing
    EXPECT_EQ(std::memcmp(before, buf, 20), 0);
}

class IconAnim : public uitest::UiTest {};

TEST_F(IconAnim, StepWrapsAndDrawsTheFrame) {
    // Two frames, each a 1 x 1 picture at (left 1, top 1) of colour 40 + frame.
    auto f0 = frame_bytes(1, 1, 1, {{1, 1, 40}});
    auto f1 = frame_bytes(1, 1, 1, {{1, 1, 41}});
    std::vector<uint8_t> anim = {2};
    // Offsets count from the byte after the frame count. The two 4-byte offsets fill 8 bytes, so
    // frame 0 is at 8 and frame 1, behind its 11 bytes, at 19.
    uint32_t o0 = 8, o1 = uint32_t(8 + f0.size());
    for (uint32_t o : {o0, o1})
        for (int i = 0; i < 4; ++i) anim.push_back(uint8_t(o >> (8 * i)));
    anim.insert(anim.end(), f0.begin(), f0.end());
    anim.insert(anim.end(), f1.begin(), f1.end());
    ASSERT_TRUE(picture_validate_animation(anim.data(), uint32_t(anim.size())));
    struct Case {
        int32_t in, shown, out;
    };
    // The step draws the frame given and stores the next one, going from 1 back to 0. An index
    // outside 0 to 1 is taken as 0 first, so 2 and -1 both show colour 40 and leave 1.
    const Case cases[] = {{0, 40, 1}, {1, 41, 0}, {2, 40, 1}, {-1, 40, 1}};
    for (const Case& c : cases) {
        int32_t d = c.in;
        sprite_step_icon_anim(anim.data(), &d, 100, 50);
        uint8_t px = 0;
        screen_get_rect(101, 51, 1, 1, &px);
        EXPECT_EQ(px, c.shown) << c.in;
        EXPECT_EQ(d, c.out) << c.in;
    }
    std::vector<uint8_t> one = {1, 4, 0, 0, 0};
    one.insert(one.end(), f0.begin(), f0.end());
    int32_t d = 1;
    sprite_step_icon_anim(one.data(), &d, 0, 0);
    EXPECT_EQ(d, 0);
}

// Kept at namespace scope so that the service lambdas can write to it without a capture.
struct MorphLog {
    std::vector<std::string> calls;
} g_morph_log;

TEST(UnitTransform, RunsFramesThenOwnPictureThenIdle) {
    static MorphServices s{};
    s.unit_in_view = [](int32_t) { return true; };
    s.frame_count = [](int32_t) { return 3; };
    s.base_name = [](int32_t) { return "MRPHA"; };
    s.load_own = [](int32_t) {
        g_morph_log.calls.push_back("own");
        return 0;
    };
    s.load_named = [](int32_t, const char* b, int32_t f) {
        g_morph_log.calls.push_back(std::string(b) + std::to_string(f));
        return 0;
    };
    sprite_set_morph_services(&s);
    g_morph_log.calls.clear();
    morph_keep_picture = 0;
    morph_state = 1;
    std::vector<int32_t> states;
    // The returned state is stored back before the next step. State 1 starts the run, 2 stands
    // while the three frames load, then 3 and 0 follow.
    for (int i = 0; i < 5; ++i) states.push_back(morph_state = sprite_step_unit_transform(7, +1, 0, 0));
    EXPECT_EQ(states, (std::vector<int32_t>{2, 2, 2, 3, 0}));
    EXPECT_EQ(g_morph_log.calls, (std::vector<std::string>{"MRPHA0", "MRPHA1", "MRPHA2", "own"}));
    // Backwards with the picture kept: frames 2, 1, 0, then no reload.
    g_morph_log.calls.clear();
    morph_keep_picture = 1;
    morph_state = 1;
    for (int i = 0; i < 4; ++i) morph_state = sprite_step_unit_transform(7, -1, 0, 0);
    EXPECT_EQ(g_morph_log.calls, (std::vector<std::string>{"MRPHA2", "MRPHA1", "MRPHA0"}));
    EXPECT_EQ(morph_state, 3);
    s.unit_in_view = [](int32_t) { return false; };
    EXPECT_EQ(sprite_step_unit_transform(7, 1, 0, 0), 0);
    // Detaches the services and resets the state, both of which are shared and would otherwise
    // carry over into later tests.
    sprite_set_morph_services(nullptr);
    morph_state = 0;
}

} // namespace

/*
 * Tests how a frame of palette indexes is compared with the last one and turned into 32-bit
 * pixels. A keeper holds a copy of the page and its DAC; taking changes returns one span of rows
 * and updates the copy, while finding changes only looks and leaves the keeping to
 * host_frame_keep_rows. The conversion tests run the portable loop and the chosen one over the
 * same widths, pitches and alignments and check every pixel against a plain table lookup. Marker
 * values around the output show a write that goes too far.
 */
#include "host/video_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Small enough to reason about by hand, and 20 is no multiple of 8 or 16, so each row leaves a
// tail of 4 pixels after whole steps.
constexpr int W = 20, H = 12;

struct Screen {
    std::vector<uint8_t> page = std::vector<uint8_t>(W * H);
    uint8_t dac[HOST_DAC_BYTES] = {};
    Screen() {
        // 7 is odd, so the 240 pixels get 240 different values and a row read from the wrong place
        // shows.
        for (size_t i = 0; i < page.size(); ++i) page[i] = uint8_t(i * 7);
        // DAC channels hold 6 bits, so the values stay within 0 to 63.
        for (int i = 0; i < HOST_DAC_BYTES; ++i) dac[i] = uint8_t(i % 64);
    }
};

} // namespace

TEST(FrameKeeper, ReportsTheRowsThatChangedSinceTheLastTake) {
    struct Case {
        const char* name;
        void (*change)(Screen&);
        int first, count;
    };
    // The result is one span from the first changed row to the last, so rows 2 and 7 give 2 to 7,
    // which is 6 rows. A DAC change takes the whole page without asking which pixels use the
    // colour: here no pixel does, since i * 7 would first reach 200 at i = 248, past the 240
    // pixels.
    const Case cases[] = {
        {"nothing", [](Screen&) {}, 0, 0},
        {"one pixel", [](Screen& s) { s.page[5 * W + 3] ^= 1; }, 5, 1},
        {"first and last pixel",
         [](Screen& s) {
             s.page[0] ^= 1;
             s.page[W * H - 1] ^= 1;
         },
         0, H},
        {"rows 2 and 7",
         [](Screen& s) {
             s.page[2 * W] ^= 1;
             s.page[7 * W + W - 1] ^= 1;
         },
         2, 6},
        {"one colour of the DAC", [](Screen& s) { s.dac[200 * 3 + 1] ^= 1; }, 0, H},
    };
    for (const Case& c : cases) {
        Screen s;
        HostFrameKeeper k;
        HostFrameRows all = host_frame_take_changes(k, s.page.data(), W, H, s.dac);
        EXPECT_EQ(all.first, 0) << c.name;
        EXPECT_EQ(all.count, H) << c.name << ": the first take is the whole page";
        c.change(s);
        HostFrameRows r = host_frame_take_changes(k, s.page.data(), W, H, s.dac);
        EXPECT_EQ(r.count, c.count) << c.name;
        // With no changed rows the start of the span has no meaning, so it isn't compared.
        if (c.count) {
            EXPECT_EQ(r.first, c.first) << c.name;
        }
        // The take before must have stored the new pixels and DAC, or the same change would be
        // reported again.
        EXPECT_EQ(host_frame_take_changes(k, s.page.data(), W, H, s.dac).count, 0) << c.name << ": kept";
    }
}

TEST(FrameKeeper, ANewSizeOrAForgottenKeeperTakesEveryRow) {
    Screen s;
    HostFrameKeeper k;
    host_frame_take_changes(k, s.page.data(), W, H, s.dac);
    // The same memory is now read as rows of 10 pixels; the kept rows of 20 can't be compared with
    // it, so the whole height counts as changed.
    HostFrameRows r = host_frame_take_changes(k, s.page.data(), W / 2, H, s.dac);
    EXPECT_EQ(r.first, 0);
    EXPECT_EQ(r.count, H);
    host_frame_forget(k);
    // Size, pixels and DAC are as before, so only the forgetting explains a full take.
    EXPECT_EQ(host_frame_take_changes(k, s.page.data(), W / 2, H, s.dac).count, H);
}

TEST(FrameKeeper, ConvertsTheKeptRowsThroughTheDac) {
    Screen s;
    s.dac[9 * 3] = 63; // colour 9: red 63 -> 255, green 0, blue 1 -> 4
    // The expected values agree with v * 4 + v / 16, which spreads 0 to 63 over 0 to 255: 32 gives
    // 128 + 2 = 130.
    s.dac[9 * 3 + 1] = 0;
    s.dac[9 * 3 + 2] = 1;
    s.dac[4 * 3] = 32; // colour 4: 32 -> 130 in every channel
    s.dac[4 * 3 + 1] = 32;
    s.dac[4 * 3 + 2] = 32;
    HostFrameKeeper k;
    // Uses up the first take, which covers the whole page, so the next one holds just the rows
    // edited below.
    host_frame_take_changes(k, s.page.data(), W, H, s.dac);
    s.page[3 * W + 0] = 9;
    s.page[3 * W + 17] = 4; // past the last step of eight, so the tail loop converts it
    s.page[4 * W + 8] = 4;
    HostFrameRows r = host_frame_take_changes(k, s.page.data(), W, H, s.dac);
    ASSERT_EQ(r.first, 3);
    ASSERT_EQ(r.count, 2);
    // Four spare pixels per output row, to catch a write past the width.
    constexpr int PITCH = W + 4;
    std::vector<uint32_t> out(PITCH * 2, 0x12345678u);
    // Reads the keeper's copy, not the page. The span's first row goes to the start of out, so
    // page row 3 lands at out[0] and row 4 at out[PITCH].
    host_frame_convert_rows(k, r, out.data(), PITCH);
    // The layout is alpha, red, green, blue from the top byte down: opaque, red 255, green 0, blue
    // 4.
    EXPECT_EQ(out[0], 0xFFFF0004u);
    EXPECT_EQ(out[17], 0xFF828282u);
    EXPECT_EQ(out[PITCH + 8], 0xFF828282u);
    EXPECT_EQ(out[W], 0x12345678u) << "nothing past a row's width";
    uint32_t colours[256];
    host_frame_build_colours(s.dac, colours);
    // The whole row must agree with the table that host_frame_build_colours makes from the same
    // DAC, not just the pixels set by hand.
    for (int x = 0; x < W; ++x) EXPECT_EQ(out[x], colours[s.page[3 * W + x]]) << x;
}

namespace {

// Every colour different in every channel, so a byte taken from the wrong channel or
// index shows.
void varied_colours(uint32_t colours[256]) {
    // The factors 97, -1 and 5 are odd, so within each channel no two indexes share a value. Index
    // 0 gives 0xFF0DFFC8.
    for (uint32_t i = 0; i < 256; ++i)
        colours[i] =
            0xFF000000u | ((i * 97 + 13) & 0xFF) << 16 | ((255 - i) & 0xFF) << 8 | ((i * 5 + 200) & 0xFF);
}

// The portable loop and the one the host chose for this processor: both must give
// the same pixels.
struct ConversionLoop {
    const char* name;
    // In order: source and its pitch, destination and its pitch in pixels, width, rows, colour
    // table, and a place for a copy of the indexes, packed with no gap between rows.
    void (*convert)(const uint8_t*, int, uint32_t*, int, int, int, const uint32_t*, uint8_t*);
};
const ConversionLoop CONVERSION_LOOPS[] = {{"portable", host_frame_convert_block_portable},
                                           {"chosen", host_frame_convert_block}};
// What the destination holds where a conversion must not write.
constexpr uint32_t UNTOUCHED = 0x12345678u;

} // namespace

TEST(FrameConversion, BothLoopsLookUpEveryIndexAndStopAtTheRowsWidth) {
    uint32_t colours[256];
    varied_colours(colours);
    // Widths around the 64-pixel step of the vector loop and its 16-pixel stores.
    const int widths[] = {1, 15, 16, 17, 63, 64, 65, 100, 128, 1024, 1057};
    constexpr int ROWS = 3, SPARE = 5;
    for (const ConversionLoop& loop : CONVERSION_LOOPS) {
        for (int w : widths) {
            SCOPED_TRACE(testing::Message() << loop.name << " width " << w);
            // Source and destination pitch differ from each other and from the width, so mixing
            // them up gives wrong pixels from the second row on.
            const int src_pitch = w + 7, dst_pitch = w + SPARE;
            std::vector<uint8_t> src(size_t(src_pitch) * ROWS);
            // The bytes of i * 37 alone repeat every 256 places; i / 251 breaks that cycle, so a
            // read 256 bytes off is noticed.
            for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 37 + i / 251);
            std::vector<uint32_t> dst(size_t(dst_pitch) * ROWS, UNTOUCHED);
            // One extra byte at the end stays 0xEE unless the copy runs too long.
            std::vector<uint8_t> copy(size_t(w) * ROWS + 1, 0xEE);
            loop.convert(src.data(), src_pitch, dst.data(), dst_pitch, w, ROWS, colours, copy.data());
            for (int y = 0; y < ROWS; ++y) {
                for (int x = 0; x < w; ++x) {
                    uint8_t v = src[size_t(y) * src_pitch + x];
                    ASSERT_EQ(dst[size_t(y) * dst_pitch + x], colours[v]) << "row " << y << " pixel " << x;
                    ASSERT_EQ(copy[size_t(y) * w + x], v) << "row " << y << " pixel " << x;
                }
                // The spare pixels of the last row are checked too, where a wide store would run
                // past the rows.
                for (int x = w; x < dst_pitch; ++x) ASSERT_EQ(dst[size_t(y) * dst_pitch + x], UNTOUCHED) << y;
            }
            EXPECT_EQ(copy.back(), 0xEE) << "nothing copied past the rows";
        }
    }
    // All 256 indexes in one row, in an order that puts each half of the table next to
    // the other.
    std::vector<uint8_t> all(256);
    // 167 is odd, so each index comes up exactly once, starting 0, 167, 78, 245.
    for (int i = 0; i < 256; ++i) all[i] = uint8_t(i * 167);
    std::vector<uint32_t> a(256), b(256);
    host_frame_convert_block(all.data(), 256, a.data(), 256, 256, 1, colours);
    host_frame_convert_block_portable(all.data(), 256, b.data(), 256, 256, 1, colours);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(a[i], colours[all[i]]) << i;
    EXPECT_EQ(a, b);
}

namespace {

// The first pixel where two buffers differ, or -1.
long first_difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return long(i);
    // Equal beginnings but different lengths count as a difference where the shorter one ends:
    // sizes 3 and 5 give 3.
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

} // namespace

// Random frames through random colour tables, the destination starting at each of the
// sixteen places a pixel can take in a 64-byte line, with rows end to end or apart:
// every pixel is its index's colour, and nothing around the rows is written.
TEST(FrameConversion, MatchesALookUpPerPixelOnRandomFramesWhereverTheRowsStart) {
    // A fixed seed gives the same frames on each run, so a failure can be repeated.
    std::mt19937 random(1219);
    constexpr int GUARD = 80; // pixels of the destination before and after the rows
    const struct {
        int width, rows;
    } shapes[] = {{1, 1}, {3, 5}, {13, 7}, {16, 3}, {63, 3}, {64, 2}, {65, 3}, {127, 5}, {333, 3}, {1024, 3}};
    // No gap, a gap only in the source, and a gap only in the destination; the first lets a loop
    // treat the rows as one run.
    const struct {
        int src_gap, dst_gap; // between rows, pixels
    } gaps[] = {{0, 0}, {5, 0}, {0, 3}};
    for (const ConversionLoop& loop : CONVERSION_LOOPS) {
        for (const auto& shape : shapes) {
            for (const auto& gap : gaps) {
                for (int place = 0; place < 16; ++place) {
                    SCOPED_TRACE(testing::Message()
                                 << loop.name << " " << shape.width << " x " << shape.rows << " gaps "
                                 << gap.src_gap << "/" << gap.dst_gap << " place " << place);
                    const int w = shape.width, rows = shape.rows;
                    const int src_pitch = w + gap.src_gap, dst_pitch = w + gap.dst_gap;
                    uint32_t colours[256];
                    for (uint32_t& c : colours) c = 0xFF000000u | (random() & 0xFFFFFFu);
                    std::vector<uint8_t> src(size_t(src_pitch) * size_t(rows));
                    for (uint8_t& v : src) v = uint8_t(random());
                    // The destination's first pixel at byte 4 * place of a 64-byte line.
                    const size_t span = size_t(dst_pitch) * size_t(rows);
                    // The 16 extra pixels make room for moving the start by up to 15, so the guard
                    // after the rows never falls below 80.
                    std::vector<uint32_t> dst(span + 2 * GUARD + 16, UNTOUCHED);
                    const uintptr_t at = reinterpret_cast<uintptr_t>(dst.data() + GUARD);
                    // Steps forward from the guard to the wanted byte of a line. Adding 64 first
                    // keeps the unsigned subtraction from going below zero. With at 16 bytes into
                    // a line and place 1, (64 + 4 - 16) % 64 is 52 bytes or 13 pixels, and 16 + 52
                    // = 68 is byte 4 of the next line.
                    const size_t first = GUARD + (64 + 4 * size_t(place) - (at & 63)) % 64 / 4;
                    // Copied while dst still holds only markers, so the single comparison below
                    // covers the guards and the gaps between rows as well as the pixels.
                    std::vector<uint32_t> want = dst;
                    for (int y = 0; y < rows; ++y)
                        for (int x = 0; x < w; ++x)
                            want[first + size_t(y) * dst_pitch + x] = colours[src[size_t(y) * src_pitch + x]];
                    std::vector<uint8_t> copy(size_t(w) * size_t(rows) + 1, 0xEE);
                    loop.convert(src.data(), src_pitch, dst.data() + first, dst_pitch, w, rows, colours,
                                 copy.data());
                    ASSERT_EQ(first_difference(dst, want), -1);
                    for (int y = 0; y < rows; ++y)
                        for (int x = 0; x < w; ++x)
                            ASSERT_EQ(copy[size_t(y) * w + x], src[size_t(y) * src_pitch + x])
                                << y << " " << x;
                    ASSERT_EQ(copy.back(), 0xEE) << "nothing copied past the rows";
                }
            }
        }
    }
}

TEST(FrameKeeper, ComparesOnlyTheSuspectRowsAndKeepsWhatItConverts) {
    Screen s;
    HostFrameKeeper k;
    host_frame_take_changes(k, s.page.data(), W, H, s.dac);
    s.page[2 * W + 4] ^= 1;
    s.page[9 * W + 1] ^= 1;
    uint8_t suspect[H] = {};
    suspect[9] = 1;
    // Finding doesn't update the keeper, so row 9 is reported again by the next call, this time in
    // a span from 2 to 9.
    HostFrameRows r = host_frame_find_changes(k, s.page.data(), W, H, s.dac, suspect);
    EXPECT_EQ(r.first, 9);
    EXPECT_EQ(r.count, 1) << "row 2 was not suspected";
    suspect[2] = 1;
    r = host_frame_find_changes(k, s.page.data(), W, H, s.dac, suspect);
    ASSERT_EQ(r.first, 2);
    ASSERT_EQ(r.count, 8);
    std::vector<uint32_t> out(size_t(W) * r.count);
    // Stores the page in the keeper and writes the pixels of the found rows in one pass.
    host_frame_keep_rows(k, s.page.data(), W, H, s.dac, r, out.data(), W);
    uint32_t colours[256];
    host_frame_build_colours(s.dac, colours);
    // The output pitch is W and the span starts at row 2, so output pixel i belongs to page pixel
    // 2 * W + i.
    for (int i = 0; i < W * r.count; ++i) ASSERT_EQ(out[i], colours[s.page[2 * W + i]]) << i;
    // A null suspect list means every row is compared.
    EXPECT_EQ(host_frame_find_changes(k, s.page.data(), W, H, s.dac, nullptr).count, 0)
        << "kept while converted";
    // A new DAC after the rows were found: every row is kept, the found ones converted.
    s.dac[7] ^= 1;
    s.page[0] ^= 1;
    // Only row 2 is passed, yet the change in row 0 must be kept as well, or the next find would
    // report it.
    host_frame_keep_rows(k, s.page.data(), W, H, s.dac, {2, 1}, out.data(), W);
    EXPECT_EQ(host_frame_find_changes(k, s.page.data(), W, H, s.dac, nullptr).count, 0);
}

TEST(FrameKeeper, RowsOfThePageInWrittenBlocks) {
    constexpr uint32_t BLOCK = 65536;
    struct Case {
        const char* name;
        std::vector<int> blocks;
        uint32_t offset;
        int width, height;
        int first, last; // -1: none
    };
    // A block of 65536 bytes holds 64 rows of 1024, so block 11 starts at row 704 and block 12
    // just past the page. At 640 wide it holds 102.4 rows, so row 102 lies in blocks 0 and 1 and
    // is marked for either. With the page at offset 1000, block 0 ends at page byte 64535, in row
    // 100.
    const Case cases[] = {
        {"first block of 1024 x 768", {0}, 0, 1024, 768, 0, 63},
        {"second block", {1}, 0, 1024, 768, 64, 127},
        {"last block of the page", {11}, 0, 1024, 768, 704, 767},
        {"past the page", {12}, 0, 1024, 768, -1, -1},
        {"the second page's first block", {12}, 786432, 1024, 768, 0, 63},
        {"a block before the page", {11}, 786432, 1024, 768, -1, -1},
        {"640 wide: the row across the block edge in both", {0}, 0, 640, 480, 0, 102},
        {"640 wide, second block", {1}, 0, 640, 480, 102, 204},
        {"an offset page, a block across its start", {0}, 1000, 640, 480, 0, 100},
    };
    for (const Case& c : cases) {
        // Filled with 7, so a row the function fails to clear shows up, not only one it fails to
        // mark.
        std::vector<uint8_t> written(16, 0), rows(size_t(c.height), 7);
        for (int b : c.blocks) written[size_t(b)] = 1;
        host_frame_rows_in_blocks(written.data(), int(written.size()), BLOCK, c.offset, c.width, c.height,
                                  rows.data());
        for (int y = 0; y < c.height; ++y) {
            bool in = c.first >= 0 && y >= c.first && y <= c.last;
            ASSERT_EQ(rows[size_t(y)], in ? 1 : 0) << c.name << ": row " << y;
        }
    }
}

// FFmpeg's Smacker decoder, behind the video library's stand-in, reads back what
// the kit's writer wrote: every pixel index, every palette entry, every sample,
// and the changed rectangle of each frame.
#include "datakit/media/smacker_writer.h"
#include "host/movie.h"
#include "tests/movie/memory_movie.h"

#include <gtest/gtest.h>

#include <random>

using movietest::MemoryFile;

namespace {

using Palette = std::array<uint8_t, 768>;

// Writes generated movies with smk_write, reads them back through the host movie functions and
// compares the result with the source. write() yields the file as a string, and decode() plays it
// from memory and gathers pixels, palettes, rectangles and sound frame by frame into a Decoded.
// Random data comes from fixed seeds, so a failure can be repeated. The last test covers sources
// that the writer must turn down.
Palette ramp_palette(int shift) {
    Palette p{};
    for (int i = 0; i < 768; ++i) p[size_t(i)] = uint8_t((i / 3 + shift) & 63);
    return p;
}

std::vector<uint8_t> flat(uint32_t w, uint32_t h, uint8_t c) {
    return std::vector<uint8_t>(size_t(w) * h, c);
}

// The comparison operator lets whole lists of rectangles be checked with one EXPECT_EQ.
struct Rect {
    uint32_t x, y, w, h;
    bool operator==(const Rect&) const = default;
};

// The first four lists get one entry for each frame, including an empty rectangle list where
// nothing changed. The sound is joined into one run, with channels interleaved.
struct Decoded {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<Palette> palettes;
    std::vector<uint32_t> new_palette;
    std::vector<std::vector<Rect>> rects;
    std::vector<int16_t> sound;
    uint32_t channels = 0, rate = 0;
};

// The order matters: the target is set before the first frame is decoded, and a frame's rectangles
// and sound are taken before moving to the next.
Decoded decode(const std::string& file, uint32_t w, uint32_t h) {
    // Declared before the movie and still alive at host_movie_close, because the movie reads
    // through pointers into it.
    MemoryFile mf(file);
    Decoded d;
    HostMovie* m = host_movie_open(&mf.file, HOST_MOVIE_TRACKS, 0x4000);
    EXPECT_NE(m, nullptr);
    // EXPECT_NE records a failure but goes on, so the null case has to leave here.
    if (!m) return d;
    EXPECT_EQ(m->width, w);
    EXPECT_EQ(m->height, h);
    // Filled with 0xEE so that pixels the decoder leaves unwritten stand out. The buffer is reused
    // for each frame, as a frame brings only its changes, and a copy is stored.
    std::vector<uint8_t> target(size_t(w) * h, 0xEE);
    host_movie_to_buffer(m, 0, 0, w, h, target.data());
    for (uint32_t f = 0; f < m->frames; ++f) {
        Palette p;
        // The decoder gives 8-bit colours and the writer was given 6-bit ones; 255 >> 2 is 63
        // again.
        for (int i = 0; i < 768; ++i) p[size_t(i)] = uint8_t(m->palette[i] >> 2);
        d.palettes.push_back(p);
        d.new_palette.push_back(m->new_palette);
        EXPECT_EQ(host_movie_do_frame(m), 0) << "frame " << f;
        d.rects.emplace_back();
        // Each call moves to the next changed rectangle and returns 0 when none is left.
        while (host_movie_to_buffer_rect(m))
            d.rects.back().push_back({m->last_rect_x, m->last_rect_y, m->last_rect_w, m->last_rect_h});
        d.frames.push_back(target);
        HostMovieSound s = host_movie_frame_sound(m);
        if (s.channels) {
            d.channels = s.channels;
            d.rate = s.rate;
            d.sound.insert(d.sound.end(), s.samples, s.samples + s.sample_frames * s.channels);
        }
        // No step is made past the last frame.
        if (f + 1 < m->frames) host_movie_next_frame(m);
    }
    host_movie_close(m);
    return d;
}

std::string write(const SmkSource& s) {
    std::string out, error;
    EXPECT_TRUE(smk_write(s, out, error)) << error;
    return out;
}

TEST(SmackerRoundTrip, PixelsPalettesAndRectanglesComeBackFrameByFrame) {
    const uint32_t w = 16, h = 8;
    SmkSource s;
    s.width = w, s.height = h, s.frame_rate = -6667;
    std::vector<uint8_t> f0 = flat(w, h, 3);
    std::vector<uint8_t> f1 = f0;
    // Index 2 x 16 + 5 is the pixel (5, 2). Its 4 x 4 block is stored whole, but the rectangle
    // must still be 1 x 1.
    f1[2 * w + 5] = 9; // one pixel in the block at (4, 0)
    std::vector<uint8_t> f2 = f1;
    // Columns 9 to 13 of row 6 touch the blocks at 8 and 12; the rectangle is 5 wide, not 8.
    for (uint32_t x = 9; x < 14; ++x) f2[6 * w + x] = 200; // a row crossing two blocks
    // The repeated frames show what a frame without pixel changes reports: nothing under the same
    // palette, the full picture when the palette changes in the last frame.
    s.frames = {f0, f1, f1, f2, f2};
    s.palettes = {ramp_palette(0), ramp_palette(0), ramp_palette(0), ramp_palette(0), ramp_palette(7)};
    Decoded d = decode(write(s), w, h);
    // Stops the test on a wrong count, since the loop indexes both lists.
    ASSERT_EQ(d.frames.size(), s.frames.size());
    for (size_t f = 0; f < s.frames.size(); ++f) {
        EXPECT_EQ(d.frames[f], s.frames[f]) << "frame " << f;
        EXPECT_EQ(d.palettes[f], s.palettes[f]) << "frame " << f;
    }
    EXPECT_EQ(d.new_palette, (std::vector<uint32_t>{1, 0, 0, 0, 1}));
    const std::vector<std::vector<Rect>> want = {
        {{0, 0, w, h}}, // the first frame is whole
        {{5, 2, 1, 1}}, // one pixel
        {},             // nothing changed
        {{9, 6, 5, 1}}, // the bounding box, not the blocks
        {{0, 0, w, h}}, // a new palette changes every pixel's colour
    };
    EXPECT_EQ(d.rects, want);
}

TEST(SmackerRoundTrip, ManyColoursAndLongRunsSurviveTheTrees) {
    // Random pixels use thousands of pixel pairs; a large unchanged area needs the longest runs.
    const uint32_t w = 320, h = 200;
    std::mt19937 rng(7);
    SmkSource s;
    s.width = w, s.height = h, s.frame_rate = 100;
    std::vector<uint8_t> f = flat(w, h, 0);
    for (uint8_t& p : f) p = uint8_t(rng());
    s.frames.push_back(f);
    // Changes add up in f. At most 50 of the 4000 blocks differ between two frames, which leaves
    // long stretches unchanged.
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 50; ++i) f[rng() % f.size()] = uint8_t(rng());
        s.frames.push_back(f);
    }
    s.palettes.assign(s.frames.size(), ramp_palette(3));
    Decoded d = decode(write(s), w, h);
    ASSERT_EQ(d.frames.size(), s.frames.size());
    for (size_t k = 0; k < s.frames.size(); ++k) EXPECT_EQ(d.frames[k], s.frames[k]) << "frame " << k;
}

TEST(SmackerRoundTrip, SoundComesBackSampleBySample) {
    struct Case {
        uint32_t channels, rate;
        size_t sample_frames;
    };
    // At 15 frames a second, 22050 Hz gives 1470 sample frames for each picture and 11025 Hz gives
    // 735. The 3 extra in the second case don't divide evenly among the four pictures and must
    // still come back.
    const Case cases[] = {{1, 22050, 1470 * 4}, {2, 11025, 735 * 4 + 3}};
    for (const Case& c : cases) {
        SmkSource s;
        s.width = 8, s.height = 4, s.frame_rate = -6667;
        s.frames.assign(4, flat(8, 4, 1));
        s.palettes.assign(4, ramp_palette(0));
        s.audio_rate = c.rate;
        s.audio_channels = c.channels;
        std::mt19937 rng(c.rate);
        // In stereo this counts single samples: 2943 sample frames make 5886.
        for (size_t i = 0; i < c.sample_frames * c.channels; ++i) s.audio.push_back(int16_t(rng()));
        Decoded d = decode(write(s), 8, 4);
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_EQ(d.rate, c.rate);
        EXPECT_EQ(d.sound, s.audio) << c.channels << " channels";
    }
}

// Each case breaks one rule and keeps the others. Two sample frames can't be shared among three
// pictures without leaving one empty. A refusal must return false and also give a reason.
TEST(SmackerRoundTrip, TheWriterRefusesWhatItCannotWrite) {
    struct Case {
        const char* why;
        uint32_t w, h;
        size_t frames, palettes;
        uint32_t rate;
        size_t samples;
    };
    const Case cases[] = {
        {"a width that is not a multiple of 4", 10, 4, 1, 1, 0, 0},
        {"no frames", 8, 4, 0, 0, 0, 0},
        {"a frame without its palette", 8, 4, 2, 1, 0, 0},
        {"fewer sample frames than frames", 8, 4, 3, 3, 11025, 2},
    };
    for (const Case& c : cases) {
        SmkSource s;
        s.width = c.w, s.height = c.h, s.frame_rate = 100;
        s.frames.assign(c.frames, flat(c.w, c.h, 0));
        s.palettes.assign(c.palettes, ramp_palette(0));
        s.audio_rate = c.rate;
        s.audio.assign(c.samples, 0);
        std::string out, error;
        EXPECT_FALSE(smk_write(s, out, error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
}

} // namespace

// DAC writes through the gamma table, read-back, fades, pulse, cycling.
#include "tests/support/screen_fixture.h"

using namespace tvtest;

namespace {

// Fixture for the palette tests. SetUp runs after the base fixture has started the screen. It
// loads an identity gamma table and then zeroes the write counter, so a test begins with DAC
// values equal to the 6-bit input and a count of 0.
class PaletteTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Level 10 selects row 0 of the gamma table and level 20 selects row 10, so the row is the
        // level minus 10.
        gamma_level = 10;
        palette_load_gamma(identity().data(), int32_t(identity().size()));
        palette_reset_counters();
    }
    // Eleven rows of 64 bytes, one output per 6-bit input. Tests overwrite row 0 to get a curve
    // they can tell from the identity.
    static std::vector<uint8_t> identity() {
        std::vector<uint8_t> t(11 * 64);
        for (size_t i = 0; i < t.size(); ++i) t[i] = uint8_t(i % 64);
        return t;
    }
    // 256 colours of three 8-bit components. The DAC holds 6 bits, so 252 arrives as 63 and 128 as
    // 32.
    static std::vector<uint8_t> palette8(uint8_t v) { return std::vector<uint8_t>(768, v); }
    static const uint8_t* dac() { return host_vesa_dac(); }
};

} // namespace

TEST_F(PaletteTest, FadeCountsRetraces) {
    struct Case {
        int32_t step;
        uint32_t writes;
    };
    // Both end levels are written, and the last step is cut short to land on the end. Step 4 gives
    // 63, 59, ..., 3 and then 0, which is 16 + 1 = 17 writes. Step 64 overshoots at once, leaving
    // 2. A step of 0 or less writes just the final level.
    const Case cases[] = {{4, 17}, {63, 2}, {0, 1}, {-3, 1}, {1, 64}, {64, 2}};
    std::vector<uint8_t> white = palette8(252);
    for (const Case& c : cases) {
        palette_set(white.data());
        palette_reset_counters();
        uint32_t retraces = host_vesa_retrace_count();
        palette_fade_out(c.step);
        EXPECT_EQ(palette_dac_writes(), c.writes) << "fade out, step " << c.step;
        EXPECT_EQ(dac()[0], 0);
        EXPECT_EQ(dac()[767], 0);
        // One retrace per write: the fade takes its real time.
        EXPECT_GE(host_vesa_retrace_count() - retraces, c.writes - 1);
        palette_reset_counters();
        palette_fade_in(c.step, white.data());
        EXPECT_EQ(palette_dac_writes(), c.writes) << "fade in, step " << c.step;
        EXPECT_EQ(dac()[0], 63);
    }
}

TEST_F(PaletteTest, LevelArithmetic) {
    uint8_t pal[768] = {};
    pal[0] = 63;
    pal[3] = 1;
    // The level scales as value * level / 63, rounded down: 63 at level 32 gives 32, and 1 at
    // level 62 gives 0.
    palette_write_scaled(pal, 0, 256, 32);
    EXPECT_EQ(dac()[0], 32);
    palette_write_scaled(pal, 0, 256, 62);
    EXPECT_EQ(dac()[3], 0);
    // Colours outside the range keep their values.
    palette_write_scaled(pal, 1, 1, 0);
    // Colour 0 lies outside the range but is still sent, at full value: the write at level 62 had
    // left it dimmed, and now it is 63 again.
    EXPECT_EQ(dac()[0], 63);
    EXPECT_EQ(dac()[3], 0);
}

TEST_F(PaletteTest, GammaRowOnTheWayOutInverseOnTheWayBack) {
    // Row 0 doubles (saturating at 63); row 10 is the identity.
    std::vector<uint8_t> table = identity();
    for (int i = 0; i < 64; ++i) table[i] = uint8_t(std::min(63, i * 2));
    palette_load_gamma(table.data(), int32_t(table.size()));
    uint8_t pal[768];
    for (int i = 0; i < 768; ++i) pal[i] = uint8_t(i % 64);
    gamma_level = 10; // GammaCorrection 0
    palette_write_dac(pal);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(dac()[i], table[i]) << i;
    uint8_t back[768];
    palette_read_dac(back);
    for (int v = 0; v < 64; ++v) {
        // 32..63 all send 63: the lowest of them, 32, comes back.
        int want = v < 32 ? v : 32;
        EXPECT_EQ(back[v], want) << v;
    }
    // Row 10 leaves 40 alone, where the doubling row 0 would have sent 63.
    gamma_level = 20;
    palette_write_dac(pal);
    EXPECT_EQ(dac()[40], 40);
}

TEST_F(PaletteTest, FadeOutStartsFromWhatTheUserSees) {
    std::vector<uint8_t> table = identity();
    // Input 32 becomes 63 - 31 / 2 = 48, and input 0 becomes 32, so even a finished fade shows 32.
    // Applying the row twice would turn 32 into 48 and then 56.
    for (int i = 0; i < 64; ++i) table[i] = uint8_t(63 - (63 - i) / 2); // brightening row
    palette_load_gamma(table.data(), int32_t(table.size()));
    std::vector<uint8_t> grey = palette8(128); // 6-bit 32
    palette_set(grey.data());
    uint8_t shown = dac()[0];
    // Colour 1 is read back and written again undimmed: it must show the same
    // colour, not the gamma row applied twice.
    palette_fade_out_first(63, 1);
    EXPECT_EQ(dac()[0], table[0]);
    EXPECT_EQ(dac()[3], shown); // colour 1 was not dimmed
    EXPECT_EQ(shown, table[32]);
}

TEST_F(PaletteTest, MissingOrShortGammaTableIsIdentity) {
    std::vector<uint8_t> black(11 * 64, 0);
    // 100 bytes is short of the 704 a full table needs. Had these zeros been accepted, the grey
    // below would show as 0 instead of 32.
    palette_load_gamma(black.data(), 100);
    std::vector<uint8_t> grey = palette8(128);
    palette_set(grey.data());
    EXPECT_EQ(dac()[0], 32);
    palette_load_gamma(nullptr, 0);
    palette_set(grey.data());
    EXPECT_EQ(dac()[0], 32);
    EXPECT_TRUE(dir.exists("TARNVALE.ERR"));
}

TEST_F(PaletteTest, FirstColoursFadeBetweenLevels) {
    std::vector<uint8_t> white = palette8(252);
    std::vector<uint8_t> grey = palette8(128);
    palette_set(grey.data());
    palette_reset_counters();
    // Step 8, first 2 colours, up to level 40. DAC byte 5 is the last component of colour 1, and
    // byte 6 the first of colour 2.
    palette_fade_in_first(8, 2, 40, white.data());
    EXPECT_EQ(palette_dac_writes(), 6u); // 0, 8, 16, 24, 32, 40
    EXPECT_EQ(dac()[0], 40);
    EXPECT_EQ(dac()[5], 40);
    EXPECT_EQ(dac()[6], 32); // colour 2 keeps its DAC value
    palette_reset_counters();
    palette_fade_first_between(8, 1, 50, 20, white.data());
    EXPECT_EQ(palette_dac_writes(), 1u); // not a rising fade: the start level once
    EXPECT_EQ(dac()[0], 50);
    palette_reset_counters();
    // Step 10 on one colour from colour 3, whose components start at DAC byte 9.
    palette_fade_range_between(10, 3, 1, 10, 63, white.data());
    EXPECT_EQ(palette_dac_writes(), 7u); // 10, 20, ..., 60, 63
    EXPECT_EQ(dac()[9], 63);
    // A level above 63 has the same effect as 63.
    palette_set_level(99, 256, white.data());
    EXPECT_EQ(dac()[0], 63);
}

TEST_F(PaletteTest, PulsePhases) {
    const uint8_t a[3] = {200, 40, 0}, b[3] = {40, 200, 0};
    int32_t phase = 0;
    std::vector<int32_t> seen;
    for (int i = 0; i < 9; ++i) {
        seen.push_back(phase);
        int32_t at = phase;
        // Each call shows the colour for the phase passed in and returns the next one. With a half
        // period of 4, phase 0 is a, phase 4 is b and phase 2 is halfway, 200 - 160 * 2 / 4 = 120.
        // Phase 7 wraps to 0.
        phase = palette_pulse_colour(7, phase, a, b, 4);
        if (at == 0) {
            EXPECT_EQ(dac()[21], 200 >> 2);
            EXPECT_EQ(dac()[22], 40 >> 2);
        }
        if (at == 4) {
            EXPECT_EQ(dac()[21], 40 >> 2);
            EXPECT_EQ(dac()[22], 200 >> 2);
        }
        if (at == 2) {
            EXPECT_EQ(dac()[21], 120 >> 2);
        }
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 0}));
    // A half period below 1 counts as 1.
    EXPECT_EQ(palette_pulse_colour(7, 0, a, b, 0), 1);
    EXPECT_EQ(palette_pulse_colour(7, 1, a, b, 0), 0);
}

TEST_F(PaletteTest, CyclingReturnsAfterNineSteps) {
    uint8_t pal[768];
    for (int i = 0; i < 768; ++i) pal[i] = uint8_t(i * 7);
    palette_init_cycle(pal);
    uint8_t start[768];
    std::memcpy(start, pal, 768);
    palette_cycle_colours(pal);
    EXPECT_EQ(std::memcmp(pal, start, 768), 0); // phase 0 puts the colours where they were
    uint8_t first_dac[30];
    std::memcpy(first_dac, dac() + 720, 30);
    std::memcpy(pal + 720, start + 720, 30);
    palette_cycle_colours(pal);
    EXPECT_EQ(std::memcmp(pal + 720, start + 723, 12), 0); // 240..243 took 241..244
    EXPECT_EQ(std::memcmp(pal + 732, start + 729, 3), 0);  // 244 took 243
    // With the two calls above this makes ten. The phase field holds the step to show next, so the
    // tenth call shows phase 0 again and leaves 1.
    for (int i = 0; i < 8; ++i) palette_cycle_colours(pal);
    EXPECT_EQ(cycle_rings.phase, 1);
    EXPECT_EQ(std::memcmp(pal, start, 768), 0);
    EXPECT_EQ(std::memcmp(dac() + 720, first_dac, 30), 0);
}

TEST_F(PaletteTest, RotateAndEffects) {
    uint8_t pal[768] = {};
    for (int c = 0; c < 4; ++c) pal[(219 + c) * 3] = uint8_t(4 * (c + 1));
    // The range moves down by one and its first entry goes to the end: 4, 8, 12, 16 becomes 8, 12,
    // 16, 4. The DAC is written as well, with 4 >> 2 = 1.
    palette_rotate_range(219, 4, pal);
    EXPECT_EQ(pal[219 * 3], 8);
    EXPECT_EQ(pal[222 * 3], 4);
    EXPECT_EQ(dac()[222 * 3], 1);
    uint8_t colour[768] = {};
    colour[0] = 120, colour[1] = 60, colour[2] = 0;
    // Effect 1 is grey: (120 + 60 + 0) / 3 = 60, and 60 >> 2 = 15 in each component checked.
    palette_apply_effect(colour, 1, 1);
    EXPECT_EQ(dac()[0], 15);
    EXPECT_EQ(dac()[2], 15);
    palette_apply_effect(colour, 1, 2);
    EXPECT_EQ(dac()[0], 0);
    EXPECT_EQ(dac()[1], 30);
}

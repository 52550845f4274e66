// The movie player over the video library: failures, stopping, where the changed
// rectangles land, the palette, and the allocation functions it hands over.
#include "tests/movie/player_fixture.h"

using namespace movietest;

namespace {

// The DAC as it stood a moment into the movie (timer callbacks run while the player waits).
uint8_t dac_seen[768];
// Counts timer calls since the test last set it to zero.
int dac_calls = 0;
// Copies once, on the 30th call. At 600 calls a second that is 50 ms in, still within the first
// frame of about 67 ms.
void snapshot_dac(uint32_t) {
    if (++dac_calls == 30) std::memcpy(dac_seen, host_vesa_dac(), sizeof dac_seen);
}

// These cases return 0, the same as a movie played to its end, so callers can't tell them apart by
// the result. The palette is dark afterwards, but the painted pixels and the cursor count stay.
TEST_F(PlayerTest, AMissingOrRefusedMovieOnlyFadesOut) {
    struct Case {
        const char* what;
        std::string file;
        const char* log;
    };
    SmkSource wide = still_movie(2048, 800, 1, 1); // 1.6 million pixels: more than the work buffer
    const Case cases[] = {
        {"a missing entry", "", ""},
        {"a file that is not a movie", "SMK2 but nothing else", ""},
        {"a movie larger than the work buffer", movie_bytes(wide), "refused: 2048 x 800"},
    };
    for (const Case& c : cases) {
        movies.clear();
        // An empty string stands for no entry at all, not for an entry of zero bytes.
        if (!c.file.empty()) movies["M.SMK"] = c.file;
        start();
        paint_screen(200);
        uint8_t shown = pointer_show_count;
        EXPECT_EQ(movie_play("M.SMK"), 0) << c.what;
        EXPECT_EQ(pixel(0, 0), 200) << c.what << ": the screen is not cleared";
        EXPECT_EQ(host_vesa_dac()[3 * 200], 0) << c.what << ": the palette faded out";
        EXPECT_EQ(pointer_show_count, shown) << c.what;
        if (*c.log)
            EXPECT_NE(error_log().find(c.log), std::string::npos) << c.what << ": " << error_log();
        else
            EXPECT_EQ(error_log(), "") << c.what;
        TearDown();
    }
}

// The result is 1 when the player was stopped and 0 at the movie's end. Fifteen frames of 66.67 ms
// last one second, so under 500 ms is clearly a stop.
TEST_F(PlayerTest, EscOrAClickStopsAMovieOtherKeysAreDropped) {
    struct Case {
        const char* what;
        std::vector<uint8_t> keys;
        bool click;
        int32_t result;
    };
    const Case cases[] = {
        {"letters only", {'a', 'q', ' '}, false, 0},
        {"a letter, then Esc", {'a', 0x1B}, false, 1},
        {"a left click", {}, true, 1},
    };
    for (const Case& c : cases) {
        movies = {{"M.SMK", movie_bytes(still_movie(16, 8, 15, 3))}}; // one second
        start();
        for (uint8_t k : c.keys) key_queue_push(k);
        // Set before the call, so a click that is already waiting stops the movie. The player must
        // also use it up, as the check after the play shows.
        left_click.latched = c.click;
        uint64_t t0 = host_time_ns();
        EXPECT_EQ(movie_play("m.smk"), c.result) << c.what;
        uint64_t ms = (host_time_ns() - t0) / 1000000;
        if (c.result)
            EXPECT_LT(ms, 500u) << c.what << ": stopped early";
        else
            EXPECT_GE(ms, 1000u) << c.what << ": played to its end";
        EXPECT_EQ(key_queue_count(), 0) << c.what;
        EXPECT_EQ(left_click.latched, 0) << c.what;
        TearDown();
    }
}

TEST_F(PlayerTest, ChangedRectanglesAreDrawnDoubledFromTheWorkBuffer) {
    SmkSource s = still_movie(16, 8, 3, 3);
    // Each frame differs from the one before by a single pixel, so the second and third frames
    // need only tiny rectangles. A wrong offset into the work buffer or the screen would put the 9
    // or the 11 in the wrong place.
    s.frames[1][2 * 16 + 5] = 9; // one pixel at (5, 2)
    // Starts from the second frame, so the 9 stays and only the 11 is new.
    s.frames[2] = s.frames[1];
    s.frames[2][7 * 16 + 12] = 11; // and one at (12, 7)
    movies = {{"M.SMK", movie_bytes(s)}};
    start();
    paint_screen(200);
    EXPECT_EQ(movie_play("M.SMK"), 0);
    // Centred at double width on every second row: x = (640 - 32) / 2, y = (480 - 16) / 2.
    const int x = 304, y = 232;
    // Source (5, 2) lands on x + 10 and x + 11 in row y + 4, and (12, 7) on x + 24 and x + 25 in
    // row y + 14. The probes wanting 0 lie on a skipped row or outside the picture, and also show
    // that the painted 200 was cleared.
    struct Probe {
        int sx, sy;
        uint8_t want;
    };
    const Probe probes[] = {
        {x + 10, y + 4, 9},   {x + 11, y + 4, 9}, {x + 24, y + 14, 11},
        {x + 25, y + 14, 11}, {x + 12, y + 4, 3}, {x, y, 3},
        {x + 31, y + 14, 3},  {x + 10, y + 5, 0}, {x - 1, y, 0},
        {x + 32, y, 0},       {0, 0, 0},
    };
    for (const Probe& p : probes) EXPECT_EQ(pixel(p.sx, p.sy), p.want) << p.sx << "," << p.sy;
}

// Colour 3 is set to 10, 20, 30 in every palette and a gamma table of nothing but 63 is loaded. If
// the movie's colours went through that table, the DAC would hold 63 instead.
TEST_F(PlayerTest, AMoviesPaletteGoesToTheDacWithoutTheGammaTable) {
    SmkSource s = still_movie(16, 8, 15, 3);
    for (auto& p : s.palettes) {
        p[3 * 3] = 10, p[3 * 3 + 1] = 20, p[3 * 3 + 2] = 30;
    }
    movies = {{"M.SMK", movie_bytes(s)}};
    start();
    // A gamma row that would turn every colour white.
    std::vector<uint8_t> gamma(GAMMA_ROWS * GAMMA_ROW_SIZE, 63);
    palette_load_gamma(gamma.data(), int32_t(gamma.size()));
    // The snapshot is taken when the count equals 30, so a count left over from earlier would move
    // or prevent it.
    dac_calls = 0;
    // movie_play returns only when the movie is over, so the DAC has to be sampled from a timer
    // meanwhile.
    int timer = host_timer_register(snapshot_dac);
    host_timer_set_frequency(timer, 600);
    host_timer_start(timer);
    movie_play("M.SMK");
    host_timer_release(timer);
    EXPECT_EQ(dac_seen[9], 10);
    EXPECT_EQ(dac_seen[10], 20);
    EXPECT_EQ(dac_seen[11], 30);
    // 100 & 63 = 36, since the ramp starts again after 63.
    EXPECT_EQ(dac_seen[3 * 100], 100 & 63) << "the grey ramp as it stands";
    // The loaded gamma table outlives this test and TearDown() does not reset it, so one that maps
    // each value to itself is put in its place.
    std::vector<uint8_t> identity;
    for (int r = 0; r < GAMMA_ROWS; ++r)
        for (int i = 0; i < GAMMA_ROW_SIZE; ++i) identity.push_back(uint8_t(i));
    palette_load_gamma(identity.data(), int32_t(identity.size()));
}

// The movie holds one second at 22050 Hz with a constant level of 8000. A constant stays the same
// when the rate is halved to 11025, so the captured frames can be compared exactly.
TEST_F(PlayerTest, AMoviesSoundReachesTheMixerOnlyWithADriver) {
    for (bool driver : {true, false}) {
        SmkSource s = still_movie(16, 8, 15, 3); // one second
        s.audio_rate = 22050;
        s.audio.assign(22050, 8000);
        movies = {{"M.SMK", movie_bytes(s)}};
        digital_driver = driver;
        start();
        host_audio_capture(true);
        EXPECT_EQ(movie_play("M.SMK"), 0);
        // Captured sound is stereo, two samples to a frame, hence the doubling here and the
        // halving in the next call.
        std::vector<int16_t> got(size_t(host_audio_captured_frames()) * 2);
        host_audio_take_captured(got.data(), int(got.size() / 2));
        size_t at_level = 0;
        // Counts the frames with both channels at exactly 8000. A tenth may be missing, so 9922 of
        // 11025 are enough.
        for (size_t i = 0; i + 1 < got.size(); i += 2) at_level += got[i] == 8000 && got[i + 1] == 8000;
        if (driver)
            EXPECT_GE(at_level, 11025u * 9 / 10) << "a second of the movie's sound at 11025 frames a second";
        else
            EXPECT_EQ(at_level, 0u) << "no driver: a silent movie";
        EXPECT_EQ(host_audio_movie_queued_frames(), 0u) << "closing the movie ends its sound";
        host_audio_capture(false);
        TearDown();
    }
}

// The byte before a block holds its distance from the heap's own block, which is how freeing finds
// the way back. It must be at least 1, or there would be no room for that byte, and at most 16. A
// size of 0xFFFFFFFF leaves no room for the extra bytes: adding 16 in 32 bits wraps to 15.
TEST(MovieMemory, AlignedBlocksWithTheirDistanceAndNullForImpossibleSizes) {
    struct Case {
        uint32_t n;
        bool null;
    };
    const Case cases[] = {{100, false}, {1, false}, {16, false}, {0, true}, {0xFFFFFFFFu, true}};
    for (const Case& c : cases) {
        auto* p = static_cast<uint8_t*>(movie_mem_alloc(c.n));
        EXPECT_EQ(p == nullptr, c.null) << c.n;
        if (!p) continue;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << c.n;
        EXPECT_GE(p[-1], 1) << c.n;
        EXPECT_LE(p[-1], 16) << c.n;
        std::memset(p, 0x5A, c.n); // the whole block is usable
        movie_mem_free(p);         // the heap's own block goes back (the sanitizer build checks it)
    }
    // Freeing null must do nothing.
    movie_mem_free(nullptr);
}

// Reads of different sizes are mixed with seeks, because the handle may stand ahead of what the
// caller has received. Seek mode 0 counts from the start and mode 1 from the caller's position.
TEST_F(PlayerTest, TheMovieReaderBuffersReadsAndReportsItsPosition) {
    std::string bytes;
    // Steps of 7 repeat only after 256 bytes, so data shifted by a few bytes fails the comparison.
    for (int i = 0; i < 30000; ++i) bytes.push_back(char(i * 7));
    movies = {{"DATA.SMK", bytes}};
    start();
    static MovieFile f;
    ASSERT_EQ(movie_file_open(&f, "data.smk"), 30000);
    std::string got(30000, '\0');
    EXPECT_EQ(movie_file_read(&f, got.data(), 10), 10);
    EXPECT_EQ(movie_file_seek(&f, 0, 1), 10) << "the position, less the buffered bytes";
    EXPECT_EQ(movie_file_read(&f, got.data() + 10, 20000), 20000) << "whole blocks straight through";
    EXPECT_EQ(movie_file_seek(&f, 0, 1), 20010);
    // 20010 - 10 = 20000. Ten bytes are then read a second time, and 30000 - 20000 = 10000 are
    // left for a request of 20000.
    EXPECT_EQ(movie_file_seek(&f, -10, 1), 20000) << "a relative seek counts from what was read";
    EXPECT_EQ(movie_file_read(&f, got.data() + 20000, 20000), 10000) << "the entry ends";
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(movie_file_seek(&f, 5, 0), 5);
    char c = 0;
    EXPECT_EQ(movie_file_read(&f, &c, 1), 1);
    EXPECT_EQ(c, bytes[5]);
    movie_file_close(&f);
    EXPECT_EQ(f.reader.handle, -1) << "its own handle is closed";
}

} // namespace

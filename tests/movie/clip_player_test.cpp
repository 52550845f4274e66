// The talking-head clip player: its pacing against the speech, the run lists,
// where the picture lands, what happens without a driver or a speech, the
// ending steps, and damaged clips.
#include "tests/movie/player_fixture.h"

using namespace movietest;

namespace {

// Plays small generated clips through clip_play_speaker and checks the frame counter, pixels,
// palette, input state and log it leaves behind. A test fills the speaker map with a clip and its
// speech, calls start(), which writes the archives and resets screen, input and sound, and then
// plays. The map, the driver flag and the clip memory must therefore be set before start(), while
// queued keys and screen paint have to come after it. Tests that loop over cases call TearDown()
// at the end of each round. The run list and LZSS decoders are also called directly.
std::string pixels(size_t n, char c) {
    return std::string(n, c);
}

// A whole first frame of one colour.
std::string whole_frame(uint32_t w, uint32_t h, char c) {
    // One run with skip 0 covers w x h pixels, so nothing of the frame before shows through.
    return record(run(0, pixels(size_t(w) * h, c)) + end_of_runs());
}

// The speech sets the length and the clip repeats under it: a single frame is drawn about 45 times
// in 3 s. With 600 fast ticks a second that is 3 x 600 / 40 = 45, and 1 s gives 15.
TEST_F(PlayerTest, ClipFramesComeEvery40FastTicksUntilTheSpeechEnds) {
    struct Case {
        const char* what;
        std::vector<std::string> records;
        double speech_seconds;
        uint32_t frames_drawn; // the speech's fast ticks / 40
    };
    const Case cases[] = {
        {"one frame for 3 s of speech", {whole_frame(8, 8, 5)}, 3.0, 45},
        {"a repeated frame (p = 0) takes its 40 ticks too",
         {whole_frame(8, 8, 5), unchanged_record()},
         1.0,
         15},
    };
    for (const Case& c : cases) {
        speaker = {{"HEAD", clip_bytes(int32_t(c.records.size()), 8, 8, c.records)},
                   {"HEAD.DP2", speech_wav(c.speech_seconds)}};
        start();
        // The counter runs on across plays, so only the difference belongs to this clip.
        uint32_t before = clip_frames_drawn;
        // The speech name is in lower case here while the archive entry is HEAD.DP2, so this also
        // needs a lookup that ignores case.
        clip_play_speaker("head.dp2", "HEAD");
        uint32_t drawn = clip_frames_drawn - before;
        // One frame either way is allowed, since the speech's end need not fall on a 40-tick step.
        EXPECT_GE(drawn, c.frames_drawn - 1) << c.what;
        EXPECT_LE(drawn, c.frames_drawn + 1) << c.what;
        // An 8 x 8 clip covers 16 x 16 on screen, so its corner lies at (640 - 16) / 2 = 312 and
        // (480 - 16) / 2 = 232.
        EXPECT_EQ(pixel(312, 232), 5) << c.what << ": the picture is drawn at the centre";
        TearDown();
    }
}

// A run is a 32-bit skip, a 32-bit length and that many pixels; four 0xFF bytes end the list.
// Skips leave old pixels alone, hence the dots. A run that does not fit is dropped whole, not cut:
// after "a" at 2 the position is 3, skip 4 leads to 7, and three more pixels would reach 10 of 8,
// so none is written.
TEST_F(PlayerTest, RunListsWriteTheirPixelsAndStopAtTheFramesEnd) {
    const std::string abcde = "abcde";
    struct Case {
        const char* what;
        std::string runs;
        std::string want; // the 8-pixel frame afterwards, from "........"
    };
    const Case cases[] = {
        {"an empty list", end_of_runs(), "........"},
        {"skip 0 length 2, skip 0 length 3", run(0, "ab") + run(0, "cde") + end_of_runs(), "abcde..."},
        {"a skip counts from the end of the run before", run(1, "a") + run(2, "b") + end_of_runs(),
         ".a..b..."},
        {"a skip past the frame ends the list", run(9, "a") + end_of_runs(), "........"},
        {"a length past the frame ends the list", run(2, "a") + run(4, "bcd") + end_of_runs(), "..a....."},
        {"a length past the list's bytes ends it",
         run(0, "ab") + std::string("\x00\x00\x00\x00\x09\x00\x00\x00", 8) + "cd", "ab......"},
        {"a list without its end", run(3, "xy"), "...xy..."},
    };
    for (const Case& c : cases) {
        std::string frame = "........";
        // Both sizes go in: the list's byte count bounds the reading and the 8 bounds the writing.
        clip_apply_runs(reinterpret_cast<const uint8_t*>(c.runs.data()), uint32_t(c.runs.size()),
                        reinterpret_cast<uint8_t*>(frame.data()), 8);
        EXPECT_EQ(frame, c.want) << c.what;
    }
}

// The second record is not the zero-size kind: it unpacks to its bounds and a bare end marker, so
// it goes through the unpacking and run code and must still leave colour 7 in place. Half a second
// is 300 fast ticks, about seven frames, enough to reach it.
TEST_F(PlayerTest, ARunListEndingAtOnceChangesNothingOnScreen) {
    speaker = {{"HEAD", clip_bytes(2, 8, 8, {whole_frame(8, 8, 7), record(end_of_runs())})},
               {"HEAD.DP2", speech_wav(0.5)}};
    start();
    clip_play_speaker("HEAD.DP2", "HEAD");
    for (int x = 0; x < 16; ++x) EXPECT_EQ(pixel(312 + x, 232), 7) << x;
}

// Doubled in both directions, 320 x 240 fills 640 x 480 exactly, so the corner is (0, 0). The odd
// rows must come out black, not keep the 200 painted before.
TEST_F(PlayerTest, A320By240ClipFillsEverySecondRowFromTheCorner) {
    std::string frame;
    // Blocks of 40 x 30 pixels get the values 1 to 8. Zero is left out so that a picture pixel
    // can't be taken for a black row.
    for (uint32_t y = 0; y < 240; ++y)
        for (uint32_t x = 0; x < 320; ++x) frame.push_back(char(1 + (x / 40 + y / 30) % 8));
    speaker = {{"BIG", clip_bytes(1, 320, 240, {record(run(0, frame) + end_of_runs())})},
               {"BIG.DP2", speech_wav(0.2)}};
    start();
    paint_screen(200);
    clip_play_speaker("BIG.DP2", "BIG");
    // The odd step of 37 lands on both the left and the right half of doubled pixels.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; x += 37) {
            // At x = 111, y = 4 the source is column 55 of row 2, whose value is 1 + (1 + 0) % 8 =
            // 2; at y = 5 the row is black.
            uint8_t want = y % 2 ? 0 : uint8_t(frame[size_t(y / 2) * 320 + size_t(x / 2)]);
            ASSERT_EQ(pixel(x, y), want) << x << "," << y;
        }
}

// Taking away the driver, the speech or the clip has the same outcome: the palette fades, but no
// frame is drawn and the pixels stay.
TEST_F(PlayerTest, WithoutADriverOrASpeechOnlyTheFirstFadeHappens) {
    struct Case {
        const char* what;
        bool driver;
        bool speech;
        bool clip;
    };
    const Case cases[] = {
        {"no digital driver", false, true, true},
        {"no speech entry", true, false, true},
        {"no clip entry", true, true, false},
    };
    for (const Case& c : cases) {
        // start() writes or removes the driver's settings file according to this flag, so it is
        // set first.
        digital_driver = c.driver;
        speaker.clear();
        if (c.clip) speaker["HEAD"] = clip_bytes(1, 8, 8, {whole_frame(8, 8, 5)});
        if (c.speech) speaker["HEAD.DP2"] = speech_wav(1.0);
        start();
        paint_screen(200);
        uint8_t shown = pointer_show_count;
        uint32_t before = clip_frames_drawn;
        clip_play_speaker("HEAD.DP2", "HEAD");
        EXPECT_EQ(clip_frames_drawn, before) << c.what;
        EXPECT_EQ(pixel(0, 0), 200) << c.what << ": the screen is not cleared";
        EXPECT_EQ(pointer_show_count, shown) << c.what;
        // Entry 600 is the red part of colour 200, the colour just painted. The pixels keep their
        // index and only the DAC goes dark.
        EXPECT_EQ(host_vesa_dac()[3 * 200], 0) << c.what << ": the palette faded out";
        TearDown();
    }
}

TEST_F(PlayerTest, AClipEndsWithItsSpeechClosedAWaitAFadeAndTheCursorBack) {
    speaker = {{"HEAD", clip_bytes(1, 8, 8, {whole_frame(8, 8, 5)}, 50)}, {"HEAD.DP2", speech_wav(0.3)}};
    start();
    uint8_t shown = pointer_show_count;
    uint64_t t0 = host_time_ns();
    clip_play_speaker("HEAD.DP2", "HEAD");
    // The division drops the fraction: 300 ms and 40 game ticks of 466.67 ms make 766.67, which
    // can read as 766. The bound below therefore adds 466.
    uint64_t ms = (host_time_ns() - t0) / 1000000;
    EXPECT_EQ(speech_stream, 0);
    EXPECT_EQ(pointer_show_count, shown);
    EXPECT_EQ(left_click.latched, 0);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(host_vesa_dac()[i], 0) << "faded out at " << i;
    // The speech (300 ms), then 40 game ticks (467 ms), then the fade.
    EXPECT_GE(ms, 300u + 466u);
}

// An uninterrupted second of speech draws about 15 frames, so at most 2 means the clip was stopped
// at once and at least 14 means it ran on. The queue must be empty either way.
TEST_F(PlayerTest, AClickOrEscEndsAClipOtherKeysAreDropped) {
    struct Case {
        const char* what;
        std::vector<uint8_t> keys;
        bool click;
        bool stops;
    };
    const Case cases[] = {
        {"Esc", {0x1B}, false, true},
        {"a letter, then Esc", {'a', 0x1B}, false, true},
        {"letters only", {'a', 'b'}, false, false},
        {"a right click", {}, true, true},
    };
    for (const Case& c : cases) {
        speaker = {{"HEAD", clip_bytes(1, 8, 8, {whole_frame(8, 8, 5)})}, {"HEAD.DP2", speech_wav(1.0)}};
        start();
        // Keys are pushed after start(), which resets the keyboard.
        for (uint8_t k : c.keys) key_queue_push(k);
        uint32_t before = clip_frames_drawn;
        // The start clears the latches; a click comes in while the clip plays.
        int timer = -1;
        if (c.click) {
            // Sets the latch again on each call, 600 times a second, so clearing it once at the
            // clip's start can't lose the click.
            timer = host_timer_register([](uint32_t) { right_click.latched = 1; });
            host_timer_set_frequency(timer, 600);
            host_timer_start(timer);
        }
        clip_play_speaker("HEAD.DP2", "HEAD");
        // Released before TearDown() stops the host; -1 means that this case had no timer.
        if (timer >= 0) host_timer_release(timer);
        uint32_t drawn = clip_frames_drawn - before;
        if (c.stops)
            EXPECT_LE(drawn, 2u) << c.what;
        else
            EXPECT_GE(drawn, 14u) << c.what;
        EXPECT_EQ(key_queue_count(), 0) << c.what;
        TearDown();
    }
}

// Most of these clips break a single rule. With w x h = 256, the three buffers need 3 x 256 + 20 =
// 788 bytes, so 787 is refused and 788 gets as far as unpacking. The header takes 4 + 768 + 4 + 4
// = 780 bytes, so 100 is too short. A run past the frame is no fault: it is dropped, nothing is
// logged and the frame still counts.
TEST_F(PlayerTest, DamagedClipsAreRefusedAndNothingIsWrittenOutsideTheBuffers) {
    const uint32_t w = 16, h = 16, wh = w * h;
    // Unpacks to 8 + 264 + 10248 + 4 = 10524 bytes, far more than the whole 788-byte area of its
    // case.
    std::string past_c = record(run(0, pixels(wh, 3)) + run(0, pixels(40 * wh, 4)) + end_of_runs());
    std::string too_big;
    // The 257 bytes really are there, so only the w x h limit can refuse this record.
    put32(too_big, wh + 1);
    too_big += pixels(wh + 1, 1);
    std::string past_entry;
    // 64 is within the limit of 256, but just 10 bytes follow. The good frame before it is drawn
    // first, hence shown = true.
    put32(past_entry, 64);
    past_entry += pixels(10, 1);
    struct Case {
        const char* what;
        std::string clip;
        uint32_t area;
        const char* log; // empty: nothing logged
        bool shown;      // frames were drawn before the fault
    };
    const Case cases[] = {
        {"no frames", clip_bytes(0, w, h, {whole_frame(w, h, 1)}), 1267400, "0 frames of 16 x 16", false},
        {"a negative frame count", clip_bytes(-3, w, h, {whole_frame(w, h, 1)}), 1267400, "-3 frames", false},
        {"width 0", clip_bytes(1, 0, h, {whole_frame(w, h, 1)}), 1267400, "1 frames of 0 x 16", false},
        {"three buffers larger than the memory", clip_bytes(1, w, h, {whole_frame(w, h, 1)}), 3 * wh + 19,
         "1 frames of 16 x 16", false},
        {"shorter than its header", std::string(100, '\1'), 1267400, "shorter than its header", false},
        {"a packed size past the entry", clip_bytes(2, w, h, {whole_frame(w, h, 1), past_entry}), 1267400,
         "a frame of 64 packed bytes", true},
        {"a packed size above w x h", clip_bytes(1, w, h, {too_big}), 1267400, "a frame of 257 packed bytes",
         false},
        {"change data larger than its buffer", clip_bytes(1, w, h, {past_c}), 3 * wh + 20, "does not unpack",
         false},
        {"a run past the frame", clip_bytes(1, w, h, {record(run(wh - 2, "abcdef") + end_of_runs())}),
         1267400, "", true},
    };
    for (const Case& c : cases) {
        speaker = {{"HEAD", c.clip}, {"HEAD.DP2", speech_wav(0.3)}};
        area_size = c.area;
        // Must come before start(), which hands this pointer and size to the player. The guard
        // begins at area_size, so a smaller area moves it down with it.
        memory.assign(area_size + GUARD, 0xA5);
        start();
        uint32_t before = clip_frames_drawn;
        clip_play_speaker("HEAD.DP2", "HEAD");
        EXPECT_TRUE(guard_intact()) << c.what;
        std::string log = error_log();
        if (*c.log)
            EXPECT_NE(log.find(c.log), std::string::npos) << c.what << ": " << log;
        else
            EXPECT_EQ(log, "") << c.what;
        EXPECT_EQ(clip_frames_drawn > before, c.shown) << c.what;
        EXPECT_EQ(speech_stream, 0) << c.what << ": the speech is closed";
        TearDown();
        // The directory lasts for the whole test, so old log text would otherwise reach the next
        // case's check.
        dir.write("TARNVALE.ERR", "");
    }
}

// Flag bits are used from the lowest up. A reference holds a 12-bit position and a length less 3:
// EE F0 is position 0xFEE = 4078 with 0 + 3 bytes, and 00 01 is position 0 with 1 + 3 bytes. In
// total 2 + 3 + 4 = 9.
TEST(ClipLzss, LiteralsAndReferencesIntoTheRing) {
    // Flags 0000 0011: two literals, then two references. The first points at 4078,
    // where the literals went, for three bytes (overlapping its own output); the
    // second at position 0 of the ring, still spaces, for four.
    const uint8_t src[] = {0x03, 'A', 'B', 0xEE, 0xF0, 0x00, 0x01};
    uint8_t out[16] = {};
    EXPECT_EQ(clip_lzss_decode(src, out, sizeof src, sizeof out), 9u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 9), "ABABA    ");
    // Room for the two literals and two of the first reference's three bytes, so the output limit
    // also holds inside a reference.
    uint8_t small[4] = {};
    EXPECT_EQ(clip_lzss_decode(src, small, sizeof src, sizeof small), 4u) << "stops at its capacity";
    // Four source bytes are the flags, A, B and half a reference, which yields nothing.
    EXPECT_EQ(clip_lzss_decode(src, out, 4, sizeof out), 2u) << "a reference cut off by the source's end";
}

} // namespace

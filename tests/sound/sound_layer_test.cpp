/*
 * Checks the sound layer from driver start-up through effects, menu music and CD tracks to
 * streamed speech, on a headless host. Apart from the start-up and name-format tests, each test
 * calls start() with the files it needs already written, then makes sound calls and compares
 * globals, host handles, log text or rendered frames with expected values. Handles, slots and
 * countdowns are shared global state, so the order of calls within a test matters: an expected
 * handle index follows from the plays before it.
 */
#include "gamedata/config.h"
#include "gamedata/loaders.h"
#include "gamedata/sound_link.h"
#include "gamedata/tables.h"
#include "platform/rng.h"
#include "platform/sound_entries.h"
#include "tests/sound/sound_fixture.h"

using namespace soundtest;

namespace {
class SoundLayer : public SoundFixture {};

} // namespace

// Does its own set-up instead of calling start(), because every case needs a fresh directory with
// its own pair of driver files. TearDown still runs afterwards, so sound_shutdown and the tick
// clean-up must cope with being called when there is nothing left to release.
TEST_F(SoundLayer, StartupLinesByDriverFile) {
    struct Case {
        const char* dig; // DIG.INI, nullptr for none
        const char* mdi; // MDI.INI, nullptr for none
        int ready;
        const char* digi_line;
        const char* midi_line;
    };
    // A driver of "none" must print the same line as a missing file, while an unknown driver gives
    // the error line. The third case also requires that a comment line and spaces around the
    // equals sign are accepted. A null midi_line skips the MIDI checks for that case.
    const Case cases[] = {
        {nullptr, nullptr, 0, " ■ no digi card specified (run setup.bat)\n",
         " ■ no midi card specified (run setup.bat)\n"},
        {"driver=sdl\n", "driver=none\n", 1, " ■ sound card for playing sound effects was found\n",
         " ■ no midi card specified (run setup.bat)\n"},
        {"; chosen by the set-up\ndriver = silent\n", nullptr, 1,
         " ■ sound card for playing sound effects was found\n",
         " ■ no midi card specified (run setup.bat)\n"},
        {"driver=gus\n", "driver=opl3\n", 0, " ■ error initializing specified sound card !!!!\n",
         " ■ error initializing specified midi card !!!!\n"},
        {"driver=none\n", nullptr, 0, " ■ no digi card specified (run setup.bat)\n", nullptr},
    };
    for (const Case& c : cases) {
        tvtest::TempDir d;
        if (c.dig) d.write("DRIVERS/DIG.INI", c.dig);
        if (c.mdi) d.write("DRIVERS/MDI.INI", c.mdi);
        tvtest::start_headless(d.path());
        testing::internal::CaptureStdout();
        sound_init();
        std::string out = testing::internal::GetCapturedStdout();
        SCOPED_TRACE(c.dig ? c.dig : "(no DIG.INI)");
        EXPECT_EQ(digital_ready, c.ready);
        EXPECT_EQ(midi_ready, 0);
        EXPECT_NE(out.find(c.digi_line), std::string::npos) << out;
        if (c.midi_line) {
            EXPECT_NE(out.find(c.midi_line), std::string::npos) << out;
        }
        EXPECT_NE(out.find(" ■ initializing timer service\n"), std::string::npos);
        // The midi line comes first, the timer last.
        if (c.midi_line) {
            EXPECT_LT(out.find(c.midi_line), out.find(c.digi_line));
        }
        const std::string timer = " ■ initializing timer service\n";
        // The last timer line must end exactly where the output ends, so nothing may be printed
        // after it.
        EXPECT_EQ(out.rfind(timer) + timer.size(), out.size());
        EXPECT_EQ(slow_countdowns[CD_POLL_COUNTDOWN], 444);
        // Handles are checked only where the digital driver started; the other cases promise
        // nothing about them.
        if (c.ready) {
            EXPECT_GE(special_sample, 0);
            for (int h : effect_samples) EXPECT_GE(h, 0);
        }
        sound_shutdown();
    }
}

TEST_F(SoundLayer, TheTickRoutineRuns600TimesASecond) {
    start();
    // Starts the tick count afresh, so the start-up work done by start() does not fall inside the
    // measured second.
    tick_reset();
    uint64_t t0 = host_time_ns();
    uint32_t fast0 = fast_ticks, idle0 = idle_ticks;
    while (host_time_ns() - t0 < 1000000000ull) host_yield();
    // One second of the virtual clock: 600 calls, every seventh a game tick.
    EXPECT_NEAR(double(fast_ticks - fast0), 600.0, 1.0);
    // 600 / 7 is about 85.7, so the tolerance of 1 accepts 85 or 86 game ticks, depending on where
    // in the group of seven the second begins.
    EXPECT_NEAR(double(idle_ticks - idle0), 600.0 / 7, 1.0);
}

// Six plays over five handles. Each sample starts with its own byte, 0x80 to 0x85, so the first
// byte of a slot tells which sample was loaded there last. The names are stored in capitals and
// played in small letters, which also checks that lookup ignores case.
TEST_F(SoundLayer, EffectHandlesRotateAndMissingSamplesDoNotAdvance) {
    for (int i = 0; i < 6; ++i) samples["FX" + std::to_string(i)] = filled(100 + i, char(0x80 + i));
    start();
    ASSERT_EQ(digital_ready, 1);
    const int want[] = {0, 1, 2, 3, 4, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(next_effect_sample, want[i]);
        int h = effect_samples[want[i]];
        sound_play(("fx" + std::to_string(i)).c_str());
        EXPECT_EQ(host_sample_status(h), HOST_SAMPLE_PLAYING) << i;
        // Handle and slot share one index: a handle must play from its own slot, or loading the
        // next effect would overwrite data that is still sounding.
        EXPECT_EQ(host_sample_address(h), sound_effect_slots[want[i]]);
        EXPECT_EQ(sound_effect_slots[want[i]][0], uint8_t(0x80 + i))
            << "the slot holds the sample just played";
    }
    // The sixth took handle 0 over: the first sample's data is gone.
    EXPECT_EQ(next_effect_sample, 1);
    // A missing or empty name must leave the index alone; otherwise a failed play would use up a
    // turn and cut off an older effect sooner.
    sound_play("NOSUCH");
    EXPECT_EQ(next_effect_sample, 1);
    sound_play_pan_volume("NOSUCH", 10, 10);
    EXPECT_EQ(next_effect_sample, 1);
    sound_play("");
    EXPECT_EQ(next_effect_sample, 1);
}

TEST_F(SoundLayer, FormatFromName) {
    struct Case {
        const char* name;
        int32_t format;
    };
    // The expected values fit two independent tests on the name: 0 if the first character is 8 and
    // 1 if not, plus 2 if the second is a capital S. So XS is 1 + 2 = 3, S8 is 1, and the small s
    // in 8sHUM adds nothing. An empty name gives 1.
    const Case cases[] = {{"8SBOOM", 2}, {"16CLICK", 1}, {"8sHUM", 0}, {"S8", 1},
                          {"XS", 3},     {"8", 0},       {"", 1}};
    for (const Case& c : cases) EXPECT_EQ(sound_type_from_name(c.name), c.format) << c.name;
}

// The slot limit is 50000 bytes inclusive: FIT fills a slot exactly and BIG is one byte over. BIG
// holds nonzero bytes, so a slot that still starts with 0 shows that the size was checked before
// any data was copied.
TEST_F(SoundLayer, OversizedSampleIsRefusedBeforeReading) {
    samples["BIG"] = filled(50001, 1);
    samples["FIT"] = filled(50000, 2);
    samples["HUGE"] = filled(60000, 1);
    start();
    sound_play_pan_volume("BIG", 64, 100);
    EXPECT_EQ(next_effect_sample, 0);
    EXPECT_EQ(sound_effect_slots[0][0], 0) << "nothing read into the slot";
    EXPECT_NE(error_log().find("Too big sample size - sample: BIG"), std::string::npos);
    sound_play("HUGE");
    EXPECT_EQ(next_effect_sample, 0);
    EXPECT_EQ(error_log().find("HUGE"), std::string::npos) << "only the positional play logs it";
    sound_play("FIT");
    EXPECT_EQ(next_effect_sample, 1);
    // The last byte of the slot proves the whole sample was read, not just its start.
    EXPECT_EQ(sound_effect_slots[0][49999], 2);
    EXPECT_EQ(sound_effect_slots[1][0], 0) << "a full slot does not spill into the next";
}

TEST_F(SoundLayer, OverrideAndPanVolume) {
    samples["A"] = filled(10, 0);
    start();
    sound_play_pan_volume("A", 20, 30);
    EXPECT_EQ(host_sample_pan(effect_samples[0]), 20);
    EXPECT_EQ(host_sample_volume(effect_samples[0]), 30);
    EXPECT_EQ(host_sample_rate(effect_samples[0]), 11025);
    // The override replaces the volume passed by the caller, 99 instead of 30, until -1 lifts it.
    // The three plays use handles 0, 1 and 2 in turn, which is why each check looks at a different
    // handle.
    sound_set_volume_override(99);
    sound_play_pan_volume("A", 20, 30);
    EXPECT_EQ(host_sample_volume(effect_samples[1]), 99);
    sound_set_volume_override(-1);
    sound_play("A");
    EXPECT_EQ(host_sample_volume(effect_samples[2]), 127);
    EXPECT_EQ(host_sample_pan(effect_samples[2]), 64);
}

TEST_F(SoundLayer, NoDriverMeansNothingHappens) {
    samples["A"] = filled(10, 0);
    // An empty dig_ini makes start() write no DIG.INI, so this must come before it.
    dig_ini.clear();
    start();
    EXPECT_EQ(digital_ready, 0);
    sound_play("A");
    EXPECT_EQ(next_effect_sample, 0);
    music_start_menu_loop();
    EXPECT_EQ(clip_open_speech("SPEAKER", "S_OVER.DP2"), 0);
    sound_init_distances(640, 480, 100);
    int32_t pan = -1, vol = -1;
    // The source is on the listener's own cell and the distances are set up, so range cannot be
    // the reason for the 0; only the absent driver can.
    EXPECT_EQ(sound_pan_volume_at(0, 0, &pan, &vol), 0);
    uint32_t before = rng_get_state();
    sound_play_random_ambience(0, 0);
    EXPECT_EQ(rng_get_state(), before) << "no digital driver, no draw";
}

TEST_F(SoundLayer, FailedAreaAllocationsPlayNothing) {
    samples["A"] = filled(10, 0);
    start();
    // start() has already allocated the areas, so they are freed first. The failures are armed
    // between the free and the new allocation, and the assertion on slot 0 confirms that they took
    // effect.
    tick_unlock_and_free();
    host_sound_mem_fail_next(5);
    tick_lock_and_alloc();
    ASSERT_EQ(sound_effect_slots[0], nullptr);
    sound_play("A");
    sound_play_pan_volume("A", 1, 1);
    EXPECT_EQ(next_effect_sample, 0);
    sound_load_env_sample("A");
    EXPECT_EQ(env_sample_count, 0);
    sound_start_long_sample("A", 0, 0, 0);
    EXPECT_EQ(long_sample_playing, 0);
}

TEST_F(SoundLayer, FreeingAnAreaEndsItsVoices) {
    samples["A"] = filled(1000, 0);
    start();
    // Nothing is rendered before the free, so the sample is still playing and only the free itself
    // can end it.
    sound_play("A");
    ASSERT_EQ(host_sample_status(effect_samples[0]), HOST_SAMPLE_PLAYING);
    tick_unlock_and_free();
    EXPECT_EQ(host_sample_status(effect_samples[0]), HOST_SAMPLE_DONE);
    render(64); // reads nothing freed (the sanitizer build would say so)
    // Allocates again so that the free in TearDown has a matching allocation.
    tick_lock_and_alloc();
}

// ---- music ----

namespace {
// Gives neighbouring frames and the two channels different values, so a skipped frame or swapped
// channels show up: ramp(2, 2, 100) is 100, 1100, 103, 1103. Ramps of 11025 frames pass 32767 and
// wrap, which is harmless because their tests do not compare sample values.
std::vector<int16_t> ramp(int frames, int channels, int16_t base) {
    std::vector<int16_t> v;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) v.push_back(int16_t(base + i * 3 + c * 1000));
    return v;
}
} // namespace

TEST_F(SoundLayer, MenuLoopPlaysTheOpeningOnceThenLoopsTheSecondPart) {
    std::vector<int16_t> m0 = ramp(7, 2, 100), m1 = ramp(5, 2, -2000);
    samples["MAINM0"] = pcm16(m0);
    samples["MAINM1"] = pcm16(m1);
    start();
    music_start_menu_loop();
    ASSERT_EQ(host_sample_status(special_sample), HOST_SAMPLE_PLAYING);
    // Seven opening frames and three rounds of the five-frame loop, 22 in all. Stopping exactly at
    // the end of a round is what lets the render after the resume equal m1 from its first frame.
    std::vector<int16_t> out = render(7 + 5 * 3);
    std::vector<int16_t> want = m0;
    for (int k = 0; k < 3; ++k) want.insert(want.end(), m1.begin(), m1.end());
    EXPECT_EQ(out, want);

    // Pause keeps the position; resume reloads and continues from it.
    uint32_t pos = host_sample_position(special_sample);
    music_pause_menu_loop();
    std::vector<int16_t> silent = render(4);
    EXPECT_EQ(silent, std::vector<int16_t>(8, 0));
    EXPECT_EQ(host_sample_position(special_sample), pos);
    // Overwrites both parts in the shared memory, so the resume passes only if it loads them again
    // from the archive.
    std::fill(menu_area.begin(), menu_area.end(), 0x55); // the battle used the memory
    music_resume_menu_loop();
    EXPECT_EQ(host_sample_position(special_sample), pos);
    out = render(5);
    EXPECT_EQ(out, m1);
    music_end_menu_loop();
    EXPECT_EQ(host_sample_status(special_sample), HOST_SAMPLE_DONE);
}

TEST_F(SoundLayer, MenuLoopVolumeAndRefusals) {
    samples["MAINM0"] = pcm16(ramp(4, 2, 0));
    samples["MAINM1"] = pcm16(ramp(4, 2, 0));
    start();
    int32_t vol = 77;
    // The layer gets a pointer, and the start must take the volume it finds there.
    sound_world.big_map_music_volume = &vol;
    music_start_menu_loop();
    EXPECT_EQ(host_sample_volume(special_sample), 77);
    music_set_menu_loop_volume(12);
    EXPECT_EQ(host_sample_volume(special_sample), 12);

    // Two parts larger than the table's memory are refused and logged.
    music_end_menu_loop();
    // Each part is 4 frames of 2 channels at 2 bytes, 16 bytes. Either would fit in 20 alone, so
    // the refusal has to come from the sum of 32.
    sound_world.menu_loop_area_size = 20;
    music_start_menu_loop();
    EXPECT_EQ(host_sample_status(special_sample), HOST_SAMPLE_DONE);
    EXPECT_NE(error_log().find("MAINM0"), std::string::npos);
}

TEST_F(SoundLayer, MusicPlayStartsTracksAndNoneStops) {
    // 11025 frames at 11025 Hz last one second, from which the expected range end below follows.
    cd.write("CDAUDIO/TRACK02.WAV", make_wav(2, 16, 11025, pcm16(ramp(11025, 2, 0))));
    start();
    SoundMusicEntry entries[2] = {};
    std::strcpy(entries[0].name, "Battle1");
    entries[0].cd_track = 2;
    std::strcpy(entries[1].name, "Quiet");
    entries[1].cd_track = 9; // no such track file
    int32_t count = 2;
    sound_world.music_entries = entries;
    sound_world.music_count = &count;
    ASSERT_NE(cd_audio, 0);

    music_play("BATTLE1", 0);
    EXPECT_EQ(cd_playing, 1);
    // A range position is the track number times 1000000 plus milliseconds, so track 2 with one
    // second of sound runs from 2000000 to 2001000.
    EXPECT_EQ(cd_range_start, 2000000u);
    EXPECT_EQ(cd_range_end, 2001000u);
    EXPECT_EQ(host_cd_status(cd_audio), HOST_CD_PLAYING);

    for (const char* silence : {"none", "", "NoNe"}) {
        // Starts the track again for every spelling, so each one has something to stop.
        music_play("BATTLE1", 0);
        music_play(silence, 0);
        EXPECT_EQ(cd_playing, 0) << silence;
        EXPECT_EQ(cd_range_start, 0u);
        EXPECT_NE(host_cd_status(cd_audio), HOST_CD_PLAYING);
    }
    // A track without its file is silent and nothing fails.
    music_play("quiet", 0);
    EXPECT_EQ(cd_playing, 0);
    music_set_volume(40);
    EXPECT_EQ(host_cd_volume(cd_audio), 40);
}

// A replay needs three things at once: the countdown at zero, the game's own playing mark, and a
// CD that has stopped by itself. The steps below take these away one at a time, setting the
// countdown by hand instead of waiting for ticks.
TEST_F(SoundLayer, PollReloadsAndReplaysOnlyWhenTheTrackStopped) {
    cd.write("CDAUDIO/TRACK03.WAV", make_wav(2, 16, 11025, pcm16(ramp(100, 2, 0))));
    start();
    music_start_cd(3);
    ASSERT_EQ(cd_playing, 1);
    EXPECT_EQ(slow_countdowns[CD_POLL_COUNTDOWN], 444);

    // Countdown running: nothing.
    slow_countdowns[CD_POLL_COUNTDOWN] = 5;
    // The track has only 100 frames, so 200 run past its end.
    render(200); // the track ends
    ASSERT_EQ(host_cd_status(cd_audio), HOST_CD_STOPPED);
    music_poll_cd();
    EXPECT_EQ(slow_countdowns[CD_POLL_COUNTDOWN], 5);
    EXPECT_EQ(host_cd_status(cd_audio), HOST_CD_STOPPED);

    // Run out: reload 444 and replay the stopped range.
    slow_countdowns[CD_POLL_COUNTDOWN] = 0;
    music_poll_cd();
    EXPECT_EQ(slow_countdowns[CD_POLL_COUNTDOWN], 444);
    EXPECT_EQ(host_cd_status(cd_audio), HOST_CD_PLAYING);

    // Still playing: no restart (the position goes on).
    render(10);
    uint32_t pos = host_cd_position(cd_audio);
    slow_countdowns[CD_POLL_COUNTDOWN] = 0;
    music_poll_cd();
    EXPECT_EQ(host_cd_position(cd_audio), pos);

    // Paused by the game: not marked playing, so no replay; resume continues.
    music_pause_cd();
    EXPECT_EQ(cd_playing, 0);
    slow_countdowns[CD_POLL_COUNTDOWN] = 0;
    music_poll_cd();
    EXPECT_EQ(host_cd_status(cd_audio), HOST_CD_PAUSED);
    music_resume_cd();
    EXPECT_EQ(cd_playing, 1);
    EXPECT_EQ(host_cd_status(cd_audio), HOST_CD_PLAYING);
    EXPECT_EQ(host_cd_position(cd_audio), pos);

    music_stop_cd();
    EXPECT_EQ(cd_playing, 0);
    // Stopping also clears the range, so the poll that follows has nothing to replay.
    EXPECT_EQ(cd_range_start, 0u);
    slow_countdowns[CD_POLL_COUNTDOWN] = 0;
    music_poll_cd();
    EXPECT_EQ(host_cd_status(cd_audio), HOST_CD_STOPPED);
}

TEST_F(SoundLayer, SpeechStreamPlaysAnArchiveEntryToItsEnd) {
    std::vector<int16_t> speech = ramp(3000, 1, 10);
    // The second entry is filled with 0x7F, so reading past the speech would give loud samples of
    // 32639 instead of silence.
    std::map<std::string, Bytes> speaker = {{"S_OVER.DP2", make_wav(1, 16, 11025, pcm16(speech))},
                                            {"ZZZ", filled(5000, 0x7F)}};
    dir.write("DATA/SPEAKER.FS", tvtest::build_fs(speaker));
    start();
    EXPECT_EQ(clip_open_speech("SPEAKER", "missing"), 0);
    ASSERT_EQ(clip_open_speech("SPEAKER", "s_over.dp2"), 1);
    EXPECT_EQ(clip_speech_playing(), 1);
    std::vector<int16_t> got;
    // The stream is serviced before each block of 100 frames. The 3000 frames need at least 30
    // rounds; the limit of 40 keeps a stream that never ends from hanging the test.
    for (int k = 0; k < 40 && clip_speech_playing(); ++k) {
        clip_service_speech();
        std::vector<int16_t> part = render(100);
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(clip_speech_playing(), 0);
    // Mono to both sides, then silence: nothing of the entry behind it is read.
    ASSERT_GE(got.size(), speech.size() * 2);
    for (size_t i = 0; i < speech.size(); ++i) {
        ASSERT_EQ(got[2 * i], speech[i]) << i;
        ASSERT_EQ(got[2 * i + 1], speech[i]) << i;
    }
    for (size_t i = speech.size() * 2; i < got.size(); ++i) ASSERT_EQ(got[i], 0) << i;
    clip_close_speech();
    EXPECT_EQ(speech_stream, 0);
}

TEST_F(SoundLayer, SpeechReadsOnlyItsEntryWhateverItsHeaderSays) {
    std::vector<int16_t> speech = ramp(500, 1, 10);
    Bytes wav = make_wav(1, 16, 11025, pcm16(speech));
    // A data length far past the entry: the next entry's bytes must not be heard.
    wav[40] = char(0xA0);
    wav[41] = char(0x86);
    wav[42] = char(0x01);
    wav[4] = wav[5] = wav[6] = char(0x7F);
    std::map<std::string, Bytes> speaker = {{"S_BAD.DP2", wav}, {"T", filled(20000, 0x7F)}};
    dir.write("DATA/SPEAKER.FS", tvtest::build_fs(speaker));
    samples["A"] = filled(10, 0);
    start();
    ASSERT_EQ(clip_open_speech("SPEAKER", "S_BAD.DP2"), 1);
    // The stream must keep its own place in its archive rather than rely on whichever one is
    // current.
    sound_entry_size("SAMPLES", "A"); // another archive made current: the stream reads on
    std::vector<int16_t> got;
    for (int k = 0; k < 40 && clip_speech_playing(); ++k) {
        clip_service_speech();
        std::vector<int16_t> part = render(100);
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(clip_speech_playing(), 0);
    ASSERT_GE(got.size(), speech.size() * 2);
    for (size_t i = 0; i < speech.size(); ++i) ASSERT_EQ(got[2 * i], speech[i]) << i;
    for (size_t i = speech.size() * 2; i < got.size(); ++i) ASSERT_EQ(got[i], 0) << i;
}

TEST_F(SoundLayer, DefinitionTablesThroughTheConnection) {
    cd.write("CDAUDIO/TRACK05.WAV", make_wav(2, 16, 11025, pcm16(ramp(11025, 2, 0))));
    start();
    // Must follow start(), which resets sound_world and would drop the connection.
    gamedata_connect_sound();
    std::strcpy(music_entries[0].name, "March");
    music_entries[0].cd_track = 5;
    music_count = 1;
    music_on = 1;
    music_play("MARCH", 0);
    EXPECT_EQ(cd_playing, 1);
    EXPECT_EQ(cd_range_start, 5000000u);
    music_stop();
    music_on = 0; // the switch off: the MIDI branch, which has no driver here
    music_play("MARCH", 0);
    EXPECT_EQ(cd_playing, 0);
    music_on = 1;
    // These compare addresses, not text: the layer must see the definition tables themselves, so
    // names loaded later reach it without connecting again.
    EXPECT_EQ(sound_world.a_sound_names, a_sound_names);
    EXPECT_EQ(sound_world.s_sound_names[1], s_sound_names[1][0]);
    EXPECT_EQ(sound_world.big_map_music_volume, &big_map_music_volume);
    // The definition tables are globals that TearDown does not reset, so the test empties what it
    // filled.
    music_count = 0;
    music_entries[0] = MusicEntry{};
}

// Every file here is refused: an impossible chunk size, an unsupported sample width, no format
// chunk, a wrong signature, and a header cut off after 30 bytes.
TEST_F(SoundLayer, BrokenTrackFilesAreSilence) {
    Bytes good = make_wav(2, 16, 11025, pcm16(ramp(100, 2, 0)));
    Bytes wraps = good;
    // The chunk's contents start at offset 20; adding this size in 32 bits would wrap to 19 and
    // send a reader backwards.
    wraps[16] = wraps[17] = wraps[18] = wraps[19] = char(0xFF); // fmt chunk size FFFFFFFFh
    Bytes bits24 = good;
    bits24[34] = 24;
    Bytes no_fmt = "RIFF";
    // Counts what follows the size field: WAVE, data and the data length, 4 bytes each.
    put32(no_fmt, 12);
    no_fmt += "WAVEdata";
    put32(no_fmt, 0);
    const Bytes files[] = {wraps, bits24, no_fmt, "RIFX", good.substr(0, 30)};
    for (int i = 0; i < 5; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "CDAUDIO/TRACK%02d.WAV", 10 + i);
        cd.write(name, files[i]);
    }
    start();
    for (int i = 0; i < 5; ++i) {
        music_start_cd(10 + i);
        EXPECT_EQ(cd_playing, 0) << i;
        // Rendering after each refusal checks that mixing still works with no track loaded.
        render(50);
    }
}

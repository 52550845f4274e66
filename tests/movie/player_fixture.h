// A game directory with MOVIE and SPEAKER archives, the screen in 640 x 480, the
// keyboard and the sound layer on the silent driver: what the players need.
#pragma once
#include "datakit/media/clip_writer.h"
#include "datakit/media/smacker_writer.h"
#include "host/audio.h"
#include "host/timer.h"
#include "host/vesa.h"
#include "platform/archive.h"
#include "platform/keyboard.h"
#include "platform/log.h"
#include "platform/movie.h"
#include "platform/palette.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/tick.h"
#include "tests/support/archive_builder.h"
#include "tests/support/game_dir.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace movietest {

inline void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

// A mono 16-bit 11025 Hz RIFF WAVE of the given length, a quiet square wave.
inline std::string speech_wav(double seconds) {
    std::string pcm;
    size_t frames = size_t(seconds * 11025);
    for (size_t i = 0; i < frames; ++i) {
        int16_t v = (i / 25) % 2 ? 2000 : -2000;
        pcm.push_back(char(uint16_t(v) & 0xFF));
        pcm.push_back(char(uint16_t(v) >> 8));
    }
    std::string b = "RIFF";
    put32(b, uint32_t(36 + pcm.size()));
    b += "WAVEfmt ";
    put32(b, 16);
    b += std::string("\x01\x00\x01\x00", 4);
    put32(b, 11025);
    put32(b, 22050);
    b += std::string("\x02\x00\x10\x00", 4);
    b += "data";
    put32(b, uint32_t(pcm.size()));
    return b + pcm;
}

// A clip from its header numbers and raw frame records (each: the packed size and bytes).
inline std::string clip_bytes(int32_t n, uint32_t w, uint32_t h, const std::vector<std::string>& records,
                              uint8_t palette_value = 40) {
    std::string s;
    put32(s, uint32_t(n));
    s += std::string(768, char(palette_value));
    put32(s, w);
    put32(s, h);
    for (const std::string& r : records) s += r;
    return s;
}

// A frame record of change data: the bounds and the run list given.
inline std::string record(const std::string& runs) {
    std::string plain(8, '\0');
    plain += runs;
    std::string packed = tvtest::packed(plain);
    std::string r;
    put32(r, uint32_t(packed.size()));
    return r + packed;
}
inline std::string unchanged_record() {
    return std::string(4, '\0');
}
inline std::string run(uint32_t skip, const std::string& pixels) {
    std::string r;
    put32(r, skip);
    put32(r, uint32_t(pixels.size()));
    return r + pixels;
}
inline std::string end_of_runs() {
    return std::string(4, '\xFF');
}

using Palette6 = std::array<uint8_t, 768>;

inline Palette6 grey_palette() {
    Palette6 p{};
    for (int i = 0; i < 768; ++i) p[size_t(i)] = uint8_t((i / 3) & 63);
    return p;
}

inline std::string movie_bytes(const SmkSource& s) {
    std::string out, error;
    EXPECT_TRUE(smk_write(s, out, error)) << error;
    return out;
}

// A still movie of frames x w x h in one colour.
inline SmkSource still_movie(uint32_t w, uint32_t h, size_t frames, uint8_t colour) {
    SmkSource s;
    s.width = w, s.height = h, s.frame_rate = -6667;
    s.frames.assign(frames, std::vector<uint8_t>(size_t(w) * h, colour));
    s.palettes.assign(frames, grey_palette());
    return s;
}

class PlayerTest : public ::testing::Test {
  protected:
    tvtest::TempDir dir;
    std::map<std::string, std::string> movies, speaker;
    bool digital_driver = true;
    // The clip memory with guard bytes behind it.
    enum : uint32_t { GUARD = 4096 };
    std::vector<uint8_t> memory = std::vector<uint8_t>(1267400 + GUARD, 0xA5);
    uint32_t area_size = 1267400;

    void start() {
        dir.write("DATA/MOVIE.FS", tvtest::build_fs(movies));
        dir.write("DATA/SPEAKER.FS", tvtest::build_fs(speaker));
        if (digital_driver)
            dir.write("DRIVERS/DIG.INI", "driver=silent\nrate=11025\n");
        else
            std::filesystem::remove(dir.file("DRIVERS/DIG.INI"));
        archive_close_current();
        tvtest::start_headless(dir.path());
        screen_reset_state();
        ASSERT_EQ(screen_detect_vesa(), 0);
        ASSERT_EQ(screen_set_mode(SCREEN_MODE_640), 1);
        screen_set_resolution(SCREEN_MODE_640, screen_vbe_total_memory());
        display_page = 0;
        screen_apply_page(0);
        key_reset_for_tests();
        ASSERT_EQ(key_install(), 1);
        tick_reset();
        testing::internal::CaptureStdout();
        sound_init();
        testing::internal::GetCapturedStdout();
        tick_lock_and_alloc();
        clip_memory = {memory.data(), area_size};
        left_click.latched = 0;
        right_click.latched = 0;
    }
    void TearDown() override {
        archive_close_current();
        tick_unlock_and_free();
        sound_shutdown();
        key_reset_for_tests();
        clip_memory = ClipMemory{};
        host_stop();
    }
    bool guard_intact() const {
        for (uint32_t i = area_size; i < memory.size(); ++i)
            if (memory[i] != 0xA5) return false;
        return true;
    }
    static std::vector<uint8_t> screen() {
        return std::vector<uint8_t>(host_vesa_memory(), host_vesa_memory() + 640 * 480);
    }
    static uint8_t pixel(int x, int y) { return host_vesa_memory()[y * 640 + x]; }
    std::string error_log() const { return dir.read("TARNVALE.ERR"); }
    // Paints the visible page so a test can see whether a player cleared it.
    static void paint_screen(uint8_t c) {
        std::vector<uint8_t> fill(640 * 480, c);
        screen_put_rect(0, 0, 640, 480, fill.data(), 640);
    }
};

} // namespace movietest

// A game directory with a SAMPLES archive, driver files and a CD, and the sound
// layer started on the silent driver.
#pragma once
#include "host/audio.h"
#include "platform/archive.h"
#include "platform/sound.h"
#include "platform/sound_pos.h"
#include "platform/sound_world.h"
#include "platform/tick.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace soundtest {

using Bytes = std::string;

// Low byte first, whatever the byte order of the machine running the tests.
inline void put16(Bytes& b, uint16_t v) {
    b.push_back(char(v & 0xFF));
    b.push_back(char(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(char((v >> (8 * i)) & 0xFF));
}

// Builds a 44-byte PCM header and appends the samples. The RIFF size leaves out its own first 8
// bytes, hence 36 plus the data. Two channels of 16 bits at 11025 Hz give 44100 bytes a second and
// 4 bytes a frame. Tests patch header bytes by offset, so the layout must stay fixed: sample bits
// at 34, data length at 40.
inline Bytes make_wav(int channels, int bits, int rate, const Bytes& pcm) {
    Bytes b = "RIFF";
    put32(b, uint32_t(36 + pcm.size()));
    b += "WAVEfmt ";
    put32(b, 16);
    put16(b, 1);
    put16(b, uint16_t(channels));
    put32(b, uint32_t(rate));
    put32(b, uint32_t(rate * channels * bits / 8));
    put16(b, uint16_t(channels * bits / 8));
    put16(b, uint16_t(bits));
    b += "data";
    put32(b, uint32_t(pcm.size()));
    return b + pcm;
}

// 16-bit frames from values.
inline Bytes pcm16(const std::vector<int16_t>& v) {
    Bytes b;
    for (int16_t s : v) put16(b, uint16_t(s));
    return b;
}

inline Bytes filled(size_t n, char c) {
    return Bytes(n, c);
}

class SoundFixture : public ::testing::Test {
  protected:
    tvtest::TempDir dir, cd;
    std::map<std::string, Bytes> samples;
    std::string dig_ini = "driver=silent\nrate=11025\n";
    std::vector<uint8_t> menu_area = std::vector<uint8_t>(1267400);

    void write_samples() { dir.write("DATA/SAMPLES.FS", tvtest::build_fs(samples)); }

    // Fill samples and dig_ini before calling this, since the archive and DIG.INI are written
    // here. sound_world is reset and given the menu area before sound_init. Connections a test
    // makes itself belong after this call, or the reset drops them.
    void start() {
        write_samples();
        if (!dig_ini.empty()) dir.write("DRIVERS/DIG.INI", dig_ini);
        archive_close_current(); // the archive of an earlier test's directory
        tvtest::start_headless(dir.path(), cd.path());
        tick_reset();
        sound_world = SoundWorld{};
        sound_world.menu_loop_area = menu_area.data();
        sound_world.menu_loop_area_size = uint32_t(menu_area.size());
        testing::internal::CaptureStdout();
        sound_init();
        startup_text = testing::internal::GetCapturedStdout();
        tick_lock_and_alloc();
    }
    // sound_world is cleared because its pointers may lead to menu_area or to locals of the
    // finished test.
    void TearDown() override {
        archive_close_current();
        tick_unlock_and_free();
        sound_shutdown();
        sound_world = SoundWorld{};
        host_stop();
    }
    std::string error_log() { return dir.read("TARNVALE.ERR"); }

    // Renders n frames and returns them interleaved.
    std::vector<int16_t> render(int frames) {
        // Each frame is two values, so frame i starts at index 2 * i.
        std::vector<int16_t> out(size_t(frames) * 2);
        host_audio_render(out.data(), frames);
        return out;
    }
    std::string startup_text;
};

} // namespace soundtest

// The mixer of the sound library's stand-in, checked sample by sample.
#include "host/audio.h"
#include "tests/support/test_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks the host's mixer by playing small hand-made buffers and comparing the rendered frames
// with values worked out here. The fixture starts a headless host with a silent 11025 Hz driver,
// setting the driver directory and preferences before the install, and stops the host after each
// test. A test readies a voice, sets its pan, volume or loop, starts it and then pulls frames,
// each pull moving the playing voices on. Voices run at the device's rate unless a test changes
// it, so one source frame gives one output frame and values can be compared exactly. Two tests do
// without pulling: one lets the virtual clock drive the mixing, the other an SDL dummy device
// outside the fixture.
class Mixer : public ::testing::Test {
  protected:
    tvtest::TempDir dir;
    void SetUp() override {
        dir.write("DRIVERS/DIG.INI", "driver=silent\nrate=11025\n");
        tvtest::start_headless(dir.path());
        host_audio_set_driver_dir("C:\\DRIVERS");
        host_audio_set_preferences(14, true, true, 11025);
        ASSERT_EQ(host_audio_install_digital(), HOST_DRIVER_OK);
        ASSERT_EQ(host_audio_digital_kind(), HOST_DIGITAL_SILENT);
        ASSERT_EQ(host_audio_device_rate(), 11025);
    }
    void TearDown() override { host_stop(); }
    // Frames are interleaved: frame i has its left side at 2 * i and its right side at 2 * i + 1.
    std::vector<int16_t> render(int frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        host_audio_render(out.data(), frames);
        return out;
    }
    // Returns the voice ready but not started, so the caller can still set pan, volume and loops.
    // The caller keeps the data alive for as long as the voice may play.
    int voice(const void* data, uint32_t bytes, int format) {
        int h = host_sample_allocate();
        host_sample_init(h);
        host_sample_set_address(h, data, bytes);
        host_sample_set_type(h, format);
        host_sample_set_rate(h, 11025);
        return h;
    }
};

// The mixing law: a side's gain is volume x pan gain x master in Q15 of
// 127 x 128 x 127; pan 64 gives both sides 128, and the far side falls
// linearly to 0 at pan 0 or 127.
int32_t scaled(int32_t s, int volume, int pan, int master, bool right) {
    int pg = right ? (pan >= 64 ? 128 : pan * 2) : (pan <= 64 ? 128 : (127 - pan) * 128 / 63);
    // Worked in 64 bits, as the full product, 127 x 128 x 127 x 32768, is far beyond 32. Full
    // settings give g = 32768, which the shift undoes exactly. The shift rounds down, so at volume
    // 64 (g = 16512) 1000 becomes 503 but -1000 becomes -504.
    int64_t g = int64_t(volume) * pg * master * 32768 / (int64_t(127) * 128 * 127);
    return int32_t((int64_t(s) * g) >> 15);
}

} // namespace

TEST_F(Mixer, LoopBlockPlaysTheOpeningOnceAndTheBlockByCount) {
    // 8-bit unsigned: byte b is (b - 128) x 256.
    const uint8_t data[5] = {138, 148, 158, 168, 178};
    int h = voice(data, 5, HOST_FORMAT_8_MONO);
    host_sample_set_pan(h, 0);
    host_sample_set_loop_count(h, 3);
    host_sample_set_loop_block(h, 2, 4);
    host_sample_start(h);
    std::vector<int16_t> out = render(12);
    // The block runs from byte 2 up to but not including byte 4: two opening bytes, three passes
    // of two and the one byte after the block make nine frames. The first is (138 - 128) x 256 =
    // 2560.
    const int idx[] = {0, 1, 2, 3, 2, 3, 2, 3, 4};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(out[2 * i], (data[idx[i]] - 128) * 256) << i;
        EXPECT_EQ(out[2 * i + 1], 0) << "pan 0 is the left side only";
    }
    for (int i = 9; i < 12; ++i) EXPECT_EQ(out[2 * i], 0);
    EXPECT_EQ(host_sample_status(h), HOST_SAMPLE_DONE);
}

TEST_F(Mixer, VoicesAddWithTheirPansVolumesAndTheMaster) {
    const int16_t st[8] = {1000, -1000, 2000, -2000, 3000, -3000, 4000, -4000}; // 4 stereo frames
    const uint8_t mono[3] = {0, 255, 128};
    int a = voice(st, sizeof st, HOST_FORMAT_16_STEREO);
    host_sample_set_volume(a, 100);
    host_sample_set_pan(a, 100);
    host_sample_set_loop_count(a, 0);
    int b = voice(mono, 3, HOST_FORMAT_8_MONO);
    host_sample_set_volume(b, 64);
    host_sample_set_pan(b, 20);
    host_sample_set_loop_count(b, 0);
    host_sample_start(a);
    host_sample_start(b);
    for (int master : {127, 64}) {
        host_digital_set_master_volume(master);
        // Started again for each master volume, so both voices are at their first frame when the
        // comparison begins. Count 0 loops without end, and 12 frames meet every pairing of the
        // 4-frame and the 3-frame loop.
        host_sample_start(a);
        host_sample_start(b);
        std::vector<int16_t> out = render(12);
        for (int i = 0; i < 12; ++i) {
            int fa = i % 4, fb = i % 3;
            int32_t mb = (int32_t(mono[fb]) - 128) * 256;
            // Each voice is scaled and rounded by itself before the sum; scaling a sum could
            // differ by one. Frame 0 at master 127: the stereo voice gives 332 on the left, the
            // mono one -16512, together -16180.
            int32_t l = scaled(st[2 * fa], 100, 100, master, false) + scaled(mb, 64, 20, master, false);
            int32_t r = scaled(st[2 * fa + 1], 100, 100, master, true) + scaled(mb, 64, 20, master, true);
            EXPECT_EQ(out[2 * i], l) << "master " << master << " frame " << i;
            EXPECT_EQ(out[2 * i + 1], r) << "master " << master << " frame " << i;
        }
    }
    // Spot values of the law: centre at full volume is exact; volume 64 halves
    // slightly below; pan 100 keeps the right side whole.
    EXPECT_EQ(scaled(1000, 127, 64, 127, false), 1000);
    EXPECT_EQ(scaled(1000, 64, 64, 127, true), 503);
    EXPECT_EQ(scaled(1000, 127, 100, 127, true), 1000);
    EXPECT_EQ(scaled(1000, 127, 100, 127, false), 421); // 27 x 128 / 63 = 54 of 128
}

TEST_F(Mixer, SumsSaturate) {
    const int16_t loud[2] = {30000, -30000};
    int a = voice(loud, 4, HOST_FORMAT_16_MONO);
    int b = voice(loud, 4, HOST_FORMAT_16_MONO);
    host_sample_start(a);
    host_sample_start(b);
    std::vector<int16_t> out = render(2);
    // 30000 + 30000 is 60000, held at the 16-bit limit; wrapping round would give -5536.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], 32767);
    EXPECT_EQ(out[2], -32768);
    EXPECT_EQ(out[3], -32768);
}

TEST_F(Mixer, StopKeepsThePositionAndResumeContinues) {
    std::vector<int16_t> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[size_t(i)] = int16_t(i * 10);
    int h = voice(ramp.data(), 200, HOST_FORMAT_16_MONO);
    host_sample_start(h);
    render(30);
    host_sample_stop(h);
    EXPECT_EQ(host_sample_status(h), HOST_SAMPLE_STOPPED);
    // The position counts bytes: 30 frames of two bytes each.
    EXPECT_EQ(host_sample_position(h), 60u);
    std::vector<int16_t> out = render(5);
    // A stopped voice adds silence and does not move on, so after the resume the ramp continues at
    // frame 30, with 30 x 10 = 300.
    EXPECT_EQ(out, std::vector<int16_t>(10, 0));
    host_sample_resume(h);
    out = render(3);
    EXPECT_EQ(out[0], 300);
    EXPECT_EQ(out[2], 310);
    EXPECT_EQ(out[4], 320);
    // A new address ends the voice before the old buffer can be read again.
    host_sample_set_address(h, nullptr, 0);
    EXPECT_EQ(host_sample_status(h), HOST_SAMPLE_DONE);
}

TEST_F(Mixer, ResamplesToTheDeviceRate) {
    // A 12025 Hz ramp heard at 11025 Hz: frame i of the output lies at source
    // position i x 12025 / 11025, linearly interpolated.
    std::vector<int16_t> src(2000);
    for (int i = 0; i < 2000; ++i) src[size_t(i)] = int16_t(i * 8);
    int h = voice(src.data(), 4000, HOST_FORMAT_16_MONO);
    host_sample_set_rate(h, 12025);
    host_sample_start(h);
    std::vector<int16_t> out = render(1000);
    for (int i = 0; i < 1000; ++i) {
        // The rates are as 481 to 441, so output frame 441 lies at source frame 481 and should be
        // near 3848.
        double want = i * 12025.0 / 11025.0 * 8.0;
        ASSERT_NEAR(out[2 * size_t(i)], want, 8.0) << i; // one fixed-point step of the ramp
    }
    // The sample's end comes sooner than at its own rate.
    render(1000);
    // 2000 output frames need about 2181 source frames, more than the 2000 there are; the first
    // 1000 needed only about 1091, so the comparison above stayed inside the ramp.
    EXPECT_EQ(host_sample_status(h), HOST_SAMPLE_DONE);
}

TEST_F(Mixer, SilentDriverMixesTheTimeThatPassed) {
    const int16_t one[1] = {1234};
    int h = voice(one, 2, HOST_FORMAT_16_MONO);
    host_sample_set_loop_count(h, 0);
    host_sample_start(h);
    host_audio_capture(true);
    for (int i = 0; i < 600; ++i) host_yield(); // one second of the virtual clock
    int frames = host_audio_captured_frames();
    // 600 yields share 11025 frames, about 18 each, so the tolerance is roughly one yield's worth.
    EXPECT_NEAR(frames, 11025, 20);
    std::vector<int16_t> buf(size_t(frames) * 2);
    EXPECT_EQ(host_audio_take_captured(buf.data(), frames), frames);
    EXPECT_EQ(buf[100], 1234);
    // Taking the frames also removes them from the capture.
    EXPECT_EQ(host_audio_captured_frames(), 0);
    host_audio_capture(false);
}

TEST_F(Mixer, EveryVoiceCanBeTakenAndGiven) {
    int got = 0;
    while (host_sample_allocate() >= 0) ++got;
    // No handle is given back during the count, so this is the whole supply; the loop relies on a
    // negative handle once it runs out.
    EXPECT_EQ(got, 14);
    host_audio_remove_digital();
    EXPECT_EQ(host_sample_allocate(), -1);
}

TEST(MixerDevice, SdlDummyDeviceMixesFromItsOwnThread) {
    tvtest::TempDir dir;
    dir.write("DRIVERS/DIG.INI", "driver=sdl\nrate=22050\n");
    HostOptions o = tvtest::headless_options(dir.path());
    // The headless options are kept but for this one, and the dummy video driver spares the test a
    // real window.
    o.headless = false;
    o.audio_driver = "dummy";
    o.video_driver = "dummy";
    host_stop();
    std::string error;
    ASSERT_TRUE(host_start(o, error)) << error;
    host_audio_set_driver_dir("C:\\DRIVERS");
    ASSERT_EQ(host_audio_install_digital(), HOST_DRIVER_OK);
    ASSERT_EQ(host_audio_digital_kind(), HOST_DIGITAL_SDL);
    EXPECT_GT(host_audio_device_rate(), 0);
    std::vector<int16_t> data(11025, 100);
    int h = host_sample_allocate();
    host_sample_init(h);
    host_sample_set_address(h, data.data(), uint32_t(data.size() * 2));
    host_sample_set_type(h, HOST_FORMAT_16_MONO);
    host_sample_set_rate(h, 11025);
    // Looped without end, so the one second of data cannot run out while the test waits for the
    // device.
    host_sample_set_loop_count(h, 0);
    host_sample_start(h);
    // Changes from this thread while the device mixes (the sanitizer build checks them).
    for (int i = 0; i < 200 && host_sample_position(h) == 0; ++i) {
        host_sample_set_volume(h, i % 128);
        host_sample_set_pan(h, (i * 7) % 128);
        SDL_Delay(5);
    }
    EXPECT_GT(host_sample_position(h), 0u);
    // The voice is ended and the host stopped while data still exists, since the device's thread
    // may be reading it until then.
    host_sample_end(h);
    host_stop();
}

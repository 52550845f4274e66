// The mixer: every playing voice, the speech stream and CD audio summed into
// 16-bit stereo at the device rate, and the silent driver's capture buffer.
#include "host/audio.h"
#include "host/audio_mix.h"

#include <algorithm>
#include <vector>

using namespace host_audio;

namespace {

bool g_capture = false;
std::vector<int16_t> g_captured;
// Two minutes at 44100 Hz, or eight at 11025. A block that would pass the limit is dropped whole.
enum { CAPTURE_MAX_FRAMES = 44100 * 120 };

} // namespace

namespace host_audio {

void render_unlocked(int16_t* out, int frames) {
    // Kept between calls so that its memory is reused, and one per thread, as the SDL callback and
    // direct callers run on different threads.
    static thread_local std::vector<int32_t> buf;
    buf.assign(size_t(frames) * 2, 0);
    // mix_pull divides by the device rate, so without a driver no source is asked and the output
    // is silence.
    if (digital.device_rate > 0) {
        voices_mix(buf.data(), frames);
        stream_mix(buf.data(), frames);
        cd_mix(buf.data(), frames);
        movie_sound_mix(buf.data(), frames);
    }
    // Clipping waits until all sources are summed: two samples of 30000 make 60000 and come out as
    // 32767 instead of wrapping round.
    for (int i = 0; i < frames * 2; ++i) out[i] = sat16(buf[size_t(i)]);
}

void capture_append(const int16_t* frames_data, int frames) {
    if (g_capture && g_captured.size() / 2 + size_t(frames) <= CAPTURE_MAX_FRAMES)
        g_captured.insert(g_captured.end(), frames_data, frames_data + size_t(frames) * 2);
}

void capture_clear() {
    g_captured.clear();
}

} // namespace host_audio

void host_audio_render(int16_t* out, int frames) {
    AudioLock lock;
    render_unlocked(out, frames);
}

void host_audio_capture(bool on) {
    g_capture = on;
    g_captured.clear();
}
int host_audio_take_captured(int16_t* out, int max_frames) {
    int n = std::min<int>(max_frames, int(g_captured.size() / 2));
    std::copy(g_captured.begin(), g_captured.begin() + n * 2, out);
    g_captured.erase(g_captured.begin(), g_captured.begin() + n * 2);
    return n;
}
int host_audio_captured_frames() {
    return int(g_captured.size() / 2);
}

void host_digital_set_master_volume(int volume) {
    AudioLock lock;
    // Takes effect at the next mix for the speech stream and movie sound, which work out their
    // gain on each call.
    digital.master = clamp127(volume);
}
int host_digital_master_volume() {
    return digital.master;
}

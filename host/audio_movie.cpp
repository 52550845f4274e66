// The video library's sound: what the movie stand-in decodes, mixed as a source
// of its own at the master volume.
#include "host/audio_mix.h"

#include <deque>

namespace host_audio {

namespace {

struct MovieSound {
    bool open = false;
    int rate = 0;
    int channels = 0;
    std::deque<int16_t> samples; // interleaved
    PullResampler rs;
};
MovieSound g_movie;

// About ten seconds at 48 kHz stereo: a movie far ahead of its sound drops the excess.
constexpr size_t QUEUE_MAX = 48000 * 2 * 10;

} // namespace

void movie_sound_mix(int32_t* acc, int frames) {
    MovieSound& m = g_movie;
    if (!m.open || m.samples.empty()) return;
    int64_t gl, gr;
    voice_gains(127, 64, digital.master, gl, gr);
    mix_pull(m.rs, m.rate, gl, acc, frames, [&](int32_t& l, int32_t& r) {
        if (m.samples.size() < size_t(m.channels)) return false;
        l = m.samples.front();
        m.samples.pop_front();
        r = l;
        if (m.channels == 2) {
            r = m.samples.front();
            m.samples.pop_front();
        }
        return true;
    });
}

void movie_sound_stop_unlocked() {
    g_movie = MovieSound{};
}

} // namespace host_audio

using namespace host_audio;

void host_audio_movie_start(int rate, int channels) {
    AudioLock lock;
    g_movie = MovieSound{};
    if (digital.kind == HOST_DIGITAL_NONE || rate < 1000 || rate > 192000 || (channels != 1 && channels != 2))
        return;
    g_movie.open = true;
    g_movie.rate = rate;
    g_movie.channels = channels;
}

void host_audio_movie_queue(const int16_t* samples, uint32_t sample_frames) {
    AudioLock lock;
    MovieSound& m = g_movie;
    if (!m.open || !samples) return;
    size_t n = size_t(sample_frames) * size_t(m.channels);
    if (m.samples.size() + n > QUEUE_MAX) return;
    m.samples.insert(m.samples.end(), samples, samples + n);
}

void host_audio_movie_stop() {
    AudioLock lock;
    movie_sound_stop_unlocked();
}

uint32_t host_audio_movie_queued_frames() {
    AudioLock lock;
    return g_movie.channels ? uint32_t(g_movie.samples.size() / size_t(g_movie.channels)) : 0;
}

// What the parts of the sound library's stand-in share: the digital driver's
// state, the device lock, and the mixing helpers. The driver part owns the state;
// the voices, the speech stream and CD audio each mix into the accumulator the
// mixer hands them.
#pragma once
#include "host/audio.h"

#include <SDL.h>

#include <cstdint>

namespace host_audio {

struct DigitalDriver {
    int kind = HOST_DIGITAL_NONE;
    int device_rate = 0; // frames a second the mixer produces
    int master = 127;    // master volume 0..127
    int voices = HOST_VOICES;
    SDL_AudioDeviceID device = 0;
};
extern DigitalDriver digital;

// Every change from the game code holds the device lock, so the mixer never sees
// half a change.
struct AudioLock {
    SDL_AudioDeviceID dev;
    AudioLock() : dev(digital.device) {
        if (dev) SDL_LockAudioDevice(dev);
    }
    ~AudioLock() {
        if (dev) SDL_UnlockAudioDevice(dev);
    }
};

inline int clamp127(int v) {
    return v < 0 ? 0 : v > 127 ? 127 : v;
}

inline int16_t sat16(int32_t v) {
    return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// Gains in Q15 from a volume, a pan and the master volume: at pan 64 both sides
// have full gain; towards a side the other one falls linearly to 0.
inline void voice_gains(int volume, int pan, int master, int64_t& gl, int64_t& gr) {
    int pl = pan <= 64 ? 128 : (127 - pan) * 128 / 63;
    int pr = pan >= 64 ? 128 : pan * 2;
    const int64_t full = int64_t(127) * 128 * 127;
    gl = int64_t(volume) * pl * master * 32768 / full;
    gr = int64_t(volume) * pr * master * 32768 / full;
}

// A source read frame by frame and resampled with linear interpolation.
struct PullResampler {
    int32_t al = 0, ar = 0, bl = 0, br = 0;
    uint32_t frac = 0;
    bool primed = false;
};

// Adds frames of the source that pull(l, r) reads at rate, resampled to the
// device rate, into acc; a pull that answers false gives silence.
template <typename PullFn>
void mix_pull(PullResampler& rs, int rate, int64_t gain, int32_t* acc, int frames, PullFn pull) {
    if (!rs.primed) {
        if (!pull(rs.al, rs.ar)) rs.al = rs.ar = 0;
        if (!pull(rs.bl, rs.br)) rs.bl = rs.br = 0;
        rs.frac = 0;
        rs.primed = true;
    }
    const uint32_t step = uint32_t((uint64_t(rate) << 16) / uint64_t(digital.device_rate));
    for (int i = 0; i < frames; ++i) {
        int32_t l = rs.al + int32_t((int64_t(rs.bl - rs.al) * rs.frac) >> 16);
        int32_t r = rs.ar + int32_t((int64_t(rs.br - rs.ar) * rs.frac) >> 16);
        acc[2 * i] += int32_t((int64_t(l) * gain) >> 15);
        acc[2 * i + 1] += int32_t((int64_t(r) * gain) >> 15);
        rs.frac += step;
        while (rs.frac >= 65536) {
            rs.frac -= 65536;
            rs.al = rs.bl;
            rs.ar = rs.br;
            if (!pull(rs.bl, rs.br)) rs.bl = rs.br = 0;
        }
    }
}

// The mixer's sources, each adding into acc (interleaved stereo, 32 bits).
void voices_mix(int32_t* acc, int frames);
void stream_mix(int32_t* acc, int frames);
void cd_mix(int32_t* acc, int frames);
void movie_sound_mix(int32_t* acc, int frames);

// Every voice freed, the stream closed (the driver is removed).
void voices_clear();
void stream_close_unlocked();
void movie_sound_stop_unlocked();

// The mixer with the device lock already held (the SDL callback, the silent driver).
void render_unlocked(int16_t* out, int frames);
// The silent driver hands what it mixed to the capture buffer.
void capture_append(const int16_t* frames_data, int frames);
void capture_clear();

} // namespace host_audio

// The voices of the sound library's stand-in: sixteen sample players, each
// reading its sample memory in place, with rate, volume, pan and a loop block.
#include "host/audio.h"
#include "host/audio_mix.h"
#include "host/audio_wave.h"

#include <algorithm>

using namespace host_audio;

namespace {

// Handles are indexes into g_voices, and assigning a fresh Voice{} is how a slot is reset. data
// points at the caller's memory and is never freed here.
struct Voice {
    bool allocated = false;
    int status = HOST_SAMPLE_DONE;
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    int format = HOST_FORMAT_8_MONO;
    int rate = 11025;
    int volume = 127;
    int pan = 64;
    int loop_count = 1;
    int32_t loop_start = 0; // bytes
    int32_t loop_end = -1;  // bytes, -1 the end
    int loops_left = 1;     // plays still to make of the loop block
    uint64_t pos = 0;       // frames in 48.16 fixed point
};

Voice g_voices[HOST_VOICES];

// Null for a handle out of range or not allocated, so setters ignore such a handle and getters
// return a fallback.
Voice* voice(int h) {
    if (h < 0 || h >= HOST_VOICES || !g_voices[h].allocated) return nullptr;
    return &g_voices[h];
}

// Bit 0 of the format means 16 bits and bit 1 means stereo, so formats 1 and 2 both take two bytes
// a frame.
int frame_bytes(int format) {
    return (format == 0) ? 1 : (format == 3) ? 4 : 2;
}

// Adds the voice into acc, interleaved left and right, on top of what earlier voices left there.
// It takes no AudioLock itself.
void mix_voice(Voice& v, int32_t* acc, int frames) {
    const int fb = frame_bytes(v.format);
    const uint32_t total = v.bytes / uint32_t(fb);
    if (!v.data || total == 0) {
        v.status = HOST_SAMPLE_DONE;
        return;
    }
    // Loop offsets are cut down to whole frames: byte 5 of a 16-bit stereo sample becomes frame 1.
    uint32_t ls = uint32_t(std::max<int32_t>(0, v.loop_start)) / uint32_t(fb);
    uint32_t le = v.loop_end < 0 ? total : std::min<uint32_t>(total, uint32_t(v.loop_end) / uint32_t(fb));
    if (ls >= le) ls = 0;
    const int channels = (v.format & 2) ? 2 : 1;
    const int bits = (v.format & 1) ? 16 : 8;
    // Source frames per output frame in 16.16: a rate of 11025 on a 22050 Hz device gives 32768,
    // half a frame.
    const uint64_t step = (uint64_t(v.rate) << 16) / uint64_t(digital.device_rate);
    int64_t gl, gr;
    voice_gains(v.volume, v.pan, digital.master, gl, gr);
    for (int i = 0; i < frames; ++i) {
        uint32_t idx = uint32_t(v.pos >> 16);
        uint32_t frac = uint32_t(v.pos & 0xFFFF);
        int32_t l0, r0;
        pcm_frame(v.data + size_t(idx) * fb, channels, bits, l0, r0);
        if (frac) {
            uint32_t next = idx + 1;
            bool looping = v.loop_count == 0 || v.loops_left > 1;
            // While another pass is due, the block's last frame blends into its first, so the seam
            // is interpolated too.
            if (next == le && looping) next = ls;
            // The sample's last frame has no successor and is held, which keeps the read inside
            // the buffer.
            if (next >= total) next = idx;
            int32_t l1, r1;
            pcm_frame(v.data + size_t(next) * fb, channels, bits, l1, r1);
            // Linear blend: from 100 to 300 with frac 32768 adds 100, giving 200.
            l0 += int32_t((int64_t(l1 - l0) * frac) >> 16);
            r0 += int32_t((int64_t(r1 - r0) * frac) >> 16);
        }
        acc[2 * i] += int32_t((int64_t(l0) * gl) >> 15);
        acc[2 * i + 1] += int32_t((int64_t(r0) * gr) >> 15);
        v.pos += step;
        // Reaching the end of the loop block: again from its start while plays are left.
        while ((v.pos >> 16) >= le && (v.loop_count == 0 || v.loops_left > 1)) {
            // Subtracting the block length keeps the overshoot and fraction: with a block of
            // frames 100 to 200, position 200.5 becomes 100.5. A loop count of 3 wraps twice.
            v.pos -= uint64_t(le - ls) << 16;
            if (v.loop_count > 0) --v.loops_left;
        }
        // The last pass does not stop at the loop end but plays on to the end of the sample.
        if ((v.pos >> 16) >= total) {
            v.status = HOST_SAMPLE_DONE;
            return;
        }
    }
}

} // namespace

namespace host_audio {

void voices_mix(int32_t* acc, int frames) {
    for (Voice& v : g_voices)
        if (v.allocated && v.status == HOST_SAMPLE_PLAYING) mix_voice(v, acc, frames);
}

void voices_clear() {
    for (Voice& v : g_voices) v = Voice{};
}

} // namespace host_audio

// Hands out the lowest free slot with default settings, or -1 when there is no digital device or
// no slot is free.
int host_sample_allocate() {
    if (digital.kind == HOST_DIGITAL_NONE) return -1;
    AudioLock lock;
    for (int i = 0; i < digital.voices; ++i) {
        if (!g_voices[i].allocated) {
            g_voices[i] = Voice{};
            g_voices[i].allocated = true;
            return i;
        }
    }
    return -1;
}

void host_sample_release(int h) {
    AudioLock lock;
    if (Voice* v = voice(h)) *v = Voice{};
}

// Restores the defaults and drops the sample address, but the handle stays allocated.
void host_sample_init(int h) {
    AudioLock lock;
    if (Voice* v = voice(h)) {
        *v = Voice{};
        v->allocated = true;
    }
}

void host_sample_set_address(int h, const void* data, uint32_t bytes) {
    AudioLock lock;
    if (Voice* v = voice(h)) {
        v->status = HOST_SAMPLE_DONE; // never read a buffer that is being replaced
        v->data = static_cast<const uint8_t*>(data);
        // A null address forces the length to 0, so a later start leaves the voice done.
        v->bytes = data ? bytes : 0;
        v->pos = 0;
    }
}

void host_sample_set_type(int h, int format) {
    AudioLock lock;
    if (Voice* v = voice(h)) v->format = format & 3;
}
void host_sample_set_rate(int h, int hz) {
    AudioLock lock;
    if (Voice* v = voice(h)) v->rate = std::clamp(hz, 1000, 192000);
}
void host_sample_set_volume(int h, int volume) {
    AudioLock lock;
    if (Voice* v = voice(h)) v->volume = clamp127(volume);
}
void host_sample_set_pan(int h, int pan) {
    AudioLock lock;
    if (Voice* v = voice(h)) v->pan = clamp127(pan);
}
void host_sample_set_loop_count(int h, int count) {
    AudioLock lock;
    if (Voice* v = voice(h)) {
        // Negative counts become 0, which loops without end. On a playing voice the remaining
        // passes restart from the new count.
        v->loop_count = std::max(0, count);
        v->loops_left = v->loop_count;
    }
}
void host_sample_set_loop_block(int h, int32_t start, int32_t end) {
    AudioLock lock;
    if (Voice* v = voice(h)) {
        // The block is fitted to the sample only while mixing, so it may be set before the
        // address.
        v->loop_start = std::max<int32_t>(0, start);
        v->loop_end = end;
    }
}
void host_sample_start(int h) {
    AudioLock lock;
    if (Voice* v = voice(h)) {
        v->pos = 0;
        v->loops_left = v->loop_count;
        // Less than one whole frame cannot play: 3 bytes of 16-bit stereo end at once as done.
        v->status = (v->data && v->bytes >= uint32_t(frame_bytes(v->format))) ? HOST_SAMPLE_PLAYING
                                                                              : HOST_SAMPLE_DONE;
    }
}
void host_sample_stop(int h) {
    AudioLock lock;
    // The position is kept, so resume continues where the voice stopped.
    if (Voice* v = voice(h))
        if (v->status == HOST_SAMPLE_PLAYING) v->status = HOST_SAMPLE_STOPPED;
}
void host_sample_resume(int h) {
    AudioLock lock;
    // A voice that is done stays done; only a start plays it again.
    if (Voice* v = voice(h))
        if (v->status == HOST_SAMPLE_STOPPED) v->status = HOST_SAMPLE_PLAYING;
}
void host_sample_end(int h) {
    AudioLock lock;
    if (Voice* v = voice(h)) v->status = HOST_SAMPLE_DONE;
}
int host_sample_status(int h) {
    AudioLock lock;
    Voice* v = voice(h);
    return v ? v->status : HOST_SAMPLE_DONE;
}
int host_sample_volume(int h) {
    Voice* v = voice(h);
    return v ? v->volume : 0;
}
int host_sample_pan(int h) {
    Voice* v = voice(h);
    return v ? v->pan : 0;
}
int host_sample_rate(int h) {
    Voice* v = voice(h);
    return v ? v->rate : 0;
}
int host_sample_loop_count(int h) {
    Voice* v = voice(h);
    return v ? v->loop_count : 0;
}
uint32_t host_sample_position(int h) {
    AudioLock lock;
    Voice* v = voice(h);
    // Whole frames turned back into bytes: frame 10 of 16-bit stereo reports 40.
    return v ? uint32_t(v->pos >> 16) * uint32_t(frame_bytes(v->format)) : 0;
}
const void* host_sample_address(int h) {
    Voice* v = voice(h);
    return v ? v->data : nullptr;
}

// Detaches every voice whose sample overlaps the given block, so the mixer no longer reads that
// memory.
void host_audio_forget_memory(const void* p, uint32_t size) {
    if (!p) return;
    AudioLock lock;
    const uint8_t* a = static_cast<const uint8_t*>(p);
    for (Voice& v : g_voices) {
        if (!v.data) continue;
        // Both ranges exclude their end: a 50-byte sample at 100 does not overlap a block starting
        // at 150.
        if (v.data < a + size && v.data + v.bytes > a) {
            v.status = HOST_SAMPLE_DONE;
            v.data = nullptr;
            v.bytes = 0;
        }
    }
}

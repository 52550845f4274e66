/*
 * Mixes samples, one WAV stream and one CD track into stereo 16-bit sound. Blocks are rendered
 * from SDL's callback, from host_audio_on_yield by elapsed time when the silent driver is
 * installed, or on request by host_audio_render. Samples are read straight from the caller's
 * memory, a CD track is held whole, and the stream passes through a ring that host_stream_service
 * must keep refilling. Both threads share the g_ state, so rendering expects the device lock to be
 * held while a device is open.
 */
#include "host/audio.h"

#include "host/dos.h"
#include "host/host.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- state ----

struct Voice {
    bool allocated = false;
    int status = HOST_SAMPLE_DONE;
    // Borrowed, not copied: the buffer must stay valid until the voice ends or
    // host_audio_forget_memory drops it.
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
    // The low 16 bits are the fraction between two frames. A rate of 11025 on a 44100 device steps
    // by 16384, a quarter of a frame for each output frame.
    uint64_t pos = 0;       // frames in 48.16 fixed point
};

struct WavFormat {
    int channels = 0;
    int bits = 0;
    int rate = 0;
    // Whole frames only after wav_read_header, and never more than the RIFF length leaves.
    uint32_t data_bytes = 0;
};

// A source read frame by frame and resampled with linear interpolation.
struct PullResampler {
    // Frame a is the one at the current position and frame b the one after it; frac is the way
    // from a to b in 65536ths.
    int32_t al = 0, ar = 0, bl = 0, br = 0;
    uint32_t frac = 0;
    bool primed = false;
};

// The game thread moves bytes from the file into the ring, and the mixer takes them out.
// left_in_file reaching 0 leads to file_done, and exhausted follows once the mixer has also
// emptied the ring.
struct Stream {
    bool open = false;
    bool started = false;
    bool file_done = false;
    int dos_handle = -1;
    bool own_handle = false; // opened here from a path
    WavFormat fmt;
    uint32_t left_in_file = 0; // data bytes not yet read
    uint32_t header_bytes = 0;
    std::vector<uint8_t> ring;
    // The write position is not stored: it is ring_read + ring_fill, wrapped at the ring size.
    uint32_t ring_read = 0, ring_fill = 0;
    PullResampler rs;
    bool exhausted = false;
};

struct CdTrack {
    bool open = false;
    int status = HOST_CD_STOPPED;
    int volume = 127;
    std::string file; // the whole WAV
    WavFormat fmt;
    uint32_t data_offset = 0;
    // Frames counted from the start of the data chunk; end_frame itself is not played.
    uint32_t frame = 0, end_frame = 0;
    int track = 0;
    PullResampler rs;
};

std::string g_driver_dir = "C:\\DRIVERS";
bool g_headless = false;
std::string g_sdl_driver;
int g_pref_voices = HOST_VOICES;
int g_pref_rate = 11025;
int g_kind = HOST_DIGITAL_NONE;
int g_device_rate = 0;
int g_midi_type = -1;
// 0 while no SDL device is open, which turns AudioLock into a no-op.
SDL_AudioDeviceID g_dev = 0;
bool g_sdl_audio_inited = false;
int g_master = 127;

Voice g_voices[HOST_VOICES];
Stream g_stream;
CdTrack g_cd;

bool g_capture = false;
std::vector<int16_t> g_captured;
// Two minutes at 44100, or 5292000 frames; lower rates fit more time.
enum { CAPTURE_MAX_FRAMES = 44100 * 120 };
// The silent driver's clock: the time counting began and the frames rendered since then.
uint64_t g_silent_base_ns = 0;
uint64_t g_silent_frames = 0;
bool g_silent_based = false;

// Every change from the game code holds the device lock, so the mixer never sees
// half a change.
struct AudioLock {
    SDL_AudioDeviceID dev;
    // The device is remembered so that the unlock goes to the one that was locked, even if g_dev
    // changes in between.
    AudioLock() : dev(g_dev) {
        if (dev) SDL_LockAudioDevice(dev);
    }
    ~AudioLock() {
        if (dev) SDL_UnlockAudioDevice(dev);
    }
};

// Turns a handle into its voice, or null when it is out of range or not allocated, so calls on a
// stale handle do nothing.
Voice* voice(int h) {
    if (h < 0 || h >= HOST_VOICES || !g_voices[h].allocated) return nullptr;
    return &g_voices[h];
}

// In a format, bit 0 means 16-bit and bit 1 stereo, so formats 0 to 3 take 1, 2, 2 and 4 bytes a
// frame.
int frame_bytes(int format) {
    return (format == 0) ? 1 : (format == 3) ? 4 : 2;
}
int clamp127(int v) {
    return v < 0 ? 0 : v > 127 ? 127 : v;
}

// ---- INI files ----

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(uint8_t(s[a]))) ++a;
    while (b > a && std::isspace(uint8_t(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

// key=value lines; ';' and '#' start comments. False when the file is missing.
bool ini_read(const char* file, std::string& driver, std::string& device, int& rate) {
    std::string text;
    std::string path = g_driver_dir + "\\" + file;
    if (!dos_read_whole(path.c_str(), text)) return false;
    // When a key is repeated the last line wins; unknown keys and lines without '=' are skipped.
    size_t p = 0;
    while (p < text.size()) {
        size_t e = text.find('\n', p);
        if (e == std::string::npos) e = text.size();
        std::string line = text.substr(p, e - p);
        p = e + 1;
        size_t c = line.find_first_of(";#");
        if (c != std::string::npos) line.resize(c);
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = lower(trim(line.substr(0, eq)));
        std::string value = trim(line.substr(eq + 1));
        if (key == "driver")
            driver = lower(value);
        else if (key == "device")
            device = value;
        else if (key == "rate") {
            // A bad number becomes -1, which host_audio_install_digital rejects, while an empty
            // value stays 0 and counts as not given. The limit is tested before the
            // multiplication, so r cannot overflow.
            int r = 0;
            for (char ch : value) {
                if (ch < '0' || ch > '9' || r > 1000000) {
                    r = -1;
                    break;
                }
                r = r * 10 + (ch - '0');
            }
            rate = r;
        }
    }
    return true;
}

// ---- WAV ----

uint32_t rd32(const uint8_t* p) {
    // Built byte by byte, so neither alignment nor the machine's byte order matters.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t rd16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Also protects later arithmetic: a frame is 1 to 4 bytes, which fits the small buffer in
// mix_stream, and the rate is never 0 where it divides.
bool wav_format_ok(const WavFormat& f) {
    return (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16) && f.rate >= 1000 &&
           f.rate <= 192000;
}

// Reads the header through read(n, buf) up to the first byte of the data chunk.
template <typename ReadFn> bool wav_read_header(ReadFn read, WavFormat& f, uint32_t& header_bytes) {
    uint8_t h[12];
    if (!read(12, h) || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0) return false;
    // The RIFF length counts the four "WAVE" bytes just read, so they come off what is left.
    uint32_t riff_left = rd32(h + 4) >= 4 ? rd32(h + 4) - 4 : 0;
    header_bytes = 12;
    bool have_fmt = false;
    // The cap ends the walk through a file made of endless tiny chunks.
    for (int chunks = 0; chunks < 64; ++chunks) {
        uint8_t c[8];
        if (riff_left < 8 || !read(8, c)) return false;
        header_bytes += 8;
        riff_left -= 8;
        uint32_t size = rd32(c + 4);
        if (std::memcmp(c, "data", 4) == 0) {
            if (!have_fmt || !wav_format_ok(f)) return false;
            // The RIFF length bounds the data too: never read past the file's own end.
            f.data_bytes = std::min(size, riff_left);
            // Drops a partial last frame: 1001 bytes of 16-bit stereo become 1000.
            f.data_bytes -= f.data_bytes % uint32_t(f.channels * f.bits / 8);
            return true;
        }
        // In 64 bits: a size of FFFFFFFFh padded in 32 bits would wrap to 0 and pass.
        uint64_t padded64 = uint64_t(size) + (size & 1);
        // Chunks are padded to an even length, so one of 5 bytes takes 6. The 1 MB limit bounds
        // the buffer allocated just for skipping a chunk.
        if (padded64 > riff_left || padded64 > (1u << 20)) return false;
        uint32_t padded = uint32_t(padded64);
        std::vector<uint8_t> body(padded);
        if (padded && !read(padded, body.data())) return false;
        header_bytes += padded;
        riff_left -= padded;
        if (std::memcmp(c, "fmt ", 4) == 0) {
            // The fields read below reach to byte 15, so a shorter chunk is refused before they
            // are touched.
            if (size < 16 || rd16(body.data()) != 1) return false; // PCM only
            f.channels = rd16(body.data() + 2);
            f.rate = int(rd32(body.data() + 4));
            f.bits = rd16(body.data() + 14);
            have_fmt = true;
        }
    }
    return false;
}

// One frame of a PCM buffer as 16-bit left and right.
inline void pcm_frame(const uint8_t* p, int channels, int bits, int32_t& l, int32_t& r) {
    if (bits == 8) {
        // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512. A mono frame goes to both sides.
        l = (int32_t(p[0]) - 128) << 8;
        r = channels == 2 ? (int32_t(p[1]) - 128) << 8 : l;
    } else {
        l = int16_t(rd16(p));
        r = channels == 2 ? int16_t(rd16(p + 2)) : l;
    }
}

inline int16_t sat16(int32_t v) {
    return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// Gains in Q15 from a volume, a pan and the master volume: at pan 64 both sides
// have full gain; towards a side the other one falls linearly to 0.
inline void voice_gains(int volume, int pan, int master, int64_t& gl, int64_t& gr) {
    // Pan 127 gives the left side 0, and pan 32 gives the right side 64 of 128. The two halves
    // differ in length, 63 and 64 steps, hence the different formulas.
    int pl = pan <= 64 ? 128 : (127 - pan) * 128 / 63;
    int pr = pan >= 64 ? 128 : pan * 2;
    // Full volume, pan and master divide out to exactly 32768, which is 1.0 in Q15. The products
    // pass 32 bits, so they are made in 64.
    const int64_t full = int64_t(127) * 128 * 127;
    gl = int64_t(volume) * pl * master * 32768 / full;
    gr = int64_t(volume) * pr * master * 32768 / full;
}

// ---- the mixer ----

void mix_voice(Voice& v, int32_t* acc, int frames) {
    const int fb = frame_bytes(v.format);
    const uint32_t total = v.bytes / uint32_t(fb);
    if (!v.data || total == 0) {
        v.status = HOST_SAMPLE_DONE;
        return;
    }
    // Loop bounds arrive in bytes and are rounded down to whole frames; the end is also cut to the
    // sample length.
    uint32_t ls = uint32_t(std::max<int32_t>(0, v.loop_start)) / uint32_t(fb);
    uint32_t le = v.loop_end < 0 ? total : std::min<uint32_t>(total, uint32_t(v.loop_end) / uint32_t(fb));
    // A start at or past the end falls back to the first frame.
    if (ls >= le) ls = 0;
    const int channels = (v.format & 2) ? 2 : 1;
    const int bits = (v.format & 1) ? 16 : 8;
    const uint64_t step = (uint64_t(v.rate) << 16) / uint64_t(g_device_rate);
    int64_t gl, gr;
    voice_gains(v.volume, v.pan, g_master, gl, gr);
    for (int i = 0; i < frames; ++i) {
        uint32_t idx = uint32_t(v.pos >> 16);
        uint32_t frac = uint32_t(v.pos & 0xFFFF);
        int32_t l0, r0;
        pcm_frame(v.data + size_t(idx) * fb, channels, bits, l0, r0);
        if (frac) {
            uint32_t next = idx + 1;
            // Zero loops for ever; otherwise the last play does not wrap and runs on past the loop
            // end to the end of the sample.
            bool looping = v.loop_count == 0 || v.loops_left > 1;
            // At the seam the neighbour is the loop's first frame, so the wrap is interpolated
            // like the rest. At the very end the last frame is its own neighbour, which keeps the
            // read inside the buffer.
            if (next == le && looping) next = ls;
            if (next >= total) next = idx;
            int32_t l1, r1;
            pcm_frame(v.data + size_t(next) * fb, channels, bits, l1, r1);
            // Two 16-bit samples can differ by 65535, and times the fraction that passes 32 bits.
            l0 += int32_t((int64_t(l1 - l0) * frac) >> 16);
            r0 += int32_t((int64_t(r1 - r0) * frac) >> 16);
        }
        acc[2 * i] += int32_t((int64_t(l0) * gl) >> 15);
        acc[2 * i + 1] += int32_t((int64_t(r0) * gr) >> 15);
        v.pos += step;
        // Reaching the end of the loop block: again from its start while plays are left.
        while ((v.pos >> 16) >= le && (v.loop_count == 0 || v.loops_left > 1)) {
            // Subtracting the block length instead of jumping to ls keeps the fraction, so looping
            // does not shift the pitch. With a count of 3, two wraps bring loops_left to 1 and the
            // third pass plays out.
            v.pos -= uint64_t(le - ls) << 16;
            if (v.loop_count > 0) --v.loops_left;
        }
        if ((v.pos >> 16) >= total) {
            v.status = HOST_SAMPLE_DONE;
            return;
        }
    }
}

template <typename PullFn>
void mix_pull(PullResampler& rs, int rate, int64_t gain, int32_t* acc, int frames, PullFn pull) {
    // The first call fetches both neighbours; later ones continue from the pair kept in rs, so
    // there is no click between blocks.
    if (!rs.primed) {
        if (!pull(rs.al, rs.ar)) rs.al = rs.ar = 0;
        if (!pull(rs.bl, rs.br)) rs.bl = rs.br = 0;
        rs.frac = 0;
        rs.primed = true;
    }
    const uint32_t step = uint32_t((uint64_t(rate) << 16) / uint64_t(g_device_rate));
    for (int i = 0; i < frames; ++i) {
        int32_t l = rs.al + int32_t((int64_t(rs.bl - rs.al) * rs.frac) >> 16);
        int32_t r = rs.ar + int32_t((int64_t(rs.br - rs.ar) * rs.frac) >> 16);
        acc[2 * i] += int32_t((int64_t(l) * gain) >> 15);
        acc[2 * i + 1] += int32_t((int64_t(r) * gain) >> 15);
        rs.frac += step;
        // A loop, because a source faster than the device can pass several frames in one step:
        // 44100 on 11025 pulls four each time.
        while (rs.frac >= 65536) {
            rs.frac -= 65536;
            rs.al = rs.bl;
            rs.ar = rs.br;
            if (!pull(rs.bl, rs.br)) rs.bl = rs.br = 0;
        }
    }
}

void mix_stream(int32_t* acc, int frames) {
    Stream& s = g_stream;
    if (!s.open || !s.started || s.exhausted) return;
    const int fb = s.fmt.channels * s.fmt.bits / 8;
    int64_t gl, gr;
    // A stream has no volume or pan of its own, so only the master volume counts and both gains
    // are equal.
    voice_gains(127, 64, g_master, gl, gr);
    int empties = 0;
    mix_pull(s.rs, s.fmt.rate, gl, acc, frames, [&](int32_t& l, int32_t& r) {
        if (s.ring_fill < uint32_t(fb)) {
            // An empty ring counts towards the end only once the file is done. Before that it is a
            // late refill, heard as silence, and the stream goes on.
            if (s.file_done) ++empties;
            return false;
        }
        uint8_t tmp[4];
        // Copied bytewise, since a frame may straddle the end of the ring.
        for (int k = 0; k < fb; ++k) {
            tmp[k] = s.ring[s.ring_read];
            s.ring_read = (s.ring_read + 1) % uint32_t(s.ring.size());
        }
        s.ring_fill -= uint32_t(fb);
        pcm_frame(tmp, s.fmt.channels, s.fmt.bits, l, r);
        return true;
    });
    // After one missing frame the last real one is still fading out; after two in the same block
    // both neighbours are silence.
    if (empties >= 2) s.exhausted = true;
}

void mix_cd(int32_t* acc, int frames) {
    CdTrack& c = g_cd;
    if (!c.open || c.status != HOST_CD_PLAYING) return;
    const int fb = c.fmt.channels * c.fmt.bits / 8;
    // CD sound follows its own volume only; the master volume is not applied.
    int64_t gain = int64_t(c.volume) * 32768 / 127;
    int past_end = 0;
    mix_pull(c.rs, c.fmt.rate, gain, acc, frames, [&](int32_t& l, int32_t& r) {
        if (c.frame >= c.end_frame) {
            ++past_end;
            return false;
        }
        pcm_frame(reinterpret_cast<const uint8_t*>(c.file.data()) + c.data_offset + size_t(c.frame) * fb,
                  c.fmt.channels, c.fmt.bits, l, r);
        ++c.frame;
        return true;
    });
    // As with streams, two misses mean that the last frame has been heard. An empty range misses
    // twice while priming and so stops in its first block.
    if (past_end >= 2) c.status = HOST_CD_STOPPED;
}

// The caller must hold the device lock if a device is open. Sources add up in 32 bits and are
// clipped once at the end, so loud ones can still cancel each other.
void render_unlocked(int16_t* out, int frames) {
    // One buffer per thread keeps the callback from sharing with the game thread, and its capacity
    // is reused from block to block.
    static thread_local std::vector<int32_t> buf;
    buf.assign(size_t(frames) * 2, 0);
    // The rate divides in every mixer; without a driver it is 0 and the block stays silent.
    if (g_device_rate > 0) {
        for (Voice& v : g_voices)
            if (v.allocated && v.status == HOST_SAMPLE_PLAYING) mix_voice(v, buf.data(), frames);
        mix_stream(buf.data(), frames);
        mix_cd(buf.data(), frames);
    }
    for (int i = 0; i < frames * 2; ++i) out[i] = sat16(buf[size_t(i)]);
}

void sdl_callback(void*, Uint8* stream, int len) {
    // SDL holds the device lock while it calls back.
    render_unlocked(reinterpret_cast<int16_t*>(stream), len / 4);
}

// A handle passed in by number belongs to the caller and stays open; only one opened here from a
// path is closed.
void close_stream_unlocked() {
    if (g_stream.own_handle && g_stream.dos_handle >= 0) dos_close(g_stream.dos_handle);
    g_stream = Stream{};
}

} // namespace

// ---- start and stop ----

bool host_audio_start(const HostOptions& options) {
    g_headless = options.headless;
    g_sdl_driver = options.audio_driver;
    g_silent_based = false;
    return true;
}

void host_audio_stop() {
    // The device has to be closed before its SDL subsystem is shut down.
    host_audio_remove_digital();
    host_audio_remove_midi();
    if (g_sdl_audio_inited) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_sdl_audio_inited = false;
    }
}

// Drives the silent driver: samples, streams and tracks advance and finish in step with the given
// time, as they would on a device. No device is open then, so no lock is needed.
void host_audio_on_yield(uint64_t now_ns) {
    if (g_kind != HOST_DIGITAL_SILENT) return;
    // The first call, or a clock that went back, only sets the starting point.
    if (!g_silent_based || now_ns < g_silent_base_ns) {
        g_silent_base_ns = now_ns;
        g_silent_frames = 0;
        g_silent_based = true;
        return;
    }
    // Counted from the base instead of from the last call, so rounding does not add up: at 11025
    // Hz, 100 ms make 1102 frames and 200 ms make 2205.
    uint64_t due = (now_ns - g_silent_base_ns) * uint64_t(g_device_rate) / 1000000000ull;
    if (due <= g_silent_frames) return;
    uint64_t n = due - g_silent_frames;
    if (n > uint64_t(g_device_rate)) {
        // A stall of more than a second is skipped, not mixed in one burst.
        g_silent_base_ns = now_ns;
        g_silent_frames = 0;
        n = uint64_t(g_device_rate) / 10;
    } else {
        g_silent_frames = due;
    }
    std::vector<int16_t> out(size_t(n) * 2);
    render_unlocked(out.data(), int(n));
    // A block that would pass the limit is left out whole.
    if (g_capture && g_captured.size() / 2 + n <= CAPTURE_MAX_FRAMES)
        g_captured.insert(g_captured.end(), out.begin(), out.end());
}

// ---- drivers ----

void host_audio_set_driver_dir(const char* dos_dir) {
    g_driver_dir = dos_dir ? dos_dir : "";
}

void host_audio_set_preferences(int voices, bool, bool, int rate) {
    g_pref_voices = std::clamp(voices, 1, int(HOST_VOICES));
    if (rate >= 4000 && rate <= 192000) g_pref_rate = rate;
}

int host_audio_install_digital() {
    host_audio_remove_digital();
    std::string driver, device;
    int rate = 0;
    if (!ini_read("DIG.INI", driver, device, rate) || driver.empty() || driver == "none")
        return HOST_DRIVER_NOT_SPECIFIED;
    // 0 means the file gave no rate. The silent driver then takes the preferred rate and SDL the
    // host's default.
    if (rate < 0 || (rate != 0 && (rate < 4000 || rate > 192000))) return HOST_DRIVER_FAILED;
    // Headless runs take the silent driver in place of the device, so they follow
    // the same branches as runs with sound.
    if (driver == "silent" || (driver == "sdl" && g_headless)) {
        g_kind = HOST_DIGITAL_SILENT;
        g_device_rate = rate ? rate : g_pref_rate;
        g_silent_based = false;
        g_captured.clear();
        return HOST_DRIVER_OK;
    }
    if (driver != "sdl") return HOST_DRIVER_FAILED;
    if (!g_sdl_audio_inited) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return HOST_DRIVER_FAILED;
        g_sdl_audio_inited = true;
        if (!g_sdl_driver.empty()) {
            // SDL_InitSubSystem has already started a driver of SDL's choice, so that one is shut
            // down before the requested one is started.
            SDL_AudioQuit();
            if (SDL_AudioInit(g_sdl_driver.c_str()) != 0) return HOST_DRIVER_FAILED;
        }
    }
    SDL_AudioSpec want{}, have{};
    want.freq = rate ? rate : HOST_DEFAULT_DEVICE_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = sdl_callback;
    SDL_AudioDeviceID dev =
        SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 0, &want, &have, 0);
    if (dev == 0) return HOST_DRIVER_FAILED;
    g_device_rate = have.freq;
    g_kind = HOST_DIGITAL_SDL;
    g_dev = dev;
    // SDL opens a device paused. It is released last, when the rate the callback divides by is in
    // place.
    SDL_PauseAudioDevice(dev, 0);
    return HOST_DRIVER_OK;
}

void host_audio_remove_digital() {
    // Closing the device ends the callback, so the state below can be reset without a lock.
    if (g_dev) {
        SDL_CloseAudioDevice(g_dev);
        g_dev = 0;
    }
    close_stream_unlocked();
    for (Voice& v : g_voices) v = Voice{};
    g_kind = HOST_DIGITAL_NONE;
    g_device_rate = 0;
    g_master = 127;
}

int host_audio_digital_kind() {
    return g_kind;
}
int host_audio_device_rate() {
    return g_device_rate;
}
void host_audio_set_output_rate(int rate) {
    if (rate >= 4000 && rate <= 192000) g_pref_rate = rate;
}

int host_audio_install_midi() {
    host_audio_remove_midi();
    std::string driver, device;
    int rate = 0;
    if (!ini_read("MDI.INI", driver, device, rate) || driver.empty() || driver == "none")
        return HOST_DRIVER_NOT_SPECIFIED;
    return HOST_DRIVER_FAILED; // there is no MIDI synthesizer
}
int host_audio_midi_type() {
    return g_midi_type;
}
void host_audio_remove_midi() {
    g_midi_type = -1;
}

// ---- samples ----

int host_sample_allocate() {
    // Without a driver nothing would ever advance a voice, so none is given out.
    if (g_kind == HOST_DIGITAL_NONE) return -1;
    AudioLock lock;
    // Only the preferred number of voices is offered, even though the array is larger. The lowest
    // free one is handed out with default settings; -1 means all are taken.
    for (int i = 0; i < g_pref_voices; ++i) {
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

// Back to the defaults, silent and without data, but the caller keeps the handle.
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
        v->loop_count = std::max(0, count);
        // Applied at once, so a playing voice follows the new count too. 0, or a negative count,
        // loops without end.
        v->loops_left = v->loop_count;
    }
}
// Offsets are in bytes and are turned into frames only while mixing, so the format may be set
// before or after them. A negative end means the end of the sample.
void host_sample_set_loop_block(int h, int32_t start, int32_t end) {
    AudioLock lock;
    if (Voice* v = voice(h)) {
        v->loop_start = std::max<int32_t>(0, start);
        v->loop_end = end;
    }
}
void host_sample_start(int h) {
    AudioLock lock;
    if (Voice* v = voice(h)) {
        v->pos = 0;
        v->loops_left = v->loop_count;
        // At least one whole frame is needed, so address and format must be set first; otherwise
        // the voice is done at once.
        v->status = (v->data && v->bytes >= uint32_t(frame_bytes(v->format))) ? HOST_SAMPLE_PLAYING
                                                                              : HOST_SAMPLE_DONE;
    }
}
// Keeps the position for host_sample_resume. A finished voice is left alone, so it cannot be
// resumed by mistake.
void host_sample_stop(int h) {
    AudioLock lock;
    if (Voice* v = voice(h))
        if (v->status == HOST_SAMPLE_PLAYING) v->status = HOST_SAMPLE_STOPPED;
}
void host_sample_resume(int h) {
    AudioLock lock;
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
    // A byte offset rounded down to a whole frame: frame 100 of 16-bit stereo gives 400.
    return v ? uint32_t(v->pos >> 16) * uint32_t(frame_bytes(v->format)) : 0;
}
const void* host_sample_address(int h) {
    Voice* v = voice(h);
    return v ? v->data : nullptr;
}

void host_digital_set_master_volume(int volume) {
    AudioLock lock;
    g_master = clamp127(volume);
}
int host_digital_master_volume() {
    return g_master;
}

void host_audio_render(int16_t* out, int frames) {
    AudioLock lock;
    render_unlocked(out, frames);
}

void host_audio_capture(bool on) {
    g_capture = on;
    g_captured.clear();
}
// Hands out the oldest frames first and removes them, so repeated calls drain the recording. Each
// frame takes two values in out.
int host_audio_take_captured(int16_t* out, int max_frames) {
    int n = std::min<int>(max_frames, int(g_captured.size() / 2));
    std::copy(g_captured.begin(), g_captured.begin() + n * 2, out);
    g_captured.erase(g_captured.begin(), g_captured.begin() + n * 2);
    return n;
}
int host_audio_captured_frames() {
    return int(g_captured.size() / 2);
}

// ---- streams ----

int host_stream_open(const char* name, int buffer_bytes) {
    if (g_kind == HOST_DIGITAL_NONE || !name) return 0;
    {
        // There is one stream only, and the old one is closed even if the new one then fails to
        // open.
        AudioLock lock;
        close_stream_unlocked();
    }
    int handle = -1;
    bool own = false;
    // Four backslashes and a decimal number name a DOS handle that is already open: with 12 after
    // them, handle 12 is read from where it stands.
    if (std::strncmp(name, "\\\\\\\\", 4) == 0) {
        const char* p = name + 4;
        if (!*p) return 0;
        int n = 0;
        for (; *p; ++p) {
            if (*p < '0' || *p > '9' || n > 100000) return 0;
            n = n * 10 + (*p - '0');
        }
        handle = n;
    } else {
        handle = dos_open(name, DOS_OPEN_READ);
        own = true;
    }
    if (handle < 0) return 0;
    WavFormat f;
    uint32_t header = 0;
    // A short read counts as failure, since the header must be complete.
    auto read = [&](uint32_t n, void* buf) { return dos_read(handle, buf, n) == int(n); };
    if (!wav_read_header(read, f, header)) {
        if (own) dos_close(handle);
        return 0;
    }
    // Taken only now, so the mixer is not held up by the disk reads above.
    AudioLock lock;
    Stream& s = g_stream;
    s = Stream{};
    s.open = true;
    s.dos_handle = handle;
    s.own_handle = own;
    s.fmt = f;
    s.left_in_file = f.data_bytes;
    s.header_bytes = header;
    s.ring.assign(size_t(std::clamp(buffer_bytes, 4096, 1 << 22)), 0);
    return 1;
}

// bytes counts from the start of the WAV header: with a 44-byte header, 1044 leaves 1000 bytes of
// data. It can only shorten the stream, and belongs before host_stream_start, which already fills
// the ring.
void host_stream_limit(int h, uint32_t bytes) {
    if (h != 1 || !g_stream.open) return;
    AudioLock lock;
    Stream& s = g_stream;
    // A WAVE length past the entry would read the next entry of the archive.
    uint32_t data_max = bytes > s.header_bytes ? bytes - s.header_bytes : 0;
    data_max -= data_max % uint32_t(s.fmt.channels * s.fmt.bits / 8);
    uint32_t read_so_far = s.fmt.data_bytes - s.left_in_file;
    if (data_max < s.fmt.data_bytes) {
        s.fmt.data_bytes = data_max;
        s.left_in_file = data_max > read_so_far ? data_max - read_so_far : 0;
    }
}

void host_stream_start(int h) {
    if (h != 1 || !g_stream.open) return;
    // Filled before started is set, so the mixer primes its two neighbours with real frames
    // instead of silence.
    host_stream_service(h);
    AudioLock lock;
    g_stream.started = true;
}

// Tops up the ring with one read and has to be repeated while the stream plays. The file is read
// without the lock; that works because the mixer only takes bytes out, so the measured room can
// grow but not shrink.
void host_stream_service(int h) {
    if (h != 1 || !g_stream.open) return;
    Stream& s = g_stream;
    uint32_t room;
    {
        AudioLock lock;
        room = uint32_t(s.ring.size()) - s.ring_fill;
    }
    uint32_t want = std::min(room, s.left_in_file);
    // A full ring just waits for the next call; only an unread count of 0 marks the file done.
    if (want == 0) {
        if (s.left_in_file == 0) {
            AudioLock lock;
            s.file_done = true;
        }
        return;
    }
    std::vector<uint8_t> tmp(want);
    int got = dos_read(s.dos_handle, tmp.data(), want);
    AudioLock lock;
    // A read error or early end of file ends the stream, after what is already in the ring has
    // played.
    if (got <= 0) {
        s.left_in_file = 0;
        s.file_done = true;
        return;
    }
    // Fewer bytes than asked for are fine: the rest stays counted and is read next time.
    s.left_in_file -= uint32_t(got);
    uint32_t write = (s.ring_read + s.ring_fill) % uint32_t(s.ring.size());
    for (int i = 0; i < got; ++i) {
        s.ring[write] = tmp[size_t(i)];
        write = (write + 1) % uint32_t(s.ring.size());
    }
    s.ring_fill += uint32_t(got);
    if (s.left_in_file == 0) s.file_done = true;
}

void host_stream_close(int h) {
    if (h != 1) return;
    AudioLock lock;
    close_stream_unlocked();
}

int host_stream_status(int h) {
    if (h != 1 || !g_stream.open) return 0;
    AudioLock lock;
    if (!g_stream.started) return 8;
    return g_stream.exhausted ? HOST_STREAM_DONE : HOST_STREAM_PLAYING;
}

// ---- CD audio ----

namespace {
std::string cd_track_path(int track) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%c:\\CDAUDIO\\TRACK%02d.WAV", host_options().cd_letter, track);
    return buf;
}

// Reads the whole track file and finds its data. Outputs are meaningful only when it returns true.
bool cd_load_track(int track, std::string& file, WavFormat& f, uint32_t& data_offset) {
    if (track < 1 || track > 99) return false;
    if (!dos_read_whole(cd_track_path(track).c_str(), file)) return false;
    size_t at = 0;
    auto read = [&](uint32_t n, void* buf) {
        if (at + n > file.size()) return false;
        std::memcpy(buf, file.data() + at, n);
        at += n;
        return true;
    };
    uint32_t header = 0;
    if (!wav_read_header(read, f, header)) return false;
    // A data chunk that claims more than the file holds is cut to the file.
    uint32_t have = uint32_t(std::min<size_t>(file.size() - header, 0xFFFFFFFFu));
    // The cut may split a frame; callers divide by the frame size, which drops the remainder.
    f.data_bytes = std::min(f.data_bytes, have);
    data_offset = header;
    return true;
}

uint32_t ms_of_frames(uint64_t frames, int rate) {
    return uint32_t(frames * 1000 / uint64_t(rate));
}
} // namespace

int host_cd_open(int) {
    if (!dos_drive_mapped(host_options().cd_letter)) return 0;
    AudioLock lock;
    g_cd = CdTrack{};
    g_cd.open = true;
    return 1;
}

void host_cd_close(int h) {
    if (h != 1) return;
    AudioLock lock;
    g_cd = CdTrack{};
}

// Positions are track times 1000000 plus milliseconds, so 3.5 seconds into track 2 is 2003500. The
// length is capped at 999999 to stay within the track's own range. The file is loaded just to
// measure it.
bool host_cd_track_range(int h, int track, uint32_t* start, uint32_t* end) {
    if (h != 1 || !g_cd.open) return false;
    std::string file;
    WavFormat f;
    uint32_t off = 0;
    if (!cd_load_track(track, file, f, off)) return false;
    uint32_t frames = f.data_bytes / uint32_t(f.channels * f.bits / 8);
    uint32_t len = std::min<uint32_t>(ms_of_frames(frames, f.rate), 999999);
    if (start) *start = uint32_t(track) * 1000000u;
    if (end) *end = uint32_t(track) * 1000000u + len;
    return true;
}

void host_cd_play(int h, uint32_t start, uint32_t end) {
    if (h != 1 || !g_cd.open) return;
    int track = int(start / 1000000u);
    std::string file;
    WavFormat f;
    uint32_t off = 0;
    // A track that cannot be loaded also stops the one playing before.
    if (!cd_load_track(track, file, f, off)) {
        AudioLock lock;
        g_cd.status = HOST_CD_STOPPED;
        return;
    }
    uint32_t frames = f.data_bytes / uint32_t(f.channels * f.bits / 8);
    // 2003500 at 44100 Hz starts at frame 154350.
    uint64_t from = uint64_t(start % 1000000u) * uint64_t(f.rate) / 1000;
    uint64_t to =
        end / 1000000u == uint32_t(track) ? uint64_t(end % 1000000u) * uint64_t(f.rate) / 1000 : frames;
    AudioLock lock;
    // The swap leaves the old track in the local string, which is freed after the lock is
    // released.
    g_cd.file.swap(file);
    g_cd.fmt = f;
    g_cd.data_offset = off;
    g_cd.track = track;
    g_cd.frame = uint32_t(std::min<uint64_t>(from, frames));
    g_cd.end_frame = uint32_t(std::min<uint64_t>(std::max(to, from), frames));
    // Without this the first output would blend in frames left from the previous track.
    g_cd.rs = PullResampler{};
    g_cd.status = HOST_CD_PLAYING;
}

void host_cd_stop(int h) {
    if (h != 1) return;
    AudioLock lock;
    if (g_cd.open) g_cd.status = HOST_CD_STOPPED;
}
void host_cd_pause(int h) {
    if (h != 1) return;
    AudioLock lock;
    if (g_cd.open && g_cd.status == HOST_CD_PLAYING) g_cd.status = HOST_CD_PAUSED;
}
void host_cd_resume(int h) {
    if (h != 1) return;
    AudioLock lock;
    if (g_cd.open && g_cd.status == HOST_CD_PAUSED) g_cd.status = HOST_CD_PLAYING;
}
void host_cd_set_volume(int h, int volume) {
    if (h != 1) return;
    AudioLock lock;
    g_cd.volume = clamp127(volume);
}
int host_cd_volume(int h) {
    return h == 1 ? g_cd.volume : 0;
}
int host_cd_status(int h) {
    if (h != 1 || !g_cd.open) return HOST_CD_ERROR;
    AudioLock lock;
    return g_cd.status;
}
uint32_t host_cd_position(int h) {
    if (h != 1 || !g_cd.open || g_cd.fmt.rate == 0) return 0;
    AudioLock lock;
    // The frame counter is that of the next frame to fetch, so it runs slightly ahead of what is
    // heard.
    return uint32_t(g_cd.track) * 1000000u + ms_of_frames(g_cd.frame, g_cd.fmt.rate);
}

// ---- MIDI sequences ----

int host_sequence_allocate() {
    // No sequence handle is ever given out, so the sequence calls below have nothing to act on.
    return -1;
}
void host_sequence_release(int) {}
int host_sequence_init(int, const void*, uint32_t) {
    return 0;
}
void host_sequence_set_loop_count(int, int) {}
void host_sequence_set_volume(int, int, int) {}
void host_sequence_start(int) {}
void host_sequence_end(int) {}
void host_midi_set_master_volume(int) {}

// To be called before memory is released or reused: voices reading from any part of it are ended
// and lose their data, but stay allocated.
void host_audio_forget_memory(const void* p, uint32_t size) {
    if (!p) return;
    AudioLock lock;
    const uint8_t* a = static_cast<const uint8_t*>(p);
    for (Voice& v : g_voices) {
        if (!v.data) continue;
        // Both ranges exclude their end, so a sample that merely touches the block is kept.
        if (v.data < a + size && v.data + v.bytes > a) {
            v.status = HOST_SAMPLE_DONE;
            v.data = nullptr;
            v.bytes = 0;
        }
    }
}

// The speech stream of the sound library's stand-in: a RIFF WAVE read from a DOS
// file or handle into a ring that the game code refills and the mixer drains.
#include "host/audio.h"
#include "host/audio_mix.h"
#include "host/audio_wave.h"

#include "host/dos.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace host_audio;

namespace {

// The ring holds ring_fill unread bytes from ring_read on, wrapping at its end.
// host_stream_service adds at the back and stream_mix takes from the front.
struct Stream {
    bool open = false;
    bool started = false;
    // Nothing more will enter the ring, though it may still hold sound; exhausted is set later,
    // when the mixer has run dry too.
    bool file_done = false;
    int dos_handle = -1;
    bool own_handle = false; // opened here from a path
    WavFormat fmt;
    uint32_t left_in_file = 0; // data bytes not yet read
    // Lets host_stream_limit turn an entry's size, header included, into a data size.
    uint32_t header_bytes = 0;
    std::vector<uint8_t> ring;
    uint32_t ring_read = 0, ring_fill = 0;
    PullResampler rs;
    bool exhausted = false;
};

Stream g_stream;

} // namespace

namespace host_audio {

void stream_mix(int32_t* acc, int frames) {
    Stream& s = g_stream;
    if (!s.open || !s.started || s.exhausted) return;
    const int fb = s.fmt.channels * s.fmt.bits / 8;
    int64_t gl, gr;
    voice_gains(127, 64, digital.master, gl, gr);
    int empties = 0;
    mix_pull(s.rs, s.fmt.rate, gl, acc, frames, [&](int32_t& l, int32_t& r) {
        // A ring that runs dry while the file has more gives silence and playing goes on; these
        // pulls count towards the end once file_done is set.
        if (s.ring_fill < uint32_t(fb)) {
            if (s.file_done) ++empties;
            return false;
        }
        // Copied byte by byte because a frame may wrap round the end of the ring.
        uint8_t tmp[4];
        for (int k = 0; k < fb; ++k) {
            tmp[k] = s.ring[s.ring_read];
            s.ring_read = (s.ring_read + 1) % uint32_t(s.ring.size());
        }
        s.ring_fill -= uint32_t(fb);
        pcm_frame(tmp, s.fmt.channels, s.fmt.bits, l, r);
        return true;
    });
    if (empties >= 2) s.exhausted = true;
}

void stream_close_unlocked() {
    // A handle passed in by number belongs to the caller and stays open.
    if (g_stream.own_handle && g_stream.dos_handle >= 0) dos_close(g_stream.dos_handle);
    g_stream = Stream{};
}

} // namespace host_audio

int host_stream_open(const char* name, int buffer_bytes) {
    if (digital.kind == HOST_DIGITAL_NONE || !name) return 0;
    {
        AudioLock lock;
        // The previous stream ends here even if the new one then fails to open, since there is
        // just one.
        stream_close_unlocked();
    }
    int handle = -1;
    bool own = false;
    // The literal is four backslashes after escaping; followed by 5 they mean DOS handle 5.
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
    auto read = [&](uint32_t n, void* buf) { return dos_read(handle, buf, n) == int(n); };
    if (!wav_read_header(read, f, header)) {
        if (own) dos_close(handle);
        return 0;
    }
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

void host_stream_limit(int h, uint32_t bytes) {
    if (h != 1 || !g_stream.open) return;
    AudioLock lock;
    Stream& s = g_stream;
    // A WAVE length past the entry would read the next entry of the archive.
    uint32_t data_max = bytes > s.header_bytes ? bytes - s.header_bytes : 0;
    // Cut to whole frames: an entry of 1001 bytes with a 44-byte header leaves 957, so 956 for
    // 16-bit stereo.
    data_max -= data_max % uint32_t(s.fmt.channels * s.fmt.bits / 8);
    uint32_t read_so_far = s.fmt.data_bytes - s.left_in_file;
    if (data_max < s.fmt.data_bytes) {
        s.fmt.data_bytes = data_max;
        s.left_in_file = data_max > read_so_far ? data_max - read_so_far : 0;
    }
}

void host_stream_start(int h) {
    if (h != 1 || !g_stream.open) return;
    // Fills the ring before the mixer may read it, so playing does not open with a gap. The call
    // takes the lock itself.
    host_stream_service(h);
    AudioLock lock;
    g_stream.started = true;
}

void host_stream_service(int h) {
    if (h != 1 || !g_stream.open) return;
    Stream& s = g_stream;
    uint32_t room;
    {
        AudioLock lock;
        // The file is read without the lock. Meanwhile the mixer can only empty the ring further,
        // so the room measured here still holds afterwards.
        room = uint32_t(s.ring.size()) - s.ring_fill;
    }
    uint32_t want = std::min(room, s.left_in_file);
    if (want == 0) {
        // Either the ring is full, or the data has run out and the mixer must be told, or the
        // stream would never finish.
        if (s.left_in_file == 0) {
            AudioLock lock;
            s.file_done = true;
        }
        return;
    }
    std::vector<uint8_t> tmp(want);
    int got = dos_read(s.dos_handle, tmp.data(), want);
    AudioLock lock;
    // A read error or an early end of file finishes the stream; what the ring holds still plays.
    if (got <= 0) {
        s.left_in_file = 0;
        s.file_done = true;
        return;
    }
    s.left_in_file -= uint32_t(got);
    // With a 4096-byte ring, ring_read 4000 and ring_fill 200, writing goes on at 104.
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
    stream_close_unlocked();
}

int host_stream_status(int h) {
    if (h != 1 || !g_stream.open) return 0;
    AudioLock lock;
    // Open but not yet started, which is neither of the HOST_STREAM_ values.
    if (!g_stream.started) return 8;
    return g_stream.exhausted ? HOST_STREAM_DONE : HOST_STREAM_PLAYING;
}

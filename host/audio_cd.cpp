// CD audio of the sound library's stand-in: track n plays from the file
// CDAUDIO\TRACKnn.WAV of the CD drive, resampled into the mix.
#include "host/audio.h"
#include "host/audio_mix.h"
#include "host/audio_wave.h"

#include "host/dos.h"
#include "host/host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

using namespace host_audio;

namespace {

// The one CD drive's state, changed by the game code and by cd_mix. The whole WAV stays in memory,
// so mixing reads no file.
struct CdTrack {
    bool open = false;
    int status = HOST_CD_STOPPED;
    int volume = 127;
    std::string file; // the whole WAV
    WavFormat fmt;
    uint32_t data_offset = 0;
    // The next frame to pull and the frame to stop before, both counted from data_offset.
    // host_cd_play keeps frame <= end_frame <= the frames in the file, which bounds the reads in
    // cd_mix.
    uint32_t frame = 0, end_frame = 0;
    int track = 0;
    PullResampler rs;
};

CdTrack g_cd;

std::string cd_track_path(int track) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%c:\\CDAUDIO\\TRACK%02d.WAV", host_options().cd_letter, track);
    return buf;
}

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
    f.data_bytes = std::min(f.data_bytes, have);
    data_offset = header;
    return true;
}

// Rounds down: 66150 frames at 44100 Hz give 1500 ms. The product needs 64 bits, since 32 would
// overflow after about 97 seconds at that rate.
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

bool host_cd_track_range(int h, int track, uint32_t* start, uint32_t* end) {
    if (h != 1 || !g_cd.open) return false;
    std::string file;
    WavFormat f;
    uint32_t off = 0;
    if (!cd_load_track(track, file, f, off)) return false;
    uint32_t frames = f.data_bytes / uint32_t(f.channels * f.bits / 8);
    // The milliseconds share the number with the track, so a longer track is capped at 999999 ms
    // lest its end read as the next track. Track 3 of 200 seconds runs from 3000000 to 3200000.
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
    // The file is read before the lock is taken, so a slow disk does not hold up the mixer.
    if (!cd_load_track(track, file, f, off)) {
        AudioLock lock;
        g_cd.status = HOST_CD_STOPPED;
        return;
    }
    uint32_t frames = f.data_bytes / uint32_t(f.channels * f.bits / 8);
    uint64_t from = uint64_t(start % 1000000u) * uint64_t(f.rate) / 1000;
    // An end in another track means play to the end of this one. At 44100 Hz, 2030000 to 2090000
    // gives frames 1323000 to 3969000 of track 2.
    uint64_t to =
        end / 1000000u == uint32_t(track) ? uint64_t(end % 1000000u) * uint64_t(f.rate) / 1000 : frames;
    AudioLock lock;
    // The lock is declared after the local file, so the previous track's bytes, swapped into it,
    // are freed once the lock is released.
    g_cd.file.swap(file);
    g_cd.fmt = f;
    g_cd.data_offset = off;
    g_cd.track = track;
    g_cd.frame = uint32_t(std::min<uint64_t>(from, frames));
    // An end before the start makes an empty range, which cd_mix turns into a stop.
    g_cd.end_frame = uint32_t(std::min<uint64_t>(std::max(to, from), frames));
    // A used resampler would still hold two frames of the previous track.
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
    return uint32_t(g_cd.track) * 1000000u + ms_of_frames(g_cd.frame, g_cd.fmt.rate);
}

namespace host_audio {

void cd_mix(int32_t* acc, int frames) {
    CdTrack& c = g_cd;
    if (!c.open || c.status != HOST_CD_PLAYING) return;
    const int fb = c.fmt.channels * c.fmt.bits / 8;
    // Q15 gain: 127 gives 32768, which is unity, and 64 gives 16513. The master volume plays no
    // part here.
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
    // The resampler holds two frames, so after one failed pull the last real frame may still be
    // sounding; a second one means both are silence.
    if (past_end >= 2) c.status = HOST_CD_STOPPED;
}

} // namespace host_audio

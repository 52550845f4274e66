// The sound library's stand-in: drivers, the mixer over SDL audio, streams, CD audio
// (audio_drivers.cpp, audio_voices.cpp and audio_mixer.cpp, audio_stream.cpp,
// audio_cd.cpp, with the WAVE reader in audio_wave.h).
//
// Drivers are chosen by DIG.INI and MDI.INI in the driver directory (see the
// README for their format). The digital driver is the SDL device, the silent
// driver (mixes into memory; headless runs and tests) or none. The MIDI side has
// no synthesizer: MDI.INI may only say that there is none.
#pragma once
#include <cstdint>

struct HostOptions;
bool host_audio_start(const HostOptions& options);
void host_audio_stop();
// Called from host_yield(): the silent driver mixes the time that passed.
void host_audio_on_yield(uint64_t now_ns);

// The sound library's locked-memory services (plain memory here).
void* host_sound_mem_alloc_lock(uint32_t size);
void host_sound_mem_free_lock(void* p);
int host_sound_mem_lock(const volatile void* p, uint32_t size);
int host_sound_mem_unlock(const volatile void* p, uint32_t size);
// Test support: the next n locked allocations fail.
void host_sound_mem_fail_next(int n);

// ---- drivers ----
enum {
    HOST_DRIVER_OK = 0,            // installed
    HOST_DRIVER_NOT_SPECIFIED = 1, // no INI file, or it names no driver
    HOST_DRIVER_FAILED = 2,        // the named driver cannot start
};
enum HostDigitalKind { HOST_DIGITAL_NONE = 0, HOST_DIGITAL_SDL = 1, HOST_DIGITAL_SILENT = 2 };
enum { HOST_VOICES = 16, HOST_DEFAULT_DEVICE_RATE = 44100 };

// The DOS directory that holds DIG.INI and MDI.INI ("C:\DRIVERS").
void host_audio_set_driver_dir(const char* dos_dir);
// Digital preferences before the install: voices, stereo, 16-bit, output rate.
void host_audio_set_preferences(int voices, bool stereo, bool bits16, int rate);
int host_audio_install_digital(); // HOST_DRIVER_*
void host_audio_remove_digital();
int host_audio_digital_kind();             // HostDigitalKind
int host_audio_device_rate();              // frames a second the mixer produces, 0 without a driver
void host_audio_set_output_rate(int rate); // the game's request; the device rate stays
int host_audio_install_midi();             // HOST_DRIVER_*
int host_audio_midi_type();                // driver type (0 General MIDI); -1 without a driver
void host_audio_remove_midi();

// ---- samples (voices) ----
// Formats: 0 8-bit unsigned mono, 1 16-bit signed mono, 2 8-bit stereo, 3 16-bit stereo.
enum { HOST_FORMAT_8_MONO = 0, HOST_FORMAT_16_MONO = 1, HOST_FORMAT_8_STEREO = 2, HOST_FORMAT_16_STEREO = 3 };
enum { HOST_SAMPLE_DONE = 0, HOST_SAMPLE_PLAYING = 1, HOST_SAMPLE_STOPPED = 2 };

int host_sample_allocate(); // handle >= 0, -1 when every voice is taken or no driver
void host_sample_release(int h);
// Ends any playing and resets every setting: whole data, format 0, 11025 Hz,
// volume 127, pan 64, loop count 1, no loop block.
void host_sample_init(int h);
void host_sample_set_address(int h, const void* data, uint32_t bytes);
void host_sample_set_type(int h, int format);
void host_sample_set_rate(int h, int hz);
void host_sample_set_volume(int h, int volume);    // 0..127
void host_sample_set_pan(int h, int pan);          // 0 left .. 127 right, 64 centre
void host_sample_set_loop_count(int h, int count); // 0 endless, n plays n times
// The block [start, end) in bytes from the start; end -1 means the sample's end.
// The opening before the block plays once, then the block repeats.
void host_sample_set_loop_block(int h, int32_t start, int32_t end);
void host_sample_start(int h);  // from the beginning
void host_sample_stop(int h);   // keeps the position
void host_sample_resume(int h); // continues where it stopped
void host_sample_end(int h);    // done; the data is no longer read
int host_sample_status(int h);
int host_sample_volume(int h);
int host_sample_pan(int h);
int host_sample_rate(int h);
int host_sample_loop_count(int h);
uint32_t host_sample_position(int h); // bytes from the start
const void* host_sample_address(int h);

void host_digital_set_master_volume(int volume); // 0..127
int host_digital_master_volume();

// The mixer: renders frames of interleaved 16-bit stereo at the device rate from
// every playing voice, the speech stream and CD audio. The SDL callback and the
// silent driver call it; tests and the benchmark call it directly.
void host_audio_render(int16_t* out, int frames);

// The silent driver's buffer: while capturing, everything it mixed is kept.
void host_audio_capture(bool on);
// Copies up to max frames (stereo pairs) out of the captured buffer and drops
// them from it; returns the frames copied.
int host_audio_take_captured(int16_t* out, int max_frames);
int host_audio_captured_frames();

// ---- streams ----
// Opens a RIFF WAVE PCM stream. The name "\\\\\\\\N" (four backslashes and a
// DOS handle in decimal) reads from that handle at its position; any other name
// is a DOS path. The stream reads no more than the WAVE's own length.
int host_stream_open(const char* name, int buffer_bytes); // handle >= 1, 0 on failure
// Reads no more than bytes from the stream's first byte (the archive entry's size).
void host_stream_limit(int h, uint32_t bytes);
void host_stream_start(int h);
void host_stream_service(int h); // refills the buffer from the file (game code)
void host_stream_close(int h);
enum { HOST_STREAM_DONE = 2, HOST_STREAM_PLAYING = 4 };
int host_stream_status(int h);

// ---- CD audio ----
// Track n plays from the file CDAUDIO\TRACKnn.WAV of the CD drive. A position
// is n x 1000000 + milliseconds into track n.
int host_cd_open(int drive); // handle >= 1; 0 when no CD drive is mapped
void host_cd_close(int h);
// Start and end position of a track; false when its file is missing.
bool host_cd_track_range(int h, int track, uint32_t* start, uint32_t* end);
void host_cd_play(int h, uint32_t start, uint32_t end);
void host_cd_stop(int h);
void host_cd_pause(int h);
void host_cd_resume(int h);
void host_cd_set_volume(int h, int volume); // 0..127
int host_cd_volume(int h);
enum { HOST_CD_ERROR = 0, HOST_CD_PLAYING = 1, HOST_CD_PAUSED = 2, HOST_CD_STOPPED = 3 };
int host_cd_status(int h);
uint32_t host_cd_position(int h);

// ---- MIDI sequences ----
// There is no synthesizer: with no MIDI driver installed these do nothing.
int host_sequence_allocate(); // handle >= 0, -1 without a MIDI driver
void host_sequence_release(int h);
int host_sequence_init(int h, const void* data, uint32_t bytes); // > 0 ok
void host_sequence_set_loop_count(int h, int count);
void host_sequence_set_volume(int h, int volume, int ms);
void host_sequence_start(int h);
void host_sequence_end(int h);
void host_midi_set_master_volume(int volume);

// ---- the video library's sound ----
// A movie's decoded sound as a source of its own: interleaved 16-bit samples at
// their rate, queued as the frames are shown and played after one another.
// Without a digital driver nothing is queued.
void host_audio_movie_start(int rate, int channels); // channels 1 or 2
void host_audio_movie_queue(const int16_t* samples, uint32_t sample_frames);
void host_audio_movie_stop();
uint32_t host_audio_movie_queued_frames(); // not yet mixed

// Memory about to be freed or reused: every voice reading from it ends first.
void host_audio_forget_memory(const void* p, uint32_t size);

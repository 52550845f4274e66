// The sound layer: start-up, music, samples, volumes and speech. Every operation
// does nothing when its driver is missing, so the game runs silent without a card.
#pragma once
#include <cstdint>

enum {
    SOUND_EFFECT_HANDLES = 5,
    SOUND_ENV_LOOPS = 5,
    SOUND_SAMPLE_RATE = 11025,
    SOUND_SLOPE_RATE = 12025,
    SOUND_CD_POLL_TICKS = 444,
    SOUND_SPEECH_BUFFER = 0x20000,
};

// Driver state.
extern int32_t digital_ready;
extern int32_t midi_ready;
extern int32_t sound_general_midi; // the MIDI driver reports type 0
extern int32_t song_playing;
extern int32_t song_sequence; // -1 none
extern int32_t cd_audio;      // the CD-audio handle, 0 none
extern int32_t cd_playing;
extern uint32_t cd_range_start, cd_range_end;
extern int32_t sound_timer; // -1 none

// The twelve sample handles (-1 when not allocated).
extern int32_t engine_sample;
extern int32_t effect_samples[SOUND_EFFECT_HANDLES];
extern int32_t next_effect_sample; // 0..4
extern int32_t env_loop_samples[SOUND_ENV_LOOPS];
extern int32_t special_sample;

extern int32_t sample_volume_override; // -1 none
extern int32_t speech_stream;          // 0 none

void sound_init();
void sound_shutdown();
void sound_locked_end();

// Songs.
void music_play(const char* name, int32_t fade_ms);
void music_stop();
void music_fade_out(int32_t ms);
void music_set_volume(int32_t volume);
void sound_set_effects_volume(int32_t volume);
void sound_set_volume_override(int32_t volume);

// The strategic screens' music loop on the special handle.
void music_start_menu_loop();
void music_pause_menu_loop();
void music_resume_menu_loop();
void music_end_menu_loop();
void music_set_menu_loop_volume(int32_t volume);

// Samples from the SAMPLES archive.
void sound_play(const char* name);
void sound_play_pan_volume(const char* name, int32_t pan, int32_t volume);
void sound_play_from_memory(const void* data, uint32_t length, int32_t format, int32_t loop_offset);
void sound_end_special();
// 0 8-bit mono, 1 16-bit mono, 2 8-bit stereo, 3 16-bit stereo: first character
// '8' for 8-bit, second 'S' for stereo.
int32_t sound_type_from_name(const char* name);

// CD audio.
void music_start_cd(int32_t track);
void music_pause_cd();
void music_resume_cd();
void music_poll_cd();
void music_stop_cd();

// Speech streams of the talking-head clips.
int clip_open_speech(const char* archive, const char* entry);
void clip_service_speech();
void clip_close_speech();
int clip_speech_playing();

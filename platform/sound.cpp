/*
 * Runs music, sound effects, CD audio and speech on top of the host audio calls. sound_init
 * installs the drivers and allocates the handles that the other functions use; sound_shutdown
 * gives them back and resets them to -1 or 0, which later calls test before they act. Music comes
 * from CD or from a MIDI sequence, depending on the game's music switch. Effects rotate through
 * five handles with a memory slot each, while the menu loop and sound_play_from_memory share
 * special_sample, so starting one takes the handle from the other. Speech is streamed from an
 * archive entry through a DOS handle.
 */
#include "platform/sound.h"

#include "host/audio.h"
#include "host/dos.h"
#include "host/host.h"
#include "host/movie.h"
#include "host/timer.h"
#include "platform/archive.h"
#include "platform/log.h"
#include "platform/sound_entries.h"
#include "platform/sound_pos.h"
#include "platform/sound_world.h"
#include "platform/tick.h"

#include <cstdio>
#include <cstring>
#include <string>

SoundWorld sound_world;

int32_t digital_ready = 0;
int32_t midi_ready = 0;
int32_t sound_general_midi = 0;
int32_t song_playing = 0;
int32_t song_sequence = -1;
int32_t cd_audio = 0;
int32_t cd_playing = 0;
// Kept while a track is paused or polled, so that it can be resumed or played again. A start of 0
// means there is nothing to resume.
uint32_t cd_range_start = 0, cd_range_end = 0;
int32_t sound_timer = -1;

int32_t engine_sample = -1;
int32_t effect_samples[SOUND_EFFECT_HANDLES] = {-1, -1, -1, -1, -1};
// Index of the handle and slot that the next effect will use. It moves on only after a successful
// start.
int32_t next_effect_sample = 0;
int32_t env_loop_samples[SOUND_ENV_LOOPS] = {-1, -1, -1, -1, -1};
int32_t special_sample = -1;

int32_t sample_volume_override = -1;
int32_t speech_stream = 0;

namespace {
// Owned together with speech_stream: clip_close_speech closes both. -1 when none is open.
int speech_reader = -1; // the DOS handle the stream reads from

// Folds only the letters a to z, and compares at most max characters. Names that agree that far
// count as equal even if longer.
bool names_equal_nocase(const char* a, const char* b, size_t max) {
    for (size_t i = 0; i < max; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y) return false;
        if (!x) return true;
    }
    return true;
}

bool is_none(const char* name) {
    // The limit of 5 takes in the terminator, so "None" matches but "nonesuch" does not.
    return !name || !name[0] || names_equal_nocase(name, "none", 5);
}

const SoundMusicEntry* find_music(const char* name) {
    if (!sound_world.music_entries || !sound_world.music_count || !name) return nullptr;
    int32_t n = *sound_world.music_count;
    if (n < 0) n = 0;
    if (n > 16) n = 16; // the table holds 16
    for (int32_t i = 0; i < n; ++i)
        if (names_equal_nocase(sound_world.music_entries[i].name, name, 12))
            return &sound_world.music_entries[i];
    return nullptr;
}

// A missing switch counts as on. On selects CD audio in music_play; off selects MIDI.
bool music_switch_on() {
    return !sound_world.music_on || *sound_world.music_on != 0;
}

void apply_override(int h) {
    if (sample_volume_override != -1) host_sample_set_volume(h, sample_volume_override);
}

// Loads a SAMPLES entry into a slot and plays it on the handle: the handle's
// voice ends before the slot is written. Returns false for a missing or empty
// sample and for one over the slot, which the positional play logs.
bool play_into(int h, uint8_t* slot, uint32_t slot_size, const char* name, int32_t pan, int32_t volume,
               bool log_too_big) {
    if (h < 0 || !slot || !name || !name[0]) return false;
    int32_t size = sound_entry_size("SAMPLES", name);
    if (size <= 0) return false;
    // Checked before the voice is ended, so a sample that is refused leaves the old sound on this
    // handle playing.
    if (uint32_t(size) > slot_size) {
        if (log_too_big) log_errorf("Too big sample size - sample: %s", name);
        return false;
    }
    host_sample_end(h);
    int32_t got = sound_entry_read("SAMPLES", name, slot, slot_size);
    if (got <= 0) return false;
    host_sample_init(h);
    host_sample_set_address(h, slot, uint32_t(got));
    host_sample_set_type(h, sound_type_from_name(name));
    host_sample_set_rate(h, SOUND_SAMPLE_RATE);
    // A negative pan or volume means the caller gave none, and the setting from host_sample_init
    // stays.
    if (pan >= 0) host_sample_set_pan(h, pan);
    if (volume >= 0) host_sample_set_volume(h, volume);
    // Comes after the caller's volume so that the override wins.
    apply_override(h);
    host_sample_start(h);
    return true;
}

// MAINM0 then MAINM1 back to back into the menu loop's memory; the length of
// MAINM0 and the total, or false.
bool load_menu_loop(uint32_t& first, uint32_t& total) {
    uint8_t* area = sound_world.menu_loop_area;
    uint32_t cap = sound_world.menu_loop_area_size;
    if (!area) return false;
    int32_t s0 = sound_entry_size("SAMPLES", "MAINM0");
    int32_t s1 = sound_entry_size("SAMPLES", "MAINM1");
    if (s0 <= 0 || s1 <= 0) return false;
    // Two entries larger than the table's memory would be copied past it.
    if (uint64_t(s0) + uint64_t(s1) > cap) {
        log_errorf("Too big sample size - sample: %s", "MAINM0+MAINM1");
        return false;
    }
    int32_t g0 = sound_entry_read("SAMPLES", "MAINM0", area, cap);
    if (g0 <= 0) return false;
    // Placed by the bytes actually read, not by the size asked for, so the two parts join without
    // a gap.
    int32_t g1 = sound_entry_read("SAMPLES", "MAINM1", area + g0, cap - uint32_t(g0));
    if (g1 <= 0) return false;
    first = uint32_t(g0);
    total = uint32_t(g0) + uint32_t(g1);
    return true;
}
} // namespace

// ---- start-up and shutdown ----

void sound_init() {
    // These variables are locked in memory because the sound library may run code at interrupt
    // time. sound_shutdown unlocks the same four with the same sizes.
    host_sound_mem_lock(&digital_ready, sizeof digital_ready);
    host_sound_mem_lock(&midi_ready, sizeof midi_ready);
    host_sound_mem_lock(effect_samples, sizeof effect_samples);
    host_sound_mem_lock(env_loop_samples, sizeof env_loop_samples);

    std::string dir = dos_getcwd();
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    dir += "DRIVERS";
    host_audio_set_driver_dir(dir.c_str());

    midi_ready = 0;
    switch (host_audio_install_midi()) {
    case HOST_DRIVER_OK:
        host_text_write(" \xFE sound card for playing midi songs was found\n");
        midi_ready = 1;
        break;
    case HOST_DRIVER_NOT_SPECIFIED: host_text_write(" \xFE no midi card specified (run setup.bat)\n"); break;
    default: host_text_write(" \xFE error initializing specified midi card !!!!\n"); break;
    }
    // song_sequence stays -1 without a MIDI driver, and song_playing is never set then, because
    // music_play returns early.
    if (midi_ready) {
        song_sequence = host_sequence_allocate();
        sound_general_midi = host_audio_midi_type() == 0;
    }

    host_audio_set_preferences(14, true, true, SOUND_SAMPLE_RATE);
    digital_ready = 0;
    switch (host_audio_install_digital()) {
    case HOST_DRIVER_OK:
        host_text_write(" \xFE sound card for playing sound effects was found\n");
        digital_ready = 1;
        break;
    case HOST_DRIVER_NOT_SPECIFIED: host_text_write(" \xFE no digi card specified (run setup.bat)\n"); break;
    default: host_text_write(" \xFE error initializing specified sound card !!!!\n"); break;
    }
    host_audio_set_output_rate(SOUND_SAMPLE_RATE);
    if (digital_ready) {
        host_movie_set_sound_driver(host_audio_digital_kind());
        engine_sample = host_sample_allocate();
        for (int32_t& h : effect_samples) h = host_sample_allocate();
        for (int32_t& h : env_loop_samples) h = host_sample_allocate();
        special_sample = host_sample_allocate();
        next_effect_sample = 0;
    } else {
        // Tells the movie player that there is no digital driver.
        host_movie_set_sound_driver(-1);
    }
    host_movie_use_mmx(1);

    slow_countdowns[CD_POLL_COUNTDOWN] = SOUND_CD_POLL_TICKS;
    cd_range_start = cd_range_end = 0;
    cd_playing = 0;
    cd_audio = host_cd_open(0);

    host_text_write(" \xFE initializing timer service\n");
    // The timer is started after the handles, the CD state and the poll countdown have been set.
    sound_timer = host_timer_register(tick_callback);
    host_timer_set_frequency(sound_timer, 600);
    host_timer_start(sound_timer);

    sample_volume_override = -1;
    speech_stream = 0;
    next_effect_sample = 0;
    sound_env_reset();
}

void sound_shutdown() {
    if (song_playing && song_sequence >= 0) {
        host_sequence_end(song_sequence);
        host_sequence_release(song_sequence);
        song_sequence = -1;
    }
    song_playing = 0;
    // Closes the speech stream and its DOS handle while the digital driver is still installed; the
    // driver is removed further down.
    clip_close_speech();
    if (cd_audio) {
        host_cd_stop(cd_audio);
        host_cd_close(cd_audio);
    }
    cd_audio = 0;
    cd_playing = 0;
    if (sound_timer >= 0) host_timer_release(sound_timer);
    sound_timer = -1;
    host_sound_mem_unlock(&digital_ready, sizeof digital_ready);
    host_sound_mem_unlock(&midi_ready, sizeof midi_ready);
    host_sound_mem_unlock(effect_samples, sizeof effect_samples);
    host_sound_mem_unlock(env_loop_samples, sizeof env_loop_samples);
    host_audio_remove_digital();
    host_audio_remove_midi();
    digital_ready = midi_ready = 0;
    engine_sample = special_sample = -1;
    for (int32_t& h : effect_samples) h = -1;
    for (int32_t& h : env_loop_samples) h = -1;
    sound_env_reset();
}

// ---- songs ----

void music_play(const char* name, int32_t fade_ms) {
    // With the switch on, the old track is stopped first, so an unknown name leaves the CD silent.
    // fade_ms has no effect on this path.
    if (music_switch_on()) {
        music_stop_cd();
        if (const SoundMusicEntry* e = find_music(name)) music_start_cd(e->cd_track);
        return;
    }
    if (!midi_ready) return;
    if (song_playing && song_sequence >= 0) host_sequence_end(song_sequence);
    song_playing = 0;
    if (is_none(name)) return;
    const SoundMusicEntry* e = find_music(name);
    if (!e) return;
    // Twelve characters are copied into thirteen zeroed bytes, so the name is terminated even when
    // the table field is full.
    char file[13] = {};
    std::memcpy(file, sound_general_midi ? e->file_driver_0 : e->file_other, 12);
    if (is_none(file) || !sound_song_area) return;
    // The MUSIC archive holds the song packed under its name with ".LZ"; a packed
    // entry larger than the song area is refused and logged, and the unpacker
    // never writes past the area.
    std::string entry = std::string(file) + ".LZ";
    int32_t size = sound_entry_size("MUSIC", entry.c_str());
    if (size <= 0) return;
    if (size > SOUND_SONG_AREA_SIZE) {
        log_errorf("Too big song - song: %s", file);
        return;
    }
    int32_t got = archive_load_music(file, sound_song_area, SOUND_SONG_AREA_SIZE);
    if (got <= 0) return;
    if (host_sequence_init(song_sequence, sound_song_area, uint32_t(got)) <= 0) return;
    song_playing = 1;
    host_sequence_set_loop_count(song_sequence, 0);
    // Starts silent, then rises to 127 over fade_ms once the sequence is running. Setting 127
    // first would make the song begin at full volume.
    host_sequence_set_volume(song_sequence, 0, 0);
    host_sequence_start(song_sequence);
    host_sequence_set_volume(song_sequence, 127, fade_ms);
}

void music_stop() {
    music_stop_cd();
    if (song_playing && song_sequence >= 0) host_sequence_end(song_sequence);
    song_playing = 0;
}

// The CD stops at once; only the MIDI song fades. song_playing stays set, so a later music_stop or
// music_play still ends the sequence.
void music_fade_out(int32_t ms) {
    music_stop_cd();
    if (song_playing && song_sequence >= 0) host_sequence_set_volume(song_sequence, 0, ms);
}

void music_set_volume(int32_t volume) {
    if (cd_audio) host_cd_set_volume(cd_audio, volume);
    if (midi_ready) host_midi_set_master_volume(volume);
}

void sound_set_effects_volume(int32_t volume) {
    if (digital_ready) host_digital_set_master_volume(volume);
}

void sound_set_volume_override(int32_t volume) {
    // Takes effect at the next sample started through play_into or sound_play_from_memory; voices
    // already playing keep their volume. -1 turns it off.
    sample_volume_override = volume;
}

// ---- the menu loop ----

void music_start_menu_loop() {
    if (special_sample >= 0) host_sample_end(special_sample); // its memory is rewritten now
    uint32_t first = 0, total = 0;
    if (!load_menu_loop(first, total)) return;
    if (!digital_ready || special_sample < 0) return;
    host_sample_init(special_sample);
    host_sample_set_address(special_sample, sound_world.menu_loop_area, total);
    host_sample_set_type(special_sample, HOST_FORMAT_16_STEREO);
    host_sample_set_loop_count(special_sample, 0);
    // The loop block begins where MAINM0 ends, so MAINM0 serves as a lead-in and MAINM1 repeats.
    // With parts of 40000 and 60000 bytes, the sample is 100000 long and the block starts at
    // 40000.
    host_sample_set_loop_block(special_sample, int32_t(first), -1);
    host_sample_set_rate(special_sample, SOUND_SAMPLE_RATE);
    host_sample_set_volume(special_sample,
                           sound_world.big_map_music_volume ? *sound_world.big_map_music_volume : 127);
    host_sample_start(special_sample);
}

// Stops the voice without ending it, so that music_resume_menu_loop can carry on from there.
void music_pause_menu_loop() {
    if (digital_ready && special_sample >= 0) host_sample_stop(special_sample);
}

void music_resume_menu_loop() {
    // The voice must not read the memory while it is written again.
    if (digital_ready && special_sample >= 0) host_sample_stop(special_sample);
    uint32_t first = 0, total = 0;
    // If loading fails, the voice stays stopped, since the memory may be only partly rewritten.
    if (!load_menu_loop(first, total)) return;
    if (digital_ready && special_sample >= 0) host_sample_resume(special_sample);
}

void music_end_menu_loop() {
    if (digital_ready && special_sample >= 0) host_sample_end(special_sample);
}

void music_set_menu_loop_volume(int32_t volume) {
    if (digital_ready && special_sample >= 0) host_sample_set_volume(special_sample, volume);
}

// ---- samples ----

int32_t sound_type_from_name(const char* name) {
    if (!name || !name[0]) return HOST_FORMAT_16_MONO;
    // "8S" gives 0 + 2 = 2, 8-bit stereo. Only a capital S counts, and a one-letter name is mono
    // because its second character is the terminator.
    int32_t t = name[0] == '8' ? 0 : 1;
    if (name[1] == 'S') t += 2;
    return t;
}

void sound_play(const char* name) {
    if (!digital_ready) return;
    int32_t i = next_effect_sample;
    // Puts a bad index back to 0 before it is used on the two arrays.
    if (i < 0 || i >= SOUND_EFFECT_HANDLES) i = next_effect_sample = 0;
    if (!play_into(effect_samples[i], sound_effect_slots[i], SOUND_EFFECT_SLOT_SIZE, name, -1, -1, false))
        return;
    // After handle 4 comes 0 again, so a sixth effect in a row cuts off the first if it is still
    // sounding. A failed play leaves the index alone, and the next call tries the same handle.
    next_effect_sample = (i + 1) % SOUND_EFFECT_HANDLES;
}

// Works like sound_play, but passes on the pan and volume and logs a sample too large for the
// slot.
void sound_play_pan_volume(const char* name, int32_t pan, int32_t volume) {
    if (!digital_ready) return;
    int32_t i = next_effect_sample;
    if (i < 0 || i >= SOUND_EFFECT_HANDLES) i = next_effect_sample = 0;
    if (!play_into(effect_samples[i], sound_effect_slots[i], SOUND_EFFECT_SLOT_SIZE, name, pan, volume, true))
        return;
    next_effect_sample = (i + 1) % SOUND_EFFECT_HANDLES;
}

void sound_play_from_memory(const void* data, uint32_t length, int32_t format, int32_t loop_offset) {
    if (!digital_ready || special_sample < 0) return;
    host_sample_init(special_sample);
    host_sample_set_address(special_sample, data, length);
    host_sample_set_type(special_sample, format);
    host_sample_set_loop_count(special_sample, 0);
    // With an offset of 0 or less no loop block is set. A positive one starts the block at that
    // byte, leaving what comes before it as a lead-in.
    if (loop_offset > 0) host_sample_set_loop_block(special_sample, loop_offset, -1);
    host_sample_set_rate(special_sample, SOUND_SAMPLE_RATE);
    apply_override(special_sample);
    host_sample_start(special_sample);
}

void sound_end_special() {
    if (digital_ready && special_sample >= 0) host_sample_end(special_sample);
}

// ---- CD audio ----

void music_start_cd(int32_t track) {
    // Restarts the countdown so that a poll left over from the previous track does not come due
    // right after the new one starts.
    slow_countdowns[CD_POLL_COUNTDOWN] = SOUND_CD_POLL_TICKS;
    if (!cd_audio) return;
    uint32_t start = 0, end = 0;
    // Without the track's file the song is silent.
    if (!host_cd_track_range(cd_audio, track, &start, &end)) return;
    cd_range_start = start;
    cd_range_end = end;
    host_cd_play(cd_audio, start, end);
    cd_playing = 1;
}

void music_pause_cd() {
    if (cd_playing && cd_audio && music_switch_on()) {
        // Clearing the flag also keeps music_poll_cd from restarting the track while it is paused.
        cd_playing = 0;
        host_cd_pause(cd_audio);
    }
}

void music_resume_cd() {
    // The range start is 0 after music_stop_cd, so a stopped track cannot be resumed, only a
    // paused one.
    if (cd_range_start && !cd_playing && cd_audio && music_switch_on()) {
        cd_playing = 1;
        host_cd_resume(cd_audio);
    }
}

// Plays the same range again when the drive reports a status other than 0 or 1, which keeps the
// song going after its track ends. It does nothing until the countdown reaches 0, and then sets it
// again.
void music_poll_cd() {
    if (slow_countdowns[CD_POLL_COUNTDOWN] != 0) return;
    slow_countdowns[CD_POLL_COUNTDOWN] = SOUND_CD_POLL_TICKS;
    if (cd_playing && cd_audio && music_switch_on()) {
        int status = host_cd_status(cd_audio);
        if (status != 0 && status != 1) host_cd_play(cd_audio, cd_range_start, cd_range_end);
    }
}

void music_stop_cd() {
    if (!cd_audio) return;
    cd_playing = 0;
    cd_range_start = cd_range_end = 0;
    host_cd_stop(cd_audio);
}

// ---- speech ----

int clip_open_speech(const char* archive, const char* entry) {
    // Returns before closing anything, so without a digital driver or an entry name the current
    // stream is left as it is.
    if (!digital_ready || !entry) return 0;
    clip_close_speech();
    char name[13] = {};
    // Copies at most 12 characters in capitals; the zeroed thirteenth byte ends the name.
    for (int i = 0; i < 12 && entry[i]; ++i)
        name[i] = (entry[i] >= 'a' && entry[i] <= 'z') ? char(entry[i] - 'a' + 'A') : entry[i];
    uint32_t size = 0;
    int handle = sound_entry_open_reader(archive, name, &size);
    if (handle < 0) return 0;
    char stream_name[24];
    // The stream is named by four backslashes and the DOS handle number, so handle 7 gives \\\\7.
    // This makes it read from the reader that is already open rather than from a file name.
    std::snprintf(stream_name, sizeof stream_name, "\\\\\\\\%d", handle);
    int s = host_stream_open(stream_name, SOUND_SPEECH_BUFFER);
    if (s == 0) {
        dos_close(handle);
        return 0;
    }
    // Limits the stream to the entry's size, so that it does not run on into the archive data
    // behind it.
    host_stream_limit(s, size);
    speech_stream = s;
    speech_reader = handle;
    host_stream_start(s);
    return 1;
}

void clip_service_speech() {
    if (speech_stream) host_stream_service(speech_stream);
}

void clip_close_speech() {
    // The stream goes first because it reads from the DOS handle. Both are reset, so calling this
    // twice does no harm.
    if (speech_stream) host_stream_close(speech_stream);
    speech_stream = 0;
    if (speech_reader >= 0) dos_close(speech_reader);
    speech_reader = -1;
}

int clip_speech_playing() {
    return speech_stream && host_stream_status(speech_stream) == HOST_STREAM_PLAYING ? 1 : 0;
}

// Marks the end of the code the sound library may run at interrupt time.
void sound_locked_end() {}

/*
 * Turns map cells into pan and volume for the battle's sounds and drives the handles that play
 * them. sound_init_distances has to run for each map before the rest, because ranges and cell
 * arithmetic rest on sound_distances. Single sounds take a name from sound_world or the map's own
 * list and go out through sound_play_pan_volume. The environment loops, the engine and the long
 * sample are read from SAMPLES into areas of their own, play on fixed handles, and follow the view
 * through repeated update calls.
 */
#include "platform/sound_pos.h"

#include "host/audio.h"
#include "platform/log.h"
#include "platform/rng.h"
#include "platform/sound.h"
#include "platform/sound_entries.h"
#include "platform/sound_world.h"
#include "platform/tick.h"

#include <cstdlib>
#include <cstring>

SoundDistances sound_distances = {};
EnvSample env_samples[ENV_SAMPLES_MAX];
// Doubles as the next free index in env_samples; env_bytes_used is likewise the offset where the
// next sample goes. The two grow together and are cleared together.
int32_t env_sample_count = 0;
uint32_t env_bytes_used = 0;
SoundSource env_sound_sources[SOUND_SOURCES_MAX];
// Filled from outside, so the functions that walk this table or the ambience table cap the count
// at SOUND_SOURCES_MAX first.
int32_t env_sound_source_count = 0;
SoundSource ambience_sources[SOUND_SOURCES_MAX];
int32_t ambience_source_count = 0;
char map_sound_names[MAP_SOUND_NAMES_MAX][13];
int32_t map_sound_name_count = 0;
// Slot i keeps the books for the handle env_loop_samples[i].
EnvLoopSlot env_loop_slots[5] = {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}};
LoudSource loudest_sources[LOUDEST_MAX];
int32_t loudest_count = 0;
// Set when a start finds no valid record or a sample too big for the engine area. Until the next
// start clears it, the update, the stop sound and the plain stop do nothing.
int32_t engine_refused = 0;
int32_t engine_slope_pitch = 0;
int32_t long_sample_playing = 0;

namespace {

// Unit slots from this number up are silenced when their engine runs in a cell with seen_player 0;
// the slots below skip that test.
enum { PLAYER_SIDE_END = 50 };

// With no map width yet there is nothing to divide by: the whole map then counts as row 0, and the
// column is the cell index itself.
int32_t row_of(int32_t cell) {
    return sound_distances.map_width > 0 ? cell / sound_distances.map_width : 0;
}
int32_t col_of(int32_t cell) {
    return sound_distances.map_width > 0 ? cell % sound_distances.map_width : cell;
}

bool name_set(const char* n) {
    return n && n[0];
}

// A copy that always ends in a zero, whatever the table's bytes hold.
struct Name {
    char s[SOUND_NAME_SIZE];
    explicit Name(const char* src) {
        // At most 12 characters are copied, so a table name that fills all 13 bytes without a zero
        // is cut instead of read past its end. src must not be null.
        size_t n = 0;
        for (; n + 1 < SOUND_NAME_SIZE && src[n]; ++n) s[n] = src[n];
        std::memset(s + n, 0, SOUND_NAME_SIZE - n);
    }
};

// A missing unit_info callback counts as a unit that does not exist, so callers need just this one
// test.
bool unit(int u, SoundUnitInfo& info) {
    return sound_world.unit_info && sound_world.unit_info(u, &info);
}

// A source heard at the listener's cell: pan and volume, or nothing out of range.
void play_at(const char* name, int32_t cell, int32_t view_col, int32_t view_row) {
    if (!name_set(name)) return;
    int32_t pan = 64, volume = 0;
    if (!sound_pan_volume_at(cell, sound_listener_cell(view_col, view_row), &pan, &volume)) return;
    // Table names need not end in a zero, so the player gets a terminated copy.
    Name n(name);
    sound_play_pan_volume(n.s, pan, volume);
}

// Loads a SAMPLES entry into an area after ending the handle that plays from it;
// -1 when missing or empty, -2 when over the capacity (nothing read).
int32_t load_area(int h, const char* name, uint8_t* area, uint32_t capacity) {
    if (!area || !name_set(name)) return -1;
    int32_t size = sound_entry_size("SAMPLES", name);
    if (size <= 0) return -1;
    if (uint32_t(size) > capacity) return -2;
    // The handle is ended only once the size is known to fit: a missing or oversized entry leaves
    // the current sound playing. It must be ended before the read, which overwrites the bytes it
    // plays from.
    if (h >= 0) host_sample_end(h);
    int32_t got = sound_entry_read("SAMPLES", name, area, capacity);
    return got > 0 ? got : -1;
}

void start_handle(int h, const void* data, uint32_t length, int32_t format, int loops, int32_t loop_start,
                  int rate, int32_t pan, int32_t volume) {
    host_sample_init(h);
    host_sample_set_address(h, data, length);
    host_sample_set_type(h, format);
    host_sample_set_loop_count(h, loops);
    // Only an engine with both a start and a move sound passes a loop_start above 0. The block
    // then begins at the move sound, so the start sound in front of it stays out of the loop.
    if (loop_start > 0) host_sample_set_loop_block(h, loop_start, -1);
    host_sample_set_rate(h, rate);
    host_sample_set_pan(h, pan);
    host_sample_set_volume(h, volume);
    // The override is set last so that it replaces the computed volume; -1 means there is none.
    if (sample_volume_override != -1) host_sample_set_volume(h, sample_volume_override);
    host_sample_start(h);
}

// The engine's pan and volume at the unit's cell (step 5 of the start).
void engine_pan_volume(int u, const SoundUnitInfo& info, int32_t view_col, int32_t view_row, int32_t& pan,
                       int32_t& volume) {
    int32_t listener = sound_listener_cell(view_col, view_row);
    if (!sound_pan_volume_at(info.cell, listener, &pan, &volume)) {
        // Out of hearing range the engine is not dropped: it keeps the pan of its side and a faint
        // volume of 4, and an update can raise it again when the view comes closer.
        pan = sound_pan_at(info.cell, listener);
        volume = 4;
    }
    SoundCellInfo cell{};
    // Without a cell_info callback, or for a cell it does not know, the engine stays audible.
    if (u >= PLAYER_SIDE_END && sound_world.cell_info && sound_world.cell_info(info.cell, &cell) &&
        cell.seen_player == 0)
        volume = 0;
}

const char (*engine_record(const SoundUnitInfo& info, int32_t* number))[SOUND_NAME_SIZE] {
    int32_t r = info.engine_sound;
    // The index is handed out even when the record is refused.
    if (number) *number = r;
    // An index from the unit-type table outside the list plays nothing.
    if (!sound_world.m_sound_names || r < 0 || r >= sound_world.m_sound_count) return nullptr;
    return sound_world.m_sound_names[r];
}

} // namespace

// Only the bookkeeping is reset: no handle is ended here, unlike in sound_stop_all_loops, and the
// distances and source tables keep their contents.
void sound_env_reset() {
    env_sample_count = 0;
    env_bytes_used = 0;
    loudest_count = 0;
    for (EnvLoopSlot& s : env_loop_slots) s = {-1, 0};
    engine_refused = 0;
    engine_slope_pitch = 0;
    long_sample_playing = 0;
}

void sound_init_distances(int32_t view_width, int32_t view_height, int32_t map_width) {
    // All distances are whole cells scaled from this one value. A view 640 pixels wide gives a =
    // 8, pan_zone 2, pan_span 8, full_volume 3, audible 18, volume_span 15 and discovery 12. The
    // products are formed before the division, since 3 / 8 alone would be 0 in integers.
    int32_t a = view_width / 80;
    SoundDistances& d = sound_distances;
    d.a = a;
    d.pan_zone = a / 4;
    d.pan_span = a;
    d.full_volume = a * 3 / 8;
    d.audible = a * 9 / 4;
    d.volume_span = d.audible - d.full_volume;
    d.discovery = a * 6 / 4;
    d.view_height = view_height;
    d.map_width = map_width;
    // The loops play from the area that the new map's samples overwrite.
    for (int i = 0; i < SOUND_ENV_LOOPS; ++i)
        if (env_loop_samples[i] >= 0) host_sample_end(env_loop_samples[i]);
    // Resetting both makes the new map's samples load from the start of the area and count from
    // index 0 again.
    env_sample_count = 0;
    env_bytes_used = 0;
    for (EnvLoopSlot& s : env_loop_slots) s = {-1, 0};
}

// The view position is its top left cell, and half of a plus the row offset move it to the middle.
// With a 640 by 480 view at column 10, row 20 on a map 100 cells wide, the listener is at column
// 14, row 31, which is cell 3114.
int32_t sound_listener_cell(int32_t view_col, int32_t view_row) {
    int32_t col = view_col + sound_distances.a / 2;
    int32_t row = view_row + sound_distances.view_height / 48 + 1;
    return row * sound_distances.map_width + col;
}

int32_t sound_cell_distance(int32_t a, int32_t b) {
    int32_t dr = std::abs(row_of(a) - row_of(b));
    int32_t dc = std::abs(col_of(a) - col_of(b));
    // A column counts as much as two rows, and the larger of the two parts is the distance: 3 rows
    // and 4 columns apart gives 8, not 11.
    return dr > 2 * dc ? dr : 2 * dc;
}

// Only columns matter for the pan: 64 is the middle, 0 full left, 127 full right. With pan_zone 2
// and pan_span 8, a source 6 columns to the left gives 64 - 4/8 * 63 = 32.5, cut to 32; the same
// distance to the right gives 95. From 10 columns on, the side is full.
int32_t sound_pan_at(int32_t source, int32_t listener) {
    const SoundDistances& k = sound_distances;
    int32_t s = col_of(source), l = col_of(listener);
    // A span of 0 (a view under 80 pixels) would divide by zero: the side is then full.
    if (l > s) {
        int32_t d = l - s;
        if (d < k.pan_zone) return 64;
        if (d >= k.pan_zone + k.pan_span || k.pan_span <= 0) return 0;
        int32_t p = int32_t(64.0f - float(d - k.pan_zone) / float(k.pan_span) * 63.0f);
        return p < 0 ? 0 : p;
    }
    int32_t d = s - l;
    if (d < k.pan_zone) return 64;
    if (d >= k.pan_zone + k.pan_span || k.pan_span <= 0) return 127;
    int32_t p = int32_t(float(d - k.pan_zone) / float(k.pan_span) * 63.0f + 64.0f);
    return p > 127 ? 127 : p;
}

// Returns 0 and leaves pan and volume untouched when there is no digital sound or the source is
// too far away, so callers must preset them or check the result.
int sound_pan_volume_at(int32_t source, int32_t listener, int32_t* pan, int32_t* volume) {
    if (!digital_ready) return 0;
    const SoundDistances& k = sound_distances;
    int32_t e = sound_cell_distance(source, listener);
    if (e > k.audible) return 0;
    int32_t v;
    if (e < k.full_volume)
        v = 127;
    else if (k.volume_span <= 0)
        v = 0; // no span: past full volume is silence, not a division by zero
    else {
        // The volume falls in a straight line from 127 to 1. With full_volume 3 and audible 18, a
        // distance of 9 gives 127 - 6/15 * 126 = 76.6, cut to 76; 18 still gives 1, and 19 is out
        // of range.
        v = int32_t(127.0f - float(e - k.full_volume) / float(k.volume_span) * 126.0f);
        if (v < 0) v = 0;
    }
    if (pan) *pan = sound_pan_at(source, listener);
    if (volume) *volume = v;
    return 1;
}

// ---- environment ----

void sound_load_env_sample(const char* name) {
    if (!digital_ready || !sound_env_area || !name_set(name)) return;
    if (env_sample_count >= ENV_SAMPLES_MAX) return;
    int32_t size = sound_entry_size("SAMPLES", name);
    if (size <= 0) return;
    // The used bytes never exceed the area, so this unsigned subtraction cannot wrap. Comparing
    // against what is left also avoids adding two large numbers.
    if (uint32_t(size) > SOUND_ENV_AREA_SIZE - env_bytes_used) {
        log_error("....too big length of environment samples !!!!");
        return;
    }
    int32_t got = sound_entry_read("SAMPLES", name, sound_env_area + env_bytes_used,
                                   SOUND_ENV_AREA_SIZE - env_bytes_used);
    if (got <= 0) return;
    // The entry is recorded only after a successful read, so each index below env_sample_count
    // refers to loaded bytes. That index is what a source's index field and sound_play_env_loop
    // use.
    env_samples[env_sample_count] = {sound_type_from_name(name), env_bytes_used, uint32_t(got)};
    ++env_sample_count;
    env_bytes_used += uint32_t(got);
}

// Keeps one entry per sample, so several sources of the same sound share one loop, heard at the
// pan and volume of the loudest.
void sound_keep_loudest(int32_t sample, int32_t pan, int32_t volume) {
    for (int32_t i = 0; i < loudest_count; ++i) {
        if (loudest_sources[i].sample == sample) {
            if (volume > loudest_sources[i].volume) loudest_sources[i] = {sample, pan, volume};
            return;
        }
    }
    if (loudest_count < LOUDEST_MAX) {
        loudest_sources[loudest_count++] = {sample, pan, volume};
        return;
    }
    // The list is full, so the quietest entry gives way, but only to a louder one; a tie keeps the
    // old entry. With volumes 127, 90, 40, 60, 70 and a new 80, the 40 is removed, the later ones
    // move up and the 80 goes to the end.
    int32_t q = 0;
    for (int32_t i = 1; i < loudest_count; ++i)
        if (loudest_sources[i].volume < loudest_sources[q].volume) q = i;
    if (loudest_sources[q].volume == 127 || loudest_sources[q].volume >= volume) return;
    for (int32_t i = q; i + 1 < loudest_count; ++i) loudest_sources[i] = loudest_sources[i + 1];
    loudest_sources[loudest_count - 1] = {sample, pan, volume};
}

void sound_play_env_loop(int32_t sample, int32_t pan, int32_t volume) {
    if (!digital_ready || sample < 0 || sample >= env_sample_count || !sound_env_area) return;
    // Three candidates in order of preference: a slot already playing this sample, the last
    // unchosen slot that is free, and the last unchosen slot of any kind. Slots chosen earlier in
    // this update are passed over, so one update cannot give the same handle to two samples.
    int take = -1, last_free = -1, last_open = -1;
    for (int i = 0; i < SOUND_ENV_LOOPS; ++i) {
        if (env_loop_slots[i].chosen) continue;
        if (env_loop_slots[i].sample == sample) {
            take = i;
            break;
        }
        last_open = i;
        if (env_loop_slots[i].sample == -1) last_free = i;
    }
    int h;
    if (take >= 0) {
        h = env_loop_samples[take];
        if (h >= 0) {
            // The sample is already looping here, so only pan and volume change; starting it again
            // would be heard as a jump back to its beginning.
            host_sample_set_pan(h, pan);
            host_sample_set_volume(h, volume);
            if (sample_volume_override != -1) host_sample_set_volume(h, sample_volume_override);
        }
    } else {
        // A slot that plays nothing is taken before one whose loop may still be chosen.
        take = last_free >= 0 ? last_free : last_open;
        if (take < 0) return;
        h = env_loop_samples[take];
        if (h >= 0) {
            const EnvSample& s = env_samples[sample];
            start_handle(h, sound_env_area + s.offset, s.length, s.format, 0, 0, SOUND_SAMPLE_RATE, pan,
                         volume);
        }
    }
    // The slot is booked even when its handle is missing, so the next update finds the sample here
    // and does not take a second slot for it.
    env_loop_slots[take].chosen = 1;
    env_loop_slots[take].sample = sample;
}

// Relies on the chosen flags of the current update, so it has to follow the sound_play_env_loop
// calls; run straight after the flags are cleared, it would end every loop.
void sound_stop_unused_loops() {
    for (int i = 0; i < SOUND_ENV_LOOPS; ++i) {
        if (env_loop_slots[i].chosen) continue;
        if (env_loop_samples[i] >= 0) host_sample_end(env_loop_samples[i]);
        env_loop_slots[i].sample = -1;
    }
}

void sound_stop_all_loops() {
    for (int i = 0; i < SOUND_ENV_LOOPS; ++i) {
        if (env_loop_samples[i] >= 0) host_sample_end(env_loop_samples[i]);
        env_loop_slots[i] = {-1, 0};
    }
}

// Collects the loudest discovered sources in range, gives them loop slots, then ends the loops
// nobody chose. Since the list is rebuilt each time, a source that drops out of range loses its
// loop in the same update.
void sound_update_environment(int32_t view_col, int32_t view_row) {
    if (!digital_ready) return;
    loudest_count = 0;
    int32_t listener = sound_listener_cell(view_col, view_row);
    int32_t n = env_sound_source_count < SOUND_SOURCES_MAX ? env_sound_source_count : SOUND_SOURCES_MAX;
    for (int32_t i = 0; i < n; ++i) {
        const SoundSource& s = env_sound_sources[i];
        if (!(s.flags & SOURCE_DISCOVERED)) continue;
        int32_t pan, volume;
        if (sound_pan_volume_at(s.cell, listener, &pan, &volume)) sound_keep_loudest(s.index, pan, volume);
    }
    // Flags left over from the last update would hide the playing loops from the slot search.
    for (EnvLoopSlot& s : env_loop_slots) s.chosen = 0;
    // The loops that play on are chosen first: a new one handled before them would take
    // the handle of one that stays and restart it.
    bool playing[LOUDEST_MAX] = {};
    for (int32_t i = 0; i < loudest_count; ++i)
        for (const EnvLoopSlot& s : env_loop_slots)
            playing[i] = playing[i] || s.sample == loudest_sources[i].sample;
    // Pass 0 takes the samples that already play, pass 1 the new ones. With 2 and 7 playing and
    // the list 9, 2, 7, the first pass adjusts 2 and 7 in place and the second starts 9 in another
    // slot.
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < loudest_count; ++i)
            if (playing[i] == (pass == 0))
                sound_play_env_loop(loudest_sources[i].sample, loudest_sources[i].pan,
                                    loudest_sources[i].volume);
    sound_stop_unused_loops();
}

// Marks the sources within the discovery distance of the cell. The mark is not taken back here, so
// a source found once stays eligible for playing after the cell is left behind.
static void discover(SoundSource* table, int32_t count, int32_t cell) {
    if (!digital_ready) return;
    if (count > SOUND_SOURCES_MAX) count = SOUND_SOURCES_MAX;
    for (int32_t i = 0; i < count; ++i)
        if (!(table[i].flags & SOURCE_DISCOVERED) &&
            sound_cell_distance(table[i].cell, cell) <= sound_distances.discovery)
            table[i].flags |= SOURCE_DISCOVERED;
}
void sound_discover_sources_a(int32_t cell) {
    discover(env_sound_sources, env_sound_source_count, cell);
}
void sound_discover_sources_b(int32_t cell) {
    discover(ambience_sources, ambience_source_count, cell);
}

void sound_play_random_ambience(int32_t view_col, int32_t view_row) {
    if (!digital_ready) return;
    // Only a draw from 0 to 10 goes on, so the call is cheap and silent nearly every time.
    if (rng_below(800) > 10) return;
    int32_t listener = sound_listener_cell(view_col, view_row);
    // The three arrays run in parallel: entry k holds a source's table index and its pan and
    // volume. Once 40 are collected the search stops, so sources further down the table are then
    // left out of the draw.
    int32_t picked[AMBIENCE_PICK_MAX], pans[AMBIENCE_PICK_MAX], volumes[AMBIENCE_PICK_MAX];
    int32_t n = 0;
    int32_t count = ambience_source_count < SOUND_SOURCES_MAX ? ambience_source_count : SOUND_SOURCES_MAX;
    for (int32_t i = 0; i < count && n < AMBIENCE_PICK_MAX; ++i) {
        const SoundSource& s = ambience_sources[i];
        if (!(s.flags & SOURCE_DISCOVERED)) continue;
        if (sound_pan_volume_at(s.cell, listener, &pans[n], &volumes[n])) picked[n++] = i;
    }
    uint32_t k = rng_below(uint32_t(n));
    // Nothing collected: rng_below(0) left the generator alone, and nothing plays.
    if (n == 0) return;
    uint16_t name = ambience_sources[picked[k]].index;
    if (name >= MAP_SOUND_NAMES_MAX) return;
    Name nm(map_sound_names[name]);
    if (name_set(nm.s)) sound_play_pan_volume(nm.s, pans[k], volumes[k]);
}

// ---- unit and table sounds ----

void sound_play_weapon(int shooter, int32_t target_cell, int target_unit, int kind, int32_t view_col,
                       int32_t view_row) {
    if (!digital_ready) return;
    SoundUnitInfo s{}, t{};
    if (!unit(shooter, s)) return;
    bool has_target = target_unit >= 0 && sound_world.unit_info && sound_world.unit_info(target_unit, &t);
    // The later test wins: a target with both bits, 0x14, gets the third record, not the second.
    // Without a known target the first record stays. Records are single bytes in the unit info and
    // cannot be negative, so only the upper bound needs a check.
    int32_t record = s.weapon_sounds[0];
    if (has_target && (t.class_bits & SOUND_CLASS_FLYING)) record = s.weapon_sounds[1];
    if (has_target && (t.class_bits & SOUND_CLASS_TARGET_0)) record = s.weapon_sounds[2];
    // An index from the unit-type table outside the list plays nothing.
    if (!sound_world.a_sound_names || record >= sound_world.a_sound_count) return;
    const char(*names)[SOUND_NAME_SIZE] = sound_world.a_sound_names[record];
    switch (kind) {
    // Kind 1 is heard from the shooter's cell, the other two from the target cell, each with its
    // own pan and volume.
    case 1: play_at(names[0], s.cell, view_col, view_row); break;
    case 2:
        play_at((has_target && (t.class_bits & SOUND_CLASS_FLAG_FIRST_SIDE)) ? names[1] : names[2],
                target_cell, view_col, view_row);
        break;
    case 3: play_at(names[3], target_cell, view_col, view_row); break;
    default: break;
    }
}

// The two public calls differ only in which name of the record they pass: 0 for a, 1 for b.
static void play_unit_z(int u, int which, int32_t view_col, int32_t view_row) {
    if (!digital_ready) return;
    SoundUnitInfo info{};
    if (!unit(u, info)) return;
    int32_t r = info.sound_z;
    if (!sound_world.z_sound_names || r >= sound_world.z_sound_count) return;
    play_at(sound_world.z_sound_names[r][which], info.cell, view_col, view_row);
}
void sound_play_unit_a(int u, int32_t view_col, int32_t view_row) {
    play_unit_z(u, 0, view_col, view_row);
}
void sound_play_unit_b(int u, int32_t view_col, int32_t view_row) {
    play_unit_z(u, 1, view_col, view_row);
}

void sound_play_unit_c(int u, int32_t view_col, int32_t view_row) {
    if (!digital_ready) return;
    SoundUnitInfo info{};
    if (!unit(u, info)) return;
    int32_t r = info.sound_s;
    if (!sound_world.s_sound_names || r >= sound_world.s_sound_count) return;
    play_at(sound_world.s_sound_names[r], info.cell, view_col, view_row);
}

void sound_play_unit_random(int u, int32_t view_col, int32_t view_row) {
    if (!digital_ready) return;
    SoundUnitInfo info{};
    if (!unit(u, info)) return;
    // The draw is made before the table is checked, so for a unit that exists the generator
    // advances whether or not a sound follows. The result picks between the first two names of the
    // record.
    uint32_t which = rng_below(2);
    int32_t r = info.sound_h;
    if (!sound_world.h_sound_names || r >= sound_world.h_sound_count) return;
    Name n(sound_world.h_sound_names[r][which]);
    if (!name_set(n.s)) return;
    int32_t pan = 64, volume = 0;
    // Distance affects only the pan here: the sound plays at full volume 127, and centred when the
    // unit is out of range.
    if (!sound_pan_volume_at(info.cell, sound_listener_cell(view_col, view_row), &pan, &volume)) pan = 64;
    sound_play_pan_volume(n.s, pan, 127);
}

void sound_play_table_sound(int32_t record, int32_t cell, int32_t view_col, int32_t view_row, int kind) {
    if (!digital_ready || (kind != 1 && kind != 2)) return;
    if (!sound_world.o_sound_names || record < 0 || record >= sound_world.o_sound_count) return;
    // Kinds 1 and 2 map to names 0 and 1; the test at the top has refused other kinds, which would
    // index outside the record.
    play_at(sound_world.o_sound_names[record][kind - 1], cell, view_col, view_row);
}

// ---- the long sample ----

void sound_start_long_sample(const char* name, int32_t cell, int32_t view_col, int32_t view_row) {
    if (!digital_ready || special_sample < 0 || !name_set(name)) return;
    Name n(name);
    int32_t got = load_area(special_sample, n.s, sound_special_area, SOUND_SPECIAL_AREA_SIZE);
    if (got == -2) log_errorf("Too big sample size - sample: %s", n.s);
    if (got <= 0) return;
    int32_t pan = 64, volume = 0;
    if (!sound_pan_volume_at(cell, sound_listener_cell(view_col, view_row), &pan, &volume)) {
        pan = 64;
        volume = 0;
    }
    start_handle(special_sample, sound_special_area, uint32_t(got), sound_type_from_name(n.s), 0, 0,
                 SOUND_SAMPLE_RATE, pan, volume);
    long_sample_playing = 1;
}

void sound_update_long_sample(int32_t cell, int32_t view_col, int32_t view_row) {
    if (!digital_ready || !long_sample_playing || special_sample < 0) return;
    int32_t pan = 64, volume = 0;
    if (!sound_pan_volume_at(cell, sound_listener_cell(view_col, view_row), &pan, &volume)) {
        pan = 64;
        volume = 0;
    }
    host_sample_set_pan(special_sample, pan);
    host_sample_set_volume(special_sample, volume);
    if (sample_volume_override != -1) host_sample_set_volume(special_sample, sample_volume_override);
}

void sound_stop_long_sample() {
    if (!digital_ready || !long_sample_playing) return;
    if (special_sample >= 0) host_sample_end(special_sample);
    long_sample_playing = 0;
}

// ---- the engine ----

void sound_start_engine(int u, int32_t view_col, int32_t view_row) {
    if (!digital_ready || engine_sample < 0) return;
    engine_refused = 0;
    engine_slope_pitch = 0;
    host_sample_end(engine_sample); // one engine sounds at a time
    SoundUnitInfo info{};
    if (!unit(u, info)) return;
    int32_t number = 0;
    const char(*rec)[SOUND_NAME_SIZE] = engine_record(info, &number);
    if (!rec) {
        engine_refused = 1;
        return;
    }
    Name start(rec[0]), move(rec[1]);
    const char* played = nullptr;
    int32_t length = 0, loop_start = 0;
    int loops = 0;
    if (!name_set(start.s)) {
        int32_t got = load_area(engine_sample, move.s, sound_engine_area, SOUND_ENGINE_AREA_SIZE);
        if (got == -2) {
            log_errorf("Too big sample size (move)- engine sample number %d", number);
            engine_refused = 1;
        }
        if (got <= 0) return;
        played = move.s;
        length = got;
        loops = 0;
    } else if (!name_set(move.s)) {
        int32_t got = load_area(engine_sample, start.s, sound_engine_area, SOUND_ENGINE_AREA_SIZE);
        if (got == -2) {
            log_errorf("Too big sample size (start)- engine sample number %d", number);
            engine_refused = 1;
        }
        if (got <= 0) return;
        played = start.s;
        length = got;
        // A start sound on its own gets loop count 1, unlike the other two cases, which pass 0 as
        // the environment loops do.
        loops = 1;
    } else {
        int32_t s0 = sound_entry_size("SAMPLES", start.s);
        int32_t s1 = sound_entry_size("SAMPLES", move.s);
        if (s0 <= 0 || s1 <= 0 || !sound_engine_area) return;
        // Both sizes are checked together before anything is read. The sum is taken in 64 bits
        // because two int32_t sizes can add up to more than an int32_t holds.
        if (uint64_t(s0) + uint64_t(s1) > SOUND_ENGINE_AREA_SIZE) {
            log_errorf("Too big sample size (start+move)- engine sample number %d", number);
            engine_refused = 1;
            return;
        }
        host_sample_end(engine_sample);
        int32_t g0 = sound_entry_read("SAMPLES", start.s, sound_engine_area, SOUND_ENGINE_AREA_SIZE);
        if (g0 <= 0) return;
        // The move sound goes directly behind the start sound, so the start's length is also where
        // the loop begins: 6000 and 9000 bytes give length 15000 and loop_start 6000.
        int32_t g1 = sound_entry_read("SAMPLES", move.s, sound_engine_area + g0,
                                      SOUND_ENGINE_AREA_SIZE - uint32_t(g0));
        if (g1 <= 0) return;
        played = start.s;
        length = g0 + g1;
        loops = 0;
        loop_start = g0;
    }
    int32_t pan, volume;
    engine_pan_volume(u, info, view_col, view_row, pan, volume);
    // Every path that gets here has set played to a name that is not empty, so index 1 is at worst
    // its terminating zero. In the joined case the start sound's name decides this flag and the
    // format for both parts.
    engine_slope_pitch = played[1] == 'E';
    start_handle(engine_sample, sound_engine_area, uint32_t(length), sound_type_from_name(played), loops,
                 loop_start, SOUND_SAMPLE_RATE, pan, volume);
}

void sound_update_engine(int u, int32_t view_col, int32_t view_row) {
    if (!digital_ready || engine_refused || engine_sample < 0) return;
    SoundUnitInfo info{};
    if (!unit(u, info)) return;
    int32_t pan, volume;
    engine_pan_volume(u, info, view_col, view_row, pan, volume);
    host_sample_set_pan(engine_sample, pan);
    host_sample_set_volume(engine_sample, volume);
    if (sample_volume_override != -1) host_sample_set_volume(engine_sample, sample_volume_override);
    if (engine_slope_pitch) {
        SoundCellInfo cell{};
        // The rate is set anew on each update, so it follows the unit from cell to cell. A cell
        // that cannot be looked up counts as not flat.
        bool flat = sound_world.cell_info && sound_world.cell_info(info.cell, &cell) && cell.shape == 1;
        host_sample_set_rate(engine_sample, flat ? SOUND_SAMPLE_RATE : SOUND_SLOPE_RATE);
    }
}

void sound_play_engine_stop(int u, int32_t view_col, int32_t view_row) {
    if (!digital_ready || engine_refused || engine_sample < 0) return;
    // The running engine ends first, even if no stop sound can be found; the unit then simply
    // falls silent.
    host_sample_end(engine_sample);
    SoundUnitInfo info{};
    if (!unit(u, info)) return;
    const char(*rec)[SOUND_NAME_SIZE] = engine_record(info, nullptr);
    if (!rec) return;
    Name stop(rec[2]);
    if (!name_set(stop.s)) return;
    int32_t got = load_area(engine_sample, stop.s, sound_engine_area, SOUND_ENGINE_AREA_SIZE);
    if (got <= 0) return; // missing, or over the engine area: refused unread
    int32_t pan, volume;
    engine_pan_volume(u, info, view_col, view_row, pan, volume);
    // The stop sound reuses the engine's handle and area, with loop count 1, so a new engine start
    // cuts it off.
    start_handle(engine_sample, sound_engine_area, uint32_t(got), sound_type_from_name(stop.s), 1, 0,
                 SOUND_SAMPLE_RATE, pan, volume);
}

// Ends the engine without a stop sound. After a refused start there is nothing to end, because
// sound_start_engine ends the handle before it looks up the record.
void sound_stop_engine() {
    if (!digital_ready || engine_refused || engine_sample < 0) return;
    host_sample_end(engine_sample);
}

// Positional and environment sound on the war map: pan and volume from the
// distance to the cell at the centre of the view, the environment loops, the
// random ambience, the engine loop and the long positional sample.
#pragma once
#include <cstdint>

struct SoundDistances {
    int32_t a;           // view width in pixels / 80
    int32_t pan_zone;    // a / 4
    int32_t pan_span;    // a
    int32_t full_volume; // a * 3 / 8
    int32_t audible;     // a * 9 / 4
    int32_t volume_span; // audible - full_volume
    int32_t discovery;   // a * 6 / 4
    int32_t view_height; // pixels, for the listener's row
    int32_t map_width;   // cells per row
};
extern SoundDistances sound_distances;

enum {
    SOUND_SOURCES_MAX = 200,   // per table, as the battle save holds them
    ENV_SAMPLES_MAX = 256,     // a source names its sample with one byte
    MAP_SOUND_NAMES_MAX = 256, // likewise its ambience name
    AMBIENCE_PICK_MAX = 40,
    LOUDEST_MAX = 5,
    SOURCE_DISCOVERED = 0x0001,
};

#pragma pack(push, 1)
struct SoundSource {
    uint16_t cell;
    uint16_t index; // environment sample, or ambience name
    uint16_t flags; // bit 0 discovered
};
#pragma pack(pop)
static_assert(sizeof(SoundSource) == 6);
static_assert(sizeof(SoundSource) * SOUND_SOURCES_MAX == 1200);

struct EnvSample {
    int32_t format;
    uint32_t offset; // in the environment area
    uint32_t length;
};
struct EnvLoopSlot {
    int32_t sample; // -1 free
    int32_t chosen; // chosen in the current update
};
struct LoudSource {
    int32_t sample, pan, volume;
};

extern EnvSample env_samples[ENV_SAMPLES_MAX];
extern int32_t env_sample_count;
extern uint32_t env_bytes_used;
extern SoundSource env_sound_sources[SOUND_SOURCES_MAX];
extern int32_t env_sound_source_count;
extern SoundSource ambience_sources[SOUND_SOURCES_MAX];
extern int32_t ambience_source_count;
extern char map_sound_names[MAP_SOUND_NAMES_MAX][13];
extern int32_t map_sound_name_count;
extern EnvLoopSlot env_loop_slots[5];
extern LoudSource loudest_sources[LOUDEST_MAX];
extern int32_t loudest_count;
extern int32_t engine_refused;
extern int32_t engine_slope_pitch;
extern int32_t long_sample_playing;

// Clears the environment bookkeeping (start-up and shutdown of the sound layer).
void sound_env_reset();
// When a battle map is loaded: the distances from the view's size, the map's
// width for cell indices; clears the environment samples and frees the loops.
void sound_init_distances(int32_t view_width, int32_t view_height, int32_t map_width);
int32_t sound_listener_cell(int32_t view_col, int32_t view_row);
int32_t sound_cell_distance(int32_t a, int32_t b);

int sound_pan_volume_at(int32_t source, int32_t listener, int32_t* pan, int32_t* volume);
int32_t sound_pan_at(int32_t source, int32_t listener);

void sound_load_env_sample(const char* name);
void sound_update_environment(int32_t view_col, int32_t view_row);
void sound_keep_loudest(int32_t sample, int32_t pan, int32_t volume);
void sound_play_env_loop(int32_t sample, int32_t pan, int32_t volume);
void sound_stop_unused_loops();
void sound_stop_all_loops();
void sound_discover_sources_a(int32_t cell);
void sound_discover_sources_b(int32_t cell);
void sound_play_random_ambience(int32_t view_col, int32_t view_row);

// Units are battle-unit slots; shot kinds 1 fire, 2 impact, 3 the third sound.
void sound_play_weapon(int shooter, int32_t target_cell, int target_unit, int kind, int32_t view_col,
                       int32_t view_row);
void sound_play_unit_a(int unit, int32_t view_col, int32_t view_row);
void sound_play_unit_b(int unit, int32_t view_col, int32_t view_row);
void sound_play_unit_c(int unit, int32_t view_col, int32_t view_row);
void sound_play_unit_random(int unit, int32_t view_col, int32_t view_row);
void sound_play_table_sound(int32_t record, int32_t cell, int32_t view_col, int32_t view_row, int kind);

void sound_start_long_sample(const char* name, int32_t cell, int32_t view_col, int32_t view_row);
void sound_update_long_sample(int32_t cell, int32_t view_col, int32_t view_row);
void sound_stop_long_sample();

void sound_start_engine(int unit, int32_t view_col, int32_t view_row);
void sound_update_engine(int unit, int32_t view_col, int32_t view_row);
void sound_play_engine_stop(int unit, int32_t view_col, int32_t view_row);
void sound_stop_engine();

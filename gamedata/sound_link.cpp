/*
 * Points sound_world at the game's own sample lists and music table, so the sound layer reads them
 * in place. List sizes are handed over as values, the music settings as addresses.
 */
#include "gamedata/sound_link.h"

#include "gamedata/config.h"
#include "gamedata/loaders.h"
#include "gamedata/tables.h"
#include "platform/sound_world.h"

#include <cstddef>

// The sound layer reads the music table through its own view of the record.
static_assert(sizeof(MusicEntry) == sizeof(SoundMusicEntry));
// Equal sizes alone would not show two fields swapped, so the offsets are compared too.
static_assert(offsetof(MusicEntry, file_driver_0) == offsetof(SoundMusicEntry, file_driver_0));
static_assert(offsetof(MusicEntry, file_other) == offsetof(SoundMusicEntry, file_other));
static_assert(offsetof(MusicEntry, cd_track) == offsetof(SoundMusicEntry, cd_track));
static_assert(int(SAMPLE_NAME_SIZE) == int(SOUND_NAME_SIZE));

void gamedata_connect_sound() {
    sound_world.a_sound_names = a_sound_names;
    sound_world.a_sound_count = A_SOUND_COUNT;
    sound_world.m_sound_names = m_sound_names;
    sound_world.m_sound_count = M_SOUND_COUNT;
    sound_world.z_sound_names = z_sound_names;
    sound_world.z_sound_count = Z_SOUND_COUNT;
    sound_world.s_sound_names = &s_sound_names[0][0];
    sound_world.s_sound_count = S_SOUND_COUNT;
    sound_world.h_sound_names = h_sound_names;
    sound_world.h_sound_count = H_SOUND_COUNT;
    sound_world.o_sound_names = o_sound_names;
    sound_world.o_sound_count = O_SOUND_COUNT;
    // The cast relies on the layout checks above.
    sound_world.music_entries = reinterpret_cast<const SoundMusicEntry*>(music_entries);
    // Passed by address because def_load_music sets the count again on each load.
    sound_world.music_count = &music_count;
    sound_world.music_on = &music_on;
    sound_world.big_map_music_volume = &big_map_music_volume;
}

// What the sound layer reads of the levels above it: the definitions tables
// (sample-name lists, the music table, the configuration's switches and volumes)
// and the battle's records. The loaders and the battle fill this in; the sound
// layer only reads it, so it links and is tested on its own. A field left null
// makes the sound that needs it play nothing.
#pragma once
#include <cstddef>
#include <cstdint>

enum { SOUND_NAME_SIZE = 13 }; // 12 characters and the terminating zero

// The music table's record, laid out as the definitions loader keeps it.
#pragma pack(push, 1)
struct SoundMusicEntry {
    char name[12];
    char file_driver_0[12]; // the file for General-MIDI drivers
    char file_other[12];
    int32_t cd_track;
};
#pragma pack(pop)
static_assert(sizeof(SoundMusicEntry) == 40);
static_assert(offsetof(SoundMusicEntry, cd_track) == 36);

// One battle unit as far as sound needs it: its place and class, and its unit
// type's sound records.
struct SoundUnitInfo {
    int32_t cell;             // BattleUnit.cell
    uint8_t class_bits;       // BattleUnit.class_bits: SOUND_CLASS_* among them
    uint8_t engine_sound;     // UnitType.engine_sound: record of m_sound_names
    uint8_t weapon_sounds[3]; // UnitType.weapon_sounds: records of a_sound_names
    uint8_t sound_z;          // UnitType.sound_z
    uint8_t sound_s;          // UnitType.sound_s
    uint8_t sound_h;          // UnitType.sound_h
};
// The class bits that choose a weapon's sounds, as BattleUnit.class_bits holds them.
enum : uint8_t {
    SOUND_CLASS_FLYING = 0x04,          // the weapon's second sound record
    SOUND_CLASS_TARGET_0 = 0x10,        // the weapon's third sound record
    SOUND_CLASS_FLAG_FIRST_SIDE = 0x40, // the impact's second name
};
struct SoundCellInfo {
    uint8_t seen_player; // MapCell.seen_player
    uint8_t shape;       // MapCell.shape: 1 flat, 2-13 slopes
};

struct SoundWorld {
    // Sample-name lists: a table of records of SOUND_NAME_SIZE-character names
    // and the number of records it holds.
    const char (*a_sound_names)[4][SOUND_NAME_SIZE] = nullptr; // weapons
    int32_t a_sound_count = 0;
    const char (*m_sound_names)[3][SOUND_NAME_SIZE] = nullptr; // engines: start, move, stop
    int32_t m_sound_count = 0;
    const char (*z_sound_names)[2][SOUND_NAME_SIZE] = nullptr;
    int32_t z_sound_count = 0;
    const char (*s_sound_names)[SOUND_NAME_SIZE] = nullptr;
    int32_t s_sound_count = 0;
    const char (*h_sound_names)[3][SOUND_NAME_SIZE] = nullptr;
    int32_t h_sound_count = 0;
    const char (*o_sound_names)[2][SOUND_NAME_SIZE] = nullptr; // destruction of walls, bridges, objects
    int32_t o_sound_count = 0;

    // The music table and the configuration values the sound layer reads.
    const SoundMusicEntry* music_entries = nullptr;
    const int32_t* music_count = nullptr;
    const int32_t* music_on = nullptr;             // the CD-music switch; null counts as on
    const int32_t* big_map_music_volume = nullptr; // the menu loop's volume; null gives 127

    // The memory of the battle-unit table, which holds the strategic screens'
    // music loop between battles.
    uint8_t* menu_loop_area = nullptr;
    uint32_t menu_loop_area_size = 0;

    // The battle's records: false for a unit or cell that does not exist.
    bool (*unit_info)(int unit, SoundUnitInfo* out) = nullptr;
    bool (*cell_info)(int32_t cell, SoundCellInfo* out) = nullptr;
};
extern SoundWorld sound_world;

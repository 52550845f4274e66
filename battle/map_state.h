// What a map and a mission keep between visits, as files of the running game in
// SAVE\WORKDIR (written and read whole, LZW-packed, so the save slots carry them).
//
// <map>.MAP, after every finished battle on the map: 6 bytes per cell, row by row,
// for W x the even height: object word, the tile when it was changed (else 0), the
// explored mark (0 or 1), the object strength.
//
// <mission>.MIS, after a lost battle without a follow-up mission, or written by the
// campaign for an occupied territory:
//   turn (u16), unit count n (u16),
//   n units: type (u8), experience (s32), strength (u8), name (NUL-terminated, <= 30),
//   a 16-bit word per cell (cell flags and target flags masked with the SeePlace bit),
//   event count e (u16), e BattleEvent records.
// The battle writes W x the even height cells; the campaign W x the header's height.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little); // records are copied as they lie in memory

enum {
    SAVED_MISSION_UNITS_MAX = 50,
    SAVED_UNIT_NAME_SIZE = 30,
    MAP_STATE_RECORD_SIZE = 6,
    PLACE_RING_MAX = 3,
};

#pragma pack(push, 1)
struct SavedMissionUnit {
    uint8_t type;
    int32_t experience;
    uint8_t strength;
    int16_t slot; // -1 until a battle slot takes it
    char name[SAVED_UNIT_NAME_SIZE];
};
#pragma pack(pop)
static_assert(sizeof(SavedMissionUnit) == 38);
static_assert(offsetof(SavedMissionUnit, slot) == 6 && offsetof(SavedMissionUnit, name) == 8);

extern SavedMissionUnit saved_mission_units[SAVED_MISSION_UNITS_MAX];
extern int32_t saved_mission_unit_count;
extern int32_t mission_state_restored; // 1 after a mission state was read
extern int32_t map_state_applied;      // 1 after the last load applied a map state
extern int32_t mission_elapsed_turns;  // campaign turns since it was written, at least 0

// The writers take the map's or the mission's name: the result of save_write_file,
// -1 (logged) when the file could not be written or the name is refused.
int map_write_map_state(const char* map_name);
int map_write_mission_state(const char* mission_name);

// The loader's steps 12 and 14: apply the state of an earlier visit when its file
// exists and is whole; a missing, refused or malformed file is a first visit.
void map_apply_map_state(const char* map_name);
void map_apply_mission_state(const char* mission_name);

// The occupying army of territory t (unit types in slots 50-99), written as that
// territory's mission state between battles. An unreadable map writes nothing.
void map_prepare_new_mission(int territory, const uint16_t* types, int count);

// After the mission's units are built: brings the saved units back (only when a
// mission state was read).
void map_restore_mission_units();

// Puts the listed unit slots on the cell or within three rings of it; a unit with no
// room left leaves the battle (slot_id 0).
void map_place_unit_near(int cell, const int* slots, int count);
// 1 when the unit may be put on the cell, else 0.
int map_can_place_unit(int cell, int slot);

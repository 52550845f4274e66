// Missions: the campaign side (the Mission(name) section of the level file, or of
// TUTORIAL.DEF) and the battle side (the mission file <name>.DEF). The mission
// record, the objectives and the battle events are saved whole, so their layouts
// are file formats. Names beginning with 'R' are random missions (no section, no
// file: the territory's map, one objective), names beginning with 'T' tutorials.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "gamedata/scripts/level.h"

static_assert(std::endian::native == std::endian::little); // records are copied as they lie in memory

enum {
    MISSION_NAME_SIZE = 13,
    MISSION_EVENT_LIST_MAX = 16,
    MISSION_OBJECTIVE_MAX = 10,
    MISSION_OBJECTIVE_TEXT_SIZE = 80,
    BATTLE_EVENT_MAX = 40,
    OTHER_TEXT_DESTROY_ALL = 37, // the objective text of a random mission
};

// MissionObjective.kind
enum {
    OBJECTIVE_DESTROY_ALL_UNITS = 1,
    OBJECTIVE_SEE_PLACE = 2,
    OBJECTIVE_DESTROY_UNIT = 3,
    OBJECTIVE_DESTROY_OBJECT = 4,
    OBJECTIVE_TRANSPORT_UNIT = 5,
    OBJECTIVE_SAVE_UNIT = 6,
};
// BattleEvent.kind
enum { BATTLE_EVENT_SEE_PLACE = 1, BATTLE_EVENT_MISSION_START = 2, BATTLE_EVENT_SEE_UNIT = 3 };
// BattleUnit.behaviour of the other side's units
enum {
    BEHAVIOUR_NONE = 0,
    BEHAVIOUR_WAIT_FOR_CONTACT = 1,
    BEHAVIOUR_TOUGH_DEFENCE = 2,
    BEHAVIOUR_PATROL = 3
};

#pragma pack(push, 1)
struct MissionRecord {
    int16_t time;
    char name[MISSION_NAME_SIZE];
    char ok_mission[MISSION_NAME_SIZE]; // "none": the territory is won
    char tutorial_file[MISSION_NAME_SIZE];
    uint16_t ok_event_count;
    int16_t ok_events[MISSION_EVENT_LIST_MAX];
    // The rewards are signed: a negative value in the data is a penalty.
    int16_t ok_prestige;
    int16_t ok_money;
    char bad_mission[MISSION_NAME_SIZE];
    uint16_t bad_event_count;
    int16_t bad_events[MISSION_EVENT_LIST_MAX];
    int16_t bad_prestige;
    int16_t bad_money;
    char music[MISSION_NAME_SIZE];
    char start_text[MISSION_NAME_SIZE];
    char ok_text[MISSION_NAME_SIZE];
    char bad_text[MISSION_NAME_SIZE];
};

struct MissionObjective {
    int32_t kind;     // OBJECTIVE_*
    int32_t argument; // the cell or unit slot (kinds 2-6)
    uint8_t done;
    char text[MISSION_OBJECTIVE_TEXT_SIZE];
};

struct BattleEvent {
    int32_t target;  // SeePlace: the cell; SeeUnit: the unit slot
    int16_t chance;  // percent
    int16_t kind;    // BATTLE_EVENT_*
    int16_t section; // n of the mission file's EventData(n)
};
#pragma pack(pop)

static_assert(sizeof(MissionRecord) == 182);
static_assert(offsetof(MissionRecord, name) == 2);
static_assert(offsetof(MissionRecord, ok_mission) == 15);
static_assert(offsetof(MissionRecord, tutorial_file) == 28);
static_assert(offsetof(MissionRecord, ok_event_count) == 41);
static_assert(offsetof(MissionRecord, ok_events) == 43);
static_assert(offsetof(MissionRecord, ok_prestige) == 75);
static_assert(offsetof(MissionRecord, ok_money) == 77);
static_assert(offsetof(MissionRecord, bad_mission) == 79);
static_assert(offsetof(MissionRecord, bad_event_count) == 92);
static_assert(offsetof(MissionRecord, bad_events) == 94);
static_assert(offsetof(MissionRecord, bad_prestige) == 126);
static_assert(offsetof(MissionRecord, bad_money) == 128);
static_assert(offsetof(MissionRecord, music) == 130);
static_assert(offsetof(MissionRecord, start_text) == 143);
static_assert(offsetof(MissionRecord, ok_text) == 156);
static_assert(offsetof(MissionRecord, bad_text) == 169);
static_assert(sizeof(MissionObjective) == 89);
static_assert(offsetof(MissionObjective, argument) == 4);
static_assert(offsetof(MissionObjective, done) == 8);
static_assert(offsetof(MissionObjective, text) == 9);
static_assert(sizeof(BattleEvent) == 10);
static_assert(offsetof(BattleEvent, chance) == 4);
static_assert(offsetof(BattleEvent, kind) == 6);
static_assert(offsetof(BattleEvent, section) == 8);

extern MissionRecord mission_record;
extern MissionObjective mission_objectives[MISSION_OBJECTIVE_MAX];
extern int32_t mission_objective_count;
extern BattleEvent battle_events[BATTLE_EVENT_MAX];
extern int32_t battle_event_count;
extern int32_t night_mission;

// Fills the record of mission name for territory t: 1, or -1 when the level file
// holds no Mission section for it or the mission file no MissionParameters.
int mission_read_record(int t, const char* name, MissionRecord* record, const CampaignLevel* level);
// The battle map's name into out (13 bytes); out unchanged when nothing is found.
void mission_map_name(const char* name, char* out);
// Fills the units of the other side, the objectives and the events, and marks the
// map's cells; called once the map's cells are loaded.
void mission_setup_battle(const char* name);
// The MissionData lines of a loaded mission file (after the clearing steps of
// mission_setup_battle); false when the text has no MissionData section.
bool mission_setup_from_text(const char* text);
// The mission's description, word-wrapped to width pixels ("MSG0020" for a random
// mission, and when the mission file or a text is missing, which is logged).
void mission_load_text(char* out, const char* name, int width, uint32_t capacity);

inline bool mission_is_random(const char* name) {
    return name[0] == 'R';
}
inline bool mission_is_tutorial(const char* name) {
    return name[0] == 'T';
}

// Campaign levels: LEVEL_nn.DEF (set-up, mission timing, level events) and
// LEVEL_nn.SSD (the territories' neighbour masks). The level record and the
// event table are saved whole with the campaign and the battle, so their
// layouts are file formats.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little); // records are copied as they lie in memory

enum {
    TERRITORY_COUNT = 32,
    LEVEL_EVENT_COUNT = 40,
    LEVEL_ATTACK_UNITS_MAX = 20,
    LEVEL_NAME_SIZE = 13,
    WAIT_TERRITORY_MAX = 16, // the wait mask is 16 bits: territories 1-16
    EVENT_ARMY_MAX = 50,
    EVENT_LIST_MAX = 20,
    EVENT_UNIT_NAME_SIZE = 30,
    LEVEL_SSD_SIZE = 128,
};

// Territory.flags
enum : uint8_t {
    TERRITORY_VISIBLE = 0x01,
    TERRITORY_HELD = 0x02,
    TERRITORY_TIME_RUNS = 0x04,
    TERRITORY_DISCOVERED = 0x08,
    TERRITORY_SPECIAL = 0x10,
};

// LevelEvent.flags
enum : uint8_t {
    EVENT_ARMED = 0x01,
    EVENT_HAS_ARMY = 0x02,
    EVENT_HAS_TEXT = 0x04,
    EVENT_HAS_UNITS = 0x08,
    EVENT_HAS_CHANGE_MISSION = 0x10,
    EVENT_DONE = 0x20,
    EVENT_UNITS_ANNOUNCED = 0x40, // the end of turn showed the units screen; the next call grants them
    EVENT_HAS_COMMANDERS = 0x80,
};
enum : uint8_t { EVENT_WAITS_FOR_RESEARCH = 0x01 }; // LevelEvent.wait_flags

#pragma pack(push, 1)
struct Territory {
    uint8_t flags; // TERRITORY_*
    char music[LEVEL_NAME_SIZE];
    char mission[LEVEL_NAME_SIZE]; // changed by follow-up missions
    char map[LEVEL_NAME_SIZE];
    int32_t time; // turns left for the mission, -1 none
    uint16_t reserve;
    uint16_t production;
    uint16_t attack_grace; // 10000 when the level names none
    uint16_t attack_step;
    int32_t neighbours; // bit n: territory n borders this one
};

struct CampaignLevel {
    uint8_t level;
    uint16_t turn;
    uint8_t end_territory;
    char music[LEVEL_NAME_SIZE];
    uint16_t attack_unit_count;
    int16_t attack_units[LEVEL_ATTACK_UNITS_MAX];
    uint16_t special_unit_count;
    int16_t special_units[LEVEL_ATTACK_UNITS_MAX];
    int16_t attack_flags[4]; // 3 and 4: lowest and highest rank of reinforcements
    int16_t attack_flag_6;
    int16_t attack_flag_5;
    uint16_t last_win_turn;
    uint16_t attack_step;
    uint16_t attack_grace;
    Territory territories[TERRITORY_COUNT];
};

struct LevelEvent {
    int32_t countdown;
    uint8_t flags;             // EVENT_*
    uint8_t wait_flags;        // EVENT_WAITS_FOR_RESEARCH
    uint16_t wait_territories; // bit t - 1 for territory t
};

struct EventList { // a count and its entries
    uint16_t count;
    int16_t items[EVENT_LIST_MAX];
};
struct EventUnit {
    uint16_t type;
    uint16_t level; // rank: the file's level - 1
    uint16_t strength;
    char name[EVENT_UNIT_NAME_SIZE];
};
struct EventCommander {
    uint16_t rank;
    char name[EVENT_UNIT_NAME_SIZE];
};
struct LevelEventAction {
    char text[LEVEL_NAME_SIZE];
    int16_t change_territory; // -1 none
    char change_mission[LEVEL_NAME_SIZE];
    uint16_t army_count;
    int16_t army[EVENT_ARMY_MAX];
    uint16_t unit_count;
    EventUnit units[EVENT_LIST_MAX];
    uint16_t commander_count;
    EventCommander commanders[EVENT_LIST_MAX];
    EventList run_events;
    EventList research_flags;
    EventList wait_research;
    EventList players_territories;
    char delta_video[LEVEL_NAME_SIZE];
    char can_video[LEVEL_NAME_SIZE];
};
#pragma pack(pop)

static_assert(sizeof(Territory) == 56);
static_assert(offsetof(Territory, music) == 1);
static_assert(offsetof(Territory, mission) == 14);
static_assert(offsetof(Territory, map) == 27);
static_assert(offsetof(Territory, time) == 40);
static_assert(offsetof(Territory, reserve) == 44);
static_assert(offsetof(Territory, production) == 46);
static_assert(offsetof(Territory, attack_grace) == 48);
static_assert(offsetof(Territory, attack_step) == 50);
static_assert(offsetof(Territory, neighbours) == 52);
static_assert(sizeof(CampaignLevel) == 1911);
static_assert(offsetof(CampaignLevel, turn) == 1);
static_assert(offsetof(CampaignLevel, end_territory) == 3);
static_assert(offsetof(CampaignLevel, music) == 4);
static_assert(offsetof(CampaignLevel, attack_unit_count) == 17);
static_assert(offsetof(CampaignLevel, attack_units) == 19);
static_assert(offsetof(CampaignLevel, special_unit_count) == 59);
static_assert(offsetof(CampaignLevel, special_units) == 61);
static_assert(offsetof(CampaignLevel, attack_flags) == 101);
static_assert(offsetof(CampaignLevel, attack_flag_6) == 109);
static_assert(offsetof(CampaignLevel, attack_flag_5) == 111);
static_assert(offsetof(CampaignLevel, last_win_turn) == 113);
static_assert(offsetof(CampaignLevel, attack_step) == 115);
static_assert(offsetof(CampaignLevel, attack_grace) == 117);
static_assert(offsetof(CampaignLevel, territories) == 119);
static_assert(sizeof(LevelEvent) == 8);
static_assert(offsetof(LevelEvent, flags) == 4);
static_assert(offsetof(LevelEvent, wait_flags) == 5);
static_assert(offsetof(LevelEvent, wait_territories) == 6);

// The script file being read by the level, mission, tutorial and report readers
// (the archive's text loaders use the scratch area, so the file has its own room).
enum { SCRIPT_FILE_CAPACITY = 262144 };
extern char script_file_text[SCRIPT_FILE_CAPACITY];

extern CampaignLevel campaign_level;
extern CampaignLevel* campaign_level_ptr;
extern LevelEvent level_events[LEVEL_EVENT_COUNT];
extern LevelEventAction event_action;
extern LevelEventAction* event_action_ptr;

// Fills the level record and the 40 events from LEVEL_nn.DEF and LEVEL_nn.SSD:
// the file's length, or -1 when the file is missing (record untouched) or has
// no LevelInit section.
int32_t level_load(int level_number, CampaignLevel* level);
// Parses an already loaded LEVEL_nn.DEF: 1, or -1 without LevelInit.
int level_parse_init(const char* text, CampaignLevel* level);
// The actions of Event(n) of the current level (campaign_level.level).
void level_read_event(int n, LevelEventAction* action);
// Re-reads the timing of territory t's current mission.
void level_reread_territory_mission(int t);
// A new game begins at turn 0 (the level reader itself keeps the counter).
void level_start_new_game(CampaignLevel* level);

// "LEVEL_%02d.DEF" and "LEVEL_%02d.SSD" into out (16 bytes).
void level_file_name(char* out, int level_number, const char* extension);

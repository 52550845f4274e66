// STAND-IN: the level, mission and save-file records and services that the
// program flow calls, until the level-script, mission and save-file modules of
// gamedata/ exist. The names, records and layouts are theirs; delete this file
// and flow_standins.cpp and include their headers when they land.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

enum {
    TERRITORY_COUNT = 32,
    LEVEL_EVENT_COUNT = 40,
    MISSION_EVENT_MAX = 16,
    LEVEL_ACTION_UNITS = 20,
    LEVEL_ACTION_LIST = 20,
    LEVEL_ACTION_ARMY = 50,
    MISSION_NAME_SIZE = 13,
};

// Territory.flags
enum : uint8_t {
    TERRITORY_VISIBLE = 0x01,
    TERRITORY_HELD = 0x02,
    TERRITORY_TIMER = 0x04,
    TERRITORY_SEEN = 0x08,
    TERRITORY_SPECIAL = 0x10,
};

// LevelEvent.flags
enum : uint8_t {
    EVENT_ARMED = 0x01,
    EVENT_ARMY = 0x02,
    EVENT_TEXT = 0x04,
    EVENT_ADD_UNITS = 0x08,
    EVENT_CHANGE_MISSION = 0x10,
    EVENT_DONE = 0x20,
    EVENT_UNITS_ANNOUNCED = 0x40,
    EVENT_ADD_COMMANDERS = 0x80,
};

#pragma pack(push, 1)
struct Territory {
    uint8_t flags; // TERRITORY_*
    char music[13];
    char mission[13];
    char map[13];
    int32_t time; // turns left for the mission, -1 none
    uint16_t reserve;
    uint16_t production;
    uint16_t attack_grace;
    uint16_t attack_step;
    int32_t neighbours; // bit n: territory n borders this one
};

struct CampaignLevel {
    uint8_t level;
    uint16_t turn;
    uint8_t end_territory;
    char music[13];
    uint16_t attack_unit_count;
    int16_t attack_units[20];
    uint16_t special_unit_count;
    int16_t special_units[20];
    int16_t attack_flags[4];
    int16_t attack_flag_6;
    int16_t attack_flag_5;
    uint16_t last_win_turn;
    uint16_t attack_step;
    uint16_t attack_grace;
    Territory territories[TERRITORY_COUNT];
};

struct LevelEvent {
    int32_t countdown;
    uint8_t flags; // EVENT_*
    uint8_t wait_flags;
    uint16_t wait_territories;
};

struct LevelEventList {
    uint16_t count;
    int16_t items[LEVEL_ACTION_LIST];
};

struct LevelEventUnit {
    uint16_t type;
    uint16_t level;
    uint16_t strength;
    char name[30];
};

struct LevelEventCommander {
    uint16_t rank;
    char name[30];
};

struct LevelEventAction {
    char text[13];
    int16_t change_territory;
    char change_mission[13];
    uint16_t army_count;
    int16_t army[LEVEL_ACTION_ARMY];
    uint16_t unit_count;
    LevelEventUnit units[LEVEL_ACTION_UNITS];
    uint16_t commander_count;
    LevelEventCommander commanders[LEVEL_ACTION_UNITS];
    LevelEventList run_events;
    LevelEventList research_flags;
    LevelEventList wait_research;
    LevelEventList players_territories;
    char delta_video[13];
    char can_video[13];
};

struct MissionRecord {
    int16_t time;
    char name[13];
    char ok_mission[13];
    char tutorial_file[13];
    uint16_t ok_event_count;
    int16_t ok_events[MISSION_EVENT_MAX];
    uint16_t ok_prestige;
    uint16_t ok_money;
    char bad_mission[13];
    uint16_t bad_event_count;
    int16_t bad_events[MISSION_EVENT_MAX];
    uint16_t bad_prestige;
    uint16_t bad_money;
    char music[13];
    char start_text[13];
    char ok_text[13];
    char bad_text[13];
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little); // records are saved as they lie in memory
static_assert(sizeof(Territory) == 56);
static_assert(offsetof(Territory, mission) == 14 && offsetof(Territory, time) == 40);
static_assert(offsetof(Territory, reserve) == 44 && offsetof(Territory, neighbours) == 52);
static_assert(sizeof(CampaignLevel) == 1911);
static_assert(offsetof(CampaignLevel, end_territory) == 3 && offsetof(CampaignLevel, last_win_turn) == 113);
static_assert(offsetof(CampaignLevel, attack_step) == 115 && offsetof(CampaignLevel, attack_grace) == 117);
static_assert(offsetof(CampaignLevel, territories) == 119);
static_assert(sizeof(LevelEvent) == 8);
static_assert(sizeof(MissionRecord) == 182);
static_assert(offsetof(MissionRecord, ok_mission) == 15 && offsetof(MissionRecord, ok_events) == 43);
static_assert(offsetof(MissionRecord, ok_prestige) == 75 && offsetof(MissionRecord, bad_mission) == 79);
static_assert(offsetof(MissionRecord, bad_events) == 94 && offsetof(MissionRecord, bad_money) == 128);
static_assert(offsetof(MissionRecord, bad_text) == 169);

extern CampaignLevel campaign_level;
extern CampaignLevel* campaign_level_ptr;
extern LevelEvent level_events[LEVEL_EVENT_COUNT];
extern LevelEventAction event_action;
extern MissionRecord mission_record;

// Level scripts. level_load: -1 when LEVEL_nn.DEF is missing (the record is untouched).
int32_t level_load(int32_t level_number, CampaignLevel* level);
void level_read_event(int32_t event_number, LevelEventAction* action);
void level_reread_territory_mission(int32_t territory);
// Missions: -1 when the mission cannot be read.
int32_t mission_read_record(int32_t territory, const char* name, MissionRecord* record, int32_t level_number);
// Animation scripts.
void level_play_start_script(int32_t level_number);
void level_play_end_script(int32_t level_number);
void mission_play_start_script(const char* mission, int32_t level_number);
void mission_play_won_script(const char* mission, int32_t level_number);
void mission_play_lost_script(const char* mission, int32_t level_number);
// Save files of SAVE\WORKDIR, every one LZW-packed.
int32_t save_write_file(const char* name, const void* data, uint32_t length);
int32_t save_read_file(const char* name, void* destination, uint32_t capacity);
void save_delete_file(const char* name);
int32_t save_write_campaign(const char* name);
int32_t save_read_campaign(const char* name);
void save_clear_workdir();

enum : uint32_t { CAMPAIGN_STATE_SIZE = 21165 };

// STAND-IN (enemy AI): the AI's per-type weights, cleared at every start of the
// campaign loop.
struct AiTypeWeight {
    uint16_t value;
    uint16_t base;
    uint32_t total;
};
static_assert(sizeof(AiTypeWeight) == 8);
extern AiTypeWeight ai_type_weights[90];

// Definition tables: research items and their prerequisites, upgrades and
// upgrade groups, ranks, experience and formation bonuses, music.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

enum {
    RESEARCH_MAX = 200,
    PREREQ_ROW_WORDS = 21, // the group count, then at most 20 words of groups
    UPGRADE_COUNT = 36,
    UPGRADE_TYPES_MAX = 90,
    UPGRADE_GROUP_COUNT = 7,
    UPGRADE_GROUP_TYPES = 20,
    RANK_RECORD_COUNT = 9,
    LEVEL_BONUS_COUNT = 12,
    FORMATION_BONUS_COUNT = 3,
    MUSIC_MAX = 16,
};

// ResearchItem.flags
enum : uint16_t { RESEARCH_DONE = 0x0001, RESEARCH_AVAILABLE = 0x0002 };
// ResearchItem.kind
enum : uint8_t {
    RESEARCH_KIND_SPECIAL = 1, // never offered by the availability pass
    RESEARCH_KIND_UPGRADE = 2,
    RESEARCH_KIND_UNIT_TYPE = 3,
    RESEARCH_KIND_OTHER = 4,
    RESEARCH_KIND_NEW_UNIT = 5,
    RESEARCH_KIND_WAIT = 6,
};
// ResearchItem.group
enum : uint8_t { RESEARCH_GROUP_RACES = 2 };

#pragma pack(push, 1)
struct ResearchItem {
    int32_t reserved_0;
    uint16_t flags; // RESEARCH_DONE, RESEARCH_AVAILABLE
    uint8_t group;  // 1 other, 2 races, 3 upgrades, 4 technologies
    uint8_t kind;   // RESEARCH_KIND_*
    uint8_t level;  // first campaign level at which it may be offered
    uint16_t time;  // research cost
    uint16_t data;  // the unit type (kind 3) or the upgrade (kind 2)
    uint16_t price;
    uint16_t kept_progress;
    uint16_t abandoned_turns;
    char name[28];
};

struct UpgradeRecord {
    char name[30];
    int16_t attack;
    int16_t attack_pt;
    int16_t defence;
    int16_t range;
    int16_t sight;
    int16_t move;
    uint16_t kind;  // 1 engine, 2 weapon, 3 armour, 4 other
    uint16_t flags; // bit 0 available
    uint16_t price;
    uint16_t time;
    uint16_t type_count;
    uint8_t suitable_types[UPGRADE_TYPES_MAX];
};

struct RankRecord {
    char name[24];
    char short_name[10];
    uint16_t prestige_needed;
    uint16_t officer_experience;
    uint16_t officers_allowed;
    uint16_t units_per_mission;
};

struct StatBonus {
    int32_t defence;
    int32_t attack;
    int32_t attack_pt;
    int32_t move;
};

struct MusicEntry {
    char name[12];
    char file_driver_0[12];
    char file_other[12];
    int32_t cd_track;
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little); // records are saved as they lie in memory
static_assert(sizeof(ResearchItem) == 47);
static_assert(offsetof(ResearchItem, flags) == 4);
static_assert(offsetof(ResearchItem, group) == 6);
static_assert(offsetof(ResearchItem, kind) == 7);
static_assert(offsetof(ResearchItem, level) == 8);
static_assert(offsetof(ResearchItem, time) == 9);
static_assert(offsetof(ResearchItem, data) == 11);
static_assert(offsetof(ResearchItem, price) == 13);
static_assert(offsetof(ResearchItem, kept_progress) == 15);
static_assert(offsetof(ResearchItem, abandoned_turns) == 17);
static_assert(offsetof(ResearchItem, name) == 19);
static_assert(sizeof(UpgradeRecord) == 142);
static_assert(offsetof(UpgradeRecord, attack) == 30);
static_assert(offsetof(UpgradeRecord, sight) == 38);
static_assert(offsetof(UpgradeRecord, kind) == 42);
static_assert(offsetof(UpgradeRecord, flags) == 44);
static_assert(offsetof(UpgradeRecord, price) == 46);
static_assert(offsetof(UpgradeRecord, time) == 48);
static_assert(offsetof(UpgradeRecord, type_count) == 50);
static_assert(offsetof(UpgradeRecord, suitable_types) == 52);
static_assert(sizeof(RankRecord) == 42);
static_assert(offsetof(RankRecord, short_name) == 24);
static_assert(offsetof(RankRecord, prestige_needed) == 34);
static_assert(offsetof(RankRecord, units_per_mission) == 40);
static_assert(sizeof(StatBonus) == 16);
static_assert(sizeof(MusicEntry) == 40);
static_assert(offsetof(MusicEntry, cd_track) == 36);

extern ResearchItem research_items[RESEARCH_MAX];
extern int32_t research_count;
extern uint16_t research_prereqs[RESEARCH_MAX][PREREQ_ROW_WORDS];
extern UpgradeRecord upgrades[UPGRADE_COUNT];
extern int32_t upgrade_count;
extern int16_t upgrade_group_types[UPGRADE_GROUP_COUNT][UPGRADE_GROUP_TYPES];
extern int16_t upgrade_group_counts[UPGRADE_GROUP_COUNT];
extern RankRecord rank_records[RANK_RECORD_COUNT];
extern StatBonus level_bonuses[LEVEL_BONUS_COUNT];
extern StatBonus formation_bonuses[FORMATION_BONUS_COUNT];
extern MusicEntry music_entries[MUSIC_MAX];
extern int32_t music_count;

void def_load_research();
void def_load_research_prereqs(uint16_t (*table)[PREREQ_ROW_WORDS]);
void def_load_upgrades();
void def_load_upgrade_groups();
void def_load_ranks();
void def_load_bonuses();
void def_load_formations();
void def_load_music();
int def_rank_index(const char* name);

// The group number of a name in UnitsToGroup: 0 Infantry ... 5 Aerial, 6 other.
int def_upgrade_group_of(const char* name);

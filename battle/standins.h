// Stand-ins for tables and services that other areas own and that the battle's
// rules read. Each block carries the real name, so the code that uses it does not
// change when the owner's version arrives: delete the block (and its definition in
// standins.cpp) and include the owner's header instead.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// STAND-IN (definition tables): experience and formation bonuses.
struct StatBonus {
    int32_t defence;
    int32_t attack;
    int32_t attack_pt; // extra attacks per turn
    int32_t move;      // extra steps per turn
};
static_assert(sizeof(StatBonus) == 16);
enum { LEVEL_BONUS_COUNT = 12, FORMATION_BONUS_COUNT = 3 };
extern StatBonus level_bonuses[LEVEL_BONUS_COUNT];         // record n for rank n
extern StatBonus formation_bonuses[FORMATION_BONUS_COUNT]; // record n for command level n + 1

// STAND-IN (definition tables): unit upgrades, saved with the campaign.
struct UpgradeRecord {
    char name[30];
    int16_t attack;
    int16_t attack_pt;
    int16_t defence;
    int16_t range;
    int16_t sight;
    int16_t move;
    uint16_t kind;
    uint16_t flags;
    uint16_t price;
    uint16_t time;
    uint16_t type_count;
    uint8_t suitable_types[90];
};
static_assert(sizeof(UpgradeRecord) == 142);
static_assert(offsetof(UpgradeRecord, move) == 40);
enum { UPGRADE_COUNT = 36 };
extern UpgradeRecord upgrades[UPGRADE_COUNT];

// STAND-IN (definition tables): unit types by upgrade group; group 1 is "Tanks".
enum { UPGRADE_GROUP_COUNT = 7, UPGRADE_GROUP_TYPES = 20 };
extern int16_t upgrade_group_types[UPGRADE_GROUP_COUNT][UPGRADE_GROUP_TYPES];
extern int16_t upgrade_group_counts[UPGRADE_GROUP_COUNT];

// STAND-IN (definition tables): officer ranks 0-8.
struct RankRecord {
    char name[24];
    char short_name[10];
    uint16_t prestige_needed;
    uint16_t officer_experience;
    uint16_t officers_allowed;
    uint16_t units_per_mission;
};
static_assert(sizeof(RankRecord) == 42);
enum { RANK_RECORD_COUNT = 9 };
extern RankRecord rank_records[RANK_RECORD_COUNT];

// STAND-IN (level scripts): only the level number, the one field the rank scaling
// reads; the real record is 1911 bytes with the level at offset 0.
struct CampaignLevel {
    uint8_t level;
};
extern CampaignLevel campaign_level;

#pragma pack(pop)

// STAND-IN (unit losses): an amount spread from 3a/4 up to below 3a/4 + 2(a - 3a/4).
int battle_vary_amount(int a);

// STAND-IN (battle view): reloads a unit's pictures after its type changed. The
// view fills this in; the rules call it only when it is set, so they run headless.
extern void (*unitgfx_load_hook)(int slot, int mode);
void unitgfx_load(int slot, int mode);

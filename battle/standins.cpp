// Definitions of the stand-ins declared in standins.h.
#include "battle/standins.h"

#include "platform/rng.h"

StatBonus level_bonuses[LEVEL_BONUS_COUNT];
StatBonus formation_bonuses[FORMATION_BONUS_COUNT];
UpgradeRecord upgrades[UPGRADE_COUNT];
int16_t upgrade_group_types[UPGRADE_GROUP_COUNT][UPGRADE_GROUP_TYPES];
int16_t upgrade_group_counts[UPGRADE_GROUP_COUNT];
RankRecord rank_records[RANK_RECORD_COUNT];
CampaignLevel campaign_level;

int battle_vary_amount(int a) {
    int b = 3 * a / 4;
    int band = 2 * (a - b);
    return b + static_cast<int>(rng_below(band > 0 ? static_cast<uint32_t>(band) : 0));
}

void (*unitgfx_load_hook)(int slot, int mode) = nullptr;

void unitgfx_load(int slot, int mode) {
    if (unitgfx_load_hook) unitgfx_load_hook(slot, mode);
}

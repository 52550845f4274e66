// PLACEHOLDER battle (see battle_run.h).
#include "battle/loop/battle_run.h"

#include "campaign/state/records.h"
#include "gamedata/saves/saves.h"
#include "platform/buffers.h"
#include "platform/palette.h"
#include "platform/placeholder_view.h"

#include <cstdio>
#include <cstring>

uint32_t resolution_change_pending = 0;
int32_t key_unit_lost = 0;

namespace {

// The battle's files of a battle left to the menu: the mission, the battle
// state (only its campaign blocks here) and the campaign state.
void save_left_battle(const MissionRecord* mission) {
    save_write_file("MISSION.CNT", mission, sizeof *mission);
    uint32_t at = 0;
    std::memcpy(work_buffer + at, unit_type_availability, sizeof unit_type_availability);
    at += sizeof unit_type_availability;
    std::memcpy(work_buffer + at, army_units, sizeof army_units);
    at += sizeof army_units;
    std::memcpy(work_buffer + at, commanders, sizeof commanders);
    at += sizeof commanders;
    save_write_file("MAP.CNT", work_buffer, at);
    save_write_campaign("BIG_MAP.CNT");
}

} // namespace

int32_t battle_run(MissionRecord* mission, uint16_t* unit_list, uint16_t unit_count) {
    (void)unit_list;
    (void)unit_count;
    resolution_change_pending = 0;
    int32_t result = 0;
    if (!placeholder_next_answer("TARNVALE_BATTLE", &result, nullptr)) {
        char subtitle[64];
        std::snprintf(subtitle, sizeof subtitle, "Mission %.12s (placeholder)", mission->name);
        static const PlaceholderChoice choices[] = {
            {"W  Won", 'W', BATTLE_WON},
            {"L  Lost", 'L', BATTLE_LOST},
            {"K  Key unit destroyed", 'K', BATTLE_KEY_UNIT_LOST},
            {"Esc  Leave to the menu", 27, BATTLE_LEFT},
        };
        result = placeholder_choose("Battle", subtitle, choices, 4, BATTLE_LEFT);
    }
    placeholder_trace("battle %.13s %d", mission->name, int(result));
    if (result == BATTLE_KEY_UNIT_LOST) key_unit_lost = 1;
    if (result == BATTLE_LEFT) save_left_battle(mission);
    // A battle that ended leaves no files to resume from.
    if (result == BATTLE_LOST || result == BATTLE_WON || result == BATTLE_KEY_UNIT_LOST) {
        save_delete_file("MISSION.CNT");
        save_delete_file("MAP.CNT");
        save_delete_file("BIG_MAP.CNT");
    }
    palette_fade_out(8);
    return result;
}

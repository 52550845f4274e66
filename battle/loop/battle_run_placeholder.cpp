// PLACEHOLDER battle (see battle_run.h).
#include "battle/loop/battle_run.h"
#include "battle/loop/war_map_standin.h"

#include "battle/map_load.h"
#include "battle/map_state.h"
#include "battle/state/map_file.h"
#include "campaign/state/records.h"
#include "gamedata/config.h"
#include "gamedata/saves/saves.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/log.h"
#include "platform/palette.h"
#include "platform/placeholder_view.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

uint32_t resolution_change_pending = 0;

namespace {

// The battle's files of a battle left to the menu or entered again, written by
// the real writers from the tables as they stand: the mission, the battle state
// (no unit selected, the view at the map's corner) and the campaign state.
void save_left_battle(const MissionRecord* mission) {
    save_write_file("MISSION.CNT", mission, sizeof *mission);
    save_write_battle("MAP.CNT", -1, 0, 0);
    save_write_campaign("BIG_MAP.CNT");
}

// STAND-IN (battle set-up): the war map's geometry for the configured resolution.
void set_war_map_geometry() {
    uint32_t width = war_map_resolution == 0x105 ? 1024 : war_map_resolution == 0x103 ? 800 : 640;
    uint32_t height = width * 3 / 4;
    view_geometry_compute(&view_geometry, width, height, WORK_BUFFER_SIZE);
}

// STAND-IN (battle set-up): loads the mission's map as the set-up will, with the
// saved units of an earlier visit; the line to show, and whether it loaded.
bool load_mission_map(const MissionRecord* mission, char* map, char* line, size_t room) {
    set_war_map_geometry();
    map[0] = 0;
    mission_map_name(mission->name, map);
    char file[MISSION_NAME_SIZE + 4];
    std::snprintf(file, sizeof file, "%.12s.DTA", map);
    int r = map_load(file, mission->name);
    if (r != MAP_LOAD_OK) {
        log_error("\nError reading map file !!!!");
        log_error(map_load_error_text(r));
        std::snprintf(line, room, "%s", map_load_error_text(r));
        return false;
    }
    map_restore_mission_units();
    int units = 0;
    for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s) units += battle_units[s].slot_id ? 1 : 0;
    std::snprintf(line, room, "Map %.12s, %d x %d, %d enemy units%s%s", map, int(map_width), int(map_height),
                  units, map_state_applied ? ", map as left" : "",
                  mission_state_restored ? ", mission as lost" : "");
    placeholder_trace("map %.12s %dx%d units %d%s%s", map, int(map_width), int(map_height), units,
                      map_state_applied ? " map-state" : "", mission_state_restored ? " mission-state" : "");
    return true;
}

bool no_follow_up(const char* name) {
    return name[0] == 0 || strcasecmp(name, "none") == 0;
}

// STAND-IN (battle tear-down): the per-map state as the tear-down will write it.
void write_map_states(const MissionRecord* mission, const char* map, int32_t result) {
    bool tutorial = mission->tutorial_file[0] != 0 || mission_is_tutorial(mission->name);
    if (tutorial || result == BATTLE_LEFT || result == BATTLE_ENTER_AGAIN) return;
    map_write_map_state(map);
    if (result == BATTLE_LOST && no_follow_up(mission->bad_mission)) map_write_mission_state(mission->name);
}

} // namespace

int32_t battle_run(MissionRecord* mission, uint16_t* unit_list, uint16_t unit_count) {
    (void)unit_list;
    (void)unit_count;
    resolution_change_pending = 0;
    int32_t result = 0;
    bool map_loaded = false;
    char map[MISSION_NAME_SIZE] = "";
    if (placeholder_next_answer("TARNVALE_BATTLE", &result, nullptr)) {
        // STAND-IN (battle set-up): an answered battle sets nothing up, yet its unit
        // and cell tables start empty as a set-up begins them (a clip borrows the
        // units' memory), so that the battle state it may leave is one that resumes.
        std::memset(battle_units, 0, sizeof battle_units);
        std::memset(map_cells, 0, sizeof map_cells);
    } else {
        char line[80];
        // STAND-IN (battle set-up): the unit library is open while the battle runs.
        archive_open_unit_library();
        map_loaded = load_mission_map(mission, map, line, sizeof line);
        // STAND-IN (battle set-up): the war map until a key, then the choices.
        if (map_loaded) standin_show_war_map();
        char subtitle[160];
        std::snprintf(subtitle, sizeof subtitle, "Mission %.12s (placeholder). %s", mission->name, line);
        static const PlaceholderChoice choices[] = {
            {"W  Won", 'W', BATTLE_WON},
            {"L  Lost", 'L', BATTLE_LOST},
            {"K  Key unit destroyed", 'K', BATTLE_KEY_UNIT_LOST},
            {"Esc  Leave to the menu", 27, BATTLE_LEFT},
        };
        result = placeholder_choose("Battle", subtitle, choices, 4, BATTLE_LEFT);
        archive_close_unit_library();
    }
    placeholder_trace("battle %.13s %d", mission->name, int(result));
    if (result == BATTLE_KEY_UNIT_LOST) key_unit_lost = 1;
    if (result == BATTLE_LEFT || result == BATTLE_ENTER_AGAIN) save_left_battle(mission);
    if (map_loaded) write_map_states(mission, map, result);
    // A battle that ended leaves no files to resume from.
    if (result == BATTLE_LOST || result == BATTLE_WON || result == BATTLE_KEY_UNIT_LOST) {
        save_delete_file("MISSION.CNT");
        save_delete_file("MAP.CNT");
        save_delete_file("BIG_MAP.CNT");
    }
    palette_fade_out(8);
    return result;
}

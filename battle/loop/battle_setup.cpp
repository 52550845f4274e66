// battle_run: the set-up of a battle's screen, map and pictures, the battle, and the
// tidying of SAVE\WORKDIR by its result.
#include "battle/loop/battle_answer.h"
#include "battle/loop/battle_run.h"
#include "battle/loop/battle_turns.h"

#include "battle/map_load.h"
#include "battle/map_state.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battleview/bar_state.h"
#include "battleview/render_core.h"
#include "battleview/render_units.h"
#include "battleview/view_setup.h"
#include "gamedata/config.h"
#include "gamedata/saves/saves.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/log.h"
#include "platform/palette.h"
#include "platform/placeholder_view.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/ui_box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

uint32_t resolution_change_pending = 0;
uint32_t resolution_change_mode = 0x101;
uint8_t map_colour_table[MAP_COLOUR_COUNT];

namespace {

enum : uint16_t { FALLBACK_MODE = 0x101 };

// The war map's screen mode; false (logged) when the card refuses it.
bool set_war_map_mode() {
    if (screen_set_mode(uint16_t(war_map_resolution))) return true;
    // A settings file naming a mode the card lacks would shut every battle out.
    if (war_map_resolution != FALLBACK_MODE) {
        log_errorf("Video mode 0x%X refused; the battle uses 640 x 480", unsigned(war_map_resolution));
        war_map_resolution = FALLBACK_MODE;
        if (screen_set_mode(FALLBACK_MODE)) return true;
    }
    log_error("\nError initializing video mode !!!!\n");
    return false;
}

// The screen's resolution parameters, page 0, the pointer inside the screen, and
// the view's geometry. view_buffer_end is set on a first entry only.
void set_up_screen_and_geometry(bool first_entry) {
    screen_set_resolution(uint16_t(war_map_resolution), total_video_memory);
    screen_set_page(0);
    pointer_set_limits(screen_width, screen_height);
    const uint32_t buffer_end = first_entry ? uint32_t(work_buffer_size) : view_geometry.view_buffer_end;
    view_geometry_compute(&view_geometry, uint32_t(screen_width), uint32_t(screen_height), buffer_end);
}

// "\nError reading map file !!!!" and the line of the loader's code.
void log_map_error(int code) {
    log_error("\nError reading map file !!!!");
    log_error(map_load_error_text(code));
}

struct PaletteFile {
    const char* name;
    bool common; // COMMON, else the map's terrain set
    int first, count;
};
const PaletteFile PALETTE_FILES[] = {{"MAP.PAL", false, 0, 128},
                                     {"UNITS.PAL", true, 128, 96},
                                     {"SYSTEM.PAL", true, 224, 16},
                                     {"CYCLE.PAL", false, 240, 16}};

// Each file holds only its own colours; a missing one leaves its range as it was.
void load_war_map_palette() {
    for (const PaletteFile& f : PALETTE_FILES) {
        uint8_t colours[WAR_MAP_PALETTE_BYTES];
        const int32_t bytes = f.count * 3;
        int32_t n = f.common ? archive_load_common(f.name, colours, sizeof colours)
                             : archive_load_entry(map_graphics_archive, f.name, colours, sizeof colours);
        if (n != bytes) {
            log_errorf("Error opening file %s !!!!\n", f.name);
            continue;
        }
        std::memcpy(war_map_palette + 3 * f.first, colours, size_t(bytes));
    }
}

struct TableFile {
    const char* name;
    uint8_t* table;
    int32_t size;
};

// The shade tables and the overview map's colours; a missing one keeps what it held.
void load_shade_tables() {
    const TableFile files[] = {{"DARKPAL.PAL", shade_dark, SHADE_TABLE_SIZE},
                               {"DARKPAL2.PAL", shade_unexplored, SHADE_TABLE_SIZE},
                               {"BLUEPAL.PAL", shade_blue, SHADE_TABLE_SIZE},
                               {"DBLUEPAL.PAL", shade_dark_blue, SHADE_TABLE_SIZE},
                               {"REDPAL.PAL", shade_red, SHADE_TABLE_SIZE},
                               {"DARKER.PAL", shade_darker, SHADE_TABLE_SIZE},
                               {"MAPCOLOR.COL", map_colour_table, MAP_COLOUR_COUNT}};
    for (const TableFile& f : files) {
        uint8_t table[SHADE_TABLE_SIZE + 1];
        if (archive_load_entry(map_graphics_archive, f.name, table, sizeof table) != f.size) {
            log_errorf("Error opening file %s !!!!\n", f.name);
            continue;
        }
        std::memcpy(f.table, table, size_t(f.size));
    }
    render_build_dark_remap();
    render_forget_shaded_copies();
}

// The war map's frame pieces, in the buffers of the message boxes' frame.
void load_border_pieces() {
    const TableFile files[] = {{"ram2roh.dta", frame_corner, int32_t(sizeof frame_corner)},
                               {"ram2horz.dta", frame_edge_h, int32_t(sizeof frame_edge_h)},
                               {"ram2vert.dta", frame_edge_v, int32_t(sizeof frame_edge_v)}};
    for (const TableFile& f : files) {
        if (archive_load_common(f.name, f.table, uint32_t(f.size)) != f.size)
            log_error("Error opening file graphics of map border !!!!\n");
    }
}

void load_tutorial_block(const MissionRecord* mission) {
    std::memcpy(battle_tutorial_file, mission->tutorial_file, TUTORIAL_FILE_SIZE);
    battle_tutorial_file[TUTORIAL_FILE_SIZE - 1] = 0;
    battle_tutorial_active = battle_tutorial_file[0] != 0 ? 1 : 0;
    battle_tutorial_step = 0;
}

// For test traces: the map and how many of the other side's units it holds.
void trace_map(const char* map) {
    int units = 0;
    for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s) units += battle_units[s].slot_id ? 1 : 0;
    placeholder_trace("map %.12s %dx%d units %d%s%s", map, int(map_width), int(map_height), units,
                      map_state_applied ? " map-state" : "", mission_state_restored ? " mission-state" : "");
}

bool no_mission(const char* name) {
    return name[0] == 0 || strcasecmp(name, "none") == 0;
}

// The set-up, the battle and the unit library closed: the result, or -1 when the
// screen, the unit library or the map could not be set up.
int32_t set_up_and_play(MissionRecord* mission, uint16_t* unit_list, uint16_t unit_count, const char* map) {
    const bool first_entry = resolution_change_pending == 0;
    if (!first_entry) war_map_resolution = resolution_change_mode;
    if (!set_war_map_mode()) return BATTLE_NOT_SET_UP;
    set_up_screen_and_geometry(first_entry);
    for (BattleUnit& u : battle_units) u.facing = u.turret_facing = 0;
    if (!archive_open_unit_library() && !archive_unit_library_open()) {
        log_error("Cannot open file with units graphics !!!!\n");
        return BATTLE_NOT_SET_UP;
    }
    night_mission = 0;
    char file[MISSION_NAME_SIZE + 4];
    std::snprintf(file, sizeof file, "%.12s.DTA", map);
    if (int code = map_load(file, mission->name)) {
        archive_close_unit_library();
        log_map_error(code);
        return BATTLE_NOT_SET_UP;
    }
    trace_map(map);
    load_war_map_palette();
    if (night_mission) battle_palette_to_night(war_map_palette);
    palette_set(war_map_palette);
    palette_init_cycle(war_map_palette);
    palette_fade_out(0);
    load_shade_tables();
    panel_load_pictures();
    load_border_pieces();
    music_set_volume(war_map_music_volume);
    sound_set_effects_volume(war_map_sound_volume);
    load_tutorial_block(mission);
    resolution_change_pending = 0;
    int32_t result = battle_run_turns(unit_list, unit_count, mission);
    archive_close_unit_library();
    return result;
}

} // namespace

void battle_palette_to_night(uint8_t* palette) {
    for (int i = 0; i < WAR_MAP_PALETTE_BYTES; i += 3) {
        uint8_t* c = palette + i;
        const uint8_t m = std::max({c[0], c[1], c[2]});
        c[0] = 0, c[1] = m, c[2] = 0;
    }
}

void battle_tear_down(const MissionRecord* mission, const char* map, int32_t result) {
    const bool kept = result == BATTLE_LEFT || result == BATTLE_ENTER_AGAIN;
    if (!kept && !tutorial_mode) {
        map_write_map_state(map);
        save_delete_file("MISSION.SAV");
    }
    if (result == BATTLE_LOST && !tutorial_mode && no_mission(mission->bad_mission))
        map_write_mission_state(mission->name);
    // A tutorial restarted starts afresh; a new resolution resumes from the pieces.
    if (!kept || (result == BATTLE_ENTER_AGAIN && resolution_change_pending == 0)) battle_delete_pieces();
}

int32_t battle_run(MissionRecord* mission, uint16_t* unit_list, uint16_t unit_count) {
    int32_t result = 0;
    if (battle_answer_next(mission, &result)) return result;
    char map[MISSION_NAME_SIZE] = "";
    mission_map_name(mission->name, map);
    map[MISSION_NAME_SIZE - 1] = 0;
    result = set_up_and_play(mission, unit_list, unit_count, map);
    if (result != BATTLE_NOT_SET_UP) battle_tear_down(mission, map, result);
    placeholder_trace("battle %.13s %d", mission->name, int(result));
    return result;
}

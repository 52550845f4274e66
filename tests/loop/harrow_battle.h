// The host over a drive C: of its own and the built CD, the largest bundled map
// (HARROW) loaded, the screen at 1024 x 768, the view and the AI connected and the
// tick timer running, every cell explored: a battle as its set-up leaves it, before
// any unit is placed.
#pragma once

#include "ai/connect.h"
#include "battle/map_load.h"
#include "battle/state/battle_state.h"
#include "battle/state/map_file.h"
#include "battle/state/view_geometry.h"
#include "battleview/connect.h"
#include "battleview/view_setup.h"
#include "campaign/state/records.h"
#include "gamedata/config.h"
#include "gamedata/loaders.h"
#include "host/host.h"
#include "host/timer.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/screen.h"
#include "platform/tick.h"
#include "tests/support/test_host.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace looptest {

// The bundled map's width, which the tests' cells are numbered by.
constexpr int HARROW_WIDTH = 100;

inline bool start_harrow_battle(const tvtest::TempDir& c, int ticks_per_second) {
    std::filesystem::create_directories(c.file("DATA"));
    std::error_code ec;
    std::filesystem::copy_file(tvtest::BUNDLED_CD + "/DATA/UNITS.FSU", c.file("DATA/UNITS.FSU"), ec);
    HostOptions o = tvtest::headless_options(c.path(), tvtest::BUNDLED_CD);
    host_stop();
    std::string error;
    if (!host_start(o, error)) return false;
    archive_set_cd_letter(o.cd_letter);
    load_unit_types();
    load_wall_kinds();
    load_bridge_kinds();
    load_special_objects();
    view_geometry_compute(&view_geometry, 1024, 768, WORK_BUFFER_SIZE);
    if (map_load("HARROW.DTA", "") != MAP_LOAD_OK || map_width != HARROW_WIDTH) return false;
    screen_reset_state();
    if (screen_detect_vesa() != 0 || !screen_set_mode(SCREEN_MODE_1024)) return false;
    screen_set_resolution(SCREEN_MODE_1024, screen_vbe_total_memory());
    war_map_resolution = SCREEN_MODE_1024;
    battleview_connect();
    ai_connect();
    tick_reset();
    const int timer = host_timer_register(tick_callback);
    host_timer_set_frequency(timer, ticks_per_second);
    host_timer_start(timer);
    view_load_palette(map_graphics_archive);
    view_load_shade_tables(map_graphics_archive);
    archive_open_unit_library();
    difficulty = 1;
    for (int i = 0; i < map_width * map_height; ++i) map_cells[i].marks |= CELL_EXPLORED;
    return true;
}

} // namespace looptest

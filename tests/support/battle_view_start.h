// What follows a battle map's load when a test or benchmark plays on it with the real
// view and AI: the screen at 1024 x 768, the view and the AI connected, the countdowns
// that pace the running actions ticking as the sound system's timer runs them, the
// map's palette and shade tables and the unit library open, every cell explored.
// Header only: the benchmarks link no test support.
#pragma once

#include "ai/connect.h"
#include "battle/state/battle_state.h"
#include "battle/state/map_file.h"
#include "battleview/connect.h"
#include "battleview/view_setup.h"
#include "campaign/state/records.h"
#include "gamedata/config.h"
#include "host/timer.h"
#include "platform/archive.h"
#include "platform/screen.h"
#include "platform/tick.h"

namespace tvtest {

inline bool start_battle_view(int ticks_per_second) {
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

} // namespace tvtest

// The host over a drive C: of its own and the built CD, the largest bundled map
// (HARROW) loaded, the screen at 1024 x 768, the view and the AI connected and the
// tick timer running, every cell explored: a battle as its set-up leaves it, before
// any unit is placed.
#pragma once

#include "battle/map_load.h"
#include "battle/state/map_file.h"
#include "battle/state/view_geometry.h"
#include "gamedata/loaders.h"
#include "host/host.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "tests/support/battle_view_start.h"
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
    load_battle_tables();
    view_geometry_compute(&view_geometry, 1024, 768, WORK_BUFFER_SIZE);
    if (map_load("HARROW.DTA", "") != MAP_LOAD_OK || map_width != HARROW_WIDTH) return false;
    return tvtest::start_battle_view(ticks_per_second);
}

} // namespace looptest

// The game directory for the script tests, with the save directories, and cleared
// script, battle and campaign tables. Unit types are set in memory.
#pragma once
#include "ai/state/records.h"
#include "battle/state/records.h"
#include "battle/state/stats_ranks.h"
#include "campaign/state/records.h"
#include "gamedata/scripts/level.h"
#include "gamedata/loaders.h"
#include "gamedata/scripts/mission.h"
#include "battle/state/battle_state.h"
#include "gamedata/scripts/script_media.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/archive.h"
#include "platform/rng.h"
#include "tests/support/game_dir.h"
#include "battle/state/view_entries.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace tvtest {

struct ScriptWorld : GameDir {
    ScriptWorld() {
        std::memset(&campaign_level, 0, sizeof campaign_level);
        std::memset(level_events, 0, sizeof level_events);
        std::memset(battle_units, 0, sizeof battle_units);
        std::memset(map_cells, 0, sizeof map_cells);
        std::memset(unit_types, 0, sizeof unit_types);
        std::memset(research_items, 0, sizeof research_items);
        std::memset(rank_records, 0, sizeof rank_records);
        std::memset(unit_type_availability, 0, sizeof unit_type_availability);
        std::memset(other_texts, 0, sizeof other_texts);
        std::memset(map_flag_objects, 0, sizeof map_flag_objects);
        campaign_reset_records();
        ai_clear_records();
        battle_view = battle_view_defaults();
        script_media = ScriptMediaHooks{};
        for (int t = 0; t < UNIT_TYPE_COUNT; ++t) {
            std::snprintf(unit_types[t].name, sizeof unit_types[t].name, "Type %d", t);
            unit_types[t].strength_max = 10;
            unit_types[t].exp_t1 = 100;
            unit_types[t].exp_t2 = 200;
        }
        map_width = 0;
        map_height = 0;
        rng_set_state(12345);
    }
    ~ScriptWorld() { archive_close_current(); }

    // Writes both archives and maps the directory as C:; the tables stay as set.
    void start() {
        write_archives(true);
        start_headless(dir.path());
        save_create_directories();
    }
    // A flat map of width x height cells.
    void map(int width, int height) {
        map_width = width;
        map_height = height;
        map_row_stride = width * MAP_CELL_SIZE;
        for (int i = 0; i < width * height; ++i) map_cells[i].shape = 1;
    }
};

// The 128-byte neighbour file of 32 masks.
inline std::string ssd(std::initializer_list<std::pair<int, int32_t>> masks) {
    int32_t v[32] = {};
    for (auto [t, m] : masks) v[t] = m;
    return std::string(reinterpret_cast<const char*>(v), sizeof v);
}

} // namespace tvtest

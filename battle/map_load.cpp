/*
 * Builds the battle map in layers: the map file, the saved map state over its cells, the mission's
 * set-up, the mission's saved state, and then the sight from the start squares. A failed file read
 * returns its code before a later layer runs.
 */
#include "battle/map_load.h"

#include "battle/map_state.h"
#include "battle/sight.h"
#include "battle/state/map_file.h"
#include "gamedata/scripts/mission.h"

namespace {

enum { START_REVEAL_RANGE = 3 };

// The start squares of the mission (or of the file, when no mission replaced them).
void reveal_start_squares() {
    const int32_t cells = map_width * map_height;
    for (int32_t i = 0; i < cells; ++i) {
        MapCell& c = map_cells[i];
        if (!(c.cell_flags & CELL_START_SQUARE)) continue;
        c.marks |= CELL_EXPLORED;
        c.seen_player = 1;
        los_reveal_from_cell(i, START_REVEAL_RANGE);
    }
}

} // namespace

int map_load(const char* map_name, const char* mission_name) {
    if (int r = map_read_file(map_name)) return r;
    map_apply_map_state(map_name);
    night_mission = 1;
    if (mission_name[0]) mission_setup_battle(mission_name);
    map_apply_mission_state(mission_name);
    reveal_start_squares();
    map_finish_load();
    return MAP_LOAD_OK;
}

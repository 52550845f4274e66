/*
 * Looks up the player's unit on a cell's ground or air level, marks its selection and places the
 * arrow slot above its picture. A failed lookup returns before anything is changed.
 */
#include "battleview/view_select.h"

#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battle/unit_selection.h"
#include "battleview/render_units.h"

namespace {

enum { ARROW_SLOT = 0, AIR_RISE = 120 };

int32_t select_on(int32_t* out, int32_t cell, bool air) {
    if (cell < 0 || cell >= map_width * map_height || cell >= MAP_CELL_CAPACITY) return -1;
    // Cells store slot + 1, so an empty level's 0 becomes -1 and is refused below.
    const int32_t u = int32_t(air ? map_cells[cell].air_unit : map_cells[cell].ground_unit) - 1;
    if (u < 0 || u >= BATTLE_SIDE_SPLIT) return -1;
    battle_mark_selection(u);
    const BattleUnit& unit = battle_units[u];
    const int32_t pitch = int32_t(view_geometry.view_pitch);
    AnimationSlot& arrow = anim_slots[ARROW_SLOT];
    arrow.cell = unit.cell;
    // Rows are turned into bytes by the pitch; an air unit's arrow sits 120 rows higher.
    arrow.offset = unit.drawn_offset - render_unit_top_margin(u) * pitch - (air ? AIR_RISE * pitch : 0);
    *out = u;
    return u;
}

} // namespace

int32_t view_select_ground_unit(int32_t* unit, int32_t cell) {
    return select_on(unit, cell, false);
}

int32_t view_select_air_unit(int32_t* unit, int32_t cell) {
    return select_on(unit, cell, true);
}

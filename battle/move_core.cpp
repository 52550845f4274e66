/*
 * Carries a unit one step to a neighbouring cell, through the view's animation or, when the view
 * supplies none, through move_step_headless. A headless step is checked, given its direction by
 * move_step_begin, turned, and completed by move_step_enter, which moves the unit's sight and its
 * place in the cell layers. The move_ globals hold the progress; the headless step reads
 * move_anim_state and returns the next state without storing it.
 */
#include "battle/move_core.h"

#include "battle/grid.h"
#include "battle/move_step.h"
#include "battle/sight.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"

namespace {

bool unit_flies(const BattleUnit& u) {
    return (u.class_bits & CLASS_FLYING) != 0;
}

// The cell's layer the unit stands in: the air level for a flying unit.
uint8_t& unit_layer(MapCell& c, const BattleUnit& u) {
    return unit_flies(u) ? c.air_unit : c.ground_unit;
}

bool cell_on_map(int32_t cell) {
    return cell >= 0 && cell < map_width * map_height && cell < MAP_CELL_CAPACITY;
}

void set_unit_cell(BattleUnit& u, int32_t cell) {
    u.cell = static_cast<uint16_t>(cell);
    u.col = static_cast<uint16_t>(cell % map_width);
    u.row = static_cast<uint16_t>(cell / map_width);
}

bool turn_complete(const BattleUnit& u, uint32_t unit_class) {
    if (u.facing != move_step_dir) return false;
    // Only the two-part class has to bring its turret round as well.
    return unit_class != MOVE_CLASS_TWO_PART || u.turret_facing == move_step_dir;
}

} // namespace

bool move_step_valid(int32_t unit, int32_t from_cell, int32_t to_cell) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS || battle_units[unit].slot_id == 0) return false;
    if (!cell_on_map(from_cell) || !cell_on_map(to_cell)) return false;
    return move_get_direction(from_cell, to_cell) >= 0;
}

void move_step_begin(int32_t from_cell, int32_t to_cell, int32_t next_cell) {
    move_interrupted = 0;
    move_frames_total = 0;
    // Needs a step that move_step_valid accepts: a direction of -1, for cells that are no
    // neighbours, would become a huge unsigned value here.
    move_step_dir = static_cast<uint32_t>(move_get_direction(from_cell, to_cell));
    // 0 stands for no following cell; move_next_dir and the turret delay then keep their earlier
    // values.
    if (next_cell != 0) {
        int dir = cell_on_map(next_cell) ? move_get_direction(to_cell, next_cell) : -1;
        // A following cell that is no neighbour leaves the turret where it points.
        move_next_dir = dir >= 0 ? static_cast<uint32_t>(dir) : move_step_dir;
        move_turret_delay = 5;
    }
}

uint32_t move_unit_class(int32_t unit) {
    return battle_unit_type(battle_units[unit]).class_bits & MOVE_CLASS_MASK;
}

bool move_step_blocked(int32_t unit, int32_t from_cell, int32_t to_cell) {
    if (!move_step_valid(unit, from_cell, to_cell)) return true;
    return unit_layer(map_cells[to_cell], battle_units[unit]) != 0;
}

bool move_step_entered(int32_t unit, int32_t to_cell) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS || !cell_on_map(to_cell)) return false;
    const BattleUnit& u = battle_units[unit];
    return unit_layer(map_cells[to_cell], u) == unit + 1;
}

// Adds the sight from the new cell before taking away the sight from the old one, so a cell seen
// from both does not drop out of view in between. The unit's position is set before each scan
// because the scan is given only the unit. Returns what the scan from the new cell reported.
uint8_t move_step_enter(int32_t unit, int32_t from_cell, int32_t to_cell) {
    BattleUnit& u = battle_units[unit];
    set_unit_cell(u, to_cell);
    uint8_t seen = los_scan_window(unit, u.sight, +1, SCAN_SIGHT);
    set_unit_cell(u, from_cell);
    los_scan_window(unit, u.sight, -1, SCAN_SIGHT);
    unit_layer(map_cells[from_cell], u) = 0;
    unit_layer(map_cells[to_cell], u) = static_cast<uint8_t>(unit + 1);
    set_unit_cell(u, to_cell);
    return seen;
}

uint32_t move_step_headless(int32_t unit, int32_t from_cell, int32_t to_cell, int32_t next_cell,
                            int32_t origin_col, int32_t origin_row) {
    (void)origin_col;
    (void)origin_row;
    uint32_t state = move_anim_state;
    if (state == MOVE_START) {
        if (move_step_blocked(unit, from_cell, to_cell)) {
            move_interrupted = 1;
            return MOVE_DONE;
        }
        move_step_begin(from_cell, to_cell, next_cell);
        // The same call goes on to the turn, so a unit that already faces the right way finishes
        // its step in one call.
        state = MOVE_TURN;
    }
    // Only the states of a step end in a placement; a stopped or unknown state ends
    // the step as it stands instead of repeating itself.
    if (state > MOVE_ARRIVE || !move_step_valid(unit, from_cell, to_cell)) return MOVE_DONE;
    BattleUnit& u = battle_units[unit];
    if (state == MOVE_TURN) {
        if (!turn_complete(u, move_unit_class(unit))) {
            // The turn takes no frames here: both facings are set at once, and the following call
            // finds the turn complete.
            u.facing = u.turret_facing = static_cast<uint8_t>(move_step_dir);
            battle_view.unitgfx_load(unit, 0);
            return MOVE_TURN;
        }
        move_slide_dir = move_step_dir;
        move_frame = 0;
        move_frames_done = 0;
        // Shapes count from 1 in the cell, so shape 1 becomes index 0.
        move_from_shape = map_cells[from_cell].shape - 1u;
        move_to_shape = map_cells[to_cell].shape - 1u;
    }
    u.drawn_offset = 0;
    // A step whose cell change is done already would count the unit's sight twice.
    if (!move_step_entered(unit, to_cell)) move_interrupted = move_step_enter(unit, from_cell, to_cell);
    battle_view.unitgfx_load(unit, 0);
    return MOVE_DONE;
}

uint32_t move_step_run(int32_t unit, int32_t from_cell, int32_t to_cell, int32_t next_cell,
                       int32_t origin_col, int32_t origin_row) {
    if (battle_view.anim_step_move)
        return static_cast<uint32_t>(
            battle_view.anim_step_move(unit, from_cell, to_cell, next_cell, origin_col, origin_row));
    return move_step_headless(unit, from_cell, to_cell, next_cell, origin_col, origin_row);
}

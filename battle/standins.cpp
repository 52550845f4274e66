// Definitions of the stand-ins declared in standins.h.
#include "battle/standins.h"

#include "battle/grid.h"
#include "battle/state/records.h"

namespace {

bool unit_ready_for_ability(const BattleUnit& u) {
    // A slot_id of 0 marks an empty slot, so an unused slot is never ready, whatever action points
    // it still holds.
    return u.slot_id != 0 && u.ap >= battle_unit_type(u).ability_ap;
}

bool neighbour_lets_in(int cell, uint8_t class_bits) {
    // The callers pass plain sums such as the unit's cell - 1, so the number is tested here before
    // it indexes map_cells.
    if (cell < 0 || cell >= map_width * map_height) return false;
    const MapCell& c = map_cells[cell];
    return c.ground_unit == 0 && move_can_enter_cell(class_bits, c.object & OBJECT_CLASS_MASK);
}

} // namespace

int ability_can_use_kind7(int unit) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return 0;
    const BattleUnit& u = battle_units[unit];
    if (battle_unit_type(u).ability != ABILITY_TAKE_OFF || !unit_ready_for_ability(u)) return 0;
    if (u.cell >= MAP_CELL_CAPACITY) return 0;
    return map_cells[u.cell].air_unit == 0 ? 1 : 0;
}

int ability_can_summon(int unit) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return 0;
    const BattleUnit& u = battle_units[unit];
    // Each side owns one half of the slots: with a split of 50, unit 60 counts slots 50 to 99 and
    // unit 7 counts 0 to 49.
    int first = unit < BATTLE_SIDE_SPLIT ? 0 : BATTLE_SIDE_SPLIT;
    int in_use = 0;
    for (int s = first; s < first + BATTLE_SIDE_SPLIT; s++)
        if (battle_units[s].slot_id != 0) in_use++;
    if (in_use >= BATTLE_SIDE_SPLIT) return 0;
    if ((u.flags & UNIT_SUMMONER) || !unit_ready_for_ability(u)) return 0;
    if (u.cell >= MAP_CELL_CAPACITY || map_width <= 0) return 0;
    // ability_param_b is the number of the summoned type; one outside unit_types gives nullptr
    // here and the answer 0 below.
    const UnitType* summoned = battle_unit_type(u).ability_param_b < UNIT_TYPE_COUNT
                                   ? &unit_types[battle_unit_type(u).ability_param_b]
                                   : nullptr;
    if (!summoned) return 0;
    if (summoned->class_bits & CLASS_FLYING) return map_cells[u.cell].air_unit == 0 ? 1 : 0;
    const int col = u.col, row = u.row;
    if (row > 8 && neighbour_lets_in(u.cell - 2 * map_width, summoned->class_bits)) return 1;
    // Two rows are 2 * map_width cells and keep the row's parity. With 40 rows, row 23 passes this
    // limit (40 - 17) and row 24 does not.
    if (row <= map_height - 17 && neighbour_lets_in(u.cell + 2 * map_width, summoned->class_bits)) return 1;
    if (col > ((row & 1) == 0 ? 1 : 2) && neighbour_lets_in(u.cell - 1, summoned->class_bits)) return 1;
    if (col <= map_width - 5 && neighbour_lets_in(u.cell + 1, summoned->class_bits)) return 1;
    return 0;
}

/*
 * Holds the storage for the battle's tables and gives type lookups a zeroed fallback, so a bad
 * type number never indexes past unit_types.
 */
#include "battle/state/records.h"

BattleUnit battle_units[BATTLE_UNIT_SLOTS];
MapCell map_cells[MAP_CELL_CAPACITY];
int32_t map_width = 0;
int32_t map_height = 0;
int32_t map_row_stride = 0;
CommandAssignment command_assignments[COMMAND_ASSIGNMENT_SLOTS];
int32_t command_assignment_count = 0;

const UnitType& battle_unit_type(const BattleUnit& u) {
    static const UnitType none{};
    return u.type < UNIT_TYPE_COUNT ? unit_types[u.type] : none;
}

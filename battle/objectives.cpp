/*
 * Tests the mission's objectives against the unit table and the map cells and folds them into one
 * result. That result starts at 1 and an unmet objective lowers it to 0; one that is skipped,
 * being done already or naming no valid cell or slot, leaves it as it is. The loop does not stop
 * at the first unmet objective, so the done marks of the later ones stay current too.
 */
#include "battle/objectives.h"

#include "battle/state/records.h"
#include "gamedata/scripts/mission.h"

namespace {

enum : uint8_t { OBJECTIVE_DONE = 0x01 };

bool valid_cell(int32_t cell) {
    return cell >= 0 && cell < map_width * map_height && cell < MAP_CELL_CAPACITY;
}
bool valid_slot(int32_t slot) {
    return slot >= 0 && slot < BATTLE_UNIT_SLOTS;
}

// Enemy slots start at BATTLE_SIDE_SPLIT; a slot_id of 0 marks an empty one.
bool any_enemy_left() {
    for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s)
        if (battle_units[s].slot_id != 0) return true;
    return false;
}

// The unit is on the map and stands on a cell with the flag.
bool unit_on_square(int32_t slot, uint8_t flag) {
    const BattleUnit& u = battle_units[slot];
    return u.slot_id != 0 && valid_cell(u.cell) && (map_cells[u.cell].cell_flags & flag);
}

} // namespace

int objective_check_all() {
    int result = 1;
    const int32_t n =
        mission_objective_count < MISSION_OBJECTIVE_MAX ? mission_objective_count : MISSION_OBJECTIVE_MAX;
    for (int32_t i = 0; i < n; ++i) {
        MissionObjective& o = mission_objectives[i];
        const bool done = (o.done & OBJECTIVE_DONE) != 0;
        bool met = false;
        switch (o.kind) {
        case OBJECTIVE_DESTROY_ALL_UNITS:
            if (done) continue;
            met = !any_enemy_left();
            break;
        case OBJECTIVE_SEE_PLACE:
            if (done || !valid_cell(o.argument)) continue;
            met = map_cells[o.argument].seen_player != 0;
            break;
        case OBJECTIVE_DESTROY_UNIT:
            // -1 must get past the slot check, since it is the value that counts as fulfilled; a
            // valid slot number keeps the objective open.
            if (done || (o.argument != -1 && !valid_slot(o.argument))) continue;
            met = o.argument == -1;
            break;
        case OBJECTIVE_DESTROY_OBJECT:
            if (done || !valid_cell(o.argument)) continue;
            met = map_cells[o.argument].object_strength == 0;
            break;
        case OBJECTIVE_TRANSPORT_UNIT:
        case OBJECTIVE_SAVE_UNIT:
            if (!valid_slot(o.argument)) continue;
            // Cleared before the test, so a unit that has left its square or the map loses the
            // mark; the other bits of done are kept.
            o.done &= static_cast<uint8_t>(~OBJECTIVE_DONE);
            met = unit_on_square(o.argument,
                                 o.kind == OBJECTIVE_TRANSPORT_UNIT ? CELL_OBJECTIVE : CELL_START_SQUARE);
            break;
        default: continue;
        }
        if (met)
            o.done |= OBJECTIVE_DONE;
        else
            result = 0;
    }
    return result;
}

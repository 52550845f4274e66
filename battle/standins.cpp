// Definitions of the stand-ins declared in standins.h.
#include "battle/standins.h"

#include "battle/state/records.h"

#include "platform/rng.h"

int battle_vary_amount(int a) {
    int b = 3 * a / 4;
    int band = 2 * (a - b);
    return b + static_cast<int>(rng_below(band > 0 ? static_cast<uint32_t>(band) : 0));
}

void battle_remove_destroyed_unit(int slot) {
    if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
    BattleUnit& u = battle_units[slot];
    if (u.cell < map_width * map_height) {
        MapCell& c = map_cells[u.cell];
        uint8_t& occupant = (u.class_bits & CLASS_FLYING) ? c.air_unit : c.ground_unit;
        if (occupant == slot + 1) occupant = 0;
    }
    u.slot_id = 0;
}

/*
 * Heals one unit and sets its ap to 0: a unit of one member sheds damage, while a larger one at
 * most doubles its strength from its reserve.
 */
#include "battle/abilities.h"
#include "battle/redraw.h"
#include "battle/state/records.h"

namespace {
enum { REPAIR_PER_HEAL = 300 }; // thousandths of a member
}

void battle_heal_unit(int slot, int32_t origin_col, int32_t origin_row) {
    if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
    BattleUnit& u = battle_units[slot];
    // Strength 4 with reserve 6 becomes 8 with 2 left; strength 5 with reserve 3 becomes 8 with
    // none left.
    const int n = u.strength < u.strength_reserve ? u.strength : u.strength_reserve;
    if (u.strength_max == 1) {
        u.damage = static_cast<int16_t>(u.damage > REPAIR_PER_HEAL ? u.damage - REPAIR_PER_HEAL : 0);
    } else {
        u.strength_reserve = static_cast<uint8_t>(u.strength_reserve - n);
        u.strength = static_cast<uint8_t>(u.strength + n);
        u.damage = 0;
    }
    u.ap = 0;
    u.flags |= UNIT_HEALING;
    battle_draw_unit(slot, origin_col, origin_row, 0);
}

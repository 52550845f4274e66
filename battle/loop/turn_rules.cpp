// The rules a turn start applies to the units of both sides, the morale loss of
// idle units and the marking of seen unit types.
#include "battle/loop/battle_turns.h"

#include "battle/combat.h"
#include "battle/losses.h"
#include "battle/redraw.h"
#include "battle/state/records.h"
#include "campaign/state/records.h"

#include <algorithm>

namespace {

// Both idle limits are 16 but are compared differently: at exactly 16 idle turns a unit still
// regains morale and already loses some, from 17 it only loses, and from 23 the loss is doubled.
enum {
    MORALE_MAX = 100,
    REGAIN_IDLE_TURNS = 16,  // idle longer: no morale regained
    LOSS_IDLE_TURNS = 16,    // idle this long: morale lost
    LOSS_DOUBLED_TURNS = 22, // idle longer: the loss doubled
    LOSS_MORALE_THRESHOLD = 60,
    HARDEST_DIFFICULTY = 2,
    ENTRENCH_LIMIT = 2,
    ENTRENCH_LIMIT_PASS_A = 6,
    COMBAT_DOUBLES_STRENGTH = 0x04, // UnitType.combat_flags
    SEEN_TYPE_SPLIT = 73,           // other-side types above it count as the campaign's too
    PICK_MORALE = 20,               // a selected unit above it is kept
};

// Has no range check; callers must pass a slot inside the table.
bool in_use(int slot) {
    return battle_units[slot].slot_id != 0;
}

bool changes_back(uint16_t ability) {
    return ability == 3 || ability == 8 || ability == 17;
}

// Bits are only added, so earlier marks survive, and a type beyond the table is ignored.
void mark_type(uint32_t type, uint16_t bits) {
    if (type < CAMPAIGN_UNIT_TYPES) unit_type_availability[type] |= bits;
}

} // namespace

void battle_player_turn_start_rules() {
    for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s) {
        if (!in_use(s)) continue;
        BattleUnit& u = battle_units[s];
        u.flags &= ~(UNIT_DONE | UNIT_HEALING);
        // The penalty is charged once and then cleared: 8 points with a penalty of 3 give 5, and a
        // penalty of 10 gives 0 rather than wrapping round.
        u.ap = uint8_t(std::max(int(u.ap_max) - int(u.ap_penalty), 0));
        u.ap_penalty = 0;
        if (battle_unit_type(u).combat_flags & COMBAT_DOUBLES_STRENGTH) {
            // Strength doubles up to its maximum: with a maximum of 10, 4 becomes 8 and then 10.
            u.strength = uint8_t(std::min(2 * int(u.strength), int(u.strength_max)));
            battle_draw_unit(s, view_origin_col, view_origin_row, 0);
        }
        // Must follow the refill above, which would otherwise give a stunned unit its points back.
        // Such a unit regains no morale either.
        if (u.flags & UNIT_STUNNED) {
            u.ap = 0;
        } else {
            const int regain = u.idle_turns > REGAIN_IDLE_TURNS ? 0 : battle_calc_morale_regain(s);
            u.morale = uint8_t(std::min(int(u.morale) + regain, int(MORALE_MAX)));
        }
        u.flags = (u.flags | UNIT_VISIBLE | UNIT_MAY_ACT) & ~UNIT_REACTION_SHOOTER;
    }
}

void battle_entrench_unit(int slot) {
    BattleUnit& u = battle_units[slot];
    const bool on_bridge =
        u.cell < MAP_CELL_CAPACITY && (map_cells[u.cell].object & OBJECT_CLASS_MASK) == OBJECT_BRIDGE;
    // Flying units, units on a bridge and units that have spent any action points make no
    // progress; their countdown keeps its value.
    if ((u.class_bits & CLASS_FLYING) || u.ap != u.ap_max || on_bridge) return;
    if (u.entrench_countdown > 0) {
        --u.entrench_countdown;
        return;
    }
    const int limit = (u.class_bits & CLASS_PASS_A) ? ENTRENCH_LIMIT_PASS_A : ENTRENCH_LIMIT;
    if (u.entrenchment < limit) ++u.entrenchment;
    const int delay = battle_unit_type(u).entrench_delay;
    // A delay of 3 stores 2, so two calls count down and the third raises the level. A delay of 0
    // or 1 allows a level at each call.
    u.entrench_countdown = uint8_t(delay > 0 ? delay - 1 : 0);
}

void battle_other_side_turn_end_rules() {
    for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s) {
        if (!in_use(s)) continue;
        battle_units[s].flags &= ~(UNIT_STUNNED | UNIT_SUPPRESSED);
        battle_entrench_unit(s);
    }
}

void battle_apply_turn_loss() {
    const int threshold = difficulty == HARDEST_DIFFICULTY ? 0 : LOSS_MORALE_THRESHOLD;
    for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s) {
        BattleUnit& u = battle_units[s];
        if (!in_use(s) || u.idle_turns < LOSS_IDLE_TURNS) continue;
        // Lower ranks lose more: rank 2 gives 10 / 2 + 4 = 9, or 18 when doubled, before the
        // variation.
        int amount = (12 - int(u.rank)) / 2 + 4;
        if (u.idle_turns > LOSS_DOUBLED_TURNS) amount *= 2;
        const int loss = battle_vary_amount(amount);
        // The threshold is tested before the loss, so morale of 61 can still drop below 60.
        if (u.morale > threshold) u.morale = uint8_t(std::max(int(u.morale) - loss, 0));
    }
}

void battle_mark_seen_unit_types() {
    for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s)
        if (in_use(s)) mark_type(battle_units[s].type, UNIT_TYPE_OWNED | UNIT_TYPE_AVAILABLE);
    for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s) {
        const BattleUnit& u = battle_units[s];
        if (!in_use(s)) continue;
        const bool seen =
            (u.cell < MAP_CELL_CAPACITY && map_cells[u.cell].seen_player) || (u.flags & UNIT_VISIBLE);
        if (!seen) continue;
        const uint16_t bits =
            u.type > SEEN_TYPE_SPLIT ? UNIT_TYPE_OWNED | UNIT_TYPE_AVAILABLE : UNIT_TYPE_OWNED;
        mark_type(u.type, bits);
        const UnitType& t = battle_unit_type(u);
        // For these abilities the type in ability_param_b is marked with the same bits as the
        // unit's own type.
        if (changes_back(t.ability)) mark_type(t.ability_param_b, bits);
    }
}

bool battle_pick_selected_unit() {
    // A usable selection with morale above 20 is kept. Otherwise the search starts at the
    // following slot and wraps, ending with the old slot itself. Each unit that may act is taken
    // on the way, and the first with morale above 20 stops it: from slot 5, with 7 at morale 10
    // and 9 at 40, slot 9 is chosen. If all are low the last one found stays selected; if none may
    // act the selection is unchanged and the result is false.
    int32_t& sel = selected_unit;
    auto may_act = [](int s) { return in_use(s) && (battle_units[s].flags & UNIT_MAY_ACT); };
    const bool keep = sel >= 0 && sel < BATTLE_SIDE_SPLIT && may_act(sel) && battle_units[sel].morale >= 21;
    if (keep) return true;
    bool any = false;
    const int from = sel >= 0 && sel < BATTLE_SIDE_SPLIT ? sel : BATTLE_SIDE_SPLIT - 1;
    for (int k = 1; k <= BATTLE_SIDE_SPLIT; ++k) {
        const int s = (from + k) % BATTLE_SIDE_SPLIT;
        if (!may_act(s)) continue;
        sel = s;
        any = true;
        selection_changed = 1;
        if (battle_units[s].morale > PICK_MORALE) break;
    }
    return any;
}

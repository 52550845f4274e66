/*
 * Tests whether units can use their special abilities and carries those abilities out.
 * ability_perform takes the action points without asking whether there were enough, so the caller
 * has to test first; it then branches on the type's ability to a summoning, a loss of morale with
 * added states, a blast or outright destruction. The effects on other units work through a target
 * list drawn up beforehand and roll for each target. Map cells name their occupant as slot + 1,
 * with 0 for nobody.
 */
#include "battle/abilities.h"

#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/losses.h"
#include "battle/movement.h"
#include "battle/sight.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/stats.h"
#include "battle/units.h"
#include "platform/rng.h"

#include <cstdio>

namespace {

enum {
    PLAYER_SUMMON_SLOTS = 48, // 48 and 49 are the mission's special units
    RESIST_BASE = 90,
    RESIST_FLOOR = 10,
    DAMAGE_WHOLE = 1000,
    DAMAGE_MOST = 999,
    TARGETS_ROOM = 100,
    // The summoning neighbours stay this far inside the map.
    UP_ROW_ABOVE = 8,
    DOWN_ROWS_LEFT = 17,
    LEFT_COLUMN_ABOVE = 2,
    LEFT_COLUMN_ABOVE_EVEN = 1,
    RIGHT_COLUMNS_LEFT = 5,
};

// Target list kinds of combat_list_targets.
enum { LIST_OTHER_SIDE_IN_REACH = 1, LIST_OTHER_SIDE_IN_SIGHT = 4, LIST_ALL_IN_SIGHT = 5 };

bool valid_slot(int slot) {
    return slot >= 0 && slot < BATTLE_UNIT_SLOTS;
}
bool valid_cell(int cell) {
    return cell >= 0 && cell < map_width * map_height && cell < MAP_CELL_CAPACITY;
}
bool flies(const BattleUnit& u) {
    return (u.class_bits & CLASS_FLYING) != 0;
}
const UnitType& type_of(int slot) {
    return battle_unit_type(battle_units[slot]);
}

// The slots a side summons into.
void summon_slots(int slot, int* first, int* end) {
    *first = battle_is_player_slot(slot) ? 0 : BATTLE_SIDE_SPLIT;
    *end = battle_is_player_slot(slot) ? int{PLAYER_SUMMON_SLOTS} : int{BATTLE_UNIT_SLOTS};
}

// The lowest free slot of the summoner's side, or -1 when that side has no room.
int first_free_slot(int slot) {
    int first, end;
    summon_slots(slot, &first, &end);
    for (int s = first; s < end; ++s)
        if (battle_slot_is_free(s)) return s;
    return -1;
}

bool ready(const BattleUnit& u) {
    return u.ap >= battle_unit_type(u).ability_ap;
}

// ability_param_b changes its meaning with the ability: a type number here, a factor on rank in
// resists, an attack value in explode. A number outside the type table gives null, which the
// caller has to test.
const UnitType* summoned_type(int slot) {
    int t = type_of(slot).ability_param_b;
    return t < UNIT_TYPE_COUNT ? &unit_types[t] : nullptr;
}

// Looks at the ground occupant only, so a cell with nothing but a flyer over it still lets the
// unit in.
bool lets_in(int cell, uint8_t class_bits) {
    if (!valid_cell(cell)) return false;
    const MapCell& c = map_cells[cell];
    return c.ground_unit == 0 && move_can_enter_cell(class_bits, c.object & OBJECT_CLASS_MASK);
}

// The first of the four corner neighbours (two rows up, two down, one column left,
// one right) away from the map's border that lets the type in, or -1.
int summon_ground_cell(const BattleUnit& u, uint8_t class_bits) {
    // The neighbours are tried in a fixed order without a random draw, so the test and the
    // summoning itself find the same cell as long as the map has not changed between them.
    const int col = u.col, row = u.row;
    const int cell = u.cell;
    if (row > UP_ROW_ABOVE && lets_in(cell - 2 * map_width, class_bits)) return cell - 2 * map_width;
    // On a map of 100 rows the cell below is tried up to row 83; the one above from row 9 on.
    if (row <= map_height - DOWN_ROWS_LEFT && lets_in(cell + 2 * map_width, class_bits))
        return cell + 2 * map_width;
    // Even rows allow this from column 2, odd rows from column 3.
    if (col > ((row & 1) == 0 ? LEFT_COLUMN_ABOVE_EVEN : LEFT_COLUMN_ABOVE) && lets_in(cell - 1, class_bits))
        return cell - 1;
    if (col <= map_width - RIGHT_COLUMNS_LEFT && lets_in(cell + 1, class_bits)) return cell + 1;
    return -1;
}

// Where the summoned unit goes: the air above a flyer's summoner, else a neighbour; -1 none.
int summon_cell(int slot) {
    const BattleUnit& u = battle_units[slot];
    const UnitType* t = summoned_type(slot);
    if (!t || !valid_cell(u.cell) || map_width <= 0) return -1;
    // The flyer shares its summoner's cell; if the air there is taken, no neighbour is tried
    // instead.
    if (t->class_bits & CLASS_FLYING) return map_cells[u.cell].air_unit == 0 ? u.cell : -1;
    return summon_ground_cell(u, t->class_bits);
}

// chance is the percentage at which the ability works, so rank protects: rank 3 with a factor of
// 10 gives 90 - 30 = 60, and rolls of 60 to 99 resist. The floor leaves the ability 10 rolls in
// 100 against any rank.
bool resists(int target, int slot) {
    int chance = RESIST_BASE - battle_units[target].rank * type_of(slot).ability_param_b;
    if (chance < RESIST_FLOOR) chance = RESIST_FLOOR;
    return static_cast<int>(rng_below(100)) >= chance;
}

// Kinds 6 and 9-12: morale and the kind's states on every target it works on.
void weaken(int slot, int kind) {
    const UnitType& t = type_of(slot);
    const bool in_sight = kind == ABILITY_DRAIN || kind == ABILITY_SUPPRESS;
    const bool spares_flyers = kind == ABILITY_DEMORALISE || kind == ABILITY_SUPPRESS;
    uint8_t targets[TARGETS_ROOM];
    int n =
        combat_list_targets(slot, t.ability_radius,
                            in_sight ? LIST_OTHER_SIDE_IN_SIGHT : LIST_OTHER_SIDE_IN_REACH, targets, slot);
    for (int i = 0; i < n && i < TARGETS_ROOM; ++i) {
        BattleUnit& v = battle_units[targets[i]];
        if (spares_flyers && flies(v)) continue;
        // One roll decides for morale and state together: a target that resists keeps both.
        if (resists(targets[i], slot)) continue;
        // Worked out as int and stopped at 0, because 20 less 35 would wrap round to 241 in a
        // byte.
        int morale = v.morale - battle_vary_amount(t.ability_param_a);
        v.morale = static_cast<uint8_t>(morale < 0 ? 0 : morale);
        switch (kind) {
        case ABILITY_STUN:
            v.flags |= UNIT_STUNNED;
            // The flag alone would leave the points the unit still has, so they are taken here.
            v.ap = 0;
            break;
        case ABILITY_DRAIN: v.strength_reserve = 0; break;
        case ABILITY_SUPPRESS: v.flags |= UNIT_SUPPRESSED; break;
        case ABILITY_SHOCK:
            v.flags |= UNIT_STUNNED | UNIT_SUPPRESSED;
            v.ap = 0;
            break;
        // ABILITY_DEMORALISE ends here: it adds no state to the loss of morale.
        default: break;
        }
    }
}

// Kind 13: every unit in reach and sight takes the blast, then the user is gone. A
// unit of a type with a destruction parameter is never destroyed by it.
void explode(int slot) {
    const UnitType& t = type_of(slot);
    uint8_t targets[TARGETS_ROOM];
    int n = combat_list_targets(slot, t.ability_radius, LIST_ALL_IN_SIGHT, targets, -1);
    for (int i = 0; i < n && i < TARGETS_ROOM; ++i) {
        const int v = targets[i];
        BattleUnit& u = battle_units[v];
        // The list was made before any removal, so an entry may be empty by now.
        if (u.slot_id == 0 || flies(u)) continue;
        const int attack = (u.class_bits & CLASS_TARGET_1) ? t.ability_param_a : t.ability_param_b;
        const int chance = combat_calc_hit_chance(slot, v, attack);
        if (static_cast<int>(rng_below(100)) > chance) continue;
        int q = combat_calc_damage_percent(slot, v, attack, 1, 0);
        const bool protected_type = type_of(v).destruction_param != 0;
        const bool single = u.strength_max == 1;
        if (protected_type) {
            // The limit is the health left in percent. A single-figure unit with 700 damage has
            // (1000 - 700) / 10 + 1 = 31; a unit with 4 of 10 figures has 40.
            const int limit =
                single ? (DAMAGE_WHOLE - u.damage) / 10 + 1
                       : (u.strength_max ? static_cast<int>(static_cast<float>(u.strength) /
                                                            static_cast<float>(u.strength_max) * 100.0f)
                                         : 0);
            // A blast that would use up the rest does half of it instead: a limit of 31 turns 50
            // percent into 15.
            if (q >= limit) q = limit / 2;
            // After the halving only a limit of 0 can still be equal, and such a unit is left as
            // it is.
            if (q == limit) continue;
        }
        bool gone;
        if (single) {
            // Damage counts in thousandths, so 25 percent adds 250.
            int damage = u.damage + q * 10;
            if (protected_type && damage >= DAMAGE_WHOLE) damage = DAMAGE_MOST; // what the limit is for
            u.damage = static_cast<int16_t>(damage);
            gone = damage >= DAMAGE_WHOLE;
        } else {
            // The percentage is taken of full strength, not of what is left, and rounded down: 25
            // percent of 10 figures costs 2.
            int lost = u.strength_max * q / 100;
            // Rounding aside, a protected unit always keeps its last figure.
            if (protected_type && lost >= u.strength) lost = u.strength - 1;
            gone = lost >= u.strength;
            u.strength = static_cast<uint8_t>(gone ? 0 : u.strength - lost);
        }
        if (gone) battle_remove_destroyed_unit(v);
        u.flags |= UNIT_DRAWN;
    }
    // The user goes last because the hit chance and damage of every target are worked out from its
    // slot.
    battle_remove_destroyed_unit(slot);
}

void destroy_in_reach(int slot) {
    uint8_t targets[TARGETS_ROOM];
    int n = combat_list_targets(slot, type_of(slot).ability_radius, LIST_OTHER_SIDE_IN_REACH, targets, slot);
    for (int i = 0; i < n && i < TARGETS_ROOM; ++i) {
        if (flies(battle_units[targets[i]])) continue;
        // There is no damage sum here: a target that fails to resist is removed whatever its
        // strength.
        if (!resists(targets[i], slot)) battle_remove_destroyed_unit(targets[i]);
    }
    los_commit_visibility();
}

// A flying unit also counts as seen through seen_player_units, which is ignored for ground units.
bool seen_by_player(const MapCell& c, bool flying) {
    return c.seen_player != 0 || c.seen_player_pending != 0 || (flying && c.seen_player_units != 0);
}

} // namespace

int ability_can_use_kind7(int slot) {
    if (!valid_slot(slot)) return 0;
    const BattleUnit& u = battle_units[slot];
    if (type_of(slot).ability != ABILITY_TAKE_OFF || !valid_cell(u.cell)) return 0;
    return map_cells[u.cell].air_unit == 0 && ready(u) ? 1 : 0;
}

int ability_can_use_kind8(int slot) {
    if (!valid_slot(slot)) return 0;
    const BattleUnit& u = battle_units[slot];
    if (type_of(slot).ability != ABILITY_LAND || !valid_cell(u.cell)) return 0;
    return map_cells[u.cell].ground_unit == 0 && ready(u) ? 1 : 0;
}

// Does not compare the type's ability, unlike the two tests above, so it is meant for units
// already known to summon.
int ability_can_summon(int slot) {
    if (!valid_slot(slot)) return 0;
    const BattleUnit& u = battle_units[slot];
    if (first_free_slot(slot) < 0) return 0;
    // A successful summoning sets UNIT_SUMMONER, so a unit that still has the flag cannot summon
    // again.
    if ((u.flags & UNIT_SUMMONER) || !ready(u)) return 0;
    return summon_cell(slot) >= 0 ? 1 : 0;
}

void ability_perform(int slot, int32_t origin_col, int32_t origin_row) {
    if (!valid_slot(slot)) return;
    BattleUnit& u = battle_units[slot];
    const UnitType& t = type_of(slot);
    // Paid before the effect and kept even if every target resists; 5 points against a cost of 8
    // leave 0 instead of wrapping round.
    u.ap = static_cast<uint8_t>(u.ap > t.ability_ap ? u.ap - t.ability_ap : 0);
    switch (t.ability) {
    case ABILITY_SUMMON: ability_summon_unit(slot, origin_col, origin_row); break;
    case ABILITY_DEMORALISE:
    case ABILITY_STUN:
    case ABILITY_DRAIN:
    case ABILITY_SUPPRESS:
    case ABILITY_SHOCK: weaken(slot, t.ability); break;
    case ABILITY_EXPLODE: explode(slot); break;
    case ABILITY_DESTROY: destroy_in_reach(slot); break;
    // Other kinds, take-off and landing among them, only cost their points here.
    default: break;
    }
}

void ability_summon_unit(int slot, int32_t origin_col, int32_t origin_row) {
    if (!valid_slot(slot)) return;
    const int n = first_free_slot(slot);
    const int cell = summon_cell(slot);
    // Slot and cell are both settled before anything is written, so a failure leaves the map and
    // units untouched.
    if (n < 0 || cell < 0) return;
    BattleUnit& s = battle_units[slot];
    BattleUnit& u = battle_units[n];
    const int type = s.type < UNIT_TYPE_COUNT ? unit_types[s.type].ability_param_b : 0;
    const UnitType& t = unit_types[type];
    const bool flying = (t.class_bits & CLASS_FLYING) != 0;
    (flying ? map_cells[cell].air_unit : map_cells[cell].ground_unit) = static_cast<uint8_t>(n + 1);
    s.flags |= UNIT_SUMMONER;
    // Summoner and summoned each hold the other's slot in reinforcement_point; the other half of
    // the link is set below.
    s.reinforcement_point = static_cast<uint8_t>(n);

    // The old picture is taken down before the new unit is filled in; saving backgrounds and
    // drawing wait until it is complete.
    battle_view.render_erase_units();
    battle_view.render_restore_anim_slots();
    battle_view.render_clear_anim_drawn();
    los_clear_target_marks();
    path_clear_range_marks();

    u.type = static_cast<uint16_t>(type);
    // The precision cuts a long name to fit and leaves room for the closing zero.
    std::snprintf(u.name, sizeof u.name, "%.*s", static_cast<int>(sizeof u.name - 1), t.name);
    u.strength = t.strength_max;
    // A signal mast gets two thirds of the rank, rounded down: rank 5 gives 10 / 3 = 3.
    u.rank = type == UNIT_TYPE_SIGNAL_MAST ? static_cast<uint8_t>(s.rank * 2 / 3) : s.rank;
    u.experience = stats_roll_experience(t, u.rank + 1, 1);
    battle_init_unit_slot(n, cell);
    // The new unit arrives without action points.
    u.ap = 0;
    u.ai_group = s.ai_group;
    // A slot_id other than 0 is what marks the slot as taken.
    u.slot_id = static_cast<uint8_t>(n + 1);
    stats_update_unit(n);
    u.flags |= UNIT_SUMMONED;
    u.reinforcement_point = static_cast<uint8_t>(slot);

    los_scan_window(n, u.sight, 1, SCAN_SIGHT);
    battle_view.view_mark_units_in_view(origin_col, origin_row);
    battle_view.unitgfx_load(n, 0);
    if (seen_by_player(map_cells[cell], flying)) u.flags |= UNIT_VISIBLE;
    u.flags |= UNIT_DRAWN | UNIT_MAY_ACT;
    battle_view.render_save_anim_slots_bg();
    battle_view.render_save_units_bg();
    battle_view.render_queue_anim_slots(origin_col, origin_row);
    battle_view.render_queue_units(origin_col, origin_row);
    battle_view.render_draw_sorted();
}

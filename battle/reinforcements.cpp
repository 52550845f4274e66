/*
 * Brings new enemy units onto the map through a small state machine kept in the caller's
 * ReinforcementSequence. Starting it picks a point; each later step either moves the view and
 * stays in the arriving state, creates the unit and waits for the portal, or resets the sequence
 * to idle. Cooldowns and budgets are shared arrays indexed by point, as are the map's cells.
 * Numbers from the map and level data are checked before they index a table. The random draws
 * share one generator, so adding or reordering a draw changes the results of those after it.
 */
#include "battle/reinforcements.h"

#include "battle/attack_pictures.h"
#include "battle/combat_sounds.h"
#include "battle/redraw.h"
#include "battle/sight.h"
#include "battle/state/ai_entries.h"
#include "battle/state/bar_link.h"
#include "battle/state/battle_state.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/stats_ranks.h"
#include "battle/state/view_entries.h"
#include "battle/stats.h"
#include "battle/units.h"
#include "battle/view_centre.h"
#include "gamedata/loaders.h"
#include "gamedata/scripts/level.h"
#include "platform/rng.h"

#include <cstdio>

namespace {

enum {
    PHASE_REACTION_FIRE = 1,  // battle_phase while the other side answers a move of the player
    ATTACK_LIST_RANK_LOW = 2, // entries of CampaignLevel.attack_flags
    ATTACK_LIST_RANK_HIGH = 3,
};

int point_count() {
    // The count comes from the map file: never past the four cells and counters.
    int n = map_reinforcement_cell_count;
    if (n < 0) return 0;
    return n < REINFORCEMENT_POINTS ? n : REINFORCEMENT_POINTS;
}

// The capacity test matters besides the map's size, because width and height are data while
// map_cells has a fixed length.
bool valid_cell(int cell) {
    return cell >= 0 && cell < map_width * map_height && cell < MAP_CELL_CAPACITY;
}

// A corner neighbour beyond the map's edge holds no object (by index alone it would
// be a cell of the next or previous row, or no cell at all).
bool corner_holds_object(int cell, int dcol, int drow) {
    const int col = cell % map_width + dcol;
    const int row = cell / map_width + drow;
    if (col < 0 || col >= map_width || row < 0 || row >= map_height) return false;
    return map_cells[row * map_width + col].object_strength != 0;
}

// Rows are staggered, so the neighbour straight above or below lies two rows away. On a map 20
// wide, cell 45 (column 5, row 2) tests cells 5, 46, 85 and 44.
bool beside_standing_object(int cell) {
    return corner_holds_object(cell, 0, -2) || corner_holds_object(cell, 1, 0) ||
           corner_holds_object(cell, 0, 2) || corner_holds_object(cell, -1, 0);
}

bool point_may_send(int i) {
    // Either budget is enough to send; a point is finished only when both are 0.
    if (reinforcement_first_budgets[i] == 0 && reinforcement_second_budgets[i] == 0) return false;
    if (reinforcement_cooldowns[i] > 0) return false;
    const int cell = map_reinforcement_cells[i];
    if (!valid_cell(cell) || map_cells[cell].ground_unit != 0) return false;
    return beside_standing_object(cell);
}

// A slot_id of 0 marks a free slot, which is why a used slot stores its index plus one.
int first_free_enemy_slot() {
    for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s)
        if (battle_units[s].slot_id == 0) return s;
    return -1;
}

// A flying unit can be seen through a second field even where the ground of its cell is not.
bool seen_by_player(const MapCell& c, bool flying) {
    return c.seen_player != 0 || (flying && c.seen_player_units != 0);
}

// The rank of the next unit of the point: drawn from the level's range, raised by
// one for every loss past the first budget.
int arriving_rank(int point) {
    int rank = battle_roll_reinforcement_rank();
    if (reinforcement_first_budgets[point] == 0) {
        // A second budget of 12 adds 1 and one of 9 adds 4, so a drawn rank of 10 becomes 14 and
        // is cut to 12.
        rank += 13 - reinforcement_second_budgets[point];
        if (rank > REINFORCEMENT_RANK_MAX) rank = REINFORCEMENT_RANK_MAX;
    }
    return rank;
}

void make_known_to_enemy_the_seen_player_units() {
    for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s) {
        BattleUnit& u = battle_units[s];
        if (u.slot_id == 0 || !valid_cell(u.cell) || map_cells[u.cell].seen_player == 0) continue;
        u.flags |= UNIT_IN_ENEMY_SIGHT;
        u.seen_by_enemy = 3;
    }
}

// Returns the animation slot of the portal, or -1 when none shows.
int show_portal(int cell) {
    // On a cell the player doesn't see there is neither picture nor sound, and the -1 lets the
    // caller finish without waiting.
    if (map_cells[cell].seen_player == 0) return -1;
    const int slot = attack_start_picture("PORTAL", cell, 0);
    if (slot >= 0) combat_sounds.sound_play(sample_names[SAMPLE_PORTAL]);
    return slot;
}

// The reset also clears the point and animation slot, so further steps do nothing until the next
// start.
int32_t end_sequence(ReinforcementSequence* s) {
    *s = ReinforcementSequence{};
    return REINFORCEMENT_REDRAW_VIEW;
}

int32_t let_unit_arrive(ReinforcementSequence* s, int32_t* origin_col, int32_t* origin_row) {
    const int point = s->point;
    const int type = battle_pick_attack_type();
    // Nothing has been changed yet on this exit: the point keeps its cooldown of 0 and may be
    // picked again.
    if (type < 0) return end_sequence(s);
    // Set before a slot is known to be free: a point that has a type waits its turns.
    reinforcement_cooldowns[point] = REINFORCEMENT_COOLDOWN;
    const int cell = map_reinforcement_cells[point];
    if (map_cells[cell].seen_player != 0) {
        int32_t col = cell % map_width, row = cell / map_width;
        view_centre_on_cell(&col, &row);
        // Moving the view returns before the portal and the spawn, so no unit exists yet. The next
        // call runs this function from the top and draws a type afresh; once the centred origin
        // equals the current one, it goes on.
        if (col != *origin_col || row != *origin_row) {
            *origin_col = col;
            *origin_row = row;
            return REINFORCEMENT_REDRAW_VIEW; // this state again, over the moved view
        }
    }
    s->anim_slot = show_portal(cell);
    const int rank = arriving_rank(point);
    // The rank is drawn before the spawn, which draws the experience from it; swapping them would
    // break the draw order.
    const int slot = battle_spawn_enemy_unit(cell, type, rank, *origin_col, *origin_row);
    if (slot >= 0) {
        BattleUnit& u = battle_units[slot];
        u.flags |= UNIT_REINFORCEMENT | UNIT_MAY_ACT;
        u.reinforcement_point = static_cast<uint8_t>(point);
        u.ap = u.ap_max;
    }
    // The AI is updated after the spawn, so it plans with the new unit already on the map and in
    // its own group.
    battle_ai.ai_update_player_groups(1);
    battle_ai.ai_plan_enemy_turn();
    make_known_to_enemy_the_seen_player_units();
    // Without a portal there is no animation to wait for, so the sequence ends in the same step
    // that created the unit.
    if (s->anim_slot < 0) return end_sequence(s);
    s->state = REINFORCEMENT_PORTAL;
    return 0;
}

} // namespace

void battle_reset_reinforcements() {
    for (int i = 0; i < REINFORCEMENT_POINTS; ++i) {
        reinforcement_cooldowns[i] = 0;
        reinforcement_first_budgets[i] = REINFORCEMENT_FIRST_BUDGET;
        reinforcement_second_budgets[i] = REINFORCEMENT_SECOND_BUDGET;
    }
}

void battle_lower_reinforcement_cooldowns() {
    // Taken by reference so the stored counters change; those at 0 stay there and never go
    // negative.
    for (int32_t& c : reinforcement_cooldowns)
        if (c > 0) --c;
}

int battle_pick_reinforcement() {
    int candidates[REINFORCEMENT_POINTS];
    int n = 0;
    // The short circuit keeps points that may not send from using up a draw. A draw of 36 still
    // passes, so 37 of the 100 values do.
    for (int i = 0; i < point_count(); ++i)
        if (point_may_send(i) && rng_below(100) <= REINFORCEMENT_CHANCE) candidates[n++] = i;
    // The free slot is tested after the chance draws, so a full side still consumes them but not
    // the final pick.
    if (n == 0 || first_free_enemy_slot() < 0) return -1;
    return candidates[rng_below(static_cast<uint32_t>(n))];
}

int battle_pick_attack_type() {
    const CampaignLevel& level = campaign_level;
    // The list and its count come from the level script: at most its 20 entries, and
    // only numbers of the type table.
    const int count = level.attack_unit_count < LEVEL_ATTACK_UNITS_MAX ? level.attack_unit_count
                                                                       : int{LEVEL_ATTACK_UNITS_MAX};
    int types[LEVEL_ATTACK_UNITS_MAX];
    int n = 0;
    // A negative count skips the loop and ends in -1. A type listed twice is stored twice and so
    // is drawn twice as often.
    for (int i = 0; i < count; ++i) {
        const int t = level.attack_units[i];
        if (t < 0 || t >= UNIT_TYPE_COUNT) continue;
        if ((unit_types[t].class_bits & CLASS_FLYING) || unit_types[t].ability == ABILITY_SUMMON) continue;
        types[n++] = t;
    }
    if (n == 0) return -1;
    return types[rng_below(static_cast<uint32_t>(n))];
}

int battle_roll_reinforcement_rank() {
    const int lo = campaign_level.attack_flags[ATTACK_LIST_RANK_LOW];
    int hi = campaign_level.attack_flags[ATTACK_LIST_RANK_HIGH];
    // A range upside down would make the draw's bound 0 or wrap below it.
    if (hi < lo) hi = lo;
    // With lo 2 and hi 5 the draw gives 1 to 4, and the 1 is raised to 2, so the base is 2, 2, 3
    // or 4. A bonus of 0 to 2 follows, cut at 5.
    int r = static_cast<int>(rng_below(static_cast<uint32_t>(hi - lo + 1))) + lo - 1;
    if (r < lo) r = lo;
    r += static_cast<int>(rng_below(3));
    return r > hi ? hi : r;
}

int battle_spawn_enemy_unit(int cell, int type, int rank, int32_t origin_col, int32_t origin_row) {
    const int s = first_free_enemy_slot();
    // All refusals come before the first write, so a failed call leaves the slot and the map
    // untouched.
    if (s < 0 || type < 0 || type >= UNIT_TYPE_COUNT || !valid_cell(cell)) return -1;
    BattleUnit& u = battle_units[s];
    const UnitType& t = unit_types[type];
    u.type = static_cast<uint16_t>(type);
    u.strength = t.strength_max;
    u.rank = static_cast<uint8_t>(rank);
    u.experience = stats_roll_experience(t, rank, 1);
    // The precision stops reading the table's name at the room of u.name less the terminator, so a
    // longer name is cut.
    std::snprintf(u.name, sizeof u.name, "%.*s", static_cast<int>(sizeof u.name - 1), t.name);
    battle_init_unit_slot(s, cell);
    u.army_index = ARMY_INDEX_NONE;
    // Stored as index plus one, so slot 50 becomes 51; this takes the slot and is also the value
    // written to the map cell, where 0 means no unit.
    u.slot_id = static_cast<uint8_t>(s + 1);
    u.cell_address = map_cells[cell].view_offset;

    MapCell& c = map_cells[cell];
    // The class bits are read only after the slot's initialisation; they decide whether the unit
    // occupies the cell's air or ground place.
    const bool flying = (u.class_bits & CLASS_FLYING) != 0;
    (flying ? c.air_unit : c.ground_unit) = u.slot_id;
    if (seen_by_player(c, flying)) u.flags |= UNIT_VISIBLE;

    los_scan_window(s, u.sight, 1, SCAN_SIGHT);
    battle_view.view_mark_units_in_view(origin_col, origin_row);
    battle_draw_unit(s, origin_col, origin_row, 0);

    // The group call takes a list of slots and its length, here a list of one.
    const uint8_t one = static_cast<uint8_t>(s);
    battle_ai.ai_create_group(&one, 1);
    stats_update_unit(s);
    return s;
}

int battle_start_reinforcements(ReinforcementSequence* s) {
    *s = ReinforcementSequence{};
    // The sequence has already been reset, so a reaction fire run leaves it idle whatever it held
    // before.
    if (battle_phase == PHASE_REACTION_FIRE) return 0;
    const int point = battle_pick_reinforcement();
    if (point < 0) return 0;
    s->state = REINFORCEMENT_ARRIVING;
    s->point = point;
    return 1;
}

int32_t battle_advance_reinforcements(ReinforcementSequence* s, int32_t* origin_col, int32_t* origin_row) {
    switch (s->state) {
    case REINFORCEMENT_ARRIVING:
        // Checked again at each step because the sequence belongs to the caller and its point
        // indexes the map's cells.
        if (s->point < 0 || s->point >= point_count() || !valid_cell(map_reinforcement_cells[s->point]))
            return end_sequence(s);
        return let_unit_arrive(s, origin_col, origin_row);
    case REINFORCEMENT_PORTAL:
        // A freed slot means the portal has played out; an index outside the table ends the wait
        // too, rather than being read.
        if (s->anim_slot < 0 || s->anim_slot >= ANIM_SLOTS || anim_slots[s->anim_slot].frame == SLOT_FREE)
            return end_sequence(s);
        return 0;
    default: return 0;
    }
}

// The behaviours of the moving orders: reconnaissance, the march (random move, move to
// a place, move with attack, kamikaze), join and retreat, and waiting.
#include "ai/executor.h"
#include "ai/measures.h"
#include "ai/planner.h"
#include "ai/reach.h"
#include "ai/steps.h"
#include "battle/movement.h"
#include "battle/abilities.h"

namespace {

enum {
    MARCH_DONE_DISTANCE = 5,   // grid distance below it: the group has arrived
    FOLLOWER_MARCH_SPREAD = 5, // followers keep within it of the leader's last cell
    FOLLOWER_JOIN_SPREAD = 6,
    JOIN_REACH = 5, // route length within which two groups merge
};

// The unit takes off when it can, staying listed.
bool takes_off(AiStepContext& c, int u, AiStep* out) {
    if (!ability_can_use_kind7(u)) return false;
    *out = ai_answer_special(c, u);
    return true;
}

// The flag allows a unit one return to the action list. The planner's start_pass clears it for the
// enemy side.
void set_once(BattleUnit& u) {
    u.flags |= UNIT_AI_ONCE;
}
bool once(const BattleUnit& u) {
    return ai_has(u, UNIT_AI_ONCE);
}

// The route cell of highest index with the mark whose grid distance from the group's
// last leader cell is below the spread, -1 none.
int last_marked_near_start(int length, uint8_t mark, int spread) {
    // Walking down from the end makes the first hit the one farthest along the route. It reads the
    // cells left by the latest ai_route call, so no other route may be computed in between. A
    // length of 0 or less returns -1.
    for (int i = length - 1; i >= 0; i--) {
        int cell = ai_route_cells[i];
        if (ai_valid_cell(cell) && (map_cells[cell].marks & mark) &&
            path_measure_distance(cell, ai_route_start) < spread)
            return cell;
    }
    return -1;
}

} // namespace

// Each call deals with the unit at the head of the action list. On a group target the first visit
// marks the unit moved but leaves it listed, so the next visit can spend its remaining points on
// ai_best_destination and then drop it.
AiStep ai_recon_behaviour(AiStepContext& c) {
    if (ai_action_count == 0) return AI_STEP_AGAIN;
    AiGroup& g = ai_group_of(c);
    ai_update_reach_lists();
    const int u = ai_action_list[0];
    BattleUnit& bu = battle_units[u];
    // A unit that cannot pay for one step must leave the list, or it would stay at the head and be
    // answered the same way again.
    if (bu.ap < bu.ap_step) {
        ai_list_drop(u);
        return AI_STEP_AGAIN;
    }
    AiStep out;
    if (takes_off(c, u, &out)) return out;
    ai_range_of(u);
    if (bu.ai_state == AI_MARK_MOVED) {
        ai_list_drop(u);
        int cell = ai_best_destination(u, 1);
        return cell != -1 && cell != bu.cell ? ai_answer_move(c, u, cell) : AI_STEP_AGAIN;
    }
    // Without a group to scout, the unit heads for the cell in target2, where 0 counts as no cell.
    // It is dropped first, so it gets one such move.
    if (g.target == 0) {
        ai_list_drop(u);
        int cell = g.target2;
        if (cell == 0 || !ai_valid_cell(cell)) return AI_STEP_AGAIN;
        int to = ai_last_route_cell_marked(ai_route(u, cell, 4), MAP_CELL_CAPACITY, CELL_IN_RANGE);
        return to >= 0 ? ai_answer_move(c, u, to) : AI_STEP_AGAIN;
    }
    // A scouted group number from a saved battle may name no group today.
    const int p = g.target <= ai_player_group_count ? g.target : 0;
    int members[BATTLE_SIDE_SPLIT];
    const int n = p ? ai_player_members(p, members) : 0;
    // Two minima are kept in one loop: the nearest member of all, and the nearest one not yet in
    // sight. With p = 0 the loop does not run and the unit is dropped below.
    int nearest = -1, unseen = -1, dn = 0, du = 0;
    for (int i = 0; i < n; i++) {
        int d = ai_unit_distance(u, members[i]);
        if (nearest < 0 || d < dn) {
            nearest = members[i];
            dn = d;
        }
        if (!ai_has(battle_units[members[i]], UNIT_IN_ENEMY_SIGHT) && (unseen < 0 || d < du)) {
            unseen = members[i];
            du = d;
        }
    }
    if (nearest < 0) {
        ai_list_drop(u);
        return AI_STEP_AGAIN;
    }
    bu.ai_state = AI_MARK_MOVED;
    int objective = nearest;
    // A nearest member already within sight teaches nothing new, so an unseen one is preferred.
    // With sight 6, distance 6 gives 0 and switches, while distance 7 gives 1 and keeps the
    // nearest.
    if (ai_unit_distance(u, nearest) - bu.sight < 1) objective = unseen >= 0 ? unseen : nearest;
    int to = ai_last_route_cell_marked(ai_route(u, battle_units[objective].cell, 4), MAP_CELL_CAPACITY,
                                       CELL_IN_RANGE);
    return to >= 0 ? ai_answer_move(c, u, to) : AI_STEP_AGAIN;
}

AiStep ai_march_behaviour(AiStepContext& c) {
    AiGroup& g = ai_group_of(c);
    if (ai_action_count == 0) {
        // The list is used up, so this is where the march ends: a leader within four steps of the
        // target cell clears the order, and the planner may then assign another.
        if (g.leader != AI_NO_UNIT && ai_present(g.leader) && ai_valid_cell(g.target) &&
            path_measure_distance(battle_units[g.leader].cell, g.target) < MARCH_DONE_DISTANCE)
            g.order = AI_ORDER_NONE;
        return AI_STEP_AGAIN;
    }
    AiStep out;
    // Contact is checked before any marching, and its answer replaces the march step.
    if (ai_contact_switch(c, &out)) return out;
    const int u = ai_action_list[0];
    if (takes_off(c, u, &out)) return out;
    // Dropped before anything is decided; the branches below put the unit back explicitly when it
    // deserves another try.
    ai_list_drop(u);
    if (!ai_present(u)) return AI_STEP_AGAIN;
    BattleUnit& bu = battle_units[u];
    ai_range_of(u);
    if (u == g.leader) {
        int cell = path_find_farthest_on_route(ai_route_goal, u, -1, 2);
        if (cell == -1 && ai_valid_cell(g.target)) {
            int l = ai_route(u, g.target, 4);
            if (l >= 2) cell = ai_last_route_cell_marked(l, g.speed, CELL_IN_RANGE_ATTACK);
        }
        if (cell != -1) {
            // The once test must come before set_once, or the leader would never be put back. A
            // leader that stops short of the goal gets one more move this way, and one that
            // reaches it does not.
            if (cell != ai_route_goal && !once(bu))
                ai_list_put_back(u); // it moves once more after the others
            set_once(bu);
            // Followers handled later are measured against this cell by last_marked_near_start,
            // which keeps them close to the leader.
            ai_route_start = static_cast<uint16_t>(cell);
            return ai_answer_move(c, u, cell);
        }
        if (!once(bu)) {
            set_once(bu);
            ai_list_put_back(u);
        }
        return AI_STEP_AGAIN;
    }
    // A follower first tries its own route to the target, limited to cells near the leader, and
    // only then the rally cell. If both fail it waits for a second try.
    if (ai_valid_cell(g.target)) {
        int l = ai_route(u, g.target, 4);
        int cell = last_marked_near_start(l, CELL_IN_RANGE_ATTACK, FOLLOWER_MARCH_SPREAD);
        if (cell != -1) return ai_answer_move(c, u, cell);
    }
    int cell = path_find_farthest_on_route(ai_route_rally, u, -1, 2);
    if (cell != -1) return ai_answer_move(c, u, cell);
    if (!once(bu)) {
        set_once(bu);
        ai_list_put_back(u);
    }
    return AI_STEP_AGAIN;
}

namespace {

// The group reaches the group it joins: its members take that group's number.
void complete_join(AiStepContext& c) {
    AiGroup& g = ai_group_of(c);
    const int t = ai_group_target(c);
    if (t < AI_FIRST_ENEMY || g.leader == AI_NO_UNIT) return;
    const int h = battle_units[t].ai_group;
    // The target unit's present group number decides whom to join. Equal numbers mean the two are
    // already one group.
    if (h == c.group || h < 1 || h > AI_MAX_GROUP) return;
    int members[BATTLE_SIDE_SPLIT];
    int n = ai_enemy_members(h, members);
    bool reached = false;
    for (int i = 0; i < n && !reached; i++) {
        int l = ai_route(g.leader, members[i], 1);
        // Requiring at least 1 keeps a failed route from counting as arrival.
        reached = l >= 1 && l <= JOIN_REACH;
    }
    if (!reached) return;
    int own[BATTLE_SIDE_SPLIT];
    int k = ai_enemy_members(c.group, own);
    for (int i = 0; i < k; i++) battle_units[own[i]].ai_group = static_cast<uint8_t>(h);
    // ai_coordinate_groups can order two groups to join each other. Once merged, the surviving
    // group would otherwise keep heading for a unit that now belongs to it.
    AiGroup& joined = ai_enemy_groups[h];
    if (joined.order == AI_ORDER_JOIN || joined.order == AI_ORDER_RETREAT) joined.order = AI_ORDER_NONE;
    // Makes the next planning pass over several groups reset most orders, so the merged group is
    // considered afresh.
    ai_player_revealed = 1;
}

// The unit returns to the front although it has moved, so the next call runs the contact and
// take-off checks on it once more before dropping it for its mark.
AiStep moved_first(AiStepContext& c, int u, int cell) {
    battle_units[u].ai_state = AI_MARK_MOVED;
    ai_list_insert_front(u);
    return ai_answer_move(c, u, cell);
}

// The first failure sends the unit back for a later try. The second marks it moved, and the next
// call drops it, so the list still empties.
AiStep no_join_move(int u) {
    BattleUnit& bu = battle_units[u];
    if (!once(bu)) {
        set_once(bu);
        ai_list_put_back(u);
    } else {
        bu.ai_state = AI_MARK_MOVED;
        ai_list_insert_front(u);
    }
    return AI_STEP_AGAIN;
}

} // namespace

// Works like the march, but a unit is finished only when its moved mark is seen at the head of the
// list. The merge itself waits until the list is empty, when all moves are done.
AiStep ai_join_behaviour(AiStepContext& c) {
    AiGroup& g = ai_group_of(c);
    if (ai_action_count == 0) {
        complete_join(c);
        return AI_STEP_AGAIN;
    }
    AiStep out;
    if (ai_contact_switch(c, &out)) return out;
    const int u = ai_action_list[0];
    if (takes_off(c, u, &out)) return out;
    ai_list_drop(u);
    if (!ai_present(u) || battle_units[u].ai_state == AI_MARK_MOVED) return AI_STEP_AGAIN;
    BattleUnit& bu = battle_units[u];
    ai_range_of(u);
    const int t = ai_group_target(c);
    if (u != g.leader) {
        if (t >= 0) {
            int cell = last_marked_near_start(ai_route(u, t, 3), CELL_IN_RANGE, FOLLOWER_JOIN_SPREAD);
            if (cell != -1) return moved_first(c, u, cell);
        }
        int cell = path_find_farthest_on_route(ai_route_rally, u, -1, 1);
        if (cell != -1) return moved_first(c, u, cell);
        return no_join_move(u);
    }
    int cell = path_find_farthest_on_route(ai_route_goal, u, -1, 1);
    if (cell == -1 && t >= 0) {
        int l = ai_route(u, t, 3);
        if (l >= 2) cell = ai_last_route_cell_marked(l, g.speed, CELL_IN_RANGE);
    }
    if (cell == -1) return no_join_move(u);
    // A leader at the goal, or on its second move, is finished; otherwise it goes back on the
    // list. The flag is set only after this test, for the same reason as in the march.
    if (cell == ai_route_goal || once(bu)) {
        bu.ai_state = AI_MARK_MOVED;
        ai_list_insert_front(u);
    } else {
        ai_list_put_back(u);
    }
    set_once(bu);
    ai_route_start = static_cast<uint16_t>(cell);
    return ai_answer_move(c, u, cell);
}

AiStep ai_wait_behaviour(AiStepContext& c) {
    AiStep out;
    // Checked before the empty-list test, so contact is looked for even when no unit is left to
    // act.
    if (ai_contact_switch(c, &out)) return out;
    if (ai_action_count == 0) return AI_STEP_AGAIN;
    const int u = ai_action_list[0];
    ai_list_drop(u);
    const BattleUnit& bu = battle_units[u];
    if (battle_unit_type(bu).ability == ABILITY_SUMMON && ability_can_summon(u))
        return ai_answer_special(c, u);
    // With no reserve and no damage there is nothing to heal, so the unit at most leaves a
    // reinforcement cell. A far cell of 0 means none was found.
    if (bu.strength_reserve == 0 && bu.damage == 0) {
        if (ai_on_reinforcement_cell(u)) {
            int cell = ai_random_far_cell(u);
            if (cell != 0) return ai_answer_move(c, u, cell);
        }
        return AI_STEP_AGAIN;
    }
    return ai_answer_heal(c, u);
}

// One planning pass over the other side's groups.
#include "ai/planner.h"

#include "ai/groups.h"
#include "ai/reach.h"
#include "ai/work.h"
#include "battle/movement.h"
#include "platform/rng.h"

#include <algorithm>

bool ai_plan_fresh = false;

namespace {

enum {
    ROUTE_FAR = 10000,
    COORDINATION_MAX_MEMBERS = 19,
    JOINED_MEMBERS_MAX = 20,
    SMALL_GROUP_MEMBERS = 2,
    FAST_GROUP_SPEED = 11,
};

// Limits for ratio(p, g), where a higher value favours the enemy group g. Above 0.8 it attacks,
// from 0.5 to 0.8 it defends and calls for help, and below 0.5 it looks for friends to fall back
// on. An attack up to 1.2 is bound, beyond that free.
constexpr float ATTACK_RATIO = 0.8f;
constexpr float BOUND_ATTACK_RATIO = 1.2f;
constexpr float RETREAT_RATIO = 0.5f;

// One planning pass's lists of group numbers, in table order.
struct GroupList {
    uint8_t g[AI_GROUP_SLOTS];
    int n = 0;
    // Room is not checked; it suffices because callers add each group number at most once to a
    // list.
    void add(int group) { g[n++] = static_cast<uint8_t>(group); }
    // Later entries move down by one, which keeps the table order but makes indexes past i stale.
    void remove_at(int i) {
        for (int j = i + 1; j < n; j++) g[j - 1] = g[j];
        n--;
    }
};

// Group numbers start at 1. The cap keeps loops over the count inside the table.
int enemy_count() {
    return static_cast<int>(std::min<uint32_t>(ai_enemy_group_count, AI_MAX_GROUP));
}
int player_count() {
    return static_cast<int>(std::min<uint32_t>(ai_player_group_count, AI_MAX_GROUP));
}

float ratio(int p, int g) {
    float r;
    ai_group_strength_ratio(p, g, &r);
    return r;
}

int first_present_player_unit() {
    for (int s = 0; s < BATTLE_SIDE_SPLIT; s++)
        if (ai_present(s)) return s;
    return -1;
}

// A march on a unit: field 16 the unit, field 14 its cell.
void aim_at(AiGroup& g, uint16_t order, int unit) {
    // Accepts -1 from the strongest-unit lookups and stores it as AI_TARGET_NONE with cell 0, so
    // callers need not test first.
    g.order = order;
    g.target2 = unit < 0 ? AI_TARGET_NONE : static_cast<uint16_t>(unit);
    g.target = unit < 0 ? 0 : battle_units[unit].cell;
}

int strongest_of_player_group(int p) {
    if (p < 1 || p > player_count()) return -1;
    int s = ai_player_groups[p].strongest;
    return s == AI_NO_UNIT ? -1 : s;
}

void add_blocking_cell(int cell) {
    // Once the table is full, further cells are ignored.
    if (ai_blocking_cell_count < AI_BLOCKING_CELL_ROOM) ai_blocking_cells[ai_blocking_cell_count++] = cell;
}

// Where a small fast player group would pass: a third of the way along its shortest
// route to another player group.
void add_blocking_cell_for(int p) {
    const AiGroup& pg = ai_player_groups[p];
    if (pg.leader == AI_NO_UNIT) return;
    int best = -1, cell = -1;
    for (int q = 1; q <= player_count(); q++) {
        if (q == p || ai_player_groups[q].reference == AI_NO_UNIT) continue;
        int l = ai_route(pg.leader, ai_player_groups[q].reference, 3);
        // The cell is copied at once because the next ai_route call replaces ai_route_cells. A
        // route of 12 yields the cell at index 4.
        if (l > 0 && (best < 0 || l < best)) {
            best = l;
            cell = ai_route_cells[l / 3];
        }
    }
    if (best > 0) add_blocking_cell(cell);
}

// There must be a second player group, because the blocking cell lies on the way to one.
bool small_fast(int p) {
    const AiGroup& pg = ai_player_groups[p];
    return ai_player_group_count > 1 && pg.member_count <= SMALL_GROUP_MEMBERS &&
           pg.speed >= FAST_GROUP_SPEED;
}

void drop_orders_without_target() {
    for (int g = 1; g <= enemy_count(); g++) {
        AiGroup& r = ai_enemy_groups[g];
        bool unit_order = r.order == AI_ORDER_FREE_ATTACK || r.order == AI_ORDER_BOUND_ATTACK ||
                          r.order == AI_ORDER_DEEP_RECON;
        // Only the low byte is tested, where 0xFF reads as -1 and means no unit. Attack and deep
        // recon orders keep their unit in target, while move-attack keeps it in target2 and a cell
        // in target.
        if ((unit_order && static_cast<int8_t>(r.target & 0xFF) == -1) ||
            (r.order == AI_ORDER_MOVE_ATTACK && static_cast<int8_t>(r.target2 & 0xFF) == -1))
            r.order = AI_ORDER_NONE;
    }
}

// Clears what the last pass left behind. The once flag and the moved mark must go, or the
// behaviours would treat units as already handled this turn.
void start_pass() {
    ai_blocking_cell_count = 0;
    for (int g = 1; g <= enemy_count(); g++) {
        ai_enemy_groups[g].state_flags |= GROUP_TO_PREPARE;
        ai_enemy_groups[g].flags &= static_cast<uint8_t>(~GROUP_HELD_DEFENCE);
    }
    for (int s = AI_FIRST_ENEMY; s < BATTLE_UNIT_SLOTS; s++) {
        if (!ai_present(s)) continue;
        battle_units[s].flags &= ~UNIT_AI_ONCE;
        battle_units[s].ai_state = AI_MARK_NONE;
    }
}

// With no player group in view, fewer than three members rush a known or first present unit, while
// a larger group chases a remembered sighting or wanders. With groups in view it goes for a weak
// one.
void plan_single_group(const GroupList& v) {
    AiGroup& g = ai_enemy_groups[1];
    if (v.n == 0 && g.member_count < 3) {
        int t = strongest_of_player_group(1);
        aim_at(g, AI_ORDER_KAMIKAZE, t >= 0 ? t : first_present_player_unit());
    } else if (v.n == 0) {
        int t = -1;
        // Takes the first remembered unit in slot order, not the nearest.
        for (int s = 0; s < BATTLE_SIDE_SPLIT && t < 0; s++)
            if (ai_present(s) && ai_seen_units[s].turns_left != 0) t = s;
        if (t >= 0) {
            aim_at(g, AI_ORDER_KAMIKAZE, t);
        } else {
            g.order = AI_ORDER_RANDOM_MOVE;
            g.target = 0;
        }
    } else {
        // The first visible group is the fallback and is not tested for strength, so there is
        // always a choice. A later one replaces it only if it is weaker and the ratio exceeds 0.8.
        int best = v.g[0];
        for (int i = 1; i < v.n; i++) {
            float r = ratio(v.g[i], 1);
            if (r > ATTACK_RATIO && ai_player_groups[v.g[i]].strength < ai_player_groups[best].strength)
                best = v.g[i];
        }
        int t = strongest_of_player_group(best);
        aim_at(g, AI_ORDER_KAMIKAZE, t >= 0 ? t : first_present_player_unit());
    }
}

// All groups small: each marches on the visible player group nearest to its leader.
void plan_all_small(const GroupList& v) {
    for (int g = 1; g <= enemy_count(); g++) {
        AiGroup& r = ai_enemy_groups[g];
        if (r.member_count == 0) continue;
        // Starting one above ROUTE_FAR still accepts a route of exactly 10000.
        int best_group = -1, best = ROUTE_FAR + 1;
        for (int i = 0; i < v.n; i++) {
            int t = strongest_of_player_group(v.g[i]);
            if (t < 0 || r.leader == AI_NO_UNIT) continue;
            int l = ai_route(r.leader, t, 1);
            if (l >= 1 && l < best) {
                best = l;
                best_group = v.g[i];
            }
        }
        // With no visible group in reach, player group 1 is taken; if that has no strongest unit,
        // the first present player unit becomes the target.
        if (best_group < 0) best_group = 1;
        int t = strongest_of_player_group(best_group);
        if (t >= 0)
            aim_at(r, AI_ORDER_MOVE_ATTACK, t);
        else
            aim_at(r, AI_ORDER_KAMIKAZE, first_present_player_unit());
    }
}

// Rebuilds the aimed-at marks from the attack orders still standing. It has to run before the
// contact and idle stages, which pass over marked groups so that attacks spread out.
void mark_aimed_groups() {
    for (int p = 1; p <= player_count(); p++)
        ai_player_groups[p].state_flags &= static_cast<uint8_t>(~PLAYER_GROUP_AIMED_AT);
    for (int g = 1; g <= enemy_count(); g++) {
        const AiGroup& r = ai_enemy_groups[g];
        if (r.order != AI_ORDER_FREE_ATTACK && r.order != AI_ORDER_BOUND_ATTACK) continue;
        int t = ai_field_unit(r.target);
        if (t < 0 || t >= BATTLE_SIDE_SPLIT) continue;
        int p = battle_units[t].ai_group;
        if (p >= 1 && p <= player_count()) ai_player_groups[p].state_flags |= PLAYER_GROUP_AIMED_AT;
    }
}

// A group too weak for its contact looks for a friendly group it can reach without
// crossing any threat.
void plan_weak_group(int g, int p) {
    AiGroup& r = ai_enemy_groups[g];
    int best = -1, best_sum = 0, best_len = 0;
    for (int h = 1; h <= enemy_count(); h++) {
        const AiGroup& o = ai_enemy_groups[h];
        if (h == g || o.order == AI_ORDER_RECON || r.leader == AI_NO_UNIT || o.leader == AI_NO_UNIT) continue;
        int l = ai_route(r.leader, o.leader, 3);
        if (l <= 0) continue;
        int sum = 0;
        // Adds up the threats on each cell of the route just computed, before the next ai_route
        // call overwrites it.
        for (int i = 0; i < l && i < MAP_CELL_CAPACITY; i++) sum += ai_count_cell_threats(ai_route_cells[i]);
        // The least threatened route wins, and length only breaks ties: of two routes with no
        // threat, 6 cells beat 9.
        if (best < 0 || sum < best_sum || (sum == best_sum && l < best_len)) {
            best = h;
            best_sum = sum;
            best_len = l;
        }
    }
    // A single threat on the best route is enough to rule out the retreat, and the group stands
    // its ground.
    if (best >= 0 && best_sum == 0) {
        r.order = AI_ORDER_RETREAT;
        uint8_t s = ai_enemy_groups[best].strongest;
        r.target = s == AI_NO_UNIT ? AI_TARGET_NONE : s;
    } else {
        r.order = AI_ORDER_STATIC_DEFENCE;
    }
    uint8_t buffer[AI_GROUP_SLOTS];
    // The group's own order is already set here, which keeps it out of the list of helpers, since
    // only groups without an order are sent.
    ai_send_reinforcements(g, p, buffer);
}

void plan_contacts(const GroupList& v) {
    for (int g = 1; g <= enemy_count(); g++) {
        AiGroup& r = ai_enemy_groups[g];
        if (r.order != AI_ORDER_NONE || r.member_count < 2) continue;
        int p = -1;
        // Stops at the first unmarked group in contact, in table order. Because choosing an attack
        // marks its target, a later group looks for another one.
        for (int i = 0; i < v.n && p < 0; i++)
            if (!(ai_player_groups[v.g[i]].state_flags & PLAYER_GROUP_AIMED_AT) &&
                ai_groups_in_contact(g, v.g[i]))
                p = v.g[i];
        if (p < 0) continue;
        float rt = ratio(p, g);
        if (rt > ATTACK_RATIO) {
            ai_choose_attack_kind(g, p);
            // The attack just chosen is replaced: chasing a small fast group is left aside, and a
            // cell on its likely path is stored for an idle group to occupy. The aimed-at mark
            // stays set.
            if (small_fast(p)) {
                r.order = AI_ORDER_STATIC_DEFENCE;
                add_blocking_cell_for(p);
            }
        } else if (rt >= RETREAT_RATIO) {
            // x lies between 0.50 and 0.78, so standing still gets likelier as the ratio rises: at
            // 0.8 it is certain, at 0.5 only the lowest draw allows it.
            float x = static_cast<float>(rng_below(29)) / 100.0f + 0.5f;
            r.order = x / rt <= 1.0f ? AI_ORDER_STATIC_DEFENCE : AI_ORDER_MOBILE_DEFENCE;
            uint8_t buffer[AI_GROUP_SLOTS];
            ai_send_reinforcements(g, p, buffer);
        } else {
            plan_weak_group(g, p);
        }
    }
}

void maybe_coordinate() {
    // Without a player unit there is nothing to share out (the battle is over).
    if (ai_player_unit_count == 0) return;
    // The share of player units spotted so far, shifted by an offset.
    float share = static_cast<float>(ai_ratio_offset) +
                  static_cast<float>(ai_player_spotted_count) / static_cast<float>(ai_player_unit_count);
    float a = static_cast<float>(ai_aggression_offset) + 0.2f + static_cast<float>(rng_below(59)) / 100.0f;
    float off = static_cast<float>(ai_aggression_offset);
    // With both offsets 0, a share below 0.2 always gathers the groups and one of 0.8 or more
    // never does. In between the draw decides: 3 of 10 units spotted need a above 0.3.
    if (share < off + 0.8f && (share < off + 0.2f || share < a)) ai_coordinate_groups();
}

// Idle means having members but no order, so groups already sent out by the contact stage are left
// alone.
void build_idle(GroupList& idle) {
    for (int g = 1; g <= enemy_count(); g++)
        if (ai_enemy_groups[g].member_count != 0 && ai_enemy_groups[g].order == AI_ORDER_NONE) idle.add(g);
}

void hand_out_blocking_cells(GroupList& idle) {
    // Each cell goes to the idle group with the shortest route to it. That group then leaves the
    // list, so within one call it cannot be given a second cell.
    for (int b = 0; b < ai_blocking_cell_count && idle.n > 0; b++) {
        int best = -1, best_len = 0;
        for (int i = 0; i < idle.n; i++) {
            const AiGroup& r = ai_enemy_groups[idle.g[i]];
            if (r.leader == AI_NO_UNIT) continue;
            int l = ai_route(r.leader, ai_blocking_cells[b], 4);
            if (l > 0 && (best < 0 || l < best_len)) {
                // best is a position in the idle list, not a group number.
                best = i;
                best_len = l;
            }
        }
        if (best < 0) continue;
        AiGroup& r = ai_enemy_groups[idle.g[best]];
        r.order = AI_ORDER_MOVE_TO_PLACE;
        r.target = static_cast<uint16_t>(ai_blocking_cells[b]);
        idle.remove_at(best);
    }
}

// Places between neighbouring visible player groups, strongest first, for the idle.
void station_between_groups(const GroupList& v, GroupList& idle) {
    // Sorts a copy, so the caller's list keeps its table order.
    GroupList sorted = v;
    std::stable_sort(sorted.g, sorted.g + sorted.n,
                     [](uint8_t a, uint8_t b) { return ai_cmp_groups_by_strength(a, b) < 0; });
    for (int i = 0; i + 1 < sorted.n && idle.n > 0; i++) {
        int a = strongest_of_player_group(sorted.g[i]), b = strongest_of_player_group(sorted.g[i + 1]);
        if (a < 0 || b < 0) continue;
        // In mode 2 the result is used as a cell, not as a route length as in the other modes.
        int cell = ai_route(a, b, 2);
        if (cell < 0) continue;
        // Taking the last idle group means nothing has to be shifted on removal.
        AiGroup& r = ai_enemy_groups[idle.g[idle.n - 1]];
        r.order = AI_ORDER_MOVE_TO_PLACE;
        r.target = static_cast<uint16_t>(cell);
        idle.remove_at(idle.n - 1);
    }
}

// Returns false when the pass ends without the final pass.
bool plan_idle(const GroupList& v) {
    GroupList idle;
    build_idle(idle);
    // Every group with members already has an order, so there is nothing left to fill in.
    if (idle.n == 0) return false;
    // Cells stored by the contact stage are filled first; only the groups left over are considered
    // for an attack.
    hand_out_blocking_cells(idle);
    int target_group = -1, best_strength = -1;
    for (int i = 0; i < v.n; i++) {
        const AiGroup& pg = ai_player_groups[v.g[i]];
        if (!(pg.state_flags & PLAYER_GROUP_AIMED_AT) && pg.strength > best_strength) {
            best_strength = pg.strength;
            target_group = v.g[i];
        }
    }
    // No visible group is free to aim at, so the idle ones are gathered instead.
    if (target_group < 0) {
        ai_coordinate_groups();
        return true;
    }
    const int t = strongest_of_player_group(target_group);
    int chosen = -1, best_len = ROUTE_FAR;
    for (int i = 0; i < idle.n; i++) {
        const AiGroup& r = ai_enemy_groups[idle.g[i]];
        // Only groups with a ratio above 0.8 and a leader qualify, and the shortest route among
        // them wins.
        if (!(ratio(target_group, idle.g[i]) > ATTACK_RATIO) || t < 0 || r.leader == AI_NO_UNIT) continue;
        int l = ai_route(r.leader, t, 1);
        if (l > 0 && l < best_len) {
            best_len = l;
            chosen = i;
        }
    }
    if (chosen < 0) {
        ai_coordinate_groups();
        return true;
    }
    AiGroup& r = ai_enemy_groups[idle.g[chosen]];
    aim_at(r, AI_ORDER_MOVE_ATTACK, t);
    idle.remove_at(chosen);
    if (small_fast(target_group)) {
        r.order = AI_ORDER_STATIC_DEFENCE;
        add_blocking_cell_for(target_group);
        hand_out_blocking_cells(idle);
    }
    station_between_groups(v, idle);
    // Runs last, so only groups that got neither an attack nor a place are joined together.
    ai_coordinate_groups();
    return true;
}

void final_pass() {
    // Must come before the loop: orders that lose their target here become AI_ORDER_NONE and are
    // then turned into static defence.
    drop_orders_without_target();
    for (int g = 1; g <= enemy_count(); g++)
        if (ai_enemy_groups[g].order == AI_ORDER_NONE) ai_enemy_groups[g].order = AI_ORDER_STATIC_DEFENCE;
}

} // namespace

// The stages run from the most specific claim to the least: standing orders, contacts, then
// whatever is idle. Each takes only groups without an order, so swapping stages would change which
// of them claims a group.
void ai_plan_enemy_turn() {
    const PathRoutesHeld held; // the terrain stands still while the AI thinks
    ai_plan_fresh = true;
    start_pass();
    // Orders whose target is gone are cleared first, so their groups take part in this pass.
    drop_orders_without_target();
    GroupList v;
    for (int p = 1; p <= player_count(); p++)
        if (ai_player_groups[p].state_flags & PLAYER_GROUP_SEEN_NOW) v.add(p);
    if (enemy_count() == 1) {
        plan_single_group(v);
        final_pass();
        return;
    }
    // A reveal, such as a completed join, makes old plans stale. Recon, suicidal defence and
    // waiting for contact survive it, and the flag is consumed so the reset happens once.
    if (ai_player_revealed) {
        for (int g = 1; g <= enemy_count(); g++) {
            uint16_t o = ai_enemy_groups[g].order;
            if (o != AI_ORDER_RECON && o != AI_ORDER_SUICIDAL_DEFENCE && o != AI_ORDER_WAIT_CONTACT)
                ai_enemy_groups[g].order = AI_ORDER_NONE;
        }
        ai_player_revealed = 0;
    }
    bool any_large = false;
    for (int g = 1; g <= enemy_count(); g++)
        if (ai_enemy_groups[g].member_count > 2) any_large = true;
    // This gives every group with members an order, so the stages after it find none of them free.
    if (!any_large) plan_all_small(v);
    mark_aimed_groups();
    plan_contacts(v);
    maybe_coordinate();
    if (plan_idle(v)) final_pass();
}

void ai_choose_attack_kind(int g, int p) {
    float r = ratio(p, g);
    AiGroup& e = ai_enemy_groups[g];
    // A ratio of 1.0 gives a bound attack and 1.5 a free one.
    e.order = r <= BOUND_ATTACK_RATIO ? AI_ORDER_BOUND_ATTACK : AI_ORDER_FREE_ATTACK;
    int s = strongest_of_player_group(p);
    e.target = s < 0 ? AI_TARGET_NONE : static_cast<uint16_t>(s);
    ai_player_groups[p].state_flags |= PLAYER_GROUP_AIMED_AT;
}

// Groups without an order are gathered in one of two ways: around the strongest in mode 1,
// otherwise in pairs with the shortest routes first. Groups of more than 19 members stay out.
void ai_coordinate_groups() {
    GroupList c;
    for (int g = 1; g <= enemy_count(); g++) {
        const AiGroup& r = ai_enemy_groups[g];
        if (r.member_count >= 1 && r.member_count <= COORDINATION_MAX_MEMBERS && r.order == AI_ORDER_NONE)
            c.add(g);
    }
    // One group alone has no partner.
    if (c.n < 2) return;
    if (ai_coordination_mode == 1) {
        ai_coordination_mode = 2;
        int strongest = 0;
        for (int i = 1; i < c.n; i++)
            if (ai_enemy_groups[c.g[i]].strength > ai_enemy_groups[c.g[strongest]].strength) strongest = i;
        AiGroup& s = ai_enemy_groups[c.g[strongest]];
        s.order = AI_ORDER_STATIC_DEFENCE;
        int total = s.member_count;
        for (int i = 0; i < c.n; i++) {
            if (i == strongest) continue;
            AiGroup& r = ai_enemy_groups[c.g[i]];
            // Refused groups count too. With a strongest group of 12, one of 6 joins at 18, one of
            // 5 is refused at 23, and after that even a single unit is refused.
            total += r.member_count;
            if (total <= JOINED_MEMBERS_MAX) {
                r.order = AI_ORDER_JOIN;
                r.target = s.strongest == AI_NO_UNIT ? AI_TARGET_NONE : s.strongest;
                // ai_join_behaviour passes this speed on when it picks the leader's cell along the
                // route.
                r.speed = static_cast<uint8_t>(ai_group_moves_left(c.g[i]));
            } else {
                r.order = AI_ORDER_NONE;
            }
        }
        return;
    }
    // Enough room, since n groups form n(n - 1) / 2 pairs, fewer than half of n squared.
    AiCandidate pairs[AI_GROUP_SLOTS * AI_GROUP_SLOTS / 2];
    int8_t pair_a[AI_GROUP_SLOTS * AI_GROUP_SLOTS / 2], pair_b[AI_GROUP_SLOTS * AI_GROUP_SLOTS / 2];
    int n = 0;
    for (int i = 0; i < c.n; i++) {
        for (int j = i + 1; j < c.n; j++) {
            const AiGroup& a = ai_enemy_groups[c.g[i]];
            const AiGroup& b = ai_enemy_groups[c.g[j]];
            int l = a.leader == AI_NO_UNIT || b.leader == AI_NO_UNIT ? -1 : ai_route(a.leader, b.leader, 1);
            pair_a[n] = static_cast<int8_t>(c.g[i]);
            pair_b[n] = static_cast<int8_t>(c.g[j]);
            // Sorting moves the candidates, but pair_a, pair_b and used stay in their first order.
            // The id leads from a sorted candidate back to them.
            pairs[n] = {n, 0, l};
            n++;
        }
    }
    ai_sort_candidates(pairs, n, ai_cmp_key2_asc);
    bool used[AI_GROUP_SLOTS * AI_GROUP_SLOTS / 2] = {};
    // Five groups can form at most two pairs.
    for (int round = 0; round < c.n / 2; round++) {
        int k = 0;
        while (k < n && used[pairs[k].id]) k++;
        if (k == n) return;
        const int ga = pair_a[pairs[k].id], gb = pair_b[pairs[k].id];
        AiGroup& a = ai_enemy_groups[ga];
        AiGroup& b = ai_enemy_groups[gb];
        if (a.member_count + b.member_count <= JOINED_MEMBERS_MAX) {
            // Each group heads for the other's strongest unit, so they meet on the way.
            // complete_join clears the order of the one that is reached.
            a.order = b.order = AI_ORDER_JOIN;
            a.target = b.strongest == AI_NO_UNIT ? AI_TARGET_NONE : b.strongest;
            b.target = a.strongest == AI_NO_UNIT ? AI_TARGET_NONE : a.strongest;
            a.speed = static_cast<uint8_t>(ai_group_moves_left(ga));
            b.speed = static_cast<uint8_t>(ai_group_moves_left(gb));
            // Every pair containing either group is closed, or a group could be given two
            // partners.
            for (int m = 0; m < n; m++)
                if (pair_a[m] == ga || pair_b[m] == ga || pair_a[m] == gb || pair_b[m] == gb) used[m] = true;
        } else {
            // Too many members together: only this pair is closed, and both groups stay open to
            // others.
            used[pairs[k].id] = true;
        }
    }
}

// Sends idle groups to help g against p, the soonest to arrive first, until the joint strength
// suffices. The buffer receives the candidates in table order and needs room for one entry per
// enemy group.
void ai_send_reinforcements(int g, int p, uint8_t* buffer) {
    const AiGroup& eg = ai_enemy_groups[g];
    AiCandidate list[AI_GROUP_SLOTS];
    int n = 0;
    for (int h = 1; h <= enemy_count(); h++) {
        const AiGroup& r = ai_enemy_groups[h];
        if (r.member_count == 0 || r.order != AI_ORDER_NONE) continue;
        buffer[n] = static_cast<uint8_t>(h);
        int key;
        // Handled apart because the key divides by the speed.
        if (r.speed == 0) {
            key = INT32_MAX; // a group that cannot step comes last
        } else {
            int l = r.leader == AI_NO_UNIT || eg.leader == AI_NO_UNIT ? -1 : ai_route(r.leader, eg.leader, 1);
            // The key is whole turns of travel: a route of 14 at speed 5 gives 2. Equal keys keep
            // their table order through the stable sort.
            key = l / r.speed;
        }
        list[n] = {h, key, 0};
        n++;
    }
    std::stable_sort(list, list + n,
                     [](const AiCandidate& a, const AiCandidate& b) { return a.key1 < b.key1; });
    const int t = strongest_of_player_group(p);
    const float target_strength = static_cast<float>(ai_player_groups[p].strength);
    // Starts from the strength of the group in need. Against strength 100, a group of 40 with
    // helpers of 25 each reaches 65, then 90, and stops after the second. The test follows the
    // addition, so at least one helper goes if there is one.
    int sum = eg.strength;
    for (int i = 0; i < n; i++) {
        AiGroup& r = ai_enemy_groups[list[i].id];
        aim_at(r, AI_ORDER_MOVE_ATTACK, t);
        sum += r.strength;
        // Against a group of no strength any help is enough.
        if (target_strength == 0.0f || static_cast<float>(sum) / target_strength > ATTACK_RATIO) break;
    }
}

// Threat masks, reach lists and the unit plans drawn from them.
#include "ai/reach.h"

#include "ai/groups.h"
#include "ai/measures.h"
#include "battle/movement.h"
#include "battle/state/view_entries.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Reach lists and plans are indexed by unit number minus 50. ai_allocate_reach_lists cuts the
// shared area into slices, and ai_update_reach_lists then refreshes each listed unit's records and
// rates them into its plan. The rating reads the threat masks, so ai_build_threat_masks has to run
// before it. The target queries at the end only read the finished records.
AiReachList ai_reach_lists[BATTLE_SIDE_SPLIT];
AiUnitPlan ai_unit_plans[BATTLE_SIDE_SPLIT];
AiReachRecord ai_reach_area[AI_REACH_AREA_RECORDS];
// Scratch queue shared by all units: refresh_records fills and empties it within one call, so
// nothing in it carries over.
uint32_t ai_new_cells[AI_REACH_SLICE_MAX];
uint8_t ai_new_ap[AI_REACH_SLICE_MAX];

namespace {

enum {
    ABILITY_SCARE = 6,
    ABILITY_STUN = 9,
    ABILITY_DRAIN_RESERVE = 10,
    ABILITY_SUPPRESS = 11,
    ABILITY_STUN_ALL = 12,
    ABILITY_BLAST = 13,
    ABILITY_DESTROY = 14,
    LIST_ENEMIES = 1,
    LIST_ENEMIES_IN_SIGHT = 4,
    LIST_ANY_IN_SIGHT = 5,
    ABILITY_DANGER_LIMIT = 10, // above it, an ability's own risk counts against it
    // Both start values fit in 16 bits, because a unit without records gets them stored in its
    // plan unchanged, together with a cell of -1.
    PLAN_NET_START = -10000,
    PLAN_DANGER_START = 10000,
};

// Eight units share a byte: unit 13 is bit 5 of byte 1. Seven bytes give 56 bits, enough for the
// 50 player units.
void set_bit(uint8_t* mask, int unit) {
    mask[unit >> 3] = static_cast<uint8_t>(mask[unit >> 3] | (1u << (unit & 7)));
}

// Map cells hold the unit number plus 1, so 0 is no unit and values above 50 belong to the other
// side. A slot_id of 0 is rejected too, which is what lets HiddenUnits keep a unit out of a mask.
bool player_ref(uint8_t ref) {
    return ref >= 1 && ref <= BATTLE_SIDE_SPLIT && battle_units[ref - 1].slot_id != 0;
}

int kind_of(int unit) {
    return battle_unit_type(battle_units[unit]).ability;
}

bool not_rated(int unit) {
    return (battle_unit_type(battle_units[unit]).combat_flags & AI_TYPE_FLAG_NOT_RATED) != 0;
}

// Live records come first in cell order and stale ones last. Both count_live and the binary search
// depend on this.
void sort_records(AiReachRecord* r, int n) {
    std::stable_sort(r, r + n, [](const AiReachRecord& a, const AiReachRecord& b) {
        return ai_cmp_reach_records(a, b) < 0;
    });
}

int count_live(const AiReachRecord* r, int n) {
    int live = 0;
    while (live < n && r[live].ap_left != AI_REACH_STALE) live++;
    return live;
}

// The ability is worth rating when it is affordable and a player unit lies within its
// range plus the steps the points left after it allow.
bool ability_usable(int unit, int ap) {
    const BattleUnit& u = battle_units[unit];
    const UnitType& t = battle_unit_type(u);
    if (t.ability == 0 || ap - t.ability_ap < 0) return false;
    // With 10 points, an ability costing 4 and steps costing 2, 3 steps remain; a radius of 5 then
    // gives a reach of 8. A step cost of 0 counts as no movement.
    int steps = u.ap_step ? (ap - t.ability_ap) / u.ap_step : 0;
    int reach = t.ability_radius + steps;
    for (int p = 0; p < BATTLE_SIDE_SPLIT; p++)
        if (ai_present(p) && path_measure_distance(u.cell, battle_units[p].cell) <= reach) return true;
    return false;
}

// Player units the unit cannot attack at all stay out of the masks built for it.
struct HiddenUnits {
    // Hiding zeroes the slot_id of real units, so every hide needs a bring_back before the
    // function is left. The choice is made beforehand, while all units still have their slot_id.
    bool hidden[BATTLE_SIDE_SPLIT] = {};
    uint8_t saved[BATTLE_SIDE_SPLIT] = {};
    void choose(int unit) {
        for (int p = 0; p < BATTLE_SIDE_SPLIT; p++)
            hidden[p] = ai_present(p) && ai_attack_estimate(unit, p) == AI_CANNOT_ATTACK;
    }
    void hide() {
        for (int p = 0; p < BATTLE_SIDE_SPLIT; p++) {
            if (!hidden[p]) continue;
            saved[p] = battle_units[p].slot_id;
            battle_units[p].slot_id = 0;
        }
    }
    void bring_back() {
        for (int p = 0; p < BATTLE_SIDE_SPLIT; p++)
            if (hidden[p]) battle_units[p].slot_id = saved[p];
    }
};

// Records are kept between calls: all are marked stale, those still reachable are revived with
// their old mask, and only cells without a record pay for a new scan. Player units the unit cannot
// attack are hidden throughout.
void refresh_records(int unit, int ap, int attack_cost, HiddenUnits& hidden) {
    AiReachList& list = ai_reach_list_of(unit);
    const BattleUnit& u = battle_units[unit];
    // A unit without a slice gets no room, so nothing is written through its null pointer.
    const int room = list.records ? list.room : 0;
    hidden.hide();
    // With no cells in range, the list shrinks to the cell the unit stands on, and only if it can
    // pay for an attack.
    if (range_cell_count == 0) {
        list.count = 0;
        if (ap >= attack_cost && room >= 1) {
            AiReachRecord& r = list.records[0];
            r.cell = u.cell;
            ai_cell_attack_mask(unit, u.cell, r.mask);
            r.ap_left = static_cast<uint8_t>(ap);
            list.count = 1;
        }
        hidden.bring_back();
        return;
    }
    // Sorting has to come before the marking, because the comparison treats all stale records as
    // equal. The marking leaves the cell order intact, so the search still works on stale records.
    sort_records(list.records, list.count);
    const int live = list.count;
    for (int i = 0; i < live; i++) list.records[i].ap_left = AI_REACH_STALE;
    // New cells never run past the slice (nor the queue, which is as long as the largest).
    const int queue_room = std::min(room - live, static_cast<int>(AI_REACH_SLICE_MAX));
    int queued = 0;
    auto keep_or_queue = [&](int cell, int left) {
        // A hit also writes the new points into the record, which is what makes it live again.
        if (ai_find_reach_record(list.records, live, cell, left)) return;
        if (queued >= queue_room) return;
        ai_new_cells[queued] = static_cast<uint32_t>(cell);
        ai_new_ap[queued] = static_cast<uint8_t>(left);
        queued++;
    };
    // The unit's own cell is offered even when the points do not cover an attack; other cells must
    // leave at least the attack cost.
    keep_or_queue(u.cell, ap);
    for (int i = 0; i < range_cell_count; i++) {
        // With 12 points and an attack costing 6, a cell costing 5 leaves 7 and is kept, while one
        // costing 7 leaves 5 and is skipped.
        int left = ap - range_cost_list[i];
        if (left >= attack_cost) keep_or_queue(range_cell_list[i], left);
    }
    // New records go behind the old ones. The sort below moves the stale ones to the end, and the
    // count then cuts them off, which frees their places for the next call.
    for (int i = 0; i < queued; i++) {
        AiReachRecord& r = list.records[live + i];
        r.cell = static_cast<uint16_t>(ai_new_cells[i]);
        ai_cell_attack_mask(unit, static_cast<int>(ai_new_cells[i]), r.mask);
        r.ap_left = ai_new_ap[i];
    }
    hidden.bring_back();
    sort_records(list.records, live + queued);
    list.count = static_cast<uint16_t>(count_live(list.records, live + queued));
}

// The mode chooses which units are listed around the cell, danger tells whether the user's own
// risk is charged, and limit is passed to the percent curve.
struct AbilityRule {
    int mode;
    bool danger;
    int limit;
};

bool ability_rule(int kind, AbilityRule* rule) {
    switch (kind) {
    case ABILITY_SCARE:
    case ABILITY_STUN:
    case ABILITY_STUN_ALL: *rule = {LIST_ENEMIES, true, 10}; return true;
    case ABILITY_DRAIN_RESERVE:
    case ABILITY_SUPPRESS: *rule = {LIST_ENEMIES_IN_SIGHT, true, 10}; return true;
    case ABILITY_BLAST: *rule = {LIST_ANY_IN_SIGHT, false, 12}; return true;
    case ABILITY_DESTROY: *rule = {LIST_ENEMIES, false, 10}; return true;
    default: return false;
    }
}

// Units on which the effect would be wasted are left out, such as one already stunned or one with
// no reserve to drain. Morale is read as a signed byte and must be at least 40.
bool ability_counts(int kind, const BattleUnit& t) {
    switch (kind) {
    case ABILITY_SCARE: return !ai_is_flying(t) && static_cast<int8_t>(t.morale) > 39;
    case ABILITY_STUN: return !ai_has(t, UNIT_STUNNED);
    case ABILITY_DRAIN_RESERVE: return t.strength_reserve != 0;
    case ABILITY_SUPPRESS: return !ai_is_flying(t) && !ai_has(t, UNIT_SUPPRESSED);
    case ABILITY_STUN_ALL: return true;
    default: return !ai_is_flying(t); // blast, destroy
    }
}

// The score 0-100 of the unit's ability used on the cell, with its raw sum.
int rate_ability(int unit, int cell, float* raw) {
    const UnitType& type = battle_unit_type(battle_units[unit]);
    AbilityRule rule;
    *raw = 0.0f;
    if (!ability_rule(type.ability, &rule)) return 0;
    uint8_t listed[BATTLE_UNIT_SLOTS];
    int n = combat_list_targets_from(unit, cell, type.ability_radius, rule.mode, listed, -1);
    float f = 0.0f;
    for (int i = 0; i < n; i++) {
        const BattleUnit& t = battle_units[listed[i]];
        if (!ability_counts(type.ability, t)) continue;
        float value;
        ai_unit_combat_value(listed[i], &value);
        // A blast lists units of both sides, so the value of each of the other side's own units is
        // taken off the sum.
        if (type.ability == ABILITY_BLAST) {
            f += listed[i] < BATTLE_SIDE_SPLIT ? value : -value;
        } else {
            // Rank lowers the weight, but never below a tenth: with a parameter of 20, rank 3
            // gives 90 - 60 = 30 percent, and rank 5 gives 10 percent.
            float w = static_cast<float>(std::max(10, 90 - t.rank * type.ability_param_b)) / 100.0f;
            f += w * value;
        }
    }
    // At a danger above 10 the user's own combat value is charged in full, so the sum can turn
    // negative.
    if (rule.danger && ai_cell_danger(unit, cell) > ABILITY_DANGER_LIMIT) {
        float own;
        ai_unit_combat_value(unit, &own);
        f -= own;
    }
    *raw = f;
    // The raw sum is handed back as well, because rate_records uses it to separate cells with
    // equal scores.
    return ai_percent_curve(f, rule.limit);
}

// One best pair of the plan with the values that break its ties.
struct Best {
    int score, cell = AI_PLAN_NONE, ap = -1, second = -1;
    float raw = 0.0f;
};

struct Candidate {
    int unit, score;
};

// Shots spent on the candidates, best first: each takes shots until its sum reaches 100.
int attack_value(Candidate* c, int n, int shots) {
    std::stable_sort(c, c + n, [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    // At least one shot is always counted. Scores of 60 and 30 with 4 shots give 60 + 60, then 30
    // + 30, in all 180; a sum may pass 100, since it is tested only before each shot.
    int left = std::max(shots, 1), v = 0;
    for (int i = 0; i < n && left > 0; i++) {
        int sum = 0;
        while (left > 0 && sum < 100) {
            sum += c[i].score;
            left--;
        }
        v += sum;
    }
    return v;
}

// Sure-shot units and types flagged as not rated ignore danger. For the rest it is halved,
// rounding down, where the map's seen value for flyers or for ground units is 0: 7 becomes 3.
int record_danger(int unit, int cell) {
    if (kind_of(unit) == ABILITY_SURE_SHOT || not_rated(unit)) return 0;
    int d = ai_cell_danger(unit, cell);
    const MapCell& c = map_cells[cell];
    const uint8_t seen = ai_is_flying(battle_units[unit]) ? c.seen_player_units : c.seen_player;
    return seen == 0 ? d >> 1 : d;
}

void rate_records(int unit, bool ability_flag) {
    const BattleUnit& u = battle_units[unit];
    const AiReachList& list = ai_reach_list_of(unit);
    // An attack cost of 0 is taken as 1, which avoids dividing by zero when the shots are counted.
    const int per_attack = u.ap_attack ? u.ap_attack : 1;
    const bool dive = kind_of(unit) == ABILITY_SURE_SHOT;
    const int ability_cost = battle_unit_type(u).ability_ap;
    Best net{PLAN_NET_START}, target{0}, safe{PLAN_DANGER_START}, ability{0}, firing{PLAN_DANGER_START};
    Candidate cands[BATTLE_SIDE_SPLIT];
    for (int i = 0; i < list.count; i++) {
        battle_view.hud_animate_radar(1);
        const AiReachRecord& r = list.records[i];
        const int c = r.cell, a = r.ap_left, shots = a / per_attack;
        int n = 0, best_w = 0;
        for (int p = 0; p < BATTLE_SIDE_SPLIT; p++) {
            if (!ai_mask_has(r.mask, p)) continue;
            int e = ai_attack_estimate(unit, p);
            int s = ai_attack_score(p, unit, e);
            if (e > 0) cands[n++] = {p, s};
            // A sure-shot unit's score counts once, however many shots its points would allow.
            int w = dive ? s : s * shots;
            best_w = std::max(best_w, w);
            if (w > target.score || (w == target.score && a > target.ap)) target = {w, c, a};
        }
        const int v = attack_value(cands, n, shots);
        const int d = record_danger(unit, c);
        // Where there is no danger the negated attack value becomes the key, so such cells are
        // ranked by what they can hit: -120 beats -40, and both beat a danger of 5.
        const int key = d != 0 ? d : -v;
        if (key < safe.score || (key == safe.score && (a > safe.ap || v > safe.second)))
            safe = {key, c, a, v};
        // A cell without a worthwhile target never becomes the firing cell. Among equals in
        // danger, more points left or a better target wins.
        if (best_w > 0 &&
            (d < firing.score || (d == firing.score && (a > firing.ap || best_w > firing.second))))
            firing = {d, c, a, best_w};
        // An attack value of 180 with a danger of 50 nets 130. At equal net values the cell that
        // leaves more points wins.
        if (v - d > net.score || (v - d == net.score && a > net.ap)) net = {v - d, c, a};
        // The earlier check was for the unit as a whole; here the points left on this very cell
        // must pay for the ability.
        if (ability_flag && a >= ability_cost) {
            float raw;
            int s = rate_ability(unit, c, &raw);
            if (s > ability.score || (s == ability.score && raw > ability.raw)) ability = {s, c, a, -1, raw};
        }
    }
    AiUnitPlan& plan = ai_plan_of(unit);
    auto i16 = [](int v) { return static_cast<int16_t>(v); };
    // The values are assigned by position, so their order has to match the fields of AiUnitPlan.
    plan = {i16(net.score), i16(net.cell),      i16(target.score), i16(target.cell),  i16(safe.score),
            i16(safe.cell), i16(ability.score), i16(ability.cell), i16(firing.score), i16(firing.cell)};
}

// The range has to be computed first, since refresh_records reads its cell and cost lists, and the
// rating works on the refreshed records.
void update_unit(int unit) {
    battle_view.hud_animate_radar(1);
    const BattleUnit& u = battle_units[unit];
    const int ap = u.ap, attack_cost = u.ap_attack;
    path_clear_range_marks();
    path_compute_range(unit);
    const bool ability_flag = ability_usable(unit, ap);
    HiddenUnits hidden;
    hidden.choose(unit);
    refresh_records(unit, ap, attack_cost, hidden);
    rate_records(unit, ability_flag);
}

} // namespace

void ai_build_threat_masks() {
    const int cells = std::min(map_width * map_height, static_cast<int>(MAP_CELL_CAPACITY));
    for (int n = 0; n < cells; n++) std::memset(map_cells[n].threat_mask, 0, AI_MASK_BYTES);
    for (int p = 0; p < BATTLE_SIDE_SPLIT; p++) {
        BattleUnit& u = battle_units[p];
        // A stunned unit threatens no cell, so its bit stays clear everywhere.
        if (u.slot_id == 0 || ai_has(u, UNIT_STUNNED)) continue;
        const uint8_t ap = u.ap;
        u.ap = u.ap_max; // its whole turn's threat, whatever it has spent
        los_clear_target_marks();
        los_scan_window(p, u.weapon_range, 1, SCAN_ATTACK);
        for (int i = 0; i < target_cell_count; i++) set_bit(map_cells[target_cells[i]].threat_mask, p);
        // The real points go back at once, as the full allowance was lent only for the scan.
        u.ap = ap;
    }
    los_clear_target_marks();
}

int ai_count_cell_threats(int cell) {
    if (!ai_valid_cell(cell)) return 0;
    int n = 0;
    for (uint8_t b : map_cells[cell].threat_mask) n += std::popcount(b);
    return n;
}

// Estimates of 0 or below add nothing: threats of 12, 0 and 8 give 20.
int ai_cell_danger(int unit, int cell) {
    if (!ai_valid_cell(cell)) return 0;
    int d = 0;
    for (int p = 0; p < BATTLE_SIDE_SPLIT; p++) {
        if (!ai_mask_has(map_cells[cell].threat_mask, p)) continue;
        int e = ai_attack_estimate(p, unit);
        if (e > 0) d += e;
    }
    return d;
}

// The unit is put on the cell for the scan and then set back, so cell, column and row must be
// saved and restored together. On a map 40 wide, cell 85 becomes column 5, row 2.
void ai_cell_attack_mask(int unit, int cell, uint8_t* out) {
    std::memset(out, 0, AI_MASK_BYTES);
    if (!ai_valid_cell(cell)) return;
    BattleUnit& u = battle_units[unit];
    const uint16_t col = u.col, row = u.row, at = u.cell;
    u.cell = static_cast<uint16_t>(cell);
    u.col = static_cast<uint16_t>(cell % map_width);
    u.row = static_cast<uint16_t>(cell / map_width);
    los_clear_target_marks();
    los_scan_window(unit, u.weapon_range, 1, SCAN_AI_TARGETS);
    for (int i = 0; i < target_cell_count; i++) {
        const MapCell& c = map_cells[target_cells[i]];
        // A cell can hold a ground unit and a flyer at once, so both are entered. The references
        // count from 1, the mask bits from 0.
        if (player_ref(c.ground_unit)) set_bit(out, c.ground_unit - 1);
        if (player_ref(c.air_unit)) set_bit(out, c.air_unit - 1);
    }
    u.cell = at;
    u.col = col;
    u.row = row;
}

void ai_clear_all_reach_lists() {
    for (AiReachList& l : ai_reach_lists) l = AiReachList{nullptr, 0, 0};
}

void ai_allocate_reach_lists(int group) {
    ai_clear_all_reach_lists();
    int members[BATTLE_SIDE_SPLIT];
    int n = ai_enemy_members(group, members);
    int place = 0;
    for (int i = 0; i < n; i++) {
        const BattleUnit& u = battle_units[members[i]];
        // The cost of one attack is held back: 20 points, an attack of 6 and steps of 4 allow 3
        // moves. A step cost of 0 is taken as 1 move, and the clamp below turns a negative result
        // into 0.
        int moves = u.ap_step ? (u.ap - u.ap_attack) / u.ap_step : 1;
        moves = std::clamp(moves, 0, static_cast<int>(AI_REACH_MAX_MOVES));
        AiReachList& l = ai_reach_list_of(members[i]);
        l.records = &ai_reach_area[place];
        l.room = sight_ring_cell_counts[moves];
        // Slices lie end to end without overlap; the area has room for a full side at the largest
        // size.
        place += l.room;
    }
}

// Each unit needs its slice from ai_allocate_reach_lists beforehand; without one its list stays
// empty. Player units and absent units in the action list are skipped.
void ai_update_reach_lists() {
    for (int i = 0; i < ai_action_count; i++) {
        int unit = ai_action_list[i];
        if (unit < AI_FIRST_ENEMY || !ai_present(unit)) continue;
        update_unit(unit);
    }
}

int ai_cmp_reach_records(const AiReachRecord& a, const AiReachRecord& b) {
    const bool sa = a.ap_left == AI_REACH_STALE, sb = b.ap_left == AI_REACH_STALE;
    // Two stale records compare as equal and a stale one follows any live one, whatever their
    // cells.
    if (sa || sb) return sa == sb ? 0 : sa ? 1 : -1;
    return a.cell < b.cell ? -1 : a.cell > b.cell ? 1 : 0;
}

// Only the cell is compared, so stale records are found too, and callers that need a live one must
// check ap_left. With cells 10, 20 and 30, a search for 30 tries index 1, then 2, and returns 3.
int ai_find_reach_record(AiReachRecord* records, int count, int cell, int mark) {
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (records[mid].cell == cell) {
            if (mark != -1) records[mid].ap_left = static_cast<uint8_t>(mark);
            return mid + 1;
        }
        if (records[mid].cell < cell)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return 0;
}

namespace {

const AiReachRecord* live_record(int unit, int cell) {
    // The range check comes first because ai_reach_list_of subtracts 50 without checking.
    if (unit < AI_FIRST_ENEMY || unit >= BATTLE_UNIT_SLOTS) return nullptr;
    AiReachList& l = ai_reach_list_of(unit);
    if (!l.records) return nullptr;
    int i = ai_find_reach_record(l.records, l.count, cell, -1);
    if (i == 0 || l.records[i - 1].ap_left == AI_REACH_STALE) return nullptr;
    return &l.records[i - 1];
}

} // namespace

int ai_best_target_from_cell(int unit, int cell) {
    const AiReachRecord* r = live_record(unit, cell);
    if (!r) return -1;
    int best = -1, best_score = 0;
    for (int p = 0; p < BATTLE_SIDE_SPLIT; p++) {
        // Being in the mask is not enough: the player unit must also be in the other side's sight.
        if (!ai_mask_has(r->mask, p) || !ai_has(battle_units[p], UNIT_IN_ENEMY_SIGHT)) continue;
        int e = ai_attack_estimate(unit, p);
        if (e <= 0) continue;
        int s = ai_attack_score(p, unit, e);
        // The score has to exceed 0, and on a tie the lower unit number stays.
        if (s > best_score) {
            best_score = s;
            best = p;
        }
    }
    return best;
}

int ai_reach_has_target(int unit, int player_unit) {
    if (player_unit < 0 || player_unit >= BATTLE_SIDE_SPLIT) return 0;
    // Sight is tested before the record is looked up, so an unseen unit gives 0 even when the cell
    // has no record.
    if (!ai_has(battle_units[player_unit], UNIT_IN_ENEMY_SIGHT)) return 0;
    const AiReachRecord* r = live_record(unit, battle_units[unit].cell);
    if (!r) return -1;
    return ai_mask_has(r->mask, player_unit) ? 1 : 0;
}

// Kept records reuse their masks, so the destroyed unit's bit has to be cleared in every list, or
// it would still be offered as a target.
void ai_forget_destroyed_unit(int32_t player_unit) {
    if (player_unit < 0 || player_unit >= BATTLE_SIDE_SPLIT) return;
    for (int s = AI_FIRST_ENEMY; s < BATTLE_UNIT_SLOTS; s++) {
        if (!ai_present(s)) continue;
        AiReachList& l = ai_reach_list_of(s);
        for (int i = 0; l.records && i < l.count; i++)
            l.records[i].mask[player_unit >> 3] &= static_cast<uint8_t>(~(1u << (player_unit & 7)));
    }
}

void ai_clear_reach_list(int unit) {
    // Only the count is reset. The slice stays assigned, so the next update rebuilds every record
    // with a new mask.
    if (unit >= AI_FIRST_ENEMY && unit < BATTLE_UNIT_SLOTS) ai_reach_list_of(unit).count = 0;
}

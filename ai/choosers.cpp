// The cell choosers: each picks one cell of the unit's movement range this turn.
#include "ai/executor.h"
#include "ai/measures.h"
#include "ai/reach.h"
#include "ai/steps.h"
#include "battle/movement.h"
#include "platform/rng.h"

#include <algorithm>
#include <cstdlib>

namespace {

enum {
    // Only the first 50 matching cells, in the order of the range list, take part in the draw.
    CHOICE_ROOM = 50,      // cells a random choice picks from
    DIRECTION_SPREAD = 16, // degrees either side of the wanted direction
    DIRECTION_NEAR = 4,    // grid distance of a cell toward a direction
    NO_SPOTTED_ENEMY = 10000,
    COST_START = 1000000,
    DANGER_START = 10000,
};

// Fills the shared range lists for this unit and replaces those of the unit before.
// random_far_in_range reads them without computing them, so it has to be called after this.
bool computed_range(int unit) {
    ai_range_of(unit);
    return range_cell_count > 0;
}

int random_far_in_range(int unit) {
    const int own = battle_units[unit].cell;
    int far = 0;
    for (int i = 0; i < range_cell_count; i++)
        far = std::max(far, path_measure_distance(own, range_cell_list[i]));
    int cells[CHOICE_ROOM], n = 0;
    // Cells within 1 of the farthest distance qualify: with a farthest cell at 9, those at 8 and
    // 9.
    for (int i = 0; i < range_cell_count && n < CHOICE_ROOM; i++)
        if (path_measure_distance(own, range_cell_list[i]) >= far - 1) cells[n++] = range_cell_list[i];
    if (n == 0) return 0;
    return cells[rng_below(static_cast<uint32_t>(n))];
}

// An object of class OBJECT_PASS_A does not spoil the cell; one of another class does. A flyer
// above it does not count.
bool cover_cell(int cell) {
    const MapCell& c = map_cells[cell];
    const uint16_t cls = c.object & OBJECT_CLASS_MASK;
    return c.ground_unit == 0 && (cls == 0 || cls == OBJECT_PASS_A);
}

} // namespace

// Picks the cell with the least danger, the sum of the positive attack estimates of the player
// units that threaten it. Equal danger is settled by movement cost, the lower or the higher as the
// caller asks. Returns -1 if no cell is found.
int ai_best_destination(int unit, int prefer_costlier) {
    if (!computed_range(unit)) return -1;
    int best = -1, best_danger = DANGER_START, best_cost = 0;
    for (int i = 0; i < range_cell_count; i++) {
        const int cell = range_cell_list[i], cost = range_cost_list[i];
        int danger = 0;
        for (int p = 0; p < BATTLE_SIDE_SPLIT; p++) {
            if (!ai_mask_has(map_cells[cell].threat_mask, p)) continue;
            int e = ai_attack_estimate(p, unit);
            if (e > 0) danger += e;
        }
        // An unseen cell counts half: 50 unseen becomes 25 and beats 30 in view.
        if (map_cells[cell].seen_player == 0) danger >>= 1;
        const bool better_cost = prefer_costlier ? cost > best_cost : cost < best_cost;
        if (danger < best_danger || (danger == best_danger && best != -1 && better_cost)) {
            best = cell;
            best_danger = danger;
            best_cost = cost;
        }
    }
    return best;
}

int ai_random_far_cell(int unit) {
    if (!computed_range(unit)) return 0;
    return random_far_in_range(unit);
}

int ai_cell_toward_direction(int unit, int degrees) {
    if (!computed_range(unit)) return 0;
    const int own = battle_units[unit].cell;
    int cells[CHOICE_ROOM], n = 0;
    for (int i = 0; i < range_cell_count && n < CHOICE_ROOM; i++) {
        const int cell = range_cell_list[i];
        // The difference is taken plainly: 358 and 2 lie 356 apart.
        if (std::abs(ai_direction_between_cells(own, cell) - degrees) < DIRECTION_SPREAD &&
            path_measure_distance(own, cell) <= DIRECTION_NEAR)
            cells[n++] = cell;
    }
    if (n == 0) return 0;
    return cells[rng_below(static_cast<uint32_t>(n))];
}

int32_t ai_choose_flight_cell(int32_t unit) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS || !computed_range(unit)) return 0;
    int best = -1, best_n = 0;
    for (int i = 0; i < range_cell_count; i++) {
        const int cell = range_cell_list[i];
        // A cell is worth the distance to its nearest spotted enemy unit, so 3 and 8 give 3. The
        // cell with the largest such value wins.
        int n = NO_SPOTTED_ENEMY;
        for (int s = AI_FIRST_ENEMY; s < BATTLE_UNIT_SLOTS; s++)
            if (ai_present(s) && ai_has(battle_units[s], UNIT_SPOTTED))
                n = std::min(n, path_measure_distance(cell, battle_units[s].cell));
        if (n > best_n) {
            best_n = n;
            best = cell;
        }
    }
    if (best >= 0) return best;
    return random_far_in_range(unit);
}

int ai_choose_cover_cell(int unit) {
    const int own = battle_units[unit].cell;
    // A flyer occupies the air level, so its own cell can qualify; for a ground unit its own entry
    // rules it out.
    if (ai_valid_cell(own) && cover_cell(own)) return own;
    ai_range_of(unit);
    int best = -1, best_cost = COST_START;
    for (int i = 0; i < range_cell_count; i++) {
        if (!cover_cell(range_cell_list[i])) continue;
        if (range_cost_list[i] < best_cost) {
            best_cost = range_cost_list[i];
            best = range_cell_list[i];
        }
    }
    // -1 means no cell here, while the random and direction choosers answer 0.
    return best;
}

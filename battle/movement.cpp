// The movement range: step costs from terrain and objects over a window around the
// unit, cheapest costs by repeated relaxation over the eight neighbours, and the marks
// of the reachable cells.
#include "battle/movement.h"

#include <algorithm>
#include <cstring>

RangeCell range_window[WINDOW_SIZE][WINDOW_SIZE];
int32_t range_cell_list[WINDOW_CELLS];
int32_t range_cost_list[WINDOW_CELLS];
int32_t range_cell_count;

namespace {

// Step cost factor by cost class, single precision. Map files use classes 0-3; a larger
// class costs as class 3 here (the map loader refuses it).
const float COST_FACTORS[4] = {0.0f, 0.33333334f, 1.0f, 2.0f};

constexpr uint8_t COMBAT_FLAT_ONLY = 0x10;

// Neighbours in the order costs are pulled: direction bit, window offsets, corner or
// edge, facing value of the direction, and the bit naming this cell as seen from the
// neighbour.
struct Neighbour {
    uint8_t bit;
    int8_t dj, dk;
    bool corner;
    uint8_t facing;
    uint8_t back_bit;
};
constexpr Neighbour NEIGHBOURS[8] = {
    {0x80, -1, -1, true, 12, 0x08}, // W
    {0x08, +1, +1, true, 4, 0x80},  // E
    {0x02, -1, +1, true, 0, 0x20},  // N
    {0x20, +1, -1, true, 8, 0x02},  // S
    {0x40, 0, -1, false, 10, 0x04}, // SW
    {0x04, 0, +1, false, 2, 0x40},  // NE
    {0x10, +1, 0, false, 6, 0x01},  // SE
    {0x01, -1, 0, false, 14, 0x10}, // NW
};

struct RangePos {
    uint16_t col, row;
};

// Work areas of one computation.
uint8_t queued[WINDOW_SIZE][WINDOW_SIZE];
uint8_t pull_dirs[WINDOW_SIZE][WINDOW_SIZE];
// The relaxation reads its costs from a dense copy with a border of one cell all
// round: a border cost no candidate beats stands for the rim's missing neighbours
// (every cost is 10000 or less), so no read needs a bounds test.
constexpr int32_t BORDER_COST = 1 << 20;
int32_t work_cost[WINDOW_SIZE + 2][WINDOW_SIZE + 2];
// Per cell: the corner steps refused past an object on the flank (NEIGHBOURS bits), and
// the corner step's cost.
uint8_t refused_corners[WINDOW_SIZE][WINDOW_SIZE];
int32_t corner_cost[WINDOW_SIZE][WINDOW_SIZE];
RangePos pass_lists[2][WINDOW_CELLS];
int32_t pass_counts[2];
int32_t next_list; // the list that cells queued in the running pass go into

bool blocks_corner(uint16_t cls) {
    return cls == 0x8800 || (cls >= 0x1000 && cls <= 0x3000);
}

} // namespace

void path_clear_range_marks() {
    for (int32_t n = 0; n < range_cell_count; n++)
        map_cells[range_cell_list[n]].marks &= static_cast<uint8_t>(~(CELL_IN_RANGE | CELL_IN_RANGE_ATTACK));
    range_cell_count = 0;
}

namespace {

// Per window cell: the neighbours (NEIGHBOURS order, bit n) that lie inside the inner
// square 1..39 and are not the unit's cell, the ones a fall queues.
struct QueueMasks {
    uint8_t mask[WINDOW_SIZE][WINDOW_SIZE];
    constexpr QueueMasks() : mask{} {
        for (int32_t j = 0; j < WINDOW_SIZE; j++) {
            for (int32_t k = 0; k < WINDOW_SIZE; k++) {
                for (int32_t n = 0; n < 8; n++) {
                    int32_t oj = j + NEIGHBOURS[n].dj, ok = k + NEIGHBOURS[n].dk;
                    if (oj < 1 || oj > 39 || ok < 1 || ok > 39) continue;
                    if (oj == WINDOW_CENTRE && ok == WINDOW_CENTRE) continue;
                    mask[j][k] = static_cast<uint8_t>(mask[j][k] | (1 << n));
                }
            }
        }
    }
};
constexpr QueueMasks QUEUE_MASKS;

// Queues neighbour n of (j, k): this cell lies in the opposite direction as seen from
// it. The entry is written either way and counted only when the neighbour was not
// queued yet in this pass (a list has room for every window cell, more than the inner
// square's cells that can be queued).
inline void queue_neighbour(int32_t j, int32_t k, int32_t n) {
    const Neighbour& other = NEIGHBOURS[n];
    const int32_t oj = j + other.dj, ok = k + other.dk;
    pull_dirs[oj][ok] |= other.back_bit;
    int32_t& count = pass_counts[next_list];
    pass_lists[next_list][count] = {static_cast<uint16_t>(ok), static_cast<uint16_t>(oj)};
    count += queued[oj][ok] ^ 1;
    queued[oj][ok] = 1;
}

} // namespace

// Works on the state path_compute_range sets up (its only caller). The directions are
// taken in order and each strictly lower candidate becomes the cost, its direction the
// entry direction, and queues every other neighbour of the queue mask. So the cost ends
// as the lowest candidate and the entry direction as the first direction that gives
// it; the first fall queues all but its own direction, and any later fall (the lowest
// comes after the first fall) adds that direction last: the same lists and pull bits
// as falling step by step.
int32_t path_relax_cell(int32_t k, int32_t j) {
    // The queueing changes only the neighbours' pull directions, never this cell's.
    const uint8_t pulls = pull_dirs[j][k];
    pull_dirs[j][k] = 0;
    const int32_t e = range_window[j][k].step_cost;
    // A cell that cannot be entered never falls: every candidate is 10000 or more.
    if (e >= RANGE_COST_NONE) return 0;
    const int32_t d = corner_cost[j][k];
    const uint8_t refused = refused_corners[j][k];
    int32_t* const here = &work_cost[j + 1][k + 1];
    const int32_t start = *here;
    int32_t lowest = start, lowest_n = -1, first_n = -1;
#pragma GCC unroll 8
    for (int32_t n = 0; n < 8; n++) {
        const Neighbour& nb = NEIGHBOURS[n];
        int32_t candidate = here[nb.dj * (WINDOW_SIZE + 2) + nb.dk] + (nb.corner ? d : e);
        if (refused & nb.bit) candidate = RANGE_COST_NONE;
        if (!(pulls & nb.bit)) candidate = BORDER_COST;
        if (first_n < 0 && candidate < start) first_n = n;
        if (candidate < lowest) {
            lowest = candidate;
            lowest_n = n;
        }
    }
    if (lowest_n < 0) return 0;
    *here = lowest;
    RangeCell& rc = range_window[j][k];
    rc.cost = static_cast<uint16_t>(lowest);
    rc.entry_dir = NEIGHBOURS[lowest_n].facing;
    const uint32_t mask = QUEUE_MASKS.mask[j][k];
#pragma GCC unroll 8
    for (int32_t n = 0; n < 8; n++)
        if (n != first_n && (mask & (1u << n))) queue_neighbour(j, k, n);
    if (lowest_n != first_n && (mask & (1u << first_n))) queue_neighbour(j, k, first_n);
    return 1;
}

namespace {

// What one range computation knows of its unit.
struct Mover {
    const BattleUnit* unit;
    const UnitType* type;
    bool player;  // a player's unit may pass its own side's unseen enemies' cells
    bool through; // moves through objects and units (ABILITY_PORTAL_MOVE)
    bool flying;
    bool ignores_objects;
    uint8_t class_bits;
    float step;    // action points a step costs on plain ground
    int32_t reach; // steps the action points allow on plain ground
};

// A unit that may move now, with its type, or false.
bool find_mover(int32_t slot, Mover& m) {
    if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return false;
    const BattleUnit& u = battle_units[slot];
    const UnitType* type = unit_type_of(u);
    if (!type) return false;
    if (unit_has(u, UNIT_ALT_MODE) || u.ap_step == 0 || !unit_has(u, UNIT_MAY_ACT) ||
        unit_has(u, UNIT_REACTION_SHOOTER))
        return false;
    if (u.col >= map_width || u.row >= map_height) return false;
    m.unit = &u;
    m.type = type;
    m.player = battle_is_player_slot(slot);
    m.through = type->ability == ABILITY_PORTAL_MOVE;
    m.class_bits = type->class_bits;
    m.flying = (m.class_bits & CLASS_FLYING) != 0;
    m.ignores_objects = (m.class_bits & 7) == 4 || m.through;
    m.step = static_cast<float>(u.ap_step);
    m.reach = static_cast<int32_t>(static_cast<float>(u.ap) / m.step);
    return true;
}

// One window cell's step cost, 10000 (as it was cleared) where it cannot be entered.
void price_cell(const Mover& m, int32_t j, int32_t k) {
    RangeCell& rc = range_window[j][k];
    const uint8_t c = m.class_bits;
    int32_t x, y;
    if (!window_map_pos(m.unit->col, m.unit->row, k - WINDOW_CENTRE, j - WINDOW_CENTRE, &x, &y)) return;
    if (x < ((y & 1) ? 2 : 1) || y < 8 || x >= map_width - 3 || y >= map_height - 14) return;
    int32_t idx = y * map_width + x;
    const MapCell& mc = map_cells[idx];
    rc.cell = idx;
    uint16_t o = cell_object_class(mc);
    if (!m.ignores_objects) rc.object_class = o;
    if (o != 0 && !m.ignores_objects) {
        bool enterable = (o == 0x6000 && (c & 0x08)) || o == 0x7000 || (o == 0x9000 && (c & 7) == 2);
        if (!enterable) return;
    }
    uint8_t occ = m.flying ? mc.air_unit : (m.through ? 0 : mc.ground_unit);
    if (occ != 0) {
        // An occupant reference off the table blocks as any occupant does.
        bool blocked = !m.player || !unit_ref_valid(occ) || unit_has(battle_units[occ - 1], UNIT_VISIBLE);
        if (blocked) return;
    }
    float factor = COST_FACTORS[std::min<uint8_t>(mc.cost_class, 3)];
    float f = m.step * factor;
    if (f < 1.0f && factor > 0.0f) f = 1.0f;
    if (o != 0) f = f * 1.5f;
    if (mc.shape != 1) f = f * 2.0f;
    float cost = (m.flying || (c & 0x08) || m.through) ? m.step + 1.0f : m.step + f;
    rc.step_cost = static_cast<uint16_t>(static_cast<int32_t>(cost));
}

// Clears the window and prices the cells within the reach's square.
void price_window(const Mover& m) {
    const int32_t lo = WINDOW_CENTRE - m.reach, hi = WINDOW_CENTRE + m.reach;
    for (int32_t j = 0; j < WINDOW_SIZE; j++) {
        for (int32_t k = 0; k < WINDOW_SIZE; k++) {
            RangeCell& rc = range_window[j][k];
            rc.cost = 10000;
            rc.object_class = 0;
            rc.entry_dir = 0;
            rc.step_cost = 10000;
            rc.cell = 0;
            if (j < lo || j > hi || k < lo || k > hi) continue;
            price_cell(m, j, k);
        }
    }
}

// The first pass visits the square rings from the outermost inwards. A reach past the
// window's half-size would build positions outside it.
void queue_rings(int32_t reach) {
    const int32_t rings = std::min<int32_t>(reach, WINDOW_CENTRE);
    pass_counts[0] = 0;
    RangePos* first = pass_lists[0];
    for (int32_t r = rings; r >= 1; r--) {
        for (int32_t k = WINDOW_CENTRE - r; k <= WINDOW_CENTRE + r; k++) {
            first[pass_counts[0]++] = {static_cast<uint16_t>(k), static_cast<uint16_t>(WINDOW_CENTRE - r)};
            first[pass_counts[0]++] = {static_cast<uint16_t>(k), static_cast<uint16_t>(WINDOW_CENTRE + r)};
        }
        for (int32_t t = WINDOW_CENTRE + 1 - r; t <= WINDOW_CENTRE - 1 + r; t++) {
            first[pass_counts[0]++] = {static_cast<uint16_t>(WINDOW_CENTRE - r), static_cast<uint16_t>(t)};
            first[pass_counts[0]++] = {static_cast<uint16_t>(WINDOW_CENTRE + r), static_cast<uint16_t>(t)};
        }
    }
}

// The dense costs, the corner steps' costs and refusals of every cell, from the
// priced window.
void prepare_relaxation() {
    for (int32_t j = 0; j < WINDOW_SIZE + 2; j++)
        for (int32_t k = 0; k < WINDOW_SIZE + 2; k++) work_cost[j][k] = BORDER_COST;
    for (int32_t j = 0; j < WINDOW_SIZE; j++) {
        for (int32_t k = 0; k < WINDOW_SIZE; k++) {
            const RangeCell& rc = range_window[j][k];
            work_cost[j + 1][k + 1] = rc.cost;
            corner_cost[j][k] = static_cast<int32_t>(static_cast<float>(rc.step_cost) * 1.5f + 0.5f);
            // A corner step from W or E is refused past an object on the SW or SE flank.
            uint8_t refused = 0;
            if (k >= 1 && blocks_corner(range_window[j][k - 1].object_class)) refused |= 0x80;
            if (j + 1 < WINDOW_SIZE && blocks_corner(range_window[j + 1][k].object_class)) refused |= 0x08;
            refused_corners[j][k] = refused;
        }
    }
}

// Passes over the queued cells, each pass over the cells the one before changed,
// until no cost falls.
void relax_until_settled() {
    std::memset(pull_dirs, 0xFF, sizeof pull_dirs);
    prepare_relaxation();
    int32_t cur_list = 0;
    while (true) {
        std::memset(queued, 0, sizeof queued);
        next_list = 1 - cur_list;
        pass_counts[next_list] = 0;
        for (int32_t n = pass_counts[cur_list] - 1; n >= 0; n--) {
            const RangePos& p = pass_lists[cur_list][n];
            path_relax_cell(p.col, p.row);
        }
        if (pass_counts[next_list] == 0) break;
        cur_list = next_list;
    }
}

// Lists and marks the cells the action points reach, and those from which an attack
// is still possible.
void mark_reachable(const Mover& m) {
    const BattleUnit& u = *m.unit;
    const int32_t attack_cost = u.ap_attack != 0 ? u.ap_attack : 4444;
    const bool flat_only = !m.through && (m.type->combat_flags & COMBAT_FLAT_ONLY);
    for (int32_t j = 1; j <= 39; j++) {
        for (int32_t k = 1; k <= 39; k++) {
            const RangeCell& rc = range_window[j][k];
            if (rc.cost > u.ap) continue;
            MapCell& mc = map_cells[rc.cell];
            if (m.through && (cell_object_class(mc) != 0 || mc.ground_unit != 0)) continue;
            // A second computation without clearing the first would run past the list.
            if (range_cell_count >= WINDOW_CELLS) break;
            range_cell_list[range_cell_count] = rc.cell;
            range_cost_list[range_cell_count] = rc.cost;
            range_cell_count++;
            mc.marks |= CELL_IN_RANGE;
            if (u.ap - rc.cost >= attack_cost && (!flat_only || mc.shape == 1))
                mc.marks |= CELL_IN_RANGE_ATTACK;
        }
    }
}

} // namespace

void path_compute_range(int32_t slot) {
    Mover m;
    if (!find_mover(slot, m)) return;
    price_window(m);
    range_window[WINDOW_CENTRE][WINDOW_CENTRE].cost = 0;
    queue_rings(m.reach);
    relax_until_settled();
    range_window[WINDOW_CENTRE][WINDOW_CENTRE].cost = 10000;
    mark_reachable(m);
}

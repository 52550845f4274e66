// The movement range: step costs from terrain and objects over a window around the
// unit, cheapest costs by repeated relaxation over the eight neighbours, and the marks
// of the reachable cells.
#include "battle/movement.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define TV_RELAX_VECTOR 1
#endif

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

// Work areas of one computation, every one over the window with a border of one cell
// all round and one column more on the right (a row's neighbours are read four at a
// time), so that one index names a cell in all of them: window cell (j, k) is
// (j + 1) x PAD_ROW + k + 1. The relaxation reads its costs from a dense copy where a
// border cost no candidate beats stands for the rim's missing neighbours (every cost
// is 10000 or less), so no read needs a bounds test.
constexpr int32_t BORDER_COST = 1 << 20;
constexpr int32_t PAD_ROW = WINDOW_SIZE + 3;
constexpr int32_t PAD_CELLS = (WINDOW_SIZE + 2) * PAD_ROW;
constexpr int32_t pad_index(int32_t j, int32_t k) {
    return (j + 1) * PAD_ROW + k + 1;
}
int32_t work_cost[PAD_CELLS];
uint8_t work_entry[PAD_CELLS];
// What the relaxation of one cell reads, together: its step and corner-step costs, the
// corner steps refused past an object on the flank and the neighbours a fall queues
// (NEIGHBOURS bits), and the directions that queued it since it was last relaxed.
struct RelaxCell {
    uint16_t step;
    uint16_t corner;
    uint8_t refused;
    uint8_t queues;
    uint8_t pulls;
    uint8_t unused;
};
static_assert(sizeof(RelaxCell) == 8);
RelaxCell relax_cells[PAD_CELLS];
// The pass in which a cell was last queued, so a pass starts without clearing them.
uint32_t queued_in[PAD_CELLS];
uint16_t pass_lists[2][WINDOW_CELLS];

// Neighbour n's index from a cell's.
constexpr int32_t neighbour_offset(int32_t n) {
    return NEIGHBOURS[n].dj * PAD_ROW + NEIGHBOURS[n].dk;
}
struct NeighbourOffsets {
    int32_t at[8];
    constexpr NeighbourOffsets() : at{} {
        for (int32_t n = 0; n < 8; n++) at[n] = neighbour_offset(n);
    }
};
constexpr NeighbourOffsets OFFSETS;

// The pass being filled: its list, how many cells it holds, its number.
struct Pass {
    uint16_t* list;
    int32_t count;
    uint32_t number;
};
Pass running_pass;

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

// Queues neighbour n of cell `at`: this cell lies in the opposite direction as seen
// from it. The entry is written either way and counted only when the neighbour was not
// queued yet in this pass (a list has room for every window cell, more than the inner
// square's cells that can be queued).
[[gnu::always_inline]] inline void queue_neighbour(Pass& p, int32_t at, int32_t n) {
    const int32_t other = at + OFFSETS.at[n];
    relax_cells[other].pulls |= NEIGHBOURS[n].back_bit;
    p.list[p.count] = static_cast<uint16_t>(other);
    p.count += queued_in[other] != p.number;
    queued_in[other] = p.number;
}

// The directions are taken in order and each strictly lower candidate becomes the
// cost, its direction the entry direction, and queues every other neighbour of the
// queue mask. So the cost ends as the lowest candidate and the entry direction as the
// first direction that gives it; the first fall queues all but its own direction, and
// any later fall (the lowest comes after the first fall) adds that direction last: the
// same lists and pull bits as falling step by step. A candidate refused or not pulled
// is one no cost is above.
[[gnu::always_inline]] inline int32_t relax_cell(Pass& p, int32_t at) {
    RelaxCell& c = relax_cells[at];
    // The queueing changes only the neighbours' pull directions, never this cell's.
    const uint32_t allowed = c.pulls & ~c.refused;
    c.pulls = 0;
    const int32_t e = c.step, d = c.corner;
    // A cell that cannot be entered never falls: every candidate is 10000 or more.
    if (e >= RANGE_COST_NONE) return 0;
    int32_t* const here = &work_cost[at];
    const int32_t start = *here;
    uint32_t below_start, at_lowest;
    int32_t lowest;
#ifdef TV_RELAX_VECTOR
    // The eight candidates as two vectors in the table's order: the corners W, E, N, S
    // from the rows above and below, the edges SW, NE, SE, NW.
    const __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here - PAD_ROW - 1));
    const __m128i same = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here - 1));
    const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here + PAD_ROW - 1));
    const __m128i ends = _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(above), _mm_castsi128_ps(below), _MM_SHUFFLE(2, 0, 2, 0)));
    __m128i corners = _mm_shuffle_epi32(ends, _MM_SHUFFLE(2, 1, 3, 0));
    const __m128i middles = _mm_unpacklo_epi32(below, above);
    __m128i edges = _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(same), _mm_castsi128_ps(middles), _MM_SHUFFLE(3, 2, 2, 0)));
    corners = _mm_add_epi32(corners, _mm_set1_epi32(d));
    edges = _mm_add_epi32(edges, _mm_set1_epi32(e));
    const __m128i corner_bits = _mm_setr_epi32(0x80, 0x08, 0x02, 0x20);
    const __m128i edge_bits = _mm_setr_epi32(0x40, 0x04, 0x10, 0x01);
    const __m128i allowed_v = _mm_set1_epi32(static_cast<int32_t>(allowed));
    const __m128i border = _mm_set1_epi32(BORDER_COST);
    auto keep_allowed = [&](__m128i v, __m128i bits) {
        const __m128i on = _mm_cmpeq_epi32(_mm_and_si128(allowed_v, bits), bits);
        return _mm_or_si128(_mm_and_si128(on, v), _mm_andnot_si128(on, border));
    };
    corners = keep_allowed(corners, corner_bits);
    edges = keep_allowed(edges, edge_bits);
    auto bits_of = [](__m128i lanes_corner, __m128i lanes_edge) {
        return static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(lanes_corner)) |
                                     _mm_movemask_ps(_mm_castsi128_ps(lanes_edge)) << 4);
    };
    const __m128i start_v = _mm_set1_epi32(start);
    below_start = bits_of(_mm_cmpgt_epi32(start_v, corners), _mm_cmpgt_epi32(start_v, edges));
    if (below_start == 0) return 0;
    auto min_of = [](__m128i a, __m128i b) {
        const __m128i a_above = _mm_cmpgt_epi32(a, b);
        return _mm_or_si128(_mm_and_si128(a_above, b), _mm_andnot_si128(a_above, a));
    };
    __m128i low = min_of(corners, edges);
    low = min_of(low, _mm_shuffle_epi32(low, _MM_SHUFFLE(1, 0, 3, 2)));
    low = min_of(low, _mm_shuffle_epi32(low, _MM_SHUFFLE(2, 3, 0, 1)));
    lowest = _mm_cvtsi128_si32(low);
    at_lowest = bits_of(_mm_cmpeq_epi32(corners, low), _mm_cmpeq_epi32(edges, low));
#else
    int32_t candidate[8];
    lowest = start;
    below_start = 0;
#pragma GCC unroll 8
    for (int32_t n = 0; n < 8; n++) {
        const Neighbour& nb = NEIGHBOURS[n];
        const int32_t cost = here[OFFSETS.at[n]] + (nb.corner ? d : e);
        candidate[n] = (allowed & nb.bit) ? cost : BORDER_COST;
        below_start |= static_cast<uint32_t>(candidate[n] < start) << n;
        lowest = std::min(lowest, candidate[n]);
    }
    if (below_start == 0) return 0;
    at_lowest = 0;
#pragma GCC unroll 8
    for (int32_t n = 0; n < 8; n++) at_lowest |= static_cast<uint32_t>(candidate[n] == lowest) << n;
#endif
    const int32_t first_n = __builtin_ctz(below_start), lowest_n = __builtin_ctz(at_lowest);
    *here = lowest;
    work_entry[at] = NEIGHBOURS[lowest_n].facing;
    const uint32_t mask = c.queues;
    for (uint32_t q = mask & ~(1u << first_n); q != 0; q &= q - 1) queue_neighbour(p, at, __builtin_ctz(q));
    if (lowest_n != first_n && (mask & (1u << first_n))) queue_neighbour(p, at, first_n);
    return 1;
}

} // namespace

// Works on the state path_compute_range sets up (its only caller), into the pass it
// filled last.
int32_t path_relax_cell(int32_t k, int32_t j) {
    return relax_cell(running_pass, pad_index(j, k));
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
int32_t queue_rings(int32_t reach) {
    const int32_t rings = std::min<int32_t>(reach, WINDOW_CENTRE);
    int32_t count = 0;
    uint16_t* first = pass_lists[0];
    for (int32_t r = rings; r >= 1; r--) {
        for (int32_t k = WINDOW_CENTRE - r; k <= WINDOW_CENTRE + r; k++) {
            first[count++] = static_cast<uint16_t>(pad_index(WINDOW_CENTRE - r, k));
            first[count++] = static_cast<uint16_t>(pad_index(WINDOW_CENTRE + r, k));
        }
        for (int32_t t = WINDOW_CENTRE + 1 - r; t <= WINDOW_CENTRE - 1 + r; t++) {
            first[count++] = static_cast<uint16_t>(pad_index(t, WINDOW_CENTRE - r));
            first[count++] = static_cast<uint16_t>(pad_index(t, WINDOW_CENTRE + r));
        }
    }
    return count;
}

// The dense costs and what each cell's relaxation reads, from the priced window; every
// direction pulls at first.
void prepare_relaxation() {
    for (int32_t n = 0; n < PAD_CELLS; n++) work_cost[n] = BORDER_COST;
    std::memset(queued_in, 0, sizeof queued_in);
    for (int32_t j = 0; j < WINDOW_SIZE; j++) {
        for (int32_t k = 0; k < WINDOW_SIZE; k++) {
            const RangeCell& rc = range_window[j][k];
            const int32_t at = pad_index(j, k);
            work_cost[at] = rc.cost;
            work_entry[at] = rc.entry_dir;
            RelaxCell& c = relax_cells[at];
            c.step = rc.step_cost;
            c.corner = static_cast<uint16_t>(static_cast<float>(rc.step_cost) * 1.5f + 0.5f);
            // A corner step from W or E is refused past an object on the SW or SE flank.
            uint8_t refused = 0;
            if (k >= 1 && blocks_corner(range_window[j][k - 1].object_class)) refused |= 0x80;
            if (j + 1 < WINDOW_SIZE && blocks_corner(range_window[j + 1][k].object_class)) refused |= 0x08;
            c.refused = refused;
            c.queues = QUEUE_MASKS.mask[j][k];
            c.pulls = 0xFF;
        }
    }
}

// Passes over the queued cells, each pass over the cells the one before changed (its
// list from the last entry to the first), until no cost falls; then the costs and
// entry directions into the window.
void relax_until_settled(int32_t first_count) {
    prepare_relaxation();
    int32_t cur_list = 0, cur_count = first_count;
    for (uint32_t number = 1;; number++) {
        // The pass in a local while it runs, so its count stays in a register.
        Pass p{pass_lists[1 - cur_list], 0, number};
        const uint16_t* list = pass_lists[cur_list];
        for (int32_t n = cur_count - 1; n >= 0; n--) relax_cell(p, list[n]);
        running_pass = p;
        if (p.count == 0) break;
        cur_list = 1 - cur_list;
        cur_count = p.count;
    }
    for (int32_t j = 0; j < WINDOW_SIZE; j++) {
        for (int32_t k = 0; k < WINDOW_SIZE; k++) {
            RangeCell& rc = range_window[j][k];
            rc.cost = static_cast<uint16_t>(work_cost[pad_index(j, k)]);
            rc.entry_dir = work_entry[pad_index(j, k)];
        }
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
    relax_until_settled(queue_rings(m.reach));
    range_window[WINDOW_CENTRE][WINDOW_CENTRE].cost = 10000;
    mark_reachable(m);
}

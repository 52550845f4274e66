// Paths and routes: tracing a path back through the range window, the breadth-first
// route over the whole map, its uses for the player's orders and the enemy AI, and the
// redraw marks of a running move or attack.
#include "battle/movement.h"

#include "battle/state/view_entries.h"

#include <algorithm>

RouteCell route_grid[MAP_CELL_CAPACITY];
RoutePos route_queue[MAP_CELL_CAPACITY];

namespace {

RoutePos count_queue[MAP_CELL_CAPACITY]; // the queue of path_count_steps_between
int32_t route_back[MAP_CELL_CAPACITY];   // a route's cells from the target's parent back to the start

int32_t map_cell_total() {
    return map_width > 0 && map_height > 0 ? map_width * map_height : 0;
}

bool valid_cell(int32_t cell) {
    return cell >= 0 && cell < map_cell_total();
}

bool valid_slot(int32_t slot) {
    return slot >= 0 && slot < BATTLE_UNIT_SLOTS;
}

bool unit_on_map(const BattleUnit& u) {
    return u.col < map_width && u.row < map_height;
}

int32_t own_cell(const BattleUnit& u) {
    return u.row * map_width + u.col;
}

constexpr uint8_t CROSSING_BITS = 14; // the class bits the crossing test reads

bool crossable(uint8_t class_bits, uint16_t cls) {
    switch (class_bits & CROSSING_BITS) {
    case 4: return true;
    case 10: return cls == 0 || cls == 0x6000 || cls == 0x7000 || cls == 0x9000;
    case 8: return cls == 0 || cls == 0x6000 || cls == 0x7000;
    case 2: return cls == 0 || cls == 0x7000 || cls == 0x9000;
    default: return cls == 0 || cls == 0x7000;
    }
}

// A breadth-first flood under way: its grid, its ring queue and the queue's front.
struct Flood {
    RouteCell* grid = nullptr;
    RoutePos* queue = nullptr;
    int32_t queue_length = 0, head = 0, count = 0;
};

// The start in wave 1 and alone in the queue; false when there is nothing to flood.
bool flood_begin(Flood& f, int32_t start_col, int32_t start_row, RouteCell* grid, RoutePos* queue,
                 int32_t queue_length) {
    const int32_t w = map_width, h = map_height;
    if (w <= 0 || h <= 0 || queue_length <= 0) return false;
    if (start_col < 0 || start_col >= w || start_row < 0 || start_row >= h) return false;
    f = {grid, queue, queue_length, 0, 1};
    queue[0] = {static_cast<uint16_t>(start_col), static_cast<uint16_t>(start_row)};
    const int32_t start = start_row * w + start_col;
    grid[start].value = 1;
    grid[start].parent = start;
    return true;
}

RoutePos flood_take(Flood& f) {
    const RoutePos p = f.queue[f.head];
    f.head = f.head + 1 == f.queue_length ? 0 : f.head + 1;
    f.count--;
    return p;
}

// A cell reached from cur in wave `wave` joins the queue's end, unless the queue is full.
inline void flood_enter(Flood& f, int32_t n, int32_t cur, int16_t wave, int32_t x, int32_t y) {
    RouteCell& c = f.grid[n];
    if (c.value != 0) return;
    // With a queue smaller than the map the front may outgrow it; never overwrite.
    if (f.count >= f.queue_length) return;
    c.value = wave;
    c.parent = cur;
    // head < queue_length and count < queue_length: one wrap at most.
    int32_t tail = f.head + f.count;
    if (tail >= f.queue_length) tail -= f.queue_length;
    f.queue[tail] = {static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
    f.count++;
}

// The free neighbours of p enter the next wave, in the search's fixed order.
void flood_enter_neighbours(Flood& f, RoutePos p) {
    const int32_t w = map_width, h = map_height;
    RouteCell* grid = f.grid;
    const int32_t x = p.col, y = p.row;
    const int32_t cur = y * w + x;
    const int16_t wave = static_cast<int16_t>(grid[cur].value + 1);
    const int32_t e = (y & 1) == 0 ? 1 : 0;
    if (x >= 1 && x + 2 < w && y >= 2 && y + 2 < h) {
        // Away from the map's edges every step is on the map: the same order, no tests.
        flood_enter(f, cur - w - 1 + e, cur, wave, x - 1 + e, y - 1); // NW
        flood_enter(f, cur + w - 1 + e, cur, wave, x - 1 + e, y + 1); // SW
        flood_enter(f, cur - w + e, cur, wave, x + e, y - 1);         // NE
        flood_enter(f, cur + w + e, cur, wave, x + e, y + 1);         // SE
        flood_enter(f, cur - 1, cur, wave, x - 1, y);                 // W
        flood_enter(f, cur - 2 * w, cur, wave, x, y - 2);             // N
        flood_enter(f, cur + 2 * w, cur, wave, x, y + 2);             // S
        flood_enter(f, cur + 1, cur, wave, x + 1, y);                 // E
        return;
    }
    struct Step {
        bool ok;
        int32_t x, y;
    };
    const Step steps[8] = {
        {y >= 1, x - 1 + e, y - 1},    // NW
        {y + 1 < h, x - 1 + e, y + 1}, // SW
        {y >= 1, x + e, y - 1},        // NE
        {y + 1 < h, x + e, y + 1},     // SE
        {x >= 1, x - 1, y},            // W
        {y >= 2, x, y - 2},            // N
        {y + 2 < h, x, y + 2},         // S
        {x + 1 < w - 1, x + 1, y},     // E
    };
    for (const Step& s : steps) {
        // The edge steps of the first and last columns would wrap to the next row.
        if (!s.ok || s.x < 0 || s.x >= w) continue;
        flood_enter(f, s.y * w + s.x, cur, wave, s.x, s.y);
    }
}

enum Occupants { OCCUPANTS_FREE, OCCUPANTS_BLOCK };

// While the map stands still (a span is open) the free-passage flood of one start and
// one crossing class is kept in route_grid and carried on only as far as a question
// needs: a breadth-first flood sets each cell's parent when it first reaches it, in
// the same order whatever the target, so a route read from the kept flood is the route
// a flood stopped at its target gives. Any other fill of route_grid forgets it.
struct KeptFlood {
    bool valid = false;
    int32_t start = -1;
    uint8_t crossing = 0;
    Flood flood;
};
int32_t span_depth = 0;
KeptFlood kept;

// Fills the route grid for a unit of these class bits: -1 where it may not go, 0 elsewhere.
void fill_route_grid(uint8_t class_bits, Occupants occupants) {
    kept.valid = false;
    const bool flying = (class_bits & CLASS_FLYING) != 0;
    // The class test of each of the 32 object classes, once per fill.
    uint8_t closed[32];
    for (int32_t k = 0; k < 32; k++) closed[k] = !crossable(class_bits, static_cast<uint16_t>(k << 11));
    const int32_t w = map_width;
    // The first two and the last three columns are closed; a narrow map is closed all over.
    const int32_t lo = std::min(2, std::max(w, 0)), hi = std::max(lo, w - 3);
    const bool block = occupants == OCCUPANTS_BLOCK;
    for (int32_t y = 0; y < map_height; y++) {
        const int32_t row = y * w;
        for (int32_t x = 0; x < w; x++) route_grid[row + x] = {-1, -1};
        for (int32_t x = lo; x < hi; x++) {
            const MapCell& c = map_cells[row + x];
            const uint8_t occupant = flying ? c.air_unit : c.ground_unit;
            // Tested without branches: the terrain is too mixed to guess.
            const int b = ((c.marks & CELL_BORDER) != 0) | closed[cell_object_class(c) >> 11] |
                          (block & (occupant != 0));
            route_grid[row + x].value = static_cast<int16_t>(-b);
        }
    }
}

// Steps from `target` back to `start` along the parents; -1 when the chain breaks.
int32_t count_parent_steps(const RouteCell* grid, int32_t start, int32_t target) {
    int32_t total = map_cell_total();
    int32_t n = 0;
    for (int32_t c = target; c != start; n++) {
        // A chain longer than the map or leaving it is not a route.
        if (n >= total || !valid_cell(c)) return -1;
        c = grid[c].parent;
    }
    return n;
}

bool search(const BattleUnit& u, int32_t target) {
    return path_flood_route(u.col, u.row, target % map_width, target / map_width, route_grid, route_queue,
                            MAP_CELL_CAPACITY) == 1;
}

// Whether the unit's free-passage route reaches `target`, route_grid then holding its
// parents back to the unit's cell: from the kept whole-map flood inside a span.
bool free_route_reaches(const BattleUnit& u, int32_t start, int32_t target) {
    if (span_depth == 0) {
        fill_route_grid(u.class_bits, OCCUPANTS_FREE);
        return search(u, target);
    }
    const uint8_t crossing = u.class_bits & CROSSING_BITS;
    if (!kept.valid || kept.start != start || kept.crossing != crossing) {
        fill_route_grid(u.class_bits, OCCUPANTS_FREE);
        if (!flood_begin(kept.flood, u.col, u.row, route_grid, route_queue, MAP_CELL_CAPACITY)) return false;
        kept.valid = true;
        kept.start = start;
        kept.crossing = crossing;
    }
    // The start is reached in wave 1, every other reached cell in a later one.
    Flood& f = kept.flood;
    while (route_grid[target].value < 1 && f.count > 0) flood_enter_neighbours(f, flood_take(f));
    return route_grid[target].value >= 1;
}

} // namespace

void path_routes_hold_map() {
    if (span_depth++ == 0) kept.valid = false;
}

void path_routes_release_map() {
    if (span_depth > 0 && --span_depth == 0) kept.valid = false;
}

int32_t path_trace_to_cell(int32_t target, int32_t* cells, int32_t* costs, int32_t slot) {
    if (!valid_slot(slot) || !valid_cell(target)) return 0;
    const BattleUnit& u = battle_units[slot];
    const UnitType* type = unit_type_of(u);
    if (!type) return 0;
    const MapCell& tc = map_cells[target];
    uint8_t occ = (u.class_bits & CLASS_FLYING) ? tc.air_unit : tc.ground_unit;
    if (occ != 0 && tc.seen_player != 0) return 0;

    int32_t tj = -1, tk = -1;
    for (int32_t j = 1; j <= 39 && tj < 0; j++) {
        for (int32_t k = 1; k <= 39; k++) {
            if (range_window[j][k].cell == target) {
                tj = j;
                tk = k;
                break;
            }
        }
    }
    // A cell the range never reached has no entry direction to follow.
    if (tj < 0 || range_window[tj][tk].cost >= RANGE_COST_NONE) return 0;

    static const int8_t DK[8] = {1, 1, 1, 0, -1, -1, -1, 0};
    static const int8_t DJ[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
    int32_t n = 0;
    cells[n] = target;
    costs[n] = range_window[tj][tk].cost;
    n++;
    if (type->ability == ABILITY_PORTAL_MOVE) {
        cells[n] = range_window[WINDOW_CENTRE][WINDOW_CENTRE].cell;
        costs[n] = range_window[WINDOW_CENTRE][WINDOW_CENTRE].cost;
        n++;
    } else {
        int32_t j = tj, k = tk;
        while (!(j == WINDOW_CENTRE && k == WINDOW_CENTRE)) {
            int32_t d = range_window[j][k].entry_dir / 2;
            j += DJ[d & 7];
            k += DK[d & 7];
            // Never more steps than the window has cells, never outside it.
            if (n >= PATH_MAX_CELLS || j < 0 || j >= WINDOW_SIZE || k < 0 || k >= WINDOW_SIZE) return 0;
            cells[n] = range_window[j][k].cell;
            costs[n] = range_window[j][k].cost;
            n++;
        }
    }
    for (int32_t a = 0, b = n - 1; a < b; a++, b--) {
        int32_t t = cells[a];
        cells[a] = cells[b];
        cells[b] = t;
        t = costs[a];
        costs[a] = costs[b];
        costs[b] = t;
    }
    costs[0] = 0;
    return n - 1;
}

int32_t path_flood_route(int32_t start_col, int32_t start_row, int32_t target_col, int32_t target_row,
                         RouteCell* grid, RoutePos* queue, int32_t queue_length) {
    Flood f;
    if (!flood_begin(f, start_col, start_row, grid, queue, queue_length)) return 0;
    while (f.count > 0) {
        const RoutePos p = flood_take(f);
        if (p.col == target_col && p.row == target_row) return 1;
        flood_enter_neighbours(f, p);
    }
    return 0;
}

void path_reset_route_grid(RouteCell* grid) {
    int32_t total = map_cell_total();
    for (int32_t n = 0; n < total; n++)
        if (grid[n].value != -1) grid[n].value = 0;
}

int32_t path_find_farthest_on_route(int32_t target, int32_t slot, int32_t reselect, int32_t mode) {
    if (!valid_slot(slot) || !valid_cell(target)) return -1;
    const BattleUnit& u = battle_units[slot];
    if (!unit_on_map(u)) return -1;
    path_clear_range_marks();
    path_compute_range(slot);
    fill_route_grid(u.class_bits, OCCUPANTS_BLOCK);
    const uint8_t mark = mode == 2 ? CELL_IN_RANGE_ATTACK : CELL_IN_RANGE;
    const int32_t start = own_cell(u);
    int32_t result = -1;
    if (search(u, target)) {
        int32_t total = map_cell_total();
        int32_t c = target;
        for (int32_t n = 0; n < total; n++) {
            int32_t p = route_grid[c].parent;
            if (p == start || !valid_cell(p)) break;
            if (map_cells[p].marks & mark) {
                result = p;
                break;
            }
            c = p;
        }
    }
    if (reselect != -1) {
        path_clear_range_marks();
        path_compute_range(reselect);
    }
    return result;
}

int32_t path_step_toward_cell(int32_t target, int32_t slot, int32_t reselect, int32_t mode) {
    if (!valid_slot(slot) || !valid_cell(target)) return -1;
    const BattleUnit& u = battle_units[slot];
    if (!unit_on_map(u)) return -1;
    path_clear_range_marks();
    path_compute_range(slot);
    const uint8_t mark = mode == 2 ? CELL_IN_RANGE_ATTACK : CELL_IN_RANGE;
    const int32_t start = own_cell(u);
    const int32_t total = map_cell_total();
    const bool flying = (u.class_bits & CLASS_FLYING) != 0;

    // First search: the other units block.
    int32_t l0 = 0, b0 = -1;
    fill_route_grid(u.class_bits, OCCUPANTS_BLOCK);
    if (search(u, target)) {
        l0 = count_parent_steps(route_grid, start, target);
        int32_t c = target;
        for (int32_t n = 0; n < total && c != start && valid_cell(c); n++) {
            if (map_cells[c].marks & mark) {
                b0 = c;
                break;
            }
            c = route_grid[c].parent;
        }
    }

    // Second search: ground units do not block (air units still block a flying unit).
    int32_t b1 = -1;
    fill_route_grid(u.class_bits, flying ? OCCUPANTS_BLOCK : OCCUPANTS_FREE);
    if (search(u, target)) {
        int32_t l1 = count_parent_steps(route_grid, start, target);
        int32_t route_len = 0;
        for (int32_t c = target; c != start && route_len < total;) {
            c = route_grid[c].parent;
            if (!valid_cell(c)) break;
            route_back[route_len++] = c;
        }
        if (!(b0 != -1 && l0 - l1 < 16)) {
            int32_t best_d = 5, best_i = 0;
            auto consider = [&](int32_t candidate) {
                for (int32_t i = 0; i < route_len; i++) {
                    int32_t d = path_measure_distance(candidate, route_back[i]);
                    if (d > 4) continue;
                    if (d < best_d || (d == best_d && i < best_i)) {
                        best_d = d;
                        best_i = i;
                        b1 = candidate;
                    }
                }
            };
            for (int32_t n = 0; n < range_cell_count; n++) {
                int32_t cell = range_cell_list[n];
                if (mode == 2 && !(map_cells[cell].marks & CELL_IN_RANGE_ATTACK)) continue;
                consider(cell);
            }
            consider(start);
        }
        if (reselect != -1) {
            path_clear_range_marks();
            path_compute_range(reselect);
        }
        if (b0 == -1 && b1 == -1) return -1;
        if (b1 == start) return -1;
        if (b0 == -1) return b1;
        return l0 - l1 > 16 ? b1 : b0;
    }
    if (reselect != -1) {
        path_clear_range_marks();
        path_compute_range(reselect);
    }
    return b0;
}

int32_t path_count_steps_between(int32_t a, int32_t b, RouteCell* grid) {
    if (!valid_slot(a) || !valid_slot(b) || !grid) return -1;
    const BattleUnit& ua = battle_units[a];
    const BattleUnit& ub = battle_units[b];
    if (!unit_on_map(ua) || !unit_on_map(ub)) return -1;
    path_reset_route_grid(grid);
    if (path_flood_route(ua.col, ua.row, ub.col, ub.row, grid, count_queue, MAP_CELL_CAPACITY) != 1)
        return -1;
    return count_parent_steps(grid, own_cell(ua), own_cell(ub));
}

int32_t path_find_route_to_target(int32_t a, int32_t b, int32_t mode, int32_t* out, int32_t out_room) {
    if (!valid_slot(a)) return -1;
    const BattleUnit& u = battle_units[a];
    if (!unit_on_map(u)) return -1;
    int32_t target;
    if (mode == 4) {
        target = b;
    } else {
        if (!valid_slot(b)) return -1;
        target = own_cell(battle_units[b]);
    }
    if (!valid_cell(target)) return -1;
    const int32_t start = own_cell(u);
    if ((u.class_bits & CLASS_FLYING) && mode == 1) return path_measure_distance(start, target);
    if (!free_route_reaches(u, start, target)) return -1;
    int32_t n = count_parent_steps(route_grid, start, target);
    if (n < 0) return -1;
    if (mode == 2) return target;
    if (mode == 3 || mode == 4) {
        int32_t c = target;
        for (int32_t pos = n - 1; pos >= 0; pos--) {
            c = route_grid[c].parent;
            if (out && pos < out_room) out[pos] = c;
        }
    }
    return n;
}

namespace {

bool anim_on(int32_t cell) {
    return valid_cell(cell) && battle_view.anim_cell_has_anim(cell) != 0;
}

// The four cells from the NW neighbour of `cell`: it, the next, and the two two rows down.
bool anim_near(int32_t cell) {
    int32_t row = cell / map_width;
    int32_t nw = cell - map_width - 1 + ((row & 1) == 0 ? 1 : 0);
    return anim_on(nw) || anim_on(nw + 1) || anim_on(nw + 2 * map_width) || anim_on(nw + 2 * map_width + 1);
}

void mark(BattleUnit& u, int32_t k) {
    u.flags |= 1u << (16 + k);
}

} // namespace

void move_mark_nearby_units(int32_t slot) {
    if (!valid_slot(slot) || map_width <= 0) return;
    BattleUnit& acting = battle_units[slot];
    const int32_t c = acting.cell;
    mark(acting, 2);
    const bool big = unit_has(acting, UNIT_AIRBORNE);
    const bool flies = (acting.class_bits & CLASS_FLYING) != 0;
    const int32_t above = c - 6 * map_width;
    if (flies && valid_cell(above) && unit_ref_valid(map_cells[above].ground_unit))
        mark(battle_units[map_cells[above].ground_unit - 1], 1);
    for (int32_t s = 0; s < BATTLE_UNIT_SLOTS; s++) {
        if (s == slot) continue;
        BattleUnit& o = battle_units[s];
        if (o.slot_id == 0 || !unit_has(o, UNIT_IN_VIEW)) continue;
        if (o.class_bits & CLASS_FLYING) {
            mark(o, 1);
            continue;
        }
        int32_t oc = o.cell;
        if (flies) {
            // Above the map's top row there is no cell to measure from.
            int32_t d = valid_cell(above) ? path_measure_distance(above, oc) : -1;
            if (d == 1)
                mark(o, 1);
            else if (big && d == 2)
                mark(o, 1);
            else if (big && d == 3)
                mark(o, 0);
            else if (!big && d == 2)
                mark(o, 0);
            else if (anim_on(oc) || anim_on(oc - 2 * map_width) || anim_near(oc))
                mark(o, 1);
        } else {
            int32_t d = path_measure_distance(c, oc);
            if (d <= 2) {
                mark(o, 2);
            } else if (anim_on(oc) || anim_on(oc - 2 * map_width)) {
                mark(o, 1);
            } else {
                if (anim_near(oc)) mark(o, 1);
                if (d == 3) mark(o, 0);
            }
        }
    }
    for (int32_t s = 0; s < BATTLE_UNIT_SLOTS; s++) {
        if (s == slot) continue;
        BattleUnit& o = battle_units[s];
        if (o.slot_id == 0) continue;
        int32_t up = o.cell - 2 * map_width;
        if (valid_cell(up) && map_cells[up].air_unit != 0) mark(o, 0);
    }
}

void move_clear_nearby_marks() {
    for (BattleUnit& u : battle_units) u.flags &= ~UNIT_MOVE_MARKS;
}

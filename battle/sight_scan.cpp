// The window scan: one observer, a 41 x 41 window of cells around it, eight modes
// that add or remove sight, mark attackable cells or answer a sight question.
#include "battle/sight.h"

#include <algorithm>

SightCell sight_window[WINDOW_SIZE][WINDOW_SIZE];
float los_eye_lift;
int32_t los_target_cell;
int32_t los_target_unit;
int32_t target_cells[TARGET_CELLS_ROOM];
int32_t target_cell_count;
int32_t air_target_cells[AIR_TARGET_CELLS_ROOM];
int32_t air_target_cell_count;
int32_t flood_cells[MAP_CELL_CAPACITY];
int32_t flood_cell_count;

namespace {

// UnitType.combat_flags bits
constexpr uint8_t COMBAT_SHELLS = 0x02;    // indirect fire over obstacles
constexpr uint8_t COMBAT_FLAT_ONLY = 0x10; // fires only from a flat cell

// The code that replaces a cell's shape for the ray test when its object blocks sight.
uint8_t blocking_code(const MapCell& c) {
    bool wall_kind_1 = (c.cell_flags & CELL_WALL_KIND_1) != 0;
    switch (cell_object_class(c)) {
    case 0x1000: return 0x46;
    case 0x2000: return 0x47;
    case 0x3000: return 0x48;
    case 0x8800: return 0x47;
    case 0x9000: return 0x2C;
    case 0xA000: return wall_kind_1 ? 0 : 0x2E;
    case 0xB000: return wall_kind_1 ? 0 : 0x2F;
    case 0xC000: return wall_kind_1 ? 0 : 0x30;
    case 0xD000: return wall_kind_1 ? 0 : 0x31;
    case 0xE000: return wall_kind_1 ? 0 : 0x32;
    case 0xF000: return wall_kind_1 ? 0 : 0x33;
    default: return 0;
    }
}

// Every level the observer stands above a cell adds one ring to the range.
bool within_range(int32_t dist, int32_t eye_level, int32_t h) {
    return dist <= 0 || (eye_level > h && eye_level - h >= dist);
}

bool seen_at(int32_t lo, int32_t hi, int32_t i, int32_t k) {
    // The window outside the scanned square holds stale entries of earlier scans.
    if (i < lo || i > hi || k < lo || k > hi) return false;
    return sight_window[i][k].ground_seen != 0;
}

// A cell names its unit as slot + 1, 0 none.
bool is_other_side_ref(uint8_t ref) {
    return ref >= 1 && ref <= BATTLE_UNIT_SLOTS && !battle_is_player_slot(ref - 1);
}
bool is_player_ref(uint8_t ref) {
    return ref >= 1 && battle_is_player_slot(ref - 1);
}

// ---- the stages of a scan ----

// What one scan knows of its observer and its window.
struct Scan {
    int32_t mode, range, delta;
    bool from_cell, attack, sight_family;
    const BattleUnit* unit = nullptr; // null for a scan from a cell
    const UnitType* type = nullptr;
    int32_t ox = 0, oy = 0;
    bool player = false;
    int32_t own_cell = 0;
    MapCell* own = nullptr;
    bool shells = false, alt_mode = false;
    int32_t eye_level = 0;
    int32_t lo = 0, hi = 0; // the scanned square of the window
    bool no_height_advantage = false;
};

// The observer: a unit on the map, or a cell. False when there is none to scan from.
bool find_observer(Scan& s, int32_t who) {
    const int32_t cells = map_width * map_height;
    if (s.from_cell) {
        if (map_width <= 0 || who < 0 || who >= cells) return false;
        s.ox = who % map_width;
        s.oy = who / map_width;
        s.player = true;
    } else {
        if (who < 0 || who >= BATTLE_UNIT_SLOTS) return false;
        s.unit = &battle_units[who];
        s.type = unit_type_of(*s.unit);
        // A unit record from a save file with a position or type off the tables reads nothing.
        if (!s.type || s.unit->col >= map_width || s.unit->row >= map_height) return false;
        s.ox = s.unit->col;
        s.oy = s.unit->row;
        s.player = battle_is_player_slot(who);
    }
    s.own_cell = s.oy * map_width + s.ox;
    s.own = &map_cells[s.own_cell];
    s.shells = s.attack && (s.type->combat_flags & COMBAT_SHELLS) != 0;
    s.alt_mode = !s.from_cell && unit_has(*s.unit, UNIT_ALT_MODE);
    return true;
}

// A unit that hits only the unit under it answers without the window.
uint8_t scan_under_sure_shot(const Scan& s) {
    if (s.unit->ap < s.unit->ap_attack) return 0;
    MapCell& own = *s.own;
    if (s.mode == SCAN_HIT_UNIT) return own.ground_unit != 0 && own.ground_unit - 1 == los_target_unit;
    target_cell_count = 0;
    if (s.mode == SCAN_ATTACK || is_player_ref(own.ground_unit)) {
        own.marks |= CELL_TARGET_GROUND;
        target_cells[target_cell_count++] = s.own_cell;
    }
    return 0;
}

// The observer's eye: its height level for the range and its lift above the cell
// for the rays.
void place_eye(Scan& s) {
    const bool flying = !s.from_cell && (s.unit->class_bits & CLASS_FLYING) != 0;
    s.eye_level = cell_height_level(*s.own) + (flying ? 2 : 0);
    float lift = 0.7f;
    if (flying) lift += 2.0f;
    switch (cell_object_class(*s.own)) {
    case 0x1000: lift += 3.0f; break;
    case 0x2000: lift += 2.0f; break;
    case 0x3000: lift += 3.0f; break;
    default: break;
    }
    los_eye_lift = lift;
}

// Whether the unit may attack now at all.
bool may_attack(const Scan& s) {
    if ((s.type->combat_flags & COMBAT_FLAT_ONLY) && s.own->shape != 1) return false;
    if (s.unit->ap < s.unit->ap_attack) return false;
    if (s.alt_mode) return false;
    return unit_has(*s.unit, UNIT_MAY_ACT);
}

// The part of the window the range can reach.
void choose_square(Scan& s) {
    s.lo = std::max(0, 16 - s.range);
    s.hi = std::min(40, s.range + 24);
    s.no_height_advantage =
        (s.attack && s.range == 1) || s.mode == SCAN_REACH || s.mode == SCAN_REACH_IN_SIGHT;
}

// Shells cannot reach the unit's cell, its neighbours and the twelve cells two steps
// away; the four diagonal corners of that square they can.
bool shells_cannot_reach(int32_t i, int32_t k) {
    return i >= 18 && i <= 22 && k >= 18 && k <= 22 && !((i == 18 || i == 22) && (k == 18 || k == 22));
}

// A player's unit on the cell that the other side may target from here.
bool ai_may_target(const Scan& s, uint8_t ref, int32_t i, int32_t k, int32_t h) {
    if (!is_player_ref(ref)) return false;
    const BattleUnit& t = battle_units[ref - 1];
    if (t.slot_id == 0) return false;
    if (unit_has(t, UNIT_IN_ENEMY_SIGHT)) return true;
    return within_range(sight_ring_table[i][k] - s.unit->sight, s.eye_level, h);
}

struct RangeResult {
    bool found = false;                   // a cell in range (or a target, for the AI)
    int32_t target_i = -1, target_k = -1; // the asked-about cell or unit, when in range
};

// Fills the scanned square: which cells are in range, their heights and the shape
// codes the rays test; for the AI only the cells of its targets and their two
// nearer neighbours.
RangeResult fill_range(const Scan& s) {
    RangeResult r;
    for (int32_t i = s.lo; i <= s.hi; i++) {
        for (int32_t k = s.lo; k <= s.hi; k++) {
            SightCell& rc = sight_window[i][k];
            rc.air_seen = 0;
            rc.cell = 0;
            int32_t x, y;
            bool in = window_map_pos(s.ox, s.oy, k - WINDOW_CENTRE, i - WINDOW_CENTRE, &x, &y);
            if (in && s.shells && shells_cannot_reach(i, k)) in = false;
            int32_t idx = 0, h = 0;
            if (in) {
                idx = y * map_width + x;
                h = cell_height_level(map_cells[idx]);
                int32_t dist = sight_ring_table[i][k] - s.range;
                if (s.no_height_advantage && dist > 0) dist = 100;
                in = within_range(dist, s.eye_level, h);
            }
            if (!in) {
                rc.ground_seen = 0;
                rc.height = 0;
                rc.shape_code = 0;
                continue;
            }
            const MapCell& mc = map_cells[idx];
            rc.ground_seen = 1;
            rc.height = static_cast<uint16_t>(h);
            rc.shape_code = mc.shape;
            rc.cell = idx;
            if (s.mode == SCAN_SEE_CELL && idx == los_target_cell) {
                r.target_i = i;
                r.target_k = k;
            }
            if (!(i == WINDOW_CENTRE && k == WINDOW_CENTRE)) {
                uint8_t code = blocking_code(mc);
                if (code) rc.shape_code = code;
            }
            if (s.mode == SCAN_HIT_UNIT) {
                if ((mc.ground_unit != 0 && mc.ground_unit - 1 == los_target_unit) ||
                    (mc.air_unit != 0 && mc.air_unit - 1 == los_target_unit)) {
                    r.target_i = i;
                    r.target_k = k;
                } else {
                    rc.ground_seen = 0;
                }
            }
            if (s.mode == SCAN_AI_TARGETS) {
                if (ai_may_target(s, mc.ground_unit, i, k, h) || ai_may_target(s, mc.air_unit, i, k, h)) {
                    r.found = true;
                    if (k - 1 >= s.lo && sight_window[i][k - 1].cell != 0)
                        sight_window[i][k - 1].ground_seen = 1;
                    if (i - 1 >= s.lo && sight_window[i - 1][k].cell != 0)
                        sight_window[i - 1][k].ground_seen = 1;
                } else {
                    rc.ground_seen = 0;
                }
            } else {
                r.found = true;
            }
        }
    }
    return r;
}

// Whether the ground of the asked-about cell is seen (3), only its air level (1), or
// neither (0).
uint8_t answer_see_cell(const Scan& s, const RangeResult& r) {
    if (r.target_i < 0) return 0;
    if (s.alt_mode) return 3;
    if (los_test_ray(r.target_k, r.target_i, 0)) return 3;
    return los_test_ray(r.target_k, r.target_i, 2) ? 1 : 0;
}

// Whether the asked-about unit can be hit from here.
uint8_t answer_hit_unit(const Scan& s, const RangeResult& r) {
    if (r.target_i < 0) return 0;
    if (s.shells) return 1;
    return los_test_ray(r.target_k, r.target_i, 0) ? 1 : 0;
}

// A seen cell whose four edge neighbours are all unseen stays hidden.
void hide_lone_cells(const Scan& s) {
    for (int32_t i = s.lo; i <= s.hi; i++) {
        for (int32_t k = s.lo; k <= s.hi; k++) {
            SightCell& rc = sight_window[i][k];
            if (!rc.ground_seen) continue;
            if (!seen_at(s.lo, s.hi, i, k - 1) && !seen_at(s.lo, s.hi, i, k + 1) &&
                !seen_at(s.lo, s.hi, i - 1, k) && !seen_at(s.lo, s.hi, i + 1, k))
                rc.ground_seen = 0;
        }
    }
}

// The other side's view of one seen cell: 1 when a player's unit there comes into view.
uint8_t commit_enemy_cell(const Scan& s, const SightCell& rc, MapCell& mc) {
    uint8_t result = 0;
    if (mc.seen_enemy == 0 && s.delta == 1) {
        for (uint8_t ref : {mc.ground_unit, mc.air_unit})
            if (is_player_ref(ref) && !unit_has(battle_units[ref - 1], UNIT_IN_ENEMY_SIGHT)) result = 1;
    }
    if (rc.ground_seen == 1) mc.seen_enemy = static_cast<uint8_t>(mc.seen_enemy + s.delta);
    return result;
}

// The player's view of one seen cell: its counts, the explored mark and the flood into
// buildings; 1 when an enemy or a place of an event comes into view.
uint8_t commit_player_cell(const Scan& s, const SightCell& rc, MapCell& mc) {
    uint8_t result = 0;
    if (s.delta == 1) {
        if (rc.ground_seen == 1 && is_other_side_ref(mc.ground_unit)) {
            const BattleUnit& t = battle_units[mc.ground_unit - 1];
            if (!unit_has(t, UNIT_VISIBLE) || unit_has(t, UNIT_SEE_UNIT_EVENT)) result = 1;
        }
        if (is_other_side_ref(mc.air_unit)) {
            const BattleUnit& t = battle_units[mc.air_unit - 1];
            if ((!unit_has(t, UNIT_VISIBLE) && mc.seen_player_units == 0) || unit_has(t, UNIT_SEE_UNIT_EVENT))
                result = 1;
        }
    }
    if (mc.marks & CELL_COMMIT_FLAG) return result;
    if (rc.ground_seen) {
        if (s.delta == 1 && (mc.cell_flags & CELL_SEE_PLACE)) result = 1;
        mc.seen_player_pending = static_cast<int8_t>(mc.seen_player_pending + s.delta);
    } else if (s.delta == -1) {
        if (mc.seen_player_units > 0) mc.seen_player_units--;
    } else if (mc.seen_player_units == 0) {
        mc.seen_player_units = 2;
    } else {
        mc.seen_player_units = static_cast<uint8_t>(mc.seen_player_units + s.delta);
    }
    mc.marks |= CELL_EXPLORED_BEFORE;
    uint16_t cls = cell_object_class(mc);
    if (cls >= 0x1000 && cls <= 0x3000) los_flood_reveal(rc.cell, rc.ground_seen ? s.delta : 0);
    return result;
}

// Adds or removes the scan's sight on the map: 1 when something new came into view.
uint8_t commit_sight(const Scan& s) {
    uint8_t result = 0;
    flood_cell_count = 0;
    for (int32_t i = s.lo; i <= s.hi; i++) {
        for (int32_t k = s.lo; k <= s.hi; k++) {
            const SightCell& rc = sight_window[i][k];
            if (!rc.ground_seen && !rc.air_seen) continue;
            MapCell& mc = map_cells[rc.cell];
            uint8_t seen = s.player ? commit_player_cell(s, rc, mc) : commit_enemy_cell(s, rc, mc);
            if (seen) result = 1;
        }
    }
    for (int32_t n = 0; n < flood_cell_count; n++) map_cells[flood_cells[n]].marks &= ~CELL_COMMIT_FLAG;
    return result;
}

// Marks and lists the cells in range: the ground, or the air level where only that is seen.
void mark_targets(const Scan& s) {
    target_cell_count = 0;
    for (int32_t i = s.lo; i <= s.hi; i++) {
        for (int32_t k = s.lo; k <= s.hi; k++) {
            const SightCell& rc = sight_window[i][k];
            if (rc.ground_seen) {
                map_cells[rc.cell].marks |= CELL_TARGET_GROUND;
                target_cells[target_cell_count++] = rc.cell;
            } else if (rc.air_seen) {
                map_cells[rc.cell].marks |= CELL_TARGET_AIR;
                // The list keeps its cells until the caller empties it; never write past it.
                if (air_target_cell_count < AIR_TARGET_CELLS_ROOM)
                    air_target_cells[air_target_cell_count++] = rc.cell;
            }
        }
    }
}

} // namespace

uint8_t los_scan_window(int32_t who, int32_t range, int32_t delta, int32_t mode) {
    if (mode < SCAN_SIGHT || mode > SCAN_SIGHT_FROM_CELL) return 0;
    Scan s;
    s.mode = mode;
    s.range = range;
    s.delta = delta;
    s.from_cell = mode == SCAN_SIGHT_FROM_CELL;
    s.attack = mode == SCAN_ATTACK || mode == SCAN_AI_TARGETS || mode == SCAN_HIT_UNIT;
    s.sight_family = mode == SCAN_SIGHT || mode == SCAN_SEE_CELL || s.from_cell;
    if (!find_observer(s, who)) return 0;
    if (s.attack && s.type->ability == ABILITY_SURE_SHOT) return scan_under_sure_shot(s);
    place_eye(s);
    if (s.attack && !may_attack(s)) return 0;
    choose_square(s);
    RangeResult r = fill_range(s);
    if (!r.found) return 0; // nothing in range: nothing is marked or counted
    if (mode == SCAN_SEE_CELL) return answer_see_cell(s, r);
    if (mode == SCAN_HIT_UNIT) return answer_hit_unit(s, r);
    if (!s.shells && mode != SCAN_REACH && !(s.sight_family && s.alt_mode)) los_test_rays(s.lo, s.hi);
    if (mode != SCAN_REACH && mode != SCAN_REACH_IN_SIGHT) hide_lone_cells(s);
    if (mode == SCAN_SIGHT || s.from_cell) return commit_sight(s);
    if (mode >= SCAN_ATTACK && mode <= SCAN_REACH_IN_SIGHT) mark_targets(s);
    return 0;
}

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

} // namespace

uint8_t los_scan_window(int32_t who, int32_t range, int32_t delta, int32_t mode) {
    if (mode < SCAN_SIGHT || mode > SCAN_SIGHT_FROM_CELL) return 0;
    const int32_t cells = map_width * map_height;
    const bool from_cell = mode == SCAN_SIGHT_FROM_CELL;
    const bool attack = mode == SCAN_ATTACK || mode == SCAN_AI_TARGETS || mode == SCAN_HIT_UNIT;
    const bool sight_family = mode == SCAN_SIGHT || mode == SCAN_SEE_CELL || from_cell;

    // 1. The observer.
    const BattleUnit* unit = nullptr;
    const UnitType* type = nullptr;
    int32_t ox, oy;
    bool player;
    if (from_cell) {
        if (map_width <= 0 || who < 0 || who >= cells) return 0;
        ox = who % map_width;
        oy = who / map_width;
        player = true;
    } else {
        if (who < 0 || who >= BATTLE_UNIT_SLOTS) return 0;
        unit = &battle_units[who];
        type = unit_type_of(*unit);
        // A unit record from a save file with a position or type off the tables reads nothing.
        if (!type || unit->col >= map_width || unit->row >= map_height) return 0;
        ox = unit->col;
        oy = unit->row;
        player = battle_is_player_slot(who);
    }
    const int32_t own_cell = oy * map_width + ox;
    MapCell& own = map_cells[own_cell];
    const bool shells = attack && (type->combat_flags & COMBAT_SHELLS) != 0;
    const bool alt_mode = !from_cell && unit_has(*unit, UNIT_ALT_MODE);

    // 3. A unit that hits only the unit under it does not use the window.
    if (attack && type->ability == ABILITY_SURE_SHOT) {
        if (unit->ap < unit->ap_attack) return 0;
        if (mode == SCAN_HIT_UNIT) return own.ground_unit != 0 && own.ground_unit - 1 == los_target_unit;
        target_cell_count = 0;
        if (mode == SCAN_ATTACK || is_player_ref(own.ground_unit)) {
            own.marks |= CELL_TARGET_GROUND;
            target_cells[target_cell_count++] = own_cell;
        }
        return 0;
    }

    // 4. The observer's eye.
    const bool flying = !from_cell && (unit->class_bits & CLASS_FLYING) != 0;
    int32_t eye_level = cell_height_level(own) + (flying ? 2 : 0);
    float lift = 0.7f;
    if (flying) lift += 2.0f;
    switch (cell_object_class(own)) {
    case 0x1000: lift += 3.0f; break;
    case 0x2000: lift += 2.0f; break;
    case 0x3000: lift += 3.0f; break;
    default: break;
    }
    los_eye_lift = lift;

    // 5. The attack gate.
    if (attack) {
        if ((type->combat_flags & COMBAT_FLAT_ONLY) && own.shape != 1) return 0;
        if (unit->ap < unit->ap_attack) return 0;
        if (alt_mode) return 0;
        if (!unit_has(*unit, UNIT_MAY_ACT)) return 0;
    }

    // 2. The scanned square.
    const int32_t lo = std::max(0, 16 - range);
    const int32_t hi = std::min(40, range + 24);
    const bool no_height_advantage =
        (attack && range == 1) || mode == SCAN_REACH || mode == SCAN_REACH_IN_SIGHT;

    // 6. Which cells are in range.
    bool found = false;
    int32_t target_i = -1, target_k = -1;
    for (int32_t i = lo; i <= hi; i++) {
        for (int32_t k = lo; k <= hi; k++) {
            SightCell& rc = sight_window[i][k];
            rc.air_seen = 0;
            rc.cell = 0;
            int32_t x, y;
            bool in = window_map_pos(ox, oy, k - WINDOW_CENTRE, i - WINDOW_CENTRE, &x, &y);
            // Shells cannot reach the unit's cell, its neighbours and the twelve cells
            // two steps away; the four diagonal corners of that square they can.
            if (in && shells && i >= 18 && i <= 22 && k >= 18 && k <= 22 &&
                !((i == 18 || i == 22) && (k == 18 || k == 22)))
                in = false;
            int32_t idx = 0, h = 0;
            if (in) {
                idx = y * map_width + x;
                h = cell_height_level(map_cells[idx]);
                int32_t dist = sight_ring_table[i][k] - range;
                if (no_height_advantage && dist > 0) dist = 100;
                in = within_range(dist, eye_level, h);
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
            if (mode == SCAN_SEE_CELL && idx == los_target_cell) {
                target_i = i;
                target_k = k;
            }
            if (!(i == WINDOW_CENTRE && k == WINDOW_CENTRE)) {
                uint8_t code = blocking_code(mc);
                if (code) rc.shape_code = code;
            }
            if (mode == SCAN_HIT_UNIT) {
                if ((mc.ground_unit != 0 && mc.ground_unit - 1 == los_target_unit) ||
                    (mc.air_unit != 0 && mc.air_unit - 1 == los_target_unit)) {
                    target_i = i;
                    target_k = k;
                } else {
                    rc.ground_seen = 0;
                }
            }
            if (mode == SCAN_AI_TARGETS) {
                auto qualifies = [&](uint8_t ref) {
                    if (!is_player_ref(ref)) return false;
                    const BattleUnit& t = battle_units[ref - 1];
                    if (t.slot_id == 0) return false;
                    if (unit_has(t, UNIT_IN_ENEMY_SIGHT)) return true;
                    return within_range(sight_ring_table[i][k] - unit->sight, eye_level, h);
                };
                if (qualifies(mc.ground_unit) || qualifies(mc.air_unit)) {
                    found = true;
                    if (k - 1 >= lo && sight_window[i][k - 1].cell != 0)
                        sight_window[i][k - 1].ground_seen = 1;
                    if (i - 1 >= lo && sight_window[i - 1][k].cell != 0)
                        sight_window[i - 1][k].ground_seen = 1;
                } else {
                    rc.ground_seen = 0;
                }
            } else {
                found = true;
            }
        }
    }

    // 7. Nothing in range: nothing is marked or counted.
    if (!found) return 0;

    // 9. The two questions end here.
    if (mode == SCAN_SEE_CELL) {
        if (target_i < 0) return 0;
        if (alt_mode) return 3;
        if (los_test_ray(target_k, target_i, 0)) return 3;
        return los_test_ray(target_k, target_i, 2) ? 1 : 0;
    }
    if (mode == SCAN_HIT_UNIT) {
        if (target_i < 0) return 0;
        if (shells) return 1;
        return los_test_ray(target_k, target_i, 0) ? 1 : 0;
    }

    // 8. and 10. The sight test, from the centre outwards.
    const bool sight_test = !shells && mode != SCAN_REACH && !(sight_family && alt_mode);
    if (sight_test) {
        auto test_cell = [&](int32_t i, int32_t k) {
            SightCell& rc = sight_window[i][k];
            rc.air_seen = 0;
            if (rc.ground_seen != 1) return;
            if (los_test_ray(k, i, 0)) return;
            const MapCell& mc = map_cells[rc.cell];
            if (mc.air_unit != 0 || mc.seen_player_units != 0) los_test_ray(k, i, 2);
        };
        auto test_row = [&](int32_t i) {
            for (int32_t k = WINDOW_CENTRE; k <= hi; k++) test_cell(i, k);
            for (int32_t k = WINDOW_CENTRE - 1; k >= lo; k--) test_cell(i, k);
        };
        for (int32_t i = WINDOW_CENTRE; i >= lo; i--) test_row(i);
        for (int32_t i = WINDOW_CENTRE + 1; i <= hi; i++) test_row(i);
    }

    // 11. A seen cell whose four edge neighbours are all unseen stays hidden.
    if (mode != SCAN_REACH && mode != SCAN_REACH_IN_SIGHT) {
        for (int32_t i = lo; i <= hi; i++) {
            for (int32_t k = lo; k <= hi; k++) {
                SightCell& rc = sight_window[i][k];
                if (!rc.ground_seen) continue;
                if (!seen_at(lo, hi, i, k - 1) && !seen_at(lo, hi, i, k + 1) && !seen_at(lo, hi, i - 1, k) &&
                    !seen_at(lo, hi, i + 1, k))
                    rc.ground_seen = 0;
            }
        }
    }

    // 12. The sight commit.
    uint8_t result = 0;
    if (mode == SCAN_SIGHT || from_cell) {
        flood_cell_count = 0;
        for (int32_t i = lo; i <= hi; i++) {
            for (int32_t k = lo; k <= hi; k++) {
                const SightCell& rc = sight_window[i][k];
                if (!rc.ground_seen && !rc.air_seen) continue;
                MapCell& mc = map_cells[rc.cell];
                if (!player) {
                    if (mc.seen_enemy == 0 && delta == 1) {
                        for (uint8_t ref : {mc.ground_unit, mc.air_unit})
                            if (is_player_ref(ref) && !unit_has(battle_units[ref - 1], UNIT_IN_ENEMY_SIGHT))
                                result = 1;
                    }
                    if (rc.ground_seen == 1) mc.seen_enemy = static_cast<uint8_t>(mc.seen_enemy + delta);
                    continue;
                }
                if (delta == 1) {
                    if (rc.ground_seen == 1 && is_other_side_ref(mc.ground_unit)) {
                        const BattleUnit& t = battle_units[mc.ground_unit - 1];
                        if (!unit_has(t, UNIT_VISIBLE) || unit_has(t, UNIT_SEE_UNIT_EVENT)) result = 1;
                    }
                    if (is_other_side_ref(mc.air_unit)) {
                        const BattleUnit& t = battle_units[mc.air_unit - 1];
                        if ((!unit_has(t, UNIT_VISIBLE) && mc.seen_player_units == 0) ||
                            unit_has(t, UNIT_SEE_UNIT_EVENT))
                            result = 1;
                    }
                }
                if (mc.marks & CELL_COMMIT_FLAG) continue;
                if (rc.ground_seen) {
                    if (delta == 1 && (mc.cell_flags & CELL_SEE_PLACE)) result = 1;
                    mc.seen_player_pending = static_cast<int8_t>(mc.seen_player_pending + delta);
                } else if (delta == -1) {
                    if (mc.seen_player_units > 0) mc.seen_player_units--;
                } else if (mc.seen_player_units == 0) {
                    mc.seen_player_units = 2;
                } else {
                    mc.seen_player_units = static_cast<uint8_t>(mc.seen_player_units + delta);
                }
                mc.marks |= CELL_EXPLORED_BEFORE;
                uint16_t cls = cell_object_class(mc);
                if (cls >= 0x1000 && cls <= 0x3000) los_flood_reveal(rc.cell, rc.ground_seen ? delta : 0);
            }
        }
        for (int32_t n = 0; n < flood_cell_count; n++) map_cells[flood_cells[n]].marks &= ~CELL_COMMIT_FLAG;
        return result;
    }

    // 13. Marking.
    if (mode >= SCAN_ATTACK && mode <= SCAN_REACH_IN_SIGHT) {
        target_cell_count = 0;
        for (int32_t i = lo; i <= hi; i++) {
            for (int32_t k = lo; k <= hi; k++) {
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
    return 0;
}

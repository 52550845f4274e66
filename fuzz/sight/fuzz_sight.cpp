// Sight, movement and routes over battle tables as a battle save may hold them: any
// cell contents, unit positions, references, types and flags.
#include "battle/movement.h"
#include "battle/sight.h"
#include "battle/state/view_entries.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Builds a battle from the input, in order: map size, uniform cells, cells overwritten whole, four
// unit types and up to eleven units. Then each unit in turn goes through the sight, path, target
// and movement routines, against the next unit and a cell from the input. All this works on the
// game's global tables, which are cleared first so that cells and units of the previous input do
// not carry over. Reader gives 0 once the input is used up, so a short input still builds a whole
// battle.
struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t byte() {
        if (n == 0) return 0;
        n--;
        return *p++;
    }
    uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader r{data, size};
    std::memset(map_cells, 0, sizeof map_cells);
    std::memset(battle_units, 0, sizeof battle_units);
    std::memset(unit_types, 0, sizeof unit_types);
    target_cell_count = air_target_cell_count = range_cell_count = 0;
    battle_view = battle_view_defaults();

    // The width is 8 to 140 and the height an even number from 8 to 110. When the two give more
    // cells than the table holds, the height is cut to the largest even number of rows that fits.
    map_width = 8 + r.byte() % 133;
    map_height = 2 * (4 + r.byte() % 52);
    if (map_width * map_height > MAP_CELL_CAPACITY) map_height = (MAP_CELL_CAPACITY / map_width) & ~1;
    const int cells = map_width * map_height;
    for (int n = 0; n < cells; n++) {
        map_cells[n].shape = 1;
        map_cells[n].height = 126;
    }
    // Cells given by the input: index, then the whole record.
    int given = r.byte();
    // The loop checks for the index and a whole record beforehand, because the memcpy bypasses the
    // end check in Reader.
    for (int g = 0; g < given && r.n >= sizeof(MapCell) + 2; g++) {
        int at = r.word() % cells;
        std::memcpy(&map_cells[at], r.p, sizeof(MapCell));
        r.p += sizeof(MapCell);
        r.n -= sizeof(MapCell);
    }
    for (int t = 0; t < 4; t++) {
        UnitType& ty = unit_types[t];
        ty.class_bits = r.byte();
        ty.combat_flags = r.byte();
        ty.ability = r.byte() % 17;
    }
    int units = r.byte() % 12;
    int slots[12];
    for (int u = 0; u < units; u++) {
        // Two units may draw the same slot. The later one then replaces the record, while the cell
        // the earlier one was entered in goes on naming that slot.
        int slot = r.byte() % BATTLE_UNIT_SLOTS;
        slots[u] = slot;
        BattleUnit& b = battle_units[slot];
        // A first byte of 250 to 255 takes an unreduced word instead, so types beyond the four
        // filled above and places off the map occur too.
        b.type = r.byte() < 250 ? r.byte() % 4 : r.word();
        b.col = r.byte() < 250 ? r.byte() % map_width : r.word();
        b.row = r.byte() < 250 ? r.byte() % map_height : r.word();
        b.cell = static_cast<uint16_t>(b.row * map_width + b.col);
        b.flags = static_cast<uint32_t>(r.word()) << 8 | r.byte();
        b.class_bits = r.byte();
        b.sight = r.byte();
        b.weapon_range = r.byte();
        b.ap = r.byte();
        b.ap_step = r.byte();
        b.ap_attack = r.byte();
        b.slot_id = static_cast<uint8_t>(slot + 1);
        // Only a unit on the map is entered in its cell. Cells copied from the input may still
        // name units that were not placed.
        if (b.col < map_width && b.row < map_height) {
            MapCell& c = map_cells[b.cell];
            (b.class_bits & CLASS_FLYING ? c.air_unit : c.ground_unit) = b.slot_id;
        }
    }

    int32_t path_cells[PATH_MAX_CELLS], path_costs[PATH_MAX_CELLS];
    int32_t route[64];
    uint8_t found[99];
    for (int u = 0; u < units; u++) {
        int s = slots[u];
        // The last unit is paired with the first, and a single unit with itself.
        int other = slots[(u + 1) % units];
        int range = static_cast<int8_t>(r.byte());
        int delta = static_cast<int>(r.byte() % 3) - 1;
        int target = r.word() % cells;
        for (int mode = 1; mode <= 7; mode++) {
            los_target_cell = target;
            los_target_unit = other;
            los_scan_window(s, range, delta, mode);
            if (mode >= 2 && mode <= 5) los_clear_target_marks();
        }
        // In this mode the first argument is a cell, not a unit slot as in the scans above.
        los_scan_window(target, range, 0, SCAN_SIGHT_FROM_CELL);
        los_commit_visibility();
        los_can_fire_at(s, other);
        path_clear_range_marks();
        path_compute_range(s);
        path_trace_to_cell(target, path_cells, path_costs, s);
        path_find_farthest_on_route(target, s, other, 1 + (r.byte() & 1));
        path_find_route_to_target(s, r.byte() & 1 ? other : target, 1 + r.byte() % 4, route, 64);
        path_count_steps_between(s, other, route_grid);
        combat_list_targets(s, range, 1 + r.byte() % 7, found, other);
        combat_list_targets_from(s, target, range, 1 + r.byte() % 7, found, s);
        move_mark_nearby_units(s);
        move_clear_nearby_marks();
        if (u == 0) path_step_toward_cell(target, s, -1, 1 + (r.byte() & 1));
    }
    los_clear_target_marks();
    path_clear_range_marks();
    return 0;
}

// The battle events over any mission file: its text, the event record, the phase,
// the army and the units already on the map.
#include "battle/events.h"
#include "campaign/state/records.h"
#include "fuzz/combat/fuzz_combat_world.h"

#include <map>

using fuzzcombat::Reader;

// Sets up a map, four unit types, an army and some placed units, then runs one event of mission
// M99 and removes it by its section. Types are filled before units, which copy their class bits,
// and the records are reset before the army flags are written. The mission file takes all the
// input that is left, so its read must stay the last one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzmap::start_once();
    Reader r{data, size};
    fuzzcombat::stepping_view();
    fuzzcombat::flat_map(8 + r.byte() % 40, 2 * (4 + r.byte() % 40));
    std::memset(unit_types, 0, sizeof unit_types);
    for (int t = 0; t < 4; ++t) {
        unit_types[t].class_bits = r.byte();
        unit_types[t].strength_max = r.byte();
        unit_types[t].sight = r.byte() % 12;
        unit_types[t].exp_t1 = r.byte();
        unit_types[t].exp_t2 = r.word();
        std::strcpy(unit_types[t].name, "Fuzz");
    }
    campaign_reset_records();
    const int army = r.byte() % (ARMY_UNIT_COUNT + 1);
    for (int i = 0; i < army; ++i) army_units[i].flags = r.byte() & 3;
    for (int i = r.byte() % 12; i > 0; --i) {
        const int slot = r.byte() % BATTLE_UNIT_SLOTS;
        BattleUnit& u = battle_units[slot];
        // The cell is drawn first and split afterwards, so the three always agree: on a map 8
        // wide, cell 19 is column 3, row 2.
        u.cell = static_cast<uint16_t>(r.word() % (map_width * map_height));
        u.col = static_cast<uint16_t>(u.cell % map_width);
        u.row = static_cast<uint16_t>(u.cell / map_width);
        u.type = static_cast<uint16_t>(r.byte() % 4);
        u.class_bits = unit_types[u.type].class_bits;
        u.slot_id = static_cast<uint8_t>(slot + 1);
        (u.class_bits & CLASS_FLYING ? map_cells[u.cell].air_unit : map_cells[u.cell].ground_unit) =
            u.slot_id;
    }
    BattleEvent e{};
    r.fill(&e, sizeof e);
    // The count may reach the table's full size, though only the first four records take input.
    battle_event_count = r.byte() % (BATTLE_EVENT_MAX + 1);
    r.fill(battle_events, sizeof(BattleEvent) * 4);
    mission_objective_count = r.byte() % (MISSION_OBJECTIVE_MAX + 1);
    r.fill(mission_objectives, sizeof(MissionObjective) * 2);
    const int32_t phase = 1 + r.byte() % 3, no_sight = r.byte() & 1;
    std::map<std::string, std::string> texts;
    texts["EV99_01"] = r.bytes(r.word() % 3000);
    fuzzmap::write_archive("TEXTS", texts);
    fuzzmap::write_archive("COMMON", {{"M99.DEF", r.bytes(r.n)}});
    int32_t col = 0, row = 0;
    // Runs the event again while it asks for a view move, with col and row carried over, three
    // times at most.
    for (int run = 0; run < 3 && event_run(&e, "M99", &col, &row, no_sight, phase) == EVENT_MOVE_VIEW;
         ++run) {
    }
    event_remove(e.section);
    return 0;
}

// The attacks on a unit and on a cell over what a battle save and the data files may
// hold: any unit records and unit types (with the loader's terminated names), wall,
// bridge and special-object pieces and kinds, and muzzle, impact and projectile
// pictures of any bytes.
#include "battle/attack.h"
#include "fuzz/combat/fuzz_combat_world.h"
#include "gamedata/loaders.h"

#include <map>

using fuzzcombat::Reader;

namespace {

// Builds a small battle from the input, then drives a unit attack and a cell attack through their
// phases. One Reader feeds every stage in a fixed order, so a byte more or less taken early shifts
// all that follows. The flat map has to come first: it clears the cells and units, and its width
// and height bound the cells that pieces and units write to. Both attacks run on the same world,
// so the second starts from what the first left behind.
enum { TYPES = 4, UNITS = 10, CALLS_MAX = 3000 };

// Raw input can fill a name to its last byte, so that byte is zeroed to make string reads stop
// inside the array.
void terminate_names(UnitType& t) {
    t.name[sizeof t.name - 1] = 0;
    for (WeaponPictures& w : t.weapons) {
        w.muzzle[sizeof w.muzzle - 1] = 0;
        w.fire_anim[sizeof w.fire_anim - 1] = 0;
        w.impact[sizeof w.impact - 1] = 0;
    }
    t.projectile[sizeof t.projectile - 1] = 0;
    t.death_anim[sizeof t.death_anim - 1] = 0;
    t.morph_anim[sizeof t.morph_anim - 1] = 0;
}

void pictures(Reader& r) {
    std::map<std::string, std::string> common;
    common["MZ_F.PNM"] = r.bytes(r.word() % 2048);
    common["IM_F.PNM"] = r.bytes(r.word() % 2048);
    common["MOST_END.PNM"] = r.bytes(r.word() % 2048);
    const std::string projectile = r.bytes(r.byte() < 200 ? 441 : r.word() % 1024);
    // One picture serves all sixteen entries, PF0F to PFFF. Looping over a std::string leaves out
    // the literal's closing zero, which would add a seventeenth name.
    for (char h : std::string("0123456789ABCDEF")) common[std::string("PF") + h + "F"] = projectile;
    fuzzmap::write_archive("COMMON", common);
}

void types(Reader& r) {
    std::memset(unit_types, 0, sizeof unit_types);
    for (int t = 0; t < TYPES; ++t) {
        UnitType& u = unit_types[t];
        r.fill(&u, sizeof u);
        terminate_names(u);
        // Mostly the pictures the archive holds, so their steps run.
        const uint8_t names = r.byte();
        for (WeaponPictures& w : u.weapons) {
            if (names & 1) std::strcpy(w.muzzle, "MZ_F");
            if (names & 2) std::strcpy(w.impact, "IM_F");
        }
        if (names & 4) std::strcpy(u.projectile, "PF_F");
        // Brings the parameter under TYPES, the number of unit types filled here; without bit 8 it
        // keeps its raw value.
        if (names & 8) u.destruction_param %= TYPES;
    }
}

void pieces(Reader& r) {
    r.fill(wall_kinds, sizeof wall_kinds);
    r.fill(bridge_kinds, sizeof bridge_kinds);
    r.fill(special_object_kinds, sizeof(SpecialObjectKind) * 2);
    special_object_count = r.byte() % 3;
    map_wall_piece_count = r.byte() % 3;
    r.fill(map_wall_pieces, sizeof(WallPiece) * 2);
    map_bridge_tile_count = r.byte() % 3;
    r.fill(map_bridge_tiles, sizeof(BridgeTile) * 2);
    map_special_object_count = r.byte() % 3;
    r.fill(map_special_objects, sizeof(MapSpecialObject) * 2);
    int given = r.byte() % 32;
    for (int g = 0; g < given; ++g) {
        MapCell& c = map_cells[r.word() % (map_width * map_height)];
        c.object = r.word();
        c.tile = r.word();
        c.object_strength = r.byte();
        c.shape = r.byte();
        c.height = r.byte();
        c.marks = r.byte();
    }
}

void units(Reader& r, int* slots) {
    for (int i = 0; i < UNITS; ++i) {
        int slot = r.byte() % BATTLE_UNIT_SLOTS;
        slots[i] = slot;
        BattleUnit& u = battle_units[slot];
        r.fill(&u, BATTLE_UNIT_SAVED_BYTES);
        u.name[sizeof u.name - 1] = 0;
        // About nine records in ten get a type and place that exist: on a map 8 wide, row 2 and
        // column 3 give cell 19. The others keep raw values, so the cell is tested below before
        // the map is written.
        if (r.byte() < 230) {
            u.type = static_cast<uint16_t>(u.type % TYPES);
            u.col = static_cast<uint16_t>(u.col % map_width);
            u.row = static_cast<uint16_t>(u.row % map_height);
            u.cell = static_cast<uint16_t>(u.row * map_width + u.col);
        }
        // Set after the fill, which may overwrite it; ids are one above the slot, leaving 0 in a
        // map cell to mean no unit.
        u.slot_id = static_cast<uint8_t>(slot + 1);
        if (u.cell < map_width * map_height) {
            MapCell& c = map_cells[u.cell];
            (u.class_bits & CLASS_FLYING ? c.air_unit : c.ground_unit) = u.slot_id;
        }
    }
}

// Calls the step until it answers ATTACK_NONE, feeding each phase into the next. Finished one-shot
// animations give up their slots only in advance_slots, hence the tick after each call; CALLS_MAX
// ends an attack that never finishes.
template <class Step> void run(Step step) {
    attack_phase = ATTACK_SET_UP;
    for (int calls = 0; calls < CALLS_MAX && attack_phase != ATTACK_NONE; ++calls) {
        attack_phase = step();
        fuzzcombat::advance_slots();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzmap::start_once();
    Reader r{data, size};
    fuzzcombat::stepping_view();
    fuzzcombat::flat_map(8 + r.byte() % 24, 2 * (4 + r.byte() % 20));
    attack_clear_pictures();
    pictures(r);
    types(r);
    pieces(r);
    int slots[UNITS];
    units(r, slots);
    const int attacker = slots[0], target = slots[1];
    // Two draws may land on the same slot, and an exhausted input gives slot 0 each time; the unit
    // attack is then skipped.
    if (attacker != target) run([&] { return combat_attack_unit(attacker, target, 0, 0); });
    const int cell = r.word() % (map_width * map_height);
    if (battle_units[attacker].slot_id != 0) run([&] { return combat_attack_cell(attacker, cell, 0, 0); });
    return 0;
}

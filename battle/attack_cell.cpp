// One unit's attack on a wall piece, a bridge piece or a special object.
#include "battle/attack.h"
#include "battle/attack_steps.h"
#include "battle/combat.h"
#include "battle/combat_sounds.h"
#include "battle/grid.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "gamedata/loaders.h"
#include "platform/rng.h"

#include <cstring>

namespace {

enum {
    CLIP_MARGIN_X = 120,
    CLIP_MARGIN_Y = 72,
    // An indirect shot from this path distance up waits as an unseen shell; a closer one goes
    // straight to the impact.
    NEAR_DISTANCE = 4,
    SHELL_WAIT_INDIRECT = 50,
    // Each draw is 0 to 9, so an attack value 9 or more below the defence can't hit, and one 10 or
    // more above it can't miss.
    DRAW_SPREAD = 10,    // of the attack's and the defence's draws
    BROKEN_PERCENT = 50, // a wall shows its broken picture from half its durability down
    BRIDGE_IMPACTS = 3,  // impact pictures on a destroyed bridge
    BRIDGE_CELLS_MAX = 400,
};

// The piece on the cell and its kind's values; found is false for a class the attack
// does not handle or a piece that no list of the map holds.
struct Piece {
    bool found = false;
    bool wall = false, bridge = false;
    int defence = 0, durability = 0, destroy_sound = 0;
};

// Checks both the map's own size and the fixed array. A map width of 0 makes every cell invalid,
// so the divisions by map_width in bridge_neighbour are reached only with a real width.
bool valid_cell(int cell) {
    return cell >= 0 && cell < map_width * map_height && cell < MAP_CELL_CAPACITY;
}

// Takes upper-case digits only; any other character gives -1, which find_piece treats as no kind.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Piece find_piece(int cell) {
    Piece p;
    const MapCell& c = map_cells[cell];
    const uint16_t cls = c.object & OBJECT_CLASS_MASK, frame = c.object & OBJECT_PICTURE_MASK;
    if (cls >= OBJECT_WALL_FIRST && cls <= OBJECT_WALL_LAST) {
        for (int32_t k = 0; k < map_wall_piece_count && k < MAP_WALL_PIECES_MAX; ++k) {
            const WallPiece& w = map_wall_pieces[k];
            // Either picture identifies the piece, so a wall already showing its broken picture
            // can be attacked again.
            if (w.intact_object != frame && w.broken_object != frame) continue;
            int kind = hex_digit(w.name[3]);
            if (kind < 0 || kind >= WALL_KIND_COUNT) return p;
            p = {true,
                 true,
                 false,
                 wall_kinds[kind].defence,
                 wall_kinds[kind].durability,
                 wall_kinds[kind].destroy_sound};
            return p;
        }
    } else if (cls == OBJECT_BRIDGE) {
        for (int32_t k = 0; k < map_bridge_tile_count && k < MAP_TILE_NAMES_MAX; ++k) {
            const BridgeTile& b = map_bridge_tiles[k];
            // A bridge piece is recognised by the cell's ground tile; the object word tells only
            // the class.
            if (b.intact_tile != c.tile) continue;
            int kind = b.name[4] - 'A';
            if (kind < 0 || kind >= BRIDGE_KIND_COUNT) return p;
            p = {true,
                 false,
                 true,
                 bridge_kinds[kind].defence,
                 bridge_kinds[kind].durability,
                 bridge_kinds[kind].destroy_sound};
            return p;
        }
    } else if (cls == OBJECT_SPECIAL) {
        for (int32_t k = 0; k < map_special_object_count && k < MAP_OBJECT_PICTURES_MAX; ++k) {
            const MapSpecialObject& s = map_special_objects[k];
            if (s.intact_object != frame) continue;
            // The kind comes with the map, so it is held against the loaded count and the table's
            // size before it is used as an index.
            if (s.kind >= special_object_count || s.kind >= SPECIAL_OBJECT_MAX) return p;
            const SpecialObjectKind& kind = special_object_kinds[s.kind];
            p = {true, false, false, kind.defence, kind.durability, kind.destroy_sound};
            return p;
        }
    }
    return p;
}

// A neighbour of a bridge cell that continues the bridge, or -1 (also at the map's edge).
int bridge_neighbour(int cell, int dcol_even, int dcol_odd, int drow) {
    // Rows are staggered, so the column step depends on the row's parity. From column 5 of row 4,
    // south-west is column 5 and south-east column 6 of row 5; from column 5 of row 5 they are
    // columns 4 and 5 of row 6.
    const int col = cell % map_width, row = cell / map_width;
    const int c = col + ((row & 1) == 0 ? dcol_even : dcol_odd), r = row + drow;
    if (c < 0 || c >= map_width || r < 0 || r >= map_height) return -1;
    const int n = r * map_width + c;
    return (map_cells[n].object & OBJECT_CLASS_MASK) == OBJECT_BRIDGE ? n : -1;
}
int bridge_sw(int cell) {
    return bridge_neighbour(cell, 0, -1, 1);
}
int bridge_se(int cell) {
    return bridge_neighbour(cell, 1, 0, 1);
}
int bridge_ne(int cell) {
    return bridge_neighbour(cell, 1, 0, -1);
}
int bridge_nw(int cell) {
    return bridge_neighbour(cell, 0, -1, -1);
}

// The bridge's cells from the hit cell: to its last cell toward the south-west, then
// the south-east; from there every cell toward the north-east, then toward the
// north-west. The lowest cell comes first.
int list_bridge_cells(int cell, int* out) {
    // Each walk moves one row a step, so it ends within the map's rows.
    for (int next; (next = bridge_sw(cell)) >= 0;) cell = next;
    // Starts where the south-west walk ended; for a bridge running along one diagonal, one of the
    // two loops does nothing.
    for (int next; (next = bridge_se(cell)) >= 0;) cell = next;
    int n = 0;
    out[n++] = cell;
    for (int next; n < BRIDGE_CELLS_MAX && (next = bridge_ne(cell)) >= 0;) out[n++] = cell = next;
    for (int next; n < BRIDGE_CELLS_MAX && (next = bridge_nw(cell)) >= 0;) out[n++] = cell = next;
    return n;
}

struct CellAttack {
    int attacker, cell;
    int32_t col, row;
};

// The cells the impact picture shows on, and whether the bridge went.
int impact_cells[BRIDGE_IMPACTS];
int impact_cell_count = 0;
// Set afresh by each resolve and read by impact_picture later in the same call.
bool bridge_destroyed = false;

// Chooses how the shot travels. With a projectile the next phase is left to
// attack_start_projectile; without one, a near or direct shot resolves in this same call.
void shot(const CellAttack& a) {
    const UnitType& t = battle_unit_type(battle_units[a.attacker]);
    if (t.projectile_flags & (1u << TARGET_CLASS_1)) {
        attack_start_projectile(a.attacker);
        return;
    }
    if ((t.combat_flags & COMBAT_FLAG_INDIRECT) &&
        path_measure_distance(battle_units[a.attacker].cell, a.cell) >= NEAR_DISTANCE) {
        attack_phase = ATTACK_UNSEEN_SHELL;
        attack_state.wait_frames = SHELL_WAIT_INDIRECT;
        return;
    }
    attack_phase = ATTACK_IMPACT;
}

// Draws attack against defence and applies the margin to the piece's strength. The cell's object
// word stays untouched: its new value goes to cell_object_after_attack, because find_piece must
// still recognise the piece on the calls up to the finish.
void resolve(const CellAttack& a, const Piece& p) {
    MapCell& c = map_cells[a.cell];
    const int attack =
        combat_get_attack(a.attacker, TARGET_CLASS_OBJECT) + static_cast<int>(rng_below(DRAW_SPREAD));
    const int defence = p.defence + static_cast<int>(rng_below(DRAW_SPREAD));
    attack_phase = ATTACK_IMPACT_PICTURE;
    bridge_destroyed = false;
    impact_cells[0] = a.cell;
    impact_cell_count = 1;
    // A tie is a miss. With 30 + 4 against 25 + 9 nothing changes, but the impact picture still
    // plays on the cell.
    if (attack <= defence) {
        combat_sounds.sound_play_weapon(a.attacker, a.cell, -1, SHOT_MISS, a.col, a.row);
        return;
    }
    combat_sounds.sound_play_weapon(a.attacker, a.cell, -1, SHOT_HIT, a.col, a.row);
    const int m = attack - defence, h = c.object_strength;
    // A kind of no durability has no half to break at.
    if (p.wall && p.durability > 0 && (h - m) * 100 / p.durability <= BROKEN_PERCENT) {
        const uint16_t frame = c.object & OBJECT_PICTURE_MASK;
        for (int32_t k = 0; k < map_wall_piece_count && k < MAP_WALL_PIECES_MAX; ++k)
            if (map_wall_pieces[k].intact_object == frame) {
                // Keeps the class bits, so the cell remains a wall of the same class with another
                // picture.
                cell_object_after_attack =
                    static_cast<uint16_t>((c.object & OBJECT_CLASS_MASK) | map_wall_pieces[k].broken_object);
                break;
            }
    }
    static int bridge[BRIDGE_CELLS_MAX];
    // The margin is at least 1 here, so what is left is always less than before; a margin equal to
    // the strength destroys.
    if (h > m) {
        combat_sounds.sound_play_table_sound(p.destroy_sound, a.cell, a.col, a.row, 1);
        const uint8_t left = static_cast<uint8_t>(h - m);
        if (p.bridge) {
            int n = list_bridge_cells(a.cell, bridge);
            // The whole bridge shares one strength, so damage adds up wherever along it the hits
            // land.
            for (int i = 0; i < n; ++i) map_cells[bridge[i]].object_strength = left;
        } else {
            c.object_strength = left;
        }
        return;
    }
    combat_sounds.sound_play_table_sound(p.destroy_sound, a.cell, a.col, a.row, 2);
    c.object_strength = 0;
    cell_object_after_attack = 0;
    if (!p.bridge) return;
    bridge_destroyed = true;
    int n = list_bridge_cells(a.cell, bridge);
    impact_cell_count = 0;
    // Takes the first explored cells counted from the bridge's low end, which need not include the
    // hit cell. When none is explored the count stays 0 and no picture starts.
    for (int i = 0; i < n && impact_cell_count < BRIDGE_IMPACTS; ++i)
        if (map_cells[bridge[i]].marks & CELL_EXPLORED) impact_cells[impact_cell_count++] = bridge[i];
}

void impact_picture(const CellAttack& a) {
    AttackState& s = attack_state;
    s.anim_slot = -1;
    attack_phase = ATTACK_FINISH;
    // One byte longer than the field, so a name that fills it completely still ends in a zero.
    char name[sizeof(WeaponPictures::impact) + 1] = {};
    if (bridge_destroyed)
        std::memcpy(name, "MOST_END", 8);
    else
        std::memcpy(name, battle_unit_type(battle_units[a.attacker]).weapons[TARGET_CLASS_1].impact,
                    sizeof(WeaponPictures::impact));
    // Each start overwrites anim_slot, so the finish waits on the last picture only.
    for (int i = 0; i < impact_cell_count; ++i) s.anim_slot = attack_start_picture(name, impact_cells[i], 0);
}

void finish(const CellAttack& a) {
    // The phase stays at ATTACK_FINISH until the impact is over, so the next frame's call comes
    // back here.
    if (!attack_impact_done()) return;
    attack_phase = ATTACK_NONE;
    battle_view.render_erase_units();
    battle_view.render_restore_anim_slots();
    battle_view.unitgfx_load(a.attacker, 0);
    battle_units[a.attacker].flags |= UNIT_DRAWN;
    attack_draw_after_impact(a.col, a.row);
}

} // namespace

uint32_t combat_attack_cell(int attacker, int cell, int32_t origin_col, int32_t origin_row) {
    if (attacker < 0 || attacker >= BATTLE_UNIT_SLOTS || !valid_cell(cell)) {
        attack_phase = ATTACK_NONE;
        return attack_phase;
    }
    // Looked up again on every call. If the cell stopped holding a known piece in mid-sequence,
    // the attack would end at once, without the redraw in finish.
    const Piece piece = find_piece(cell);
    if (!piece.found) {
        attack_phase = ATTACK_NONE;
        return attack_phase;
    }
    const CellAttack a{attacker, cell, origin_col, origin_row};
    if (attack_phase == ATTACK_SET_UP) {
        // Only the set-up pays, so the cost falls once however many frames the attack lasts.
        attack_pay(attacker);
        const AttackClip clip{CLIP_MARGIN_X, static_cast<int32_t>(view_geometry.view_width) + CLIP_MARGIN_X,
                              CLIP_MARGIN_Y, static_cast<int32_t>(view_geometry.view_height) + CLIP_MARGIN_Y};
        attack_aim_at(attacker, attack_cell_aim_point(cell), cell, false, clip, origin_col, origin_row);
    }
    if (attack_phase == ATTACK_TURNING) attack_step_turning(attacker, origin_col, origin_row);
    if (attack_phase == ATTACK_FIRE_ANIMATION) {
        // The shot looks and sounds like one at TARGET_CLASS_1, while resolve takes its strength
        // from TARGET_CLASS_OBJECT. A unit with no attack value for the former fires without the
        // sound.
        const bool sound = combat_get_attack(attacker, TARGET_CLASS_1) != 0;
        attack_step_fire_animation(attacker, TARGET_CLASS_1, sound, cell, -1, origin_col, origin_row);
    }
    if (attack_phase == ATTACK_MUZZLE_FLASH) attack_step_muzzle_flash(attacker, TARGET_CLASS_1);
    if (attack_phase == ATTACK_SHOT) shot(a);
    if (attack_phase == ATTACK_UNSEEN_SHELL) attack_step_unseen_shell();
    if (attack_phase == ATTACK_FLIGHT) attack_step_flight();
    // The outcome is drawn only now, after any flight or wait, and the impact picture starts in
    // the same call.
    if (attack_phase == ATTACK_IMPACT) resolve(a, piece);
    if (attack_phase == ATTACK_IMPACT_PICTURE) impact_picture(a);
    if (attack_phase == ATTACK_FINISH) finish(a);
    return attack_phase;
}

/*
 * Draws the right and middle parts of the bottom bar: a unit's card, the object on a cell, or the
 * action buttons, with a status line on what a move to the pointer's cell would leave.
 * panel_draw_bottom_bar restores the background, then chooses what to draw from the mode and
 * target. It also stores the selected unit in panel_selected_unit, from which the button callbacks
 * read. panel_buttons_dirty asks for the buttons to be drawn again and is cleared once that is
 * done.
 */
#include "battleview/bar_bottom.h"

#include "battle/movement.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battleview/bar_card.h"
#include "battleview/bar_state.h"
#include "gamedata/loaders.h"
#include "platform/buffers.h"
#include "platform/lzw.h"
#include "platform/pointer.h"
#include "platform/ui_button.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

// Kept outside the draw call because the button callbacks take no unit argument.
int32_t panel_selected_unit = -1;

namespace {

enum : uint8_t { STATUS_COLOUR = 232, OBJECT_NAME_COLOUR = 232, OBJECT_TEXT_COLOUR = 234 };
enum {
    STATUS_X = 234,
    STATUS_Y = 77,
    STATUS_W = 173,
    STATUS_H = 23,
    STATUS_TEXT_W = 172,
    MIDDLE_BUTTONS_END = 406, // the panel buttons left of it are the middle part's
    TEXT_NO_ROUTE = 17,
    TEXT_AP_LEFT = 18,
    TEXT_ATTACKS_LEFT = 19,
    TEXT_CONDITION = 20,
    TEXT_DEFENCE = 21,
    TEXT_EXIT = 53,
};

// Filled anew by each route trace for the status line; nothing in them is kept for a later call.
int32_t path_cells[PATH_MAX_CELLS];
int32_t path_costs[PATH_MAX_CELLS];

bool unit_in_use(int32_t unit) {
    return unit >= 0 && unit < BATTLE_UNIT_SLOTS && battle_units[unit].slot_id != 0;
}
bool cell_on_map(int32_t cell) {
    return cell >= 0 && cell < map_width * map_height && cell < MAP_CELL_CAPACITY;
}

int32_t selected_ability_ap() {
    return unit_in_use(panel_selected_unit) ? battle_unit_type(battle_units[panel_selected_unit]).ability_ap
                                            : 0;
}
int32_t selected_ap_max() {
    return unit_in_use(panel_selected_unit) ? battle_units[panel_selected_unit].ap_max : 0;
}

// The table is static because its address is handed over and must stay valid after the return.
void connect_buttons() {
    static const ActionButtonServices services = {bar_picture, BAR_HEIGHT, selected_ability_ap,
                                                  selected_ap_max};
    ui_set_action_services(&services);
}

void restore_middle() {
    panel_restore_rect(BAR_MIDDLE_X, 0, BAR_MIDDLE_WIDTH, BAR_HEIGHT);
}

// The plate is kept packed: unpacked into the scratch area each time it is drawn.
void draw_button_plate() {
    const InterfacePicture& p = interface_pictures[PIC_LISTA_0B];
    if (!p.data || p.size <= 0) return;
    const int32_t n = lzw_unpack(p.data, uint32_t(p.size), scratch_buffer, SCRATCH_BUFFER_SIZE);
    // Any other unpacked size would not fit the plate's width and height, so nothing is drawn.
    if (n != BAR_PLATE_WIDTH * BAR_PLATE_HEIGHT) return;
    bar_put_picture(BAR_PLATE_X, BAR_PLATE_Y, scratch_buffer, BAR_PLATE_WIDTH, BAR_PLATE_HEIGHT, false);
}

// With middle_only, buttons from x 406 on are left out, since the unit card or object text takes
// that place.
void draw_buttons(bool middle_only) {
    connect_buttons();
    const int32_t count =
        panel_button_count < 0 ? 0 : std::min(panel_button_count, int32_t(PANEL_BUTTON_SLOTS));
    for (int32_t i = 0; i < count; ++i)
        if (!middle_only || panel_buttons[i].x < MIDDLE_BUTTONS_END)
            ui_draw_action_button(&panel_buttons[i], &panel_button_images);
    panel_buttons_dirty = 0;
}

// ---- the object under the pointer ----

void object_line(int32_t y, const char* label, int32_t value, bool percent) {
    char s[96];
    std::snprintf(s, sizeof s, percent ? "%s \x01%c%d%%" : "%s \x01%c%d", label, char(OBJECT_NAME_COLOUR),
                  int(value));
    bar_text(417, y, s, OBJECT_TEXT_COLOUR);
}

// Condition in percent of the kind's strength: at least 1 while anything is left;
// a kind of no strength shows 0.
int32_t condition(uint8_t left, int32_t strength) {
    // 30 left of 40 gives 75; 1 left of 250 would round down to 0 and is shown as 1, so that 0
    // means destroyed for a kind that has strength.
    if (strength <= 0) return left > 0 ? 1 : 0;
    const int32_t c = left * 100 / strength;
    return left > 0 && c < 1 ? 1 : c;
}

void describe(const char* name, uint8_t defence, uint8_t left, int32_t strength) {
    char s[KIND_NAME_SIZE + 1];
    // The precision stops the read at KIND_NAME_SIZE, so a name filling its whole field needs no
    // terminator.
    std::snprintf(s, sizeof s, "%.*s", int(KIND_NAME_SIZE), name);
    bar_text(411, 26, s, OBJECT_NAME_COLOUR);
    object_line(42, other_texts[TEXT_CONDITION], condition(left, strength), true);
    object_line(58, other_texts[TEXT_DEFENCE], defence, false);
}

// The kind of the object from the map's lists; a kind the game has not loaded
// draws nothing.
void draw_object(int32_t cell, int32_t pointer_cell) {
    const MapCell& c = map_cells[cell];
    // Tested before the object class, so an objective cell shows the exit text whatever stands on
    // it.
    if (c.cell_flags & CELL_OBJECTIVE) {
        bar_text_centred(411, 50, 154, other_texts[TEXT_EXIT], OBJECT_NAME_COLOUR);
        return;
    }
    const uint16_t cls = c.object & OBJECT_CLASS_MASK, frame = c.object & OBJECT_PICTURE_MASK;
    if (cls == OBJECT_BRIDGE) {
        for (int32_t k = 0; k < map_bridge_tile_count && k < MAP_TILE_NAMES_MAX; ++k) {
            // A bridge is recognised by the cell's ground tile, not by its object picture. The
            // fifth letter of the tile name picks the kind in either case: 'C' or 'c' gives 2.
            if (map_bridge_tiles[k].intact_tile != c.tile) continue;
            const int32_t kind = std::toupper(uint8_t(map_bridge_tiles[k].name[4])) - 'A';
            if (kind < 0 || kind >= BRIDGE_KIND_COUNT) return;
            const BridgeKind& b = bridge_kinds[kind];
            describe(b.name, b.defence, c.object_strength, b.durability);
            return;
        }
        return;
    }
    if (cls == OBJECT_SPECIAL) {
        // Special objects are described only while the pointer's cell is attackable, and that cell
        // may differ from the one drawn.
        if (!cell_on_map(pointer_cell) || !(map_cells[pointer_cell].cell_flags & CELL_ATTACKABLE)) return;
        for (int32_t k = 0; k < map_special_object_count && k < MAP_OBJECT_PICTURES_MAX; ++k) {
            if (map_special_objects[k].intact_object != frame) continue;
            const int32_t kind = map_special_objects[k].kind;
            if (kind >= special_object_count || kind >= SPECIAL_OBJECT_MAX) return;
            const SpecialObjectKind& s = special_object_kinds[kind];
            describe(s.name, s.defence, c.object_strength, s.durability);
            return;
        }
        return;
    }
    // Every class not handled above is looked up as a wall. The broken picture matches too, so a
    // breached piece is still named; the fourth character of its name is the kind's digit, '2'
    // giving 2.
    for (int32_t k = 0; k < map_wall_piece_count && k < MAP_WALL_PIECES_MAX; ++k) {
        const WallPiece& w = map_wall_pieces[k];
        if (w.intact_object != frame && w.broken_object != frame) continue;
        const int32_t kind = w.name[3] - '0';
        if (kind < 0 || kind >= WALL_KIND_COUNT) return;
        const WallKind& wk = wall_kinds[kind];
        describe(wk.name, wk.defence, c.object_strength, wk.durability);
        return;
    }
}

} // namespace

// The no-route text stands unless the cell is marked in range and a route is traced, so the range
// marks must be those of the selected unit. middle_restored saves restoring a background the
// caller has just restored.
void panel_draw_status_line(int32_t pointer_cell, int32_t selected, bool middle_restored) {
    if (!middle_restored) panel_restore_rect(STATUS_X, STATUS_Y, STATUS_W, STATUS_H);
    char s[128];
    std::snprintf(s, sizeof s, "%s", other_texts[TEXT_NO_ROUTE]);
    if (unit_in_use(selected) && cell_on_map(pointer_cell) &&
        (map_cells[pointer_cell].marks & CELL_IN_RANGE)) {
        const int32_t n = path_trace_to_cell(pointer_cell, path_cells, path_costs, selected);
        // n is itself used as an index into path_costs, so n equal to PATH_MAX_CELLS would read
        // past the end.
        if (n > 0 && n < PATH_MAX_CELLS) {
            const BattleUnit& u = battle_units[selected];
            const int32_t left = u.ap - path_costs[n];
            // With 10 points, a route costing 4 and attacks costing 3, 6 points are left for 2
            // attacks. An attack cost of 0 shows 0 instead of dividing by it.
            int32_t attacks = u.ap_attack > 0 && left > 0 ? left / u.ap_attack : 0;
            if (battle_unit_type(u).ability == ABILITY_SURE_SHOT) attacks = std::min(attacks, 1);
            std::snprintf(s, sizeof s, "%s %d / %s %d", other_texts[TEXT_AP_LEFT], int(left),
                          other_texts[TEXT_ATTACKS_LEFT], int(attacks));
        }
    }
    bar_text_centred(STATUS_X, STATUS_Y, STATUS_TEXT_W, s, STATUS_COLOUR);
}

// target depends on the mode: slot + 1 for BOTTOM_BAR_UNIT, with 0 for no unit, and a cell index
// for BOTTOM_BAR_CELL.
void panel_draw_bottom_bar(int32_t target, int32_t mode, int32_t pointer_cell, int32_t selected) {
    panel_selected_unit = selected;
    panel_restore_rect(BAR_RIGHT_X, 0, BAR_RIGHT_WIDTH, BAR_HEIGHT);
    bool middle_restored = false;
    if (mode == BOTTOM_BAR_UNIT) {
        if (panel_buttons_dirty || target == 0) {
            restore_middle();
            middle_restored = true;
        }
        if (target == 0) {
            draw_button_plate();
            draw_buttons(false);
            // With the pointer on the panel itself there is no destination to report on.
            if (pointer_y < view_geometry.panel_y && unit_in_use(selected))
                panel_draw_status_line(pointer_cell, selected, middle_restored);
            return;
        }
    }
    // Here a pointer_cell of 0 counts as no cell, so the map's first cell gets no status line.
    if (pointer_cell != 0 && unit_in_use(selected))
        panel_draw_status_line(pointer_cell, selected, middle_restored);
    if (mode == BOTTOM_BAR_CELL) {
        draw_button_plate();
        if (!cell_on_map(target)) return;
        const MapCell& c = map_cells[target];
        // A plain cell without an object shows the full button set and ends here; an objective
        // goes on to draw_object even when it holds no object.
        if (!(c.cell_flags & CELL_OBJECTIVE)) {
            if (panel_buttons_dirty || c.object == 0) restore_middle();
            if (c.object == 0) {
                draw_buttons(false);
                return;
            }
        }
    }
    if (panel_buttons_dirty) draw_buttons(true);
    if (mode == BOTTOM_BAR_UNIT) panel_draw_unit_card(target - 1, selected, CARD_RIGHT);
    if (mode == BOTTOM_BAR_CELL) {
        draw_object(target, pointer_cell);
        panel_buttons_dirty = 0;
    }
}

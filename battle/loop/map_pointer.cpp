/*
 * Turns the pointer's place and clicks into orders on the war map. pointer_update finds the cell
 * under the pointer, moves the highlight and works out hover_mode, the set of things a click there
 * can do, with the matching cursor and bar subject. pointer_left_click carries out a single action
 * at once; for a choice of two it opens the chooser, which pointer_run_chooser serves in later
 * passes. The chooser keeps its own cell and mode, because hover_mode is cleared once a click has
 * ended the pass.
 */
#include "battle/loop/map_pointer.h"

#include "battle/attack.h"
#include "battle/combat.h"
#include "battle/events.h"
#include "battle/loop/actions.h"
#include "battle/loop/loop_services.h"
#include "battle/loop/loop_state.h"
#include "battle/loop/panel_buttons.h"
#include "battle/loop/unit_groups.h"
#include "battle/movement.h"
#include "battle/state/bar_link.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battle/view_centre.h"
#include "battleview/bar_state.h"
#include "battleview/hud_panels.h"
#include "battleview/render_anims.h"
#include "battleview/view_pick.h"
#include "battleview/view_select.h"
#include "gamedata/loaders.h"
#include "platform/buffers.h"
#include "platform/font.h"
#include "platform/pointer.h"
#include "platform/screen.h"

#include <cstring>

// For a unit the value is its slot + 1, so 0 means no subject; for a cell it is the cell's index.
PanelSubject panel_subject = {SUBJECT_UNIT, 0};
ActionChooser chooser = {};

namespace {

enum : int32_t { KEY_ESC = 0x1B, NO_CELL = 0 };

// Cell 0 stands for no cell and is refused, as is an index beyond the map or the cell array.
bool cell_ok(int32_t cell) {
    return cell > 0 && cell < map_width * map_height && cell < MAP_CELL_CAPACITY;
}

// Cells store units as slot + 1 with 0 for none: a reference of 5 is slot 4. Values above the slot
// count also give NO_UNIT.
int32_t unit_of(uint8_t ref) {
    return ref >= 1 && ref <= BATTLE_UNIT_SLOTS ? ref - 1 : NO_UNIT;
}

// Accepts NO_UNIT, so callers can pass an empty layer without a test of their own.
bool has(int32_t unit, uint32_t flag) {
    return unit != NO_UNIT && (battle_units[unit].flags & flag) != 0;
}

bool seen(int32_t unit) {
    return has(unit, UNIT_VISIBLE);
}

int32_t origin_cell() {
    return view_origin_row * map_width + view_origin_col;
}

// A ground unit is of target class 0 when its class bits have bit 4, else of class 1.
int32_t ground_target_class(int32_t unit) {
    return (battle_units[unit].class_bits & CLASS_TARGET_0) ? TARGET_CLASS_0 : TARGET_CLASS_1;
}

// Gathers what one hover computation needs. The pointers refer to the live map cell and the
// selected unit, and ground and air are slots or NO_UNIT.
struct CellUnits {
    const MapCell* c;
    const BattleUnit* sel;
    int32_t ground, air;
};

// Takes a unit of the other side that is in view, that the selected unit has an attack value
// against, and whose cell is marked as within reach.
uint32_t ground_target_bits(const CellUnits& k) {
    if (k.ground == NO_UNIT || battle_is_player_slot(k.ground) || !has(k.ground, UNIT_IN_VIEW)) return 0;
    if (k.sel->attack[ground_target_class(k.ground)] != 0 && (k.c->marks & CELL_TARGET_GROUND))
        return HOVER_GROUND_TARGET;
    return 0;
}

uint32_t air_target_bits(const CellUnits& k) {
    if (k.air == NO_UNIT || battle_is_player_slot(k.air) || !has(k.air, UNIT_IN_VIEW)) return 0;
    // Either mark is enough for a flying target, while a ground target needs CELL_TARGET_GROUND.
    if (k.sel->attack[TARGET_CLASS_FLYING] != 0 && (k.c->marks & (CELL_TARGET_GROUND | CELL_TARGET_AIR)))
        return HOVER_AIR_TARGET;
    return 0;
}

// An object to attack: only when no ground unit stands there, or a unit of the
// other side in view that the selected unit has no attack value against.
uint32_t object_target_bits(const CellUnits& k, int32_t cell) {
    // A player's unit on the cell rules the object out, and so does a unit of the other side that
    // is not in view.
    bool open = k.ground == NO_UNIT || (!battle_is_player_slot(k.ground) && has(k.ground, UNIT_IN_VIEW) &&
                                        k.sel->attack[ground_target_class(k.ground)] == 0);
    if (!open) return 0;
    if ((k.c->marks & CELL_TARGET_GROUND) && (k.c->marks & CELL_EXPLORED) && combat_can_attack_cell(cell) &&
        k.sel->attack[TARGET_CLASS_OBJECT] != 0)
        return HOVER_GROUND_TARGET;
    return 0;
}

// The selected unit itself does not count, as choosing it again would change nothing.
uint32_t own_unit_bits(const CellUnits& k, bool need_view) {
    uint32_t m = 0;
    auto own = [&](int32_t u) {
        return u != NO_UNIT && battle_is_player_slot(u) && u != selected_unit &&
               (!need_view || has(u, UNIT_IN_VIEW));
    };
    if (own(k.ground)) m |= HOVER_OWN_GROUND;
    if (own(k.air)) m |= HOVER_OWN_AIR;
    return m;
}

int32_t unit_on_cell(int32_t cell, bool air_first) {
    if (!cell_ok(cell)) return NO_UNIT;
    const MapCell& c = map_cells[cell];
    int32_t first = unit_of(air_first ? c.air_unit : c.ground_unit);
    int32_t second = unit_of(air_first ? c.ground_unit : c.air_unit);
    // The player's own units count even when not flagged visible; others have to be seen.
    auto counts = [](int32_t u) { return u != NO_UNIT && (battle_is_player_slot(u) || seen(u)); };
    if (counts(first)) return first;
    if (counts(second)) return second;
    return NO_UNIT;
}

// Shift turns the preference round: with layer_preference 2 the ground unit comes first, and the
// air unit while Shift is held.
bool air_preferred(bool shift) {
    return (layer_preference == 1 && !shift) || (layer_preference == 2 && shift);
}

void centre_view_on(int32_t unit) {
    int32_t col = battle_units[unit].col, row = battle_units[unit].row;
    // Takes the unit's cell in col and row and overwrites both with the view origin that centres
    // it.
    view_centre_on_cell(&col, &row);
    view_origin_col = col;
    view_origin_row = row;
}

void select_sound() {
    if (selected_unit != NO_UNIT)
        loop_services.sound_play_unit_random(selected_unit, view_origin_col, view_origin_row);
}

// view_select_ground_unit writes the new slot into selected_unit; on NO_UNIT neither the panel's
// copy nor the sound follows.
void select_ground(int32_t cell) {
    if (view_select_ground_unit(&selected_unit, cell) == NO_UNIT) return;
    battle_selected_unit = selected_unit;
    select_sound();
}

void select_air(int32_t cell) {
    if (view_select_air_unit(&selected_unit, cell) == NO_UNIT) return;
    battle_selected_unit = selected_unit;
    select_sound();
}

// The chooser attacks what the bar shows when it shows the cell. A unit of the other
// side that the selected unit has no attack value against is no target: its cell's
// object is attacked instead (the hover mode offered the object, and a shot at the
// unit would do nothing).
void attack_ground_or_cell(int32_t cell, bool cell_when_subject) {
    int32_t ground = unit_of(map_cells[cell].ground_unit);
    if (cell_when_subject && panel_subject.kind == SUBJECT_CELL) {
        action_start_attack(selected_unit, ATTACK_KIND_CELL, cell);
        return;
    }
    // With no attack value against the unit the shot goes to the object, if the cell has one that
    // can be attacked. Without such an object the unit is still the target.
    bool harmless = ground != NO_UNIT && !battle_is_player_slot(ground) &&
                    battle_units[selected_unit].attack[ground_target_class(ground)] == 0;
    bool object = combat_can_attack_cell(cell) != 0;
    if (ground != NO_UNIT && !(harmless && object))
        action_start_attack(selected_unit, ATTACK_KIND_UNIT, ground);
    else if (object)
        action_start_attack(selected_unit, ATTACK_KIND_CELL, cell);
}

void attack_air(int32_t cell) {
    int32_t air = unit_of(map_cells[cell].air_unit);
    if (air != NO_UNIT) action_start_attack(selected_unit, ATTACK_KIND_UNIT, air);
}

// Stores the mode because pointer_left_click clears hover_mode afterwards; chooser.cell was set at
// the start of that click.
void open_chooser(int32_t icon_a, int32_t icon_b, uint32_t mode) {
    chooser.icons[0] = icon_a;
    chooser.icons[1] = icon_b;
    chooser.hover_mode = mode;
    panel_compose_cursor(icon_a, icon_b, &chooser.x, &chooser.y);
    battle_stage = STAGE_CHOOSER;
    chooser.redraw = 1;
    chooser.hovered = 0;
}

// The highlighted cell follows the pointer: the old one plain, the new one marked.
void move_highlight(int32_t cell) {
    int32_t now = cell == NO_CELL ? -1 : cell;
    if (now == highlight_cell) return;
    BattleViewEntries& v = battle_view;
    // Units and slots are lifted off before the highlight is drawn and their backgrounds saved
    // again after it. Otherwise the next erase would bring back the old look of the cell.
    v.render_erase_units();
    v.render_restore_anim_slots();
    if (highlight_cell != -1) v.render_highlight_cell(highlight_cell, view_origin_col, view_origin_row, 0);
    highlight_cell = now;
    if (highlight_cell != -1) v.render_highlight_cell(highlight_cell, view_origin_col, view_origin_row, 1);
    render_draw_cell_anims();
    v.render_save_anim_slots_bg();
    v.render_save_units_bg();
    v.render_queue_anim_slots(view_origin_col, view_origin_row);
    v.render_queue_units(view_origin_col, view_origin_row);
    v.render_draw_sorted();
    // The pointer is hidden during the present, so that it is neither overwritten nor left behind.
    pointer_hide();
    v.panel_present_frame(0);
    pointer_show();
}

} // namespace

// Gives the OR of what a click on the cell can do for the selected unit, or 0 without a valid cell
// or unit. A selected group also gives 0, which leads its clicks to case 0 of pointer_left_click.
uint32_t pointer_hover_mode(int32_t cell) {
    if (selected_group != GROUP_NONE || !cell_ok(cell)) return 0;
    if (selected_unit < 0 || selected_unit >= BATTLE_UNIT_SLOTS) return 0;
    const MapCell& c = map_cells[cell];
    CellUnits k{&c, &battle_units[selected_unit], unit_of(c.ground_unit), unit_of(c.air_unit)};
    uint32_t m = 0;
    switch (view_overlay_mode) {
    // Overlay 1 puts attacks first: own units are offered when there is nothing to attack, and
    // moves not at all.
    case 1:
        if (ground_target_bits(k)) m = HOVER_GROUND_TARGET;
        m |= air_target_bits(k);
        m |= object_target_bits(k, cell);
        if (m == 0) m = own_unit_bits(k, false);
        return m;
    // Overlay 2 puts moves first: a cell in range gives HOVER_MOVE alone, even with a unit on it,
    // and targets are left out.
    case 2:
        if (c.marks & CELL_IN_RANGE) return HOVER_MOVE;
        return own_unit_bits(k, false);
    default:
        // Without these overlays all possibilities are combined, so a cell in range with a target
        // gives two bits and leads to the chooser.
        if (c.marks & CELL_IN_RANGE) m |= HOVER_MOVE;
        if (k.ground != NO_UNIT && has(k.ground, UNIT_IN_VIEW) && battle_is_player_slot(k.ground) &&
            k.ground != selected_unit)
            m |= HOVER_OWN_GROUND;
        m |= ground_target_bits(k);
        m |= object_target_bits(k, cell);
        if (k.air != NO_UNIT && has(k.air, UNIT_IN_VIEW) && battle_is_player_slot(k.air) &&
            k.air != selected_unit)
            m |= HOVER_OWN_AIR;
        m |= air_target_bits(k);
        return m;
    }
}

// Compares whole modes, not single bits: HOVER_MOVE alone shows the move cursor, while HOVER_MOVE
// with HOVER_GROUND_TARGET falls to the default.
uint8_t pointer_cursor_for(uint32_t mode) {
    switch (mode) {
    case 0: return CURSOR_ARROW;
    case HOVER_MOVE: return CURSOR_MOVE;
    case HOVER_GROUND_TARGET: return CURSOR_ATTACK;
    case HOVER_AIR_TARGET: return CURSOR_ATTACK_AIR;
    case HOVER_GROUND_TARGET | HOVER_AIR_TARGET: return CURSOR_ATTACK_CHOICE;
    case HOVER_OWN_GROUND:
    case HOVER_OWN_AIR: return CURSOR_SELECT;
    default: return CURSOR_CHOICE;
    }
}

PanelSubject pointer_panel_subject(int32_t cell, bool shift) {
    if (!cell_ok(cell)) return {SUBJECT_UNIT, 0};
    const MapCell& c = map_cells[cell];
    int32_t ground = unit_of(c.ground_unit), air = unit_of(c.air_unit);
    // An unexplored cell does not become a subject, so the bar does not give away an object or
    // objective there.
    bool cell_counts =
        (c.marks & CELL_EXPLORED) && (combat_can_attack_cell(cell) || (c.cell_flags & CELL_OBJECTIVE));
    if (air_preferred(shift)) {
        if (seen(air)) return {SUBJECT_UNIT, air + 1};
        if (seen(ground)) return {SUBJECT_UNIT, ground + 1};
        if (cell_counts) return {SUBJECT_CELL, cell};
        return {SUBJECT_UNIT, 0};
    }
    // With ground first the cell comes before the air unit; with air first it comes after both
    // units.
    if (seen(ground)) return {SUBJECT_UNIT, ground + 1};
    if (cell_counts) return {SUBJECT_CELL, cell};
    if (seen(air)) return {SUBJECT_UNIT, air + 1};
    return {SUBJECT_UNIT, 0};
}

void pointer_update() {
    uint16_t x = pointer_x, y = pointer_y;
    // An unmoved pointer ends the work here. Code that changes what lies under it has to call
    // loop_reset_pointer, or the old mode and subject stay.
    if (x == pointer_cache_x && y == pointer_cache_y) return;
    pointer_cache_x = x;
    pointer_cache_y = y;
    int32_t cell = view_screen_to_cell(x, y, origin_cell());
    move_highlight(cell);
    bool hover_changed = false;
    // The deployment and the unit info mode keep their own mode and cursor, so neither is worked
    // out here.
    if (battle_stage != STAGE_DEPLOYMENT && hover_mode != HOVER_UNIT_INFO && cell != hover_cell) {
        hover_cell = cell;
        hover_changed = true;
        hover_mode = pointer_hover_mode(cell);
        loop_set_cursor(pointer_cursor_for(hover_mode));
    }
    bool button_changed = panel_update_hover();
    PanelSubject s = pointer_panel_subject(cell, shift_held != 0);
    bool subject_changed = s.kind != panel_subject.kind || s.value != panel_subject.value;
    panel_subject = s;
    // A change of cell alone redraws the bar while the pointer is above the panel; a new subject
    // or button does so anywhere.
    if (subject_changed || button_changed || (y < view_geometry.panel_y && hover_changed)) {
        int32_t subject_unit = panel_subject.kind == SUBJECT_UNIT ? panel_subject.value - 1 : NO_UNIT;
        battle_view.panel_draw_unit_strip(selected_unit, subject_unit);
        battle_view.panel_draw_bottom_bar(panel_subject.value, panel_subject.kind, cell, selected_unit);
        bar_marks |= BAR_MARK_ALL;
        // With page flipping the bar has to reach both pages, so it is marked for two redraws.
        bar_redraw_count = page_flipping_on ? 2 : 1;
        battle_view.panel_redraw_marked();
    }
}

// Runs the unit screen with the battle's sounds stopped, then restores the help zones, environment
// sound, music and overlay, and asks for a full redraw with a fade-in.
void pointer_show_unit_info(int32_t unit) {
    loop_set_cursor(CURSOR_ARROW);
    loop_services.sound_stop_all_loops();
    loop_services.music_pause_cd();
    int32_t shown = loop_services.unitinfo_run_screen(unit);
    loop_services.help_load_zones("BATTLES.QH");
    loop_services.sound_update_environment(view_origin_col, view_origin_row);
    loop_services.music_resume_cd();
    // -1 (nothing shown) selects nothing and keeps the view where it is.
    if (shown >= 0 && shown < BATTLE_UNIT_SLOTS) {
        // A unit of the other side is centred in the view but not selected.
        if (battle_is_player_slot(shown)) {
            selected_unit = battle_selected_unit = shown;
            selection_changed = 1;
        }
        centre_view_on(shown);
    }
    panel_refresh();
    view_overlay_mode = overlay_base_mode;
    // Clicks latched while the screen was open are dropped, so that they do not become orders on
    // the map.
    left_click.latched = 0;
    right_click.latched = 0;
    loop_reset_pointer();
    loop_frame_end_full();
    fade_in_pending = 1;
}

bool pointer_left_click(int32_t* deploy_cell) {
    *deploy_cell = NO_CELL;
    // The latch is cleared before anything else, so one click is handled once whichever way the
    // function returns.
    left_click.latched = 0;
    int32_t cell = view_screen_to_cell(left_click.x, left_click.y, origin_cell());
    chooser.cell = cell;
    if (cell == NO_CELL) {
        const ViewGeometry& g = view_geometry;
        int32_t x = left_click.x, y = left_click.y;
        // A click on the unit card below the view centres the selected unit. The view is redrawn
        // when that really moves the origin.
        if (battle_stage != STAGE_DEPLOYMENT && y >= int32_t(g.view_height) && x >= int32_t(g.panel_x) &&
            x <= int32_t(g.panel_x) + PANEL_CARD_WIDTH - 1) {
            if (selected_unit < 0 || selected_unit >= BATTLE_UNIT_SLOTS) return true;
            int32_t col = view_origin_col, row = view_origin_row;
            centre_view_on(selected_unit);
            if (col != view_origin_col || row != view_origin_row) loop_frame_end_full();
            return true;
        }
        return panel_press_at(pointer_x, pointer_y, MOUSE_LEFT);
    }
    // The cell is handed back through deploy_cell for the caller to place a unit there; no hover
    // mode is read.
    if (battle_stage == STAGE_DEPLOYMENT) {
        *deploy_cell = cell;
        return true;
    }
    bool ends = true;
    switch (hover_mode) {
    case 0:
        ends = false;
        // Ctrl with a click out of range sends the unit as far along the route to the cell as
        // path_find_farthest_on_route allows; -1 means there is nowhere to go, and the pass still
        // ends with a full redraw.
        if (ctrl_held && (view_overlay_mode == 0 || view_overlay_mode == 2) && selected_unit >= 0) {
            loop_frame_end_full();
            ends = true;
            int32_t to = path_find_farthest_on_route(cell, selected_unit, selected_unit, 1);
            if (to != -1) action_start_move(selected_unit, to);
        }
        if (selected_group != GROUP_NONE && group_click(cell)) ends = true;
        break;
    case HOVER_MOVE: action_start_move(selected_unit, cell); break;
    case HOVER_GROUND_TARGET:
        attack_ground_or_cell(cell, false);
        go_to_frame_end = 1;
        break;
    case HOVER_MOVE | HOVER_GROUND_TARGET:
    case HOVER_MOVE | HOVER_AIR_TARGET: open_chooser(ACTION_ICON_ATTACK, ACTION_ICON_MOVE, hover_mode); break;
    case HOVER_AIR_TARGET:
        attack_air(cell);
        go_to_frame_end = 1;
        break;
    // A cell in the range with a ground and an air target offers the two targets.
    case HOVER_GROUND_TARGET | HOVER_AIR_TARGET:
    case HOVER_MOVE | HOVER_GROUND_TARGET | HOVER_AIR_TARGET:
    case HOVER_OWN_GROUND | HOVER_OWN_AIR:
        open_chooser(ACTION_ICON_LOWER, ACTION_ICON_UPPER, hover_mode);
        break;
    case HOVER_OWN_GROUND:
        select_ground(cell);
        go_to_frame_end = 1;
        break;
    case HOVER_OWN_AIR:
        select_air(cell);
        go_to_frame_end = 1;
        break;
    case HOVER_MOVE | HOVER_OWN_GROUND:
    case HOVER_MOVE | HOVER_OWN_AIR: open_chooser(ACTION_ICON_SELECT, ACTION_ICON_MOVE, hover_mode); break;
    case HOVER_GROUND_TARGET | HOVER_OWN_AIR:
    case HOVER_AIR_TARGET | HOVER_OWN_GROUND:
        open_chooser(ACTION_ICON_ATTACK, ACTION_ICON_SELECT, hover_mode);
        break;
    case HOVER_UNIT_INFO: {
        // The mode lasts until a click on a unit shows it.
        int32_t unit = unit_on_cell(cell, air_preferred(shift_held != 0));
        ends = unit != NO_UNIT;
        if (ends) pointer_show_unit_info(unit);
        break;
    }
    default: ends = false; break;
    }
    // The mode is used up, so a second click cannot repeat the action from it. This is also what
    // ends the unit info mode after a unit was shown.
    if (ends) hover_mode = 0;
    return ends;
}

bool pointer_right_click(int32_t* deploy_unit) {
    *deploy_unit = NO_UNIT;
    right_click.latched = 0;
    int32_t x = right_click.x, y = right_click.y;
    int32_t cell = view_screen_to_cell(x, y, origin_cell());
    // The panel has the first say, even while the unit info mode is on.
    if (panel_press_at(x, y, MOUSE_RIGHT)) return true;
    // A right click on the map leaves the unit info mode. The reset cache makes the next pass work
    // out the normal hover mode and cursor.
    if (hover_mode & HOVER_UNIT_INFO) {
        hover_mode &= ~HOVER_UNIT_INFO;
        pointer_cache_x = pointer_cache_y = POINTER_CACHE_RESET;
        go_to_frame_end = 1;
        return true;
    }
    // Shift does not turn the layer preference round here, since it already asks for the unit's
    // info.
    int32_t unit = unit_on_cell(cell, layer_preference == 1);
    // In the deployment the unit is passed back for the caller to take off the map; with Shift
    // held the click shows its info instead.
    if (battle_stage == STAGE_DEPLOYMENT && !shift_held) {
        *deploy_unit = unit;
        return unit != NO_UNIT;
    }
    if (shift_held && unit != NO_UNIT) {
        pointer_show_unit_info(unit);
        return true;
    }
    return false;
}

// Runs each pass while the chooser is open. A right click or Esc closes it without an order; a
// left click on an icon closes it and carries out that icon's action.
void pointer_run_chooser(int32_t key) {
    loop_set_cursor(CURSOR_ARROW);
    if (right_click.latched || key == KEY_ESC) {
        right_click.latched = 0;
        battle_stage = STAGE_ORDERS;
        loop_reset_pointer(POINTER_CACHE_SHIFT);
        loop_frame_end_full();
        return;
    }
    int32_t px = pointer_x, py = pointer_y;
    // Holds icon + 1, so that 0 can mean no icon while icon number 0 stays usable.
    int32_t hovered = 0;
    bool in_row =
        py >= chooser.y + CHOOSER_ICON_Y && py <= chooser.y + CHOOSER_ICON_Y + CHOOSER_ICON_SIZE - 1;
    if (in_row && px >= chooser.x + CHOOSER_ICON_A_X &&
        px <= chooser.x + CHOOSER_ICON_A_X + CHOOSER_ICON_SIZE - 1)
        hovered = chooser.icons[0] + 1;
    else if (in_row && px >= chooser.x + CHOOSER_ICON_B_X &&
             px <= chooser.x + CHOOSER_ICON_B_X + CHOOSER_ICON_SIZE - 1)
        hovered = chooser.icons[1] + 1;
    // Redrawn just when the icon under the pointer changes, which also changes the caption.
    if (hovered != chooser.hovered) {
        chooser.hovered = hovered;
        chooser.redraw = 1;
    }
    if (!left_click.latched) return;
    // A click beside the icons is used up; the chooser stays open.
    left_click.latched = 0;
    if (hovered == 0) return;
    // The stage goes back to orders before the cell is checked, so a picked icon closes the
    // chooser even when no order follows.
    battle_stage = STAGE_ORDERS;
    go_to_frame_end = 1;
    int32_t icon = hovered - 1, cell = chooser.cell;
    if (!cell_ok(cell)) return;
    uint32_t mode = chooser.hover_mode;
    // This mode was opened with the lower and upper icons and no move icon, so it is handled as
    // the choice between the two targets.
    if (mode == (HOVER_MOVE | HOVER_GROUND_TARGET | HOVER_AIR_TARGET))
        mode = HOVER_GROUND_TARGET | HOVER_AIR_TARGET;
    switch (mode) {
    case HOVER_MOVE | HOVER_GROUND_TARGET:
    case HOVER_MOVE | HOVER_AIR_TARGET:
        if (icon == ACTION_ICON_ATTACK) {
            // The attack icon follows the bar: with the cell as its subject, attack_ground_or_cell
            // hits the cell and not the unit on it. The lower icon below names the ground target
            // and passes false.
            if (mode & HOVER_AIR_TARGET)
                attack_air(cell);
            else
                attack_ground_or_cell(cell, true);
        } else if (icon == ACTION_ICON_MOVE) {
            action_start_move(selected_unit, cell);
        }
        break;
    case HOVER_GROUND_TARGET | HOVER_AIR_TARGET:
        if (icon == ACTION_ICON_LOWER) attack_ground_or_cell(cell, false);
        if (icon == ACTION_ICON_UPPER) attack_air(cell);
        break;
    case HOVER_MOVE | HOVER_OWN_GROUND:
        if (icon == ACTION_ICON_SELECT) select_ground(cell);
        if (icon == ACTION_ICON_MOVE) action_start_move(selected_unit, cell);
        break;
    case HOVER_AIR_TARGET | HOVER_OWN_GROUND:
        if (icon == ACTION_ICON_SELECT) select_ground(cell);
        if (icon == ACTION_ICON_ATTACK) attack_air(cell);
        break;
    case HOVER_MOVE | HOVER_OWN_AIR:
        if (icon == ACTION_ICON_SELECT) select_air(cell);
        if (icon == ACTION_ICON_MOVE) action_start_move(selected_unit, cell);
        break;
    case HOVER_GROUND_TARGET | HOVER_OWN_AIR:
        if (icon == ACTION_ICON_SELECT) select_air(cell);
        if (icon == ACTION_ICON_ATTACK) attack_ground_or_cell(cell, true);
        break;
    case HOVER_OWN_GROUND | HOVER_OWN_AIR:
        if (icon == ACTION_ICON_LOWER) select_ground(cell);
        if (icon == ACTION_ICON_UPPER) select_air(cell);
        break;
    default: break;
    }
}

// Draws the chooser into the work buffer before the present; pointer_put_chooser then copies that
// same area to the screen. Pending rectangles force a redraw, since their present may cover it.
void pointer_draw_chooser(bool rects_pending) {
    if (!chooser.redraw && !rects_pending) return;
    const ViewGeometry& g = view_geometry;
    // 64-bit sums, so that a large offset cannot wrap round and pass the range test; last is one
    // past the chooser's final byte.
    int64_t first = int64_t(g.view_visible_origin) + int64_t(chooser.y) * g.view_pitch + chooser.x;
    int64_t last = first + int64_t(CHOOSER_HEIGHT - 1) * g.view_pitch + CHOOSER_WIDTH;
    // A chooser outside the view buffer is not drawn.
    if (chooser.x < 0 || chooser.y < 0 || first < 0 || last > int64_t(g.view_buffer_end) ||
        last > int64_t(WORK_BUFFER_SIZE))
        return;
    uint8_t* at = work_buffer + first;
    for (int32_t r = 0; r < CHOOSER_HEIGHT; ++r)
        std::memcpy(at + ptrdiff_t(r) * g.view_pitch, action_picture + r * CHOOSER_WIDTH, CHOOSER_WIDTH);
    int32_t icon = chooser.hovered - 1;
    if (icon >= 0 && icon < SELECTION_LABEL_COUNT) {
        // The shadow setting is global to text drawing, so it is put back after the caption.
        uint8_t shadow = text_shadow;
        text_shadow = TEXT_SHADOW_THIN;
        text_draw_centred(selection_labels[icon],
                          at + ptrdiff_t(CHOOSER_CAPTION_Y) * g.view_pitch + CHOOSER_CAPTION_X,
                          CHOOSER_CAPTION_WIDTH, int32_t(g.view_pitch), CHOOSER_CAPTION_COLOUR);
        text_shadow = shadow;
    }
}

void pointer_put_chooser() {
    const ViewGeometry& g = view_geometry;
    int64_t first = int64_t(g.view_visible_origin) + int64_t(chooser.y) * g.view_pitch + chooser.x;
    // Tests whole rows at full pitch, a little stricter than the test in pointer_draw_chooser, so
    // the copy stays inside the work buffer.
    if (chooser.x < 0 || chooser.y < 0 ||
        first + int64_t(CHOOSER_HEIGHT) * g.view_pitch > int64_t(WORK_BUFFER_SIZE))
        return;
    screen_put_rect(chooser.x, chooser.y, CHOOSER_WIDTH, CHOOSER_HEIGHT, work_buffer + first,
                    int32_t(g.view_pitch));
    chooser.redraw = 0;
}

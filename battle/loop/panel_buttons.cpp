/*
 * Drives the buttons of the battle's bottom bar: their places, labels, enabled states and the
 * actions they start. A press by mouse or by label marks one record and stores it in
 * pressed_button; panel_run_pressed later runs its action once, when nothing is busy, and releases
 * it when button_press_ticks is 0. No second press is accepted until then. Actions are chosen by
 * the record's label and not by its index, so the layer, heal and ability records change meaning
 * when their label is rewritten. panel_buttons_start has to fill the records first, and
 * panel_buttons_refresh then fits them to the battle stage and the selected unit.
 */
#include "battle/loop/panel_buttons.h"

#include "battle/abilities.h"
#include "battle/attack.h"
#include "battle/loop/actions.h"
#include "battle/loop/battle_run.h"
#include "battle/loop/loop_services.h"
#include "battle/loop/loop_state.h"
#include "battle/loop/map_pointer.h"
#include "battle/losses.h"
#include "battle/move_step.h"
#include "battle/objectives.h"
#include "battle/sight.h"
#include "battle/state/battle_state.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battle/stats.h"
#include "battle/unit_selection.h"
#include "battle/view_centre.h"
#include "battleview/bar_state.h"
#include "battleview/render_core.h"
#include "gamedata/config.h"
#include "gamedata/loaders.h"
#include "platform/font.h"
#include "platform/log.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/ui_help.h"

#include <cstring>

// Index -1 means that no button is held; handled starts at 1 so that nothing is waiting to run.
PressedButton pressed_button = {-1, MOUSE_LEFT, 1};
uint8_t battle_start_requested = 0;

namespace {

// These are whole values for a record's flags, so assigning one also drops the pressed and
// highlighted marks.
enum : uint8_t { FLAGS_ENABLED = 0, FLAGS_DISABLED = BUTTON_DISABLED };
enum : int32_t { FLYING_OFFSET_ROWS = 120, SHAPE_FLAT = 1, RETREAT_MARGIN = 100 };

// Positions count from the corner of the bar: panel_press_at subtracts panel_x and panel_y before
// it compares.
struct ButtonPlace {
    uint16_t x, y, label;
};
// Records 0-9: the view and turn buttons right of the bar's middle, then next-not-done
// and next-unit; records 10 and 11 follow the selected unit.
constexpr ButtonPlace button_places[PANEL_BUTTON_SLOTS] = {
    {413, 29, LABEL_OVERVIEW},  {449, 29, LABEL_AIR_FIRST},    {485, 29, LABEL_GOTO_LIST},
    {534, 29, LABEL_END_TURN},  {413, 63, LABEL_STATUS_BOXES}, {449, 63, LABEL_UNIT_INFO},
    {485, 63, LABEL_OPTIONS},   {534, 63, LABEL_RETREAT},      {246, 26, LABEL_NEXT_NOT_DONE},
    {282, 26, LABEL_NEXT_UNIT}, {318, 26, LABEL_HEAL},         {354, 26, 0},
};

// Pairs a value of UnitType.ability with the label its button carries; label 0 stands for no
// button.
struct AbilityButton {
    uint16_t kind, label;
};
// ability_button takes the first row whose kind matches. Every label here also needs a case in
// panel_run_action, which is why 30 to 34 appear there as plain numbers.
constexpr AbilityButton ability_buttons[] = {
    {2, LABEL_TRANSFORM},
    {3, LABEL_TRANSFORM_BACK},
    {5, LABEL_SUMMON},
    {6, 30},
    {7, LABEL_TAKE_OFF},
    {8, LABEL_LAND},
    {9, 31},
    {10, 32},
    {11, 33},
    {12, 34},
    {13, LABEL_EXPLODE},
    {14, LABEL_DESTROY},
    {16, LABEL_TRANSFORM_ANIMATED},
    {17, LABEL_TRANSFORM_BACK_ANIMATED},
};

// Checks the range only. An index that passes may still name an empty slot, so callers that take a
// unit from outside ask in_use as well.
bool unit_ok(int32_t unit) {
    return unit >= 0 && unit < BATTLE_UNIT_SLOTS;
}

// Reads the slot without a range check; the index must already be known to be good.
bool in_use(int32_t slot) {
    return battle_units[slot].slot_id != 0;
}

// The second bound protects the map_cells array itself, whatever width and height the map claims.
bool cell_ok(int32_t cell) {
    return cell >= 0 && cell < map_width * map_height && cell < MAP_CELL_CAPACITY;
}

void set_enabled(int32_t record, bool on) {
    panel_buttons[record].flags = on ? FLAGS_ENABLED : FLAGS_DISABLED;
    panel_buttons[record].spare = 0;
}

// Having exactly the cost is enough: with ability_ap 4, a unit with 4 points passes and one with 3
// does not.
bool has_ap(const BattleUnit& u, const UnitType& t) {
    return u.ap >= t.ability_ap;
}

bool flat_cell(const BattleUnit& u) {
    return cell_ok(u.cell) && map_cells[u.cell].shape == SHAPE_FLAT;
}

// The label and enabled state of the special action of the unit's type; label 0 none.
AbilityButton ability_button(int32_t unit, bool* enabled) {
    const BattleUnit& u = battle_units[unit];
    const UnitType& t = battle_unit_type(u);
    *enabled = has_ap(u, t);
    // Handled apart from the table because one ability has two labels: the button names the form
    // the unit would change into, so it depends on UNIT_ALT_MODE.
    if (t.ability == ABILITY_ALT_SIGHT) {
        *enabled = *enabled && flat_cell(u);
        return {t.ability, uint16_t((u.flags & UNIT_ALT_MODE) ? LABEL_NORMAL_FORM : LABEL_ALT_FORM)};
    }
    for (const AbilityButton& b : ability_buttons) {
        if (b.kind != t.ability) continue;
        const MapCell* c = cell_ok(u.cell) ? &map_cells[u.cell] : nullptr;
        // Replaces the action point test instead of adding to it: for this kind ability_can_summon
        // alone decides.
        if (b.kind == ABILITY_SUMMON) *enabled = ability_can_summon(unit) != 0;
        // The air layer of the cell must be free, since take_off writes the unit there.
        if (b.kind == ABILITY_TAKE_OFF) *enabled = *enabled && c && c->air_unit == 0;
        if (b.kind == ABILITY_LAND) {
            // Landing needs a free ground layer and a cell with no object, a bridge or an object
            // of class OBJECT_PASS_A. Off the map the class is 0, but the test of c below disables
            // the button anyway.
            uint16_t object_class = c ? uint16_t(c->object & OBJECT_CLASS_MASK) : 0;
            *enabled = *enabled && c && c->ground_unit == 0 &&
                       (object_class == OBJECT_NONE || object_class == OBJECT_BRIDGE ||
                        object_class == OBJECT_PASS_A);
        }
        if (b.kind == ABILITY_CHANGE_FORM_2) *enabled = *enabled && flat_cell(u);
        return b;
    }
    *enabled = false;
    // Label 0 makes panel_buttons_refresh leave the ability record out of the count, so no button
    // is offered.
    return {0, 0};
}

// Adding the split before the remainder keeps the sum from going negative for steps down to -50:
// slot 0 with step -1 gives (0 - 1 + 50) % 50 = 49.
int32_t step_slot(int32_t slot, int32_t step) {
    return (slot + step + BATTLE_SIDE_SPLIT) % BATTLE_SIDE_SPLIT;
}

void select_unit(int32_t unit) {
    // Both variables must name the same unit, so they are set together.
    selected_unit = battle_selected_unit = unit;
    selection_changed = 1;
    loop_services.sound_play_unit_random(unit, view_origin_col, view_origin_row);
}

void centre_on(int32_t unit) {
    // Works on copies, because view_centre_on_cell turns the cell into a view origin in place and
    // the unit's own position must not change.
    int32_t col = battle_units[unit].col, row = battle_units[unit].row;
    view_centre_on_cell(&col, &row);
    view_origin_col = col;
    view_origin_row = row;
}

void centre_when_outside(int32_t unit) {
    const BattleUnit& u = battle_units[unit];
    if (!view_cell_in_inner_window(u.col, u.row, view_origin_col, view_origin_row)) centre_on(unit);
}

// Labels 0 and 1 look at the 50 slots at most: when none fits, the selection stays.
int32_t next_slot(int32_t from, int32_t step, bool skip_done) {
    // Without a selected player unit the start is chosen so that the first slot tried is an end of
    // the list: going forward from 49 tries 0 first, going back from 0 tries 49 first.
    int32_t start = (from >= 0 && from < BATTLE_SIDE_SPLIT) ? from : (step > 0 ? BATTLE_SIDE_SPLIT - 1 : 0);
    // The last round comes back to the start slot itself, so a lone unit is found again.
    for (int32_t n = 1; n <= BATTLE_SIDE_SPLIT; ++n) {
        int32_t s = step_slot(start, step * n);
        if (!in_use(s)) continue;
        if (skip_done && (battle_units[s].flags & UNIT_DONE)) continue;
        return s;
    }
    return NO_UNIT;
}

void next_not_done() {
    // The unit being left is marked done before the search, or the search could come round and
    // return it. With units 0, 1 and 2 open and 0 selected, the first press marks 0 and selects 1,
    // the next selects 2, and a third finds none and keeps 2.
    if (selected_unit >= 0 && selected_unit < BATTLE_SIDE_SPLIT)
        battle_units[selected_unit].flags |= UNIT_DONE;
    int32_t s = next_slot(selected_unit, 1, true);
    if (s == NO_UNIT) return;
    select_unit(s);
    // The new unit counts as done as soon as it is shown, so repeated presses visit each open unit
    // once.
    battle_units[s].flags |= UNIT_DONE;
    centre_when_outside(s);
    redraw_kind = REDRAW_FULL;
}

void next_unit(int32_t mouse_button) {
    // The right button steps backwards; units already done are included.
    int32_t s = next_slot(selected_unit, mouse_button == MOUSE_RIGHT ? -1 : 1, false);
    if (s == NO_UNIT) return;
    select_unit(s);
    centre_when_outside(s);
    redraw_kind = REDRAW_FULL;
}

void after_dialog() {
    panel_refresh();
    // Clicks latched while the dialog was open are dropped, so that they do not act on the battle
    // afterwards.
    left_click.latched = 0;
    right_click.latched = 0;
    loop_reset_pointer();
    loop_frame_end_full();
}

void run_overview() {
    loop_set_cursor(CURSOR_ARROW);
    loop_reset_pointer();
    int32_t col = view_origin_col, row = view_origin_row;
    // The cell goes in and comes back through the same variables; it is used as the new view
    // centre only when the call returns nonzero.
    if (loop_services.overview_run(&col, &row)) {
        view_centre_on_cell(&col, &row);
        view_origin_col = col;
        view_origin_row = row;
    }
    redraw_kind = REDRAW_FULL;
}

void run_goto_list() {
    loop_set_cursor(CURSOR_ARROW);
    int32_t unit = loop_services.hud_run_goto_list();
    // An answer outside the player's slots, or an empty slot, keeps the present selection and
    // view.
    if (unit >= 0 && unit < BATTLE_SIDE_SPLIT && in_use(unit)) {
        select_unit(unit);
        centre_on(unit);
    }
    after_dialog();
}

void run_options() {
    loop_set_cursor(CURSOR_ARROW);
    objective_check_all();
    loop_services.hud_run_options(&selected_unit, &view_origin_col, &view_origin_row);
    // The options screen gets the address of selected_unit and may change it, so the second copy
    // is brought in line afterwards.
    battle_selected_unit = selected_unit;
    loop_services.help_load_zones("BATTLES.QH");
    selection_changed = 1;
    // The movement setting is taken over again after the screen closes, and the animation skip
    // follows it: 1 for type 2, otherwise 2.
    movement_type_current = movement_type_alliance;
    move_anim_skip = movement_type_alliance == 2 ? 1 : 2;
    // A new resolution cannot be applied inside the running battle: the loop is ended with a
    // result that asks for the battle to be entered again.
    if (resolution_change_pending != 0) {
        loop_services.palette_fade_out(4);
        battle_over = 1;
        battle_result = BATTLE_RESULT_ENTER_AGAIN;
    }
    go_to_frame_end = 1;
}

void end_turn() {
    // The turn cannot end outside the orders stage or while a move, an attack or a morph is still
    // running; the press then has no effect.
    if (battle_stage != STAGE_ORDERS || move_anim_state != 0 || attack_phase != 0 || morph_state != 0) return;
    // Phase 1 here is the player's answer to a move of the other side, so 4 lets that side carry
    // on its turn. From another phase, 0 gives it a whole new turn.
    battle_phase = battle_phase == 1 ? 4 : 0;
    leave_player_loop = 1;
}

void change_form(int32_t unit, int32_t direction) {
    BattleUnit& u = battle_units[unit];
    const UnitType& t = battle_unit_type(u);
    loop_services.sound_play_unit_c(unit, view_origin_col, view_origin_row);
    action_start_morph(unit, direction, morph_keep_picture);
    // Stops at 0 instead of wrapping the unsigned value: 5 points less a cost of 3 leave 2, and 2
    // points less 3 leave 0.
    u.ap = u.ap > t.ability_ap ? uint8_t(u.ap - t.ability_ap) : 0;
    // The scan with -1 must use the old sight range and the scan with 1 the new one, so this pair
    // has to enclose the change of u.sight.
    los_scan_window(unit, u.sight, -1, 1);
    if (direction > 0)
        u.flags |= UNIT_ALT_MODE;
    else
        u.flags &= ~UNIT_ALT_MODE;
    // For this ability ability_param_b holds the sight range of the alternate form; the way back
    // takes the type's normal sight.
    u.sight = direction > 0 ? t.ability_param_b : t.sight;
    los_scan_window(unit, u.sight, 1, 1);
    // Clears the lowest bit, so an odd facing becomes the even one below it: 5 becomes 4.
    u.facing &= ~1u;
}

void turn_then_ability(int32_t unit) {
    // The turn to an even facing is started before the ability is requested; no action points are
    // taken here.
    action_start_turn(unit, battle_units[unit].facing & ~1);
    action_request_ability(unit);
}

void take_off(int32_t unit) {
    BattleUnit& u = battle_units[unit];
    const UnitType& t = battle_unit_type(u);
    // The flying type would be read past the type table: nothing is changed.
    if (t.ability_param_b >= UNIT_TYPE_COUNT) {
        log_errorf("Unit %d takes off as type %d outside the table", int(unit), int(t.ability_param_b));
        return;
    }
    loop_services.sound_play_unit_c(unit, view_origin_col, view_origin_row);
    BattleViewEntries& v = battle_view;
    // The old picture is taken off the view before cell, type and graphics change, while the data
    // it was drawn with still holds.
    v.render_erase_units();
    v.render_restore_anim_slots();
    if (cell_ok(u.cell)) {
        // The unit moves from the ground layer to the air layer of the same cell. Cells hold the
        // slot plus 1, because 0 means empty.
        map_cells[u.cell].ground_unit = 0;
        map_cells[u.cell].air_unit = uint8_t(unit + 1);
    }
    los_scan_window(unit, u.sight, -1, 1);
    // Charged before the type changes, because the cost belongs to the type on the ground.
    u.ap = u.ap > t.ability_ap ? uint8_t(u.ap - t.ability_ap) : 0;
    u.type = t.ability_param_b;
    battle_copy_type_values(unit, u.type);
    stats_update_unit(unit);
    // A distance in view memory: 120 rows times the bytes of one row, so a pitch of 640 gives
    // 76800.
    u.drawn_offset = FLYING_OFFSET_ROWS * int32_t(view_geometry.view_pitch);
    u.flags |= UNIT_AIRBORNE;
    los_scan_window(unit, u.sight, 1, 1);
    // The new type's graphics are loaded first, then the backgrounds are saved, and only then are
    // the units queued and drawn; saving after drawing would store the units as background.
    v.unitgfx_load(unit, 0);
    v.render_save_anim_slots_bg();
    v.render_save_units_bg();
    u.flags |= UNIT_DRAWN;
    v.render_queue_anim_slots(view_origin_col, view_origin_row);
    v.render_queue_units(view_origin_col, view_origin_row);
    v.render_draw_sorted();
    strip_unit = NO_UNIT;
    busy = 0;
    loop_frame_end_full();
    // Started last, once a full frame has shown the unit with its new type.
    action_start_take_off(unit);
}

void special_ability(int32_t unit) {
    BattleUnit& u = battle_units[unit];
    const UnitType& t = battle_unit_type(u);
    if (t.morph_frames != 0) {
        // Exploding overrides the general setting: the picture is kept and the unit faces 0. Other
        // abilities only have their facing made even.
        int32_t keep = morph_keep_picture;
        if (t.ability == ABILITY_EXPLODE) {
            keep = 1;
            u.facing = 0;
        }
        u.facing &= ~1u;
        action_start_morph(unit, 1, keep);
    }
    loop_services.sound_play_unit_c(unit, view_origin_col, view_origin_row);
    // Requested with or without a morph, so a type without morph frames still carries out its
    // ability.
    action_request_ability(unit);
}

void animated_transform(int32_t unit) {
    BattleUnit& u = battle_units[unit];
    const UnitType& t = battle_unit_type(u);
    if (t.morph_frames != 0) {
        action_start_turn(unit, u.facing & ~1);
        // Direction -1 runs the morph the opposite way for the change back.
        action_start_morph(unit, t.ability == ABILITY_CHANGE_BACK_2 ? -1 : 1, 1);
    }
    loop_services.sound_play_unit_c(unit, view_origin_col, view_origin_row);
    action_request_ability(unit);
}

void heal(int32_t unit) {
    // Whether the unit may heal is not asked here; panel_buttons_refresh and panel_press_label
    // apply panel_unit_may_heal beforehand.
    battle_heal_unit(unit, view_origin_col, view_origin_row);
    panel_refresh();
    battle_mark_selection(unit);
    after_dialog();
}

bool stands_on_start(const BattleUnit& u) {
    return cell_ok(u.cell) && (map_cells[u.cell].cell_flags & CELL_START_SQUARE);
}

bool has_army_record(const BattleUnit& u) {
    return (u.army_index & ARMY_INDEX_NONE) == 0;
}

void retreat() {
    panel_compose_retreat_text(message_text, MESSAGE_TEXT_SIZE);
    // Only the answer 1 goes on; any other leaves the battle as it was.
    if (loop_services.ui_message_box_in_buffer(message_text) != 1) return;
    for (int32_t s = 0; s < BATTLE_SIDE_SPLIT; ++s) {
        const BattleUnit& u = battle_units[s];
        if (!in_use(s)) continue;
        // A unit is kept only if it stands on a start square and also has an army record.
        // append_unit_list uses the same condition, so the two must change together or the
        // question would name the wrong units.
        if (!stands_on_start(u) || !has_army_record(u)) battle_remove_destroyed_unit(s);
    }
    battle_over = 1;
    // A retreat counts as lost even when every unit gets away.
    battle_result = BATTLE_RESULT_LOST;
}

void restart_tutorial() {
    if (loop_services.archive_load_text("MSG0025", message_text, MESSAGE_TEXT_SIZE) < 1) return;
    if (loop_services.ui_message_box_in_buffer(message_text) != 1) return;
    battle_tutorial_step = 0;
    battle_tutorial_pending = 0;
    // A resolution change ends the battle with the same result, so its flag is cleared to leave a
    // plain restart.
    resolution_change_pending = 0;
    battle_over = 1;
    battle_result = BATTLE_RESULT_ENTER_AGAIN;
}

// Appends s when it fits before limit (the terminator included); false otherwise.
bool append(char* out, int32_t limit, int32_t* used, const char* s) {
    int32_t n = int32_t(std::strlen(s));
    // One byte is kept for the terminator: with limit 10 and 6 used, 3 characters fit and 4 do
    // not. On failure the text stays as it was.
    if (*used + n >= limit) return false;
    std::memcpy(out + *used, s, size_t(n) + 1);
    *used += n;
    return true;
}

int32_t length(const char* s) {
    return int32_t(std::strlen(s));
}

// The list of the units that leave (or that are lost) with its ending, within limit:
// a name that would not leave room for the ending is left out.
void append_unit_list(char* out, int32_t limit, int32_t* used, bool leaving) {
    const char* none = other_texts[OTHER_TEXT_NONE_UNITS];
    // Room for the line that says there are none and for two line breaks of two bytes each; it is
    // held back from the names.
    const int32_t ending = length("   ") + length(none) + 4;
    int32_t line_start = *used, listed = 0;
    int32_t width_limit = int32_t(view_geometry.view_width) - RETREAT_MARGIN;
    for (int32_t s = 0; s < BATTLE_SIDE_SPLIT; ++s) {
        const BattleUnit& u = battle_units[s];
        if (!in_use(s)) continue;
        // With leaving true this passes units that get away, with false the rest, so no unit
        // belongs to both lists.
        if ((has_army_record(u) && stands_on_start(u)) != leaving) continue;
        // The name may fill its field with no terminator, so it is copied into a buffer one byte
        // longer.
        char name[sizeof u.name + 1];
        std::memcpy(name, u.name, sizeof u.name);
        name[sizeof u.name] = 0;
        const char* sep = listed == 0 ? "    " : ", ";
        // The width is measured from the start of the current line only. The first name never
        // wraps, since listed is still 0.
        if (listed > 0 && text_width(out + line_start) + text_width(name) >= width_limit) sep = ",\r\n    ";
        // Separator and name are tested together, so both appends below succeed or neither is
        // tried. A shorter name later in the list may still fit.
        if (*used + length(sep) + length(name) + ending >= limit) continue;
        int32_t before = *used;
        append(out, limit, used, sep);
        append(out, limit, used, name);
        // Only the wrapping separator has a carriage return in second place. Its first 3 bytes end
        // the old line, so with 40 bytes used before it the new line starts at 43, at the indent.
        if (sep[1] == '\r') line_start = before + 3;
        ++listed;
    }
    if (listed == 0) {
        append(out, limit, used, "   ");
        append(out, limit, used, none);
    }
    append(out, limit, used, "\r\n");
    append(out, limit, used, "\r\n");
}

} // namespace

void panel_buttons_start(bool tutorial) {
    for (int32_t i = 0; i < PANEL_BUTTON_SLOTS; ++i) {
        ButtonRecord& b = panel_buttons[i];
        b = ButtonRecord{};
        b.kind = BUTTON_FOUR_PICTURE;
        b.x = button_places[i].x;
        b.y = button_places[i].y;
        b.w = PANEL_BUTTON_WIDTH;
        b.h = PANEL_BUTTON_HEIGHT;
        b.label = button_places[i].label;
        // At first only the overview and layer buttons work; panel_buttons_enable_fixed and
        // panel_buttons_refresh release others.
        bool on = b.label == LABEL_OVERVIEW || b.label == LABEL_GROUND_FIRST || b.label == LABEL_AIR_FIRST;
        b.flags = i < PANEL_FIXED_BUTTONS && on ? FLAGS_ENABLED : FLAGS_DISABLED;
    }
    if (tutorial) panel_buttons[PANEL_RETREAT_RECORD].label = LABEL_RESTART;
    // One more than the fixed buttons: the heal record is counted, the ability record is not yet.
    panel_button_count = PANEL_FIXED_BUTTONS + 1;
    // Fits the label the layer record starts with: the button names the preference it would switch
    // to, not the present one.
    layer_preference = 2;
    pressed_button = {-1, MOUSE_LEFT, 1};
    panel_buttons_dirty = 1;
}

void panel_buttons_enable_fixed() {
    for (int32_t i = 0; i < PANEL_FIXED_BUTTONS; ++i) set_enabled(i, true);
    panel_buttons_dirty = 1;
}

bool panel_unit_may_heal(int32_t unit) {
    if (!unit_ok(unit) || !in_use(unit)) return false;
    const BattleUnit& u = battle_units[unit];
    // A unit that has spent even one action point may not heal.
    if (u.ap != u.ap_max) return false;
    // A unit of strength 1 heals damage; a larger one needs something in strength_reserve, and
    // damage alone does not qualify it.
    return (u.strength_max == 1 && u.damage != 0) || (u.strength_max > 1 && u.strength_reserve != 0);
}

void panel_buttons_refresh() {
    set_enabled(3, true);
    set_enabled(6, battle_stage == STAGE_ORDERS);
    // Off by default; the loop below turns it on at the first player unit that is not done.
    set_enabled(PANEL_NEXT_NOT_DONE_RECORD, false);
    int32_t count = PANEL_FIXED_BUTTONS + 1;
    if (battle_stage == STAGE_DEPLOYMENT) {
        // During deployment the heal record serves as the start button, enabled only when the
        // number of placed units equals the number to deploy.
        panel_buttons[PANEL_HEAL_RECORD].label = LABEL_START_BATTLE;
        set_enabled(PANEL_HEAL_RECORD, units_placed == deploy_unit_count);
    } else {
        for (int32_t s = 0; s < BATTLE_SIDE_SPLIT; ++s)
            if (in_use(s) && !(battle_units[s].flags & UNIT_DONE)) {
                set_enabled(PANEL_NEXT_NOT_DONE_RECORD, true);
                break;
            }
        panel_buttons[PANEL_HEAL_RECORD].label = LABEL_HEAL;
        set_enabled(PANEL_HEAL_RECORD, panel_unit_may_heal(selected_unit));
        if (unit_ok(selected_unit) && in_use(selected_unit)) {
            bool enabled = false;
            AbilityButton b = ability_button(selected_unit, &enabled);
            if (b.label != 0) {
                panel_buttons[PANEL_ABILITY_RECORD].label = b.label;
                set_enabled(PANEL_ABILITY_RECORD, enabled);
                // Press and hover tests stop at panel_button_count, so a label left over from
                // another unit cannot be reached when the ability record is not counted.
                count = PANEL_FIXED_BUTTONS + 2;
            }
        }
    }
    panel_button_count = count;
    panel_buttons_dirty = 1;
    battle_view.panel_draw_bottom_bar(panel_subject.value, panel_subject.kind, 0, selected_unit);
    panel_refresh();
}

bool panel_press_at(int32_t x, int32_t y, int32_t mouse_button) {
    for (ButtonRecord& b : panel_buttons) b.flags &= uint8_t(~BUTTON_PRESSED);
    const int32_t px = int32_t(view_geometry.panel_x), py = int32_t(view_geometry.panel_y);
    bool pressed = false;
    // A press elsewhere, or while another button is held, hits nothing but still clears the marks
    // and redraws the bar.
    if (x >= px && x <= px + BAR_WIDTH - 1 && y >= py && pressed_button.index == -1) {
        int32_t rx = x - px, ry = y - py;
        for (int32_t i = 0; i < panel_button_count && i < PANEL_BUTTON_SLOTS; ++i) {
            ButtonRecord& b = panel_buttons[i];
            if (b.flags & BUTTON_DISABLED) continue;
            // The edges do not count: for a button at x 413 the first column that hits is 414.
            if (!(b.x < rx && rx < b.x + b.w && b.y < ry && ry < b.y + b.h)) continue;
            b.flags |= BUTTON_PRESSED;
            // Only records the press; panel_run_pressed starts the action.
            pressed_button = {i, mouse_button, 0};
            button_press_ticks = BUTTON_PRESS_TICKS;
            pressed = true;
            break;
        }
    }
    panel_buttons_dirty = 1;
    bar_marks |= BAR_MARK_RIGHT | BAR_MARK_MIDDLE;
    // With page flipping there are two pages, and each needs the redraw.
    bar_redraw_count = page_flipping_on ? 2 : 1;
    battle_view.panel_redraw_marked();
    return pressed;
}

bool panel_press_label(uint16_t label) {
    if (pressed_button.index != -1) return false;
    for (int32_t i = 0; i < panel_button_count && i < PANEL_BUTTON_SLOTS; ++i) {
        ButtonRecord& b = panel_buttons[i];
        if (b.label != label || (b.flags & BUTTON_DISABLED)) continue;
        // The enabled flag dates from the last refresh, so healing is tested again against the
        // unit as it is now.
        if (label == LABEL_HEAL && !panel_unit_may_heal(selected_unit)) return false;
        b.flags |= BUTTON_PRESSED;
        pressed_button = {i, MOUSE_LEFT, 0};
        button_press_ticks = BUTTON_PRESS_TICKS;
        panel_buttons_dirty = 1;
        return true;
    }
    return false;
}

bool panel_update_hover() {
    // The old highlight is read before ui_hover_button is handed the records. Moving within one
    // button then gives the same index twice and asks for no redraw.
    int32_t before = -1;
    for (int32_t i = 0; i < panel_button_count && i < PANEL_BUTTON_SLOTS; ++i)
        if (panel_buttons[i].flags & BUTTON_HIGHLIGHTED) before = i;
    int32_t now =
        ui_hover_button(int32_t(view_geometry.panel_x), int32_t(view_geometry.panel_y), panel_buttons,
                        panel_button_count < PANEL_BUTTON_SLOTS ? panel_button_count : PANEL_BUTTON_SLOTS);
    if (now == before) return false;
    panel_buttons_dirty = 1;
    return true;
}

void panel_run_action(uint16_t label, int32_t mouse_button) {
    // Actions that need a unit are skipped when this is false; those for the view, the turn or a
    // dialog run without one.
    bool unit = unit_ok(selected_unit) && in_use(selected_unit);
    // The actions a button starts run for the selected unit.
    if (unit) acting_unit = selected_unit;
    switch (label) {
    case LABEL_NEXT_NOT_DONE: next_not_done(); break;
    case LABEL_NEXT_UNIT: next_unit(mouse_button); break;
    case LABEL_OVERVIEW: run_overview(); break;
    case LABEL_GOTO_LIST: run_goto_list(); break;
    case LABEL_GROUND_FIRST:
    case LABEL_AIR_FIRST:
        layer_preference = label == LABEL_GROUND_FIRST ? 2 : 1;
        panel_buttons[PANEL_LAYER_RECORD].label =
            label == LABEL_GROUND_FIRST ? LABEL_AIR_FIRST : LABEL_GROUND_FIRST;
        panel_buttons_dirty = 1;
        bar_marks |= BAR_MARK_RIGHT;
        bar_redraw_count = page_flipping_on ? 2 : 1;
        battle_view.panel_redraw_marked();
        redraw_kind = REDRAW_FULL;
        break;
    case LABEL_OPTIONS: run_options(); break;
    case LABEL_END_TURN: end_turn(); break;
    case LABEL_ALT_FORM:
        if (unit) change_form(selected_unit, 1);
        break;
    case LABEL_NORMAL_FORM:
        if (unit) change_form(selected_unit, -1);
        break;
    case LABEL_TRANSFORM:
    case LABEL_TRANSFORM_BACK:
        if (unit) turn_then_ability(selected_unit);
        break;
    case LABEL_HEAL:
        if (unit) heal(selected_unit);
        break;
    case LABEL_TAKE_OFF:
        if (unit) take_off(selected_unit);
        break;
    case LABEL_LAND:
        if (unit) {
            loop_services.sound_play_unit_c(selected_unit, view_origin_col, view_origin_row);
            // The height offset goes at once, while the airborne flag stays set as the landing
            // starts.
            battle_units[selected_unit].drawn_offset = 0;
            battle_units[selected_unit].flags |= UNIT_AIRBORNE;
            action_start_landing(selected_unit);
        }
        break;
    case LABEL_SUMMON:
    case 30:
    case 31:
    case 32:
    case 33:
    case 34:
    case LABEL_DESTROY:
    case LABEL_EXPLODE:
        if (unit) special_ability(selected_unit);
        break;
    case LABEL_START_BATTLE: battle_start_requested = 1; break;
    case LABEL_RETREAT: retreat(); break;
    case LABEL_TRANSFORM_ANIMATED:
    case LABEL_TRANSFORM_BACK_ANIMATED:
        if (unit) animated_transform(selected_unit);
        break;
    case LABEL_STATUS_BOXES:
        status_boxes_shown = !status_boxes_shown;
        selection_changed = 1;
        go_to_frame_end = 1;
        break;
    case LABEL_UNIT_INFO:
        if (mouse_button == MOUSE_RIGHT) {
            // Without a selected unit there is nothing to show.
            if (unit) pointer_show_unit_info(selected_unit);
        } else if (hover_mode == HOVER_UNIT_INFO) {
            // A second left press switches the mode off again.
            hover_mode = 0;
            loop_set_cursor(CURSOR_ARROW);
        } else {
            hover_mode = HOVER_UNIT_INFO;
            loop_set_cursor(CURSOR_UNIT_INFO);
        }
        break;
    case LABEL_RESTART: restart_tutorial(); break;
    default: break;
    }
}

bool panel_run_pressed() {
    bool ends = false;
    int32_t i = pressed_button.index;
    // While an action is running the press stays unhandled, and a later call can take it up as
    // long as the button is held.
    if (i >= 0 && i < PANEL_BUTTON_SLOTS && !pressed_button.handled && !busy) {
        // Set before the action runs, so one press gives one action however many calls it lasts.
        pressed_button.handled = 1;
        loop_services.sound_play(sample_names[SAMPLE_CLICK]);
        // Read before the action, because the layer button rewrites its own label and the test
        // below must judge the one that was pressed.
        uint16_t label = panel_buttons[i].label;
        panel_run_action(label, pressed_button.mouse_button);
        // The comparison relies on the numeric order of the labels: a new label numbered up to
        // LABEL_OPTIONS also ends the frame.
        bool frame_end_label = label <= LABEL_OPTIONS || label == LABEL_HEAL || label == LABEL_TAKE_OFF ||
                               label == LABEL_START_BATTLE || label == LABEL_STATUS_BOXES;
        if (frame_end_label || (label == LABEL_UNIT_INFO && pressed_button.mouse_button == MOUSE_RIGHT)) {
            go_to_frame_end = 1;
            ends = true;
        }
    }
    // The release is separate from the action: the button stays down until its ticks have run out,
    // and only then can another be pressed.
    if (button_press_ticks == 0 && pressed_button.index != -1) {
        if (pressed_button.index < PANEL_BUTTON_SLOTS)
            panel_buttons[pressed_button.index].flags &= uint8_t(~BUTTON_PRESSED);
        pressed_button.index = -1;
        panel_buttons_dirty = 1;
        loop_reset_pointer();
    }
    return ends;
}

void panel_refresh() {
    bar_marks |= BAR_MARK_ALL;
    // For a unit the subject's value is the slot plus 1, as in the map cells, so 1 is taken off.
    int32_t subject_unit = panel_subject.kind == SUBJECT_UNIT ? panel_subject.value - 1 : NO_UNIT;
    battle_view.panel_draw_unit_strip(selected_unit, subject_unit);
    battle_view.panel_draw_bottom_bar(panel_subject.value, panel_subject.kind, 0, selected_unit);
    bar_redraw_count = page_flipping_on ? 2 : 1;
    battle_view.panel_redraw_marked();
}

void panel_compose_retreat_text(char* out, int32_t size) {
    if (size < 1) return;
    out[0] = 0;
    int32_t used = 0;
    const char* leaving = other_texts[OTHER_TEXT_LEAVING_UNITS];
    const char* lost = other_texts[OTHER_TEXT_LOST_UNITS];
    const char* question = other_texts[OTHER_TEXT_RETREAT_QUESTION];
    const char* none = other_texts[OTHER_TEXT_NONE_UNITS];
    // Each list leaves room for everything after it, so the question is always asked.
    const int32_t question_room = 2 + length(question) + 2;
    // With size 1000, a question of 30 characters, a lost heading of 20 and a none text of 4,
    // question_room is 34 and lost_room is 20 + 2 + 3 + 4 + 4 + 34 = 67. The first list then ends
    // below 933 and the second below 966.
    const int32_t lost_room = length(lost) + 2 + length("   ") + length(none) + 4 + question_room;
    append(out, size, &used, leaving);
    append(out, size, &used, "\r\n");
    append_unit_list(out, size - lost_room, &used, true);
    append(out, size, &used, lost);
    append(out, size, &used, "\r\n");
    append_unit_list(out, size - question_room, &used, false);
    append(out, size, &used, "\r\n");
    append(out, size, &used, question);
    append(out, size, &used, "\r\n");
}

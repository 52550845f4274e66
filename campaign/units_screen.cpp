// The units screen in the common loop: its start, its controls, the end of turn
// carried on while it runs, and what it keeps for the next visit.
#include "campaign/units_screen.h"

#include "campaign/end_turn.h"
#include "campaign/frame.h"
#include "campaign/services.h"
#include "campaign/state/records.h"
#include "campaign/unit_prices.h"
#include "gamedata/loaders.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/palette.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/ui_box.h"
#include "platform/ui_help.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// ACTION_X to ACTION_H and RESERVE_ROWS repeat the values used for drawing the panels. They must
// stay equal, or clicks would miss what is on screen.
enum {
    UNITS_BUTTON = 2,
    ACTION_X = 421,
    ACTION_Y = 434,
    ACTION_W = 154,
    ACTION_H = 41,
    CARRY_OUT_X = 74, // in the action panel
    CARRY_OUT_Y = 4,
    DISMISS_X = 346,
    DISMISS_Y = 438,
    CAPTION_DISMISS = 45,
    CAPTION_CARRY_OUT = 47,
    OWN_CARRY_OUT = 0,
    OWN_DISMISS = 1,
    ARMY_HIT_LEFT = 16,
    ARMY_HIT_RIGHT = 313,
    ARMY_HIT_SECOND_COLUMN = 168,
    ACTIVE_HIT_TOP = 11,
    RESERVE_HIT_TOP = 321,
    ARMY_HIT_ROW_H = 16,
    RESERVE_ROWS = 8,
    SELECTOR_HIT_LEFT = 336,
    SELECTOR_HIT_RIGHT = 410,
    SELECTOR_HIT_TOP = 232,
    SELECTOR_HIT_BOTTOM = 273,
    SELECTOR_ROW_H = 14,
    DETAIL_HIT_LEFT = 345,
    DETAIL_HIT_RIGHT = 584,
    DETAIL_HIT_TOP = 371,
    DETAIL_HIT_BOTTOM = 417,
    DETAIL_ROW_ORIGIN = 370,
    DETAIL_ROW_H = 16,
    OTHER_DISMISS = 35,
    OTHER_DISMISS_QUESTION = 36,
    SAMPLE_ORDER = 16,
    SAMPLE_DISMISS = 15,
};

const uint8_t PULSE_A[3] = {0, 146, 0}, PULSE_B[3] = {0, 212, 0};

// The cast holds because units_run_screen passes its UnitsScreen to strategic_screen_start
// together with PARTS.
UnitsScreen& own(StrategicScreen& s) {
    return *static_cast<UnitsScreen*>(s.own);
}

// All four edges belong to the area.
bool inside(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

// The range test guards the index; a slot with neither flag set is not a unit that can be selected
// here.
bool listed_unit(int32_t slot) {
    return slot >= 0 && slot < ARMY_UNIT_COUNT &&
           (army_units[slot].flags & (ARMY_ACTIVE | ARMY_EVENT_GRANTED));
}

int32_t repair_flag() {
    return units_mode == UNITS_MODE_REPAIR ? 1 : 0;
}

// The army slot under a click on the army rows, -1 none.
int32_t army_row_at(const UnitsScreen& u, int32_t x, int32_t y) {
    // The active rows are tried first, then the reserve rows below them. Entries run down the left
    // column before the right, so a click at x 200 on the third active row means entry ARMY_ROWS +
    // 2. A row with no unit gives -1.
    if (x < ARMY_HIT_LEFT || x > ARMY_HIT_RIGHT) return -1;
    int32_t column = x >= ARMY_HIT_SECOND_COLUMN ? 1 : 0;
    for (int32_t r = 0; r < ARMY_ROWS; ++r) {
        int32_t top = ACTIVE_HIT_TOP + ARMY_ROW_STEP * r;
        // Each row answers over 16 pixels from its top; a y between two such bands matches
        // neither.
        if (y < top || y > top + ARMY_HIT_ROW_H - 1) continue;
        int32_t entry = column * ARMY_ROWS + r;
        return entry < u.active_count ? u.active[entry] : -1;
    }
    for (int32_t r = 0; r < RESERVE_ROWS; ++r) {
        int32_t top = RESERVE_HIT_TOP + ARMY_ROW_STEP * r;
        if (y < top || y > top + ARMY_HIT_ROW_H - 1) continue;
        int32_t entry = column * RESERVE_ROWS + r;
        return entry < u.reserve_count ? u.reserve[entry] : -1;
    }
    return -1;
}

// ---- the start ----

void set_up_buttons(UnitsScreen& u) {
    // The carry-out position counts inside the action panel, so hover and press tests pass
    // ACTION_X and ACTION_Y as origin. The dismiss button has a screen position and is tested with
    // origin 0, 0.
    u.carry_out = ButtonRecord{0, CARRY_OUT_X,      CARRY_OUT_Y, OWN_BUTTON_W, OWN_BUTTON_H, BUTTON_DISABLED,
                               0, CAPTION_CARRY_OUT};
    u.dismiss = ButtonRecord{0, DISMISS_X, DISMISS_Y, OWN_BUTTON_W, OWN_BUTTON_H, 0, 0, CAPTION_DISMISS};
}

void load(StrategicScreen& s) {
    UnitsScreen& u = own(s);
    uint8_t* end = work_buffer + WORK_BUFFER_SIZE;
    // A reference, so each piece taken below also moves s.free on.
    uint8_t*& free = s.free;
    free = ui_load_button_images(&u.own_images, "BIGMB_", free, uint32_t(end - free));
    army_build_portrait_remap(u.remap);
    u.panel_picture = army_load_picture("UNITS.LZ", ARMY_PANEL_W * ARMY_PANEL_H, free);
    u.action_background = army_load_picture("VMU_LST1.LZ", ACTION_W * ACTION_H, free);
    u.detail_background = army_load_picture("VMU_LST2.LZ", TYPE_PANEL_W * TYPE_PANEL_H, free);
    u.marker = army_load_picture("VMU_SLCT.LZ", ARMY_MARKER_W * ARMY_MARKER_H, free);
    // The page is working space with no picture to load, so the pointer is moved on by hand.
    u.page = free;
    free += ARMY_PANEL_W * ARMY_PANEL_H;
    side_list_load(u.list, u.rows, UPGRADE_LIST_ROWS, "SB_BG03.LZ", 3, free);
    // Uses the panel picture loaded above, so it must come after it.
    army_compose_main_picture(s.main_picture, "VMU_FULL.LZ", u.panel_picture, free);
    // The list must be loaded first, since building the rows initialises its box. Rebuilding the
    // army lists then replaces a remembered unit that is no longer listed.
    units_build_equipment_rows(u);
    units_rebuild_army_lists(u);
}

void draw(StrategicScreen& s) {
    UnitsScreen& u = own(s);
    army_set_green_ramp(screen_palette); // faded in after the contents are drawn
    list_draw(&u.list.box, 1);
    units_draw_army_page(u);
    units_draw_detail(u);
    // Disabled only for the moment: the action panel drawn by units_redraw turns it on again if an
    // order can be paid.
    u.carry_out.flags |= BUTTON_DISABLED;
    u.dismiss.flags &= uint8_t(~BUTTON_DISABLED);
    units_build_upgrade_list(u, u.selected, repair_flag());
    if (u.selected < 0) u.dismiss.flags |= BUTTON_DISABLED;
    units_redraw(u);
}

// ---- each pass ----

void rebuild_after_turn(UnitsScreen& u) {
    // The order matters: the lists settle which unit is selected, and the button, upgrade rows and
    // pictures all depend on that.
    units_rebuild_army_lists(u);
    if (u.selected < 0)
        u.dismiss.flags |= BUTTON_DISABLED;
    else
        u.dismiss.flags &= uint8_t(~BUTTON_DISABLED);
    units_build_upgrade_list(u, u.selected, repair_flag());
    units_redraw(u);
}

// The units screen carries a turn's end on: due units are granted by calling
// again at once, granted units by calling again.
bool end_turn_done(StrategicScreen& s, int32_t result) {
    while (result == END_TURN_UNITS_DUE || result == END_TURN_UNITS_GRANTED) result = campaign_end_turn();
    strategic_screen_draw_end_turn(s);
    // An attack leaves for the big map at once, so the lists are not rebuilt here.
    if (result == END_TURN_ATTACK) {
        strategic_screen_leave(s, SCREEN_BIGMAP);
        return true;
    }
    // Only a completed turn can have changed the units shown, so other results skip the rebuild.
    if (result == END_TURN_COMPLETED) rebuild_after_turn(own(s));
    s.last_x = s.last_y = FRAME_NO_POSITION;
    return true;
}

void each_frame(StrategicScreen& s) {
    army_pulse_step(own(s).pulse);
    side_list_step(own(s).list);
    // A turn's end still in progress is taken further on each pass. After an attack result it is
    // left alone, as the screen is being left.
    if (end_turn_in_progress && end_turn_result != END_TURN_ATTACK) strategic_screen_end_turn(s);
}

// Indexes army_units with the selection directly, so the caller must have checked that a unit is
// selected.
bool confirm_dismissal(const UnitsScreen& u) {
    const ArmyUnit& unit = army_units[u.selected];
    char name[sizeof unit.name + 1];
    std::memcpy(name, unit.name, sizeof unit.name);
    name[sizeof unit.name] = 0;
    char text[MESSAGE_TEXT_SIZE];
    army_format(text, sizeof text, "%s %s\r\n\r\n%s\r\n\r\n", other_texts[OTHER_DISMISS], name,
                other_texts[OTHER_DISMISS_QUESTION]);
    return ui_message_box(text, frame_texture, 0, 0, BOX_QUESTION, PULSE_COLOUR, PULSE_A, PULSE_B) == 1;
}

void own_button_action(StrategicScreen& s) {
    // The step counter makes the action run once per press, however often this is called.
    // press_own_button sets it back to 0.
    if (s.own_step != 0) return;
    s.own_step = 1;
    UnitsScreen& u = own(s);
    if (s.own_pressed == OWN_CARRY_OUT) {
        ui_play_sample(SAMPLE_ORDER);
        // The money and the unit's state are checked again inside, so a press on an order that is
        // no longer possible changes nothing.
        units_order_job(u);
    } else if (s.own_pressed == OWN_DISMISS && u.selected >= 0) {
        ui_play_sample(SAMPLE_DISMISS);
        if (confirm_dismissal(u)) units_dismiss(u, u.selected);
    }
}

void release_own_button(StrategicScreen& s) {
    UnitsScreen& u = own(s);
    u.carry_out.flags &= uint8_t(~BUTTON_PRESSED);
    u.dismiss.flags &= uint8_t(~BUTTON_PRESSED);
    // Both pictures are drawn again because either button may have been the one held down.
    units_draw_action_panel(u);
    units_draw_mode_selector(u);
    u.carry_out_hover = u.dismiss_hover = -2; // worked out afresh
}

void track_own_hover(StrategicScreen& s) {
    UnitsScreen& u = own(s);
    int32_t h = ui_hover_button(ACTION_X, ACTION_Y, &u.carry_out, 1);
    // Redraws only when the hover result changes, not on every pass.
    if (h != u.carry_out_hover) {
        u.carry_out_hover = h;
        units_draw_action_panel(u);
    }
    h = ui_hover_button(0, 0, &u.dismiss, 1);
    if (h != u.dismiss_hover) {
        u.dismiss_hover = h;
        units_draw_mode_selector(u);
    }
    side_list_track(u.list);
}

bool press_own_button(StrategicScreen& s, ButtonRecord& b, int32_t ox, int32_t oy, int32_t index) {
    // Refuses a press while another own button is still held. The button is passed as a list of
    // one, so a hit comes back as index 0.
    if (s.own_pressed != -1 || ui_press_button(ox, oy, &b, 1) != 0) return false;
    s.own_pressed = index;
    s.own_step = 0;
    button_press_ticks = BUTTON_PRESS_TICKS;
    return true;
}

// Returns true when the click has been used, even if it changed nothing. The buttons are tested
// first.
bool own_click(StrategicScreen& s, int32_t x, int32_t y) {
    UnitsScreen& u = own(s);
    if (press_own_button(s, u.carry_out, ACTION_X, ACTION_Y, OWN_CARRY_OUT)) {
        units_draw_action_panel(u);
        return true;
    }
    if (press_own_button(s, u.dismiss, 0, 0, OWN_DISMISS)) {
        units_draw_mode_selector(u);
        return true;
    }
    if (inside(x, y, SELECTOR_HIT_LEFT, SELECTOR_HIT_TOP, SELECTOR_HIT_RIGHT, SELECTOR_HIT_BOTTOM)) {
        // Rows are 14 pixels high from 232: y 245 is still row 0, 246 is row 1 and the last line,
        // 273, is row 2.
        int32_t row = (y - SELECTOR_HIT_TOP) / SELECTOR_ROW_H;
        if (row == 0) units_set_mode(u, UNITS_MODE_UPGRADE);
        if (row == 1) units_set_mode(u, UNITS_MODE_REPAIR);
        if (row == 2 && u.selected >= 0) {
            // The slot is handed to the caller of units_run_screen, who may have passed no
            // pointer.
            if (u.out_unit) *u.out_unit = u.selected;
            strategic_screen_leave(s, SCREEN_UNIT_INFO);
        }
        return true;
    }
    if (inside(x, y, DETAIL_HIT_LEFT, DETAIL_HIT_TOP, DETAIL_HIT_RIGHT, DETAIL_HIT_BOTTOM)) {
        // Rows are 16 pixels high counted from 370: y 385 gives row 0, 386 gives row 1 and 417
        // gives row 2. The minimum keeps the row a valid repair option if the area is enlarged.
        int32_t row = std::min((y - DETAIL_ROW_ORIGIN) / DETAIL_ROW_H, int32_t(REPAIR_OPTION_COUNT) - 1);
        // Each mode remembers its own row, and write_selection stores both.
        if (units_mode == UNITS_MODE_REPAIR)
            u.panel.repair_option = row;
        else
            u.panel.upgrade_row = row;
        units_draw_detail(u);
        units_draw_action_panel(u);
        return true;
    }
    // Slot 0 is a real unit, so the test is against -1 and not for a nonzero value.
    if (int32_t slot = army_row_at(u, x, y); slot >= 0) {
        units_select_unit(u, slot);
        return true;
    }
    // A click inside the list counts as used even when it hits no row.
    if (side_list_contains(x, y)) {
        if (int32_t row = side_list_click(u.list, x, y); row >= 0) units_toggle_row(u, row);
        return true;
    }
    return false;
}

void own_right_click(StrategicScreen& s, int32_t x, int32_t y) {
    UnitsScreen& u = own(s);
    // A right click cancels the order of the unit under the pointer, which need not be the
    // selected one.
    if (int32_t slot = army_row_at(u, x, y); slot >= 0) {
        units_cancel_order(u, slot);
        return;
    }
    if (!side_list_contains(x, y)) return;
    int32_t row = side_list_row_at(u.list, x, y);
    if (row < 0) return;
    int32_t value = list_row_value(u.rows[row]);
    // Type rows follow the equipment rows, so the row number tells whether the value is a unit
    // type or an upgrade index.
    if (row >= u.panel.equipment_rows)
        ui_popup_unit_type(value, x, y, PULSE_COLOUR, PULSE_A, PULSE_B);
    else
        ui_popup_upgrade(value, x, y, PULSE_COLOUR, PULSE_A, PULSE_B, nullptr);
}

void own_key(StrategicScreen& s, KeyCode key) {
    side_list_key(own(s).list, key);
}

// The entries are matched to the fields of ScreenParts by position, so their order must follow
// that structure.
const ScreenParts PARTS = {
    UNITS_BUTTON,
    SCREEN_UNITS,
    "VMU_FULL.LZ",
    "_SHARED2.PAL",
    nullptr,
    "STRUPG.QH",
    PULSE_A,
    PULSE_B,
    load,
    draw,
    each_frame,
    own_button_action,
    release_own_button,
    track_own_hover,
    own_click,
    own_right_click,
    own_key,
    end_turn_done,
};

void read_selection(UnitsScreen& u) {
    int32_t unit = campaign_selection[SELECTION_UNIT];
    // The remembered slot may have been emptied since, so it is checked; -1 lets
    // units_rebuild_army_lists choose another unit.
    u.selected = listed_unit(unit) ? unit : -1;
    int32_t mode = campaign_selection[SELECTION_MODE];
    // Any stored value other than the upgrade mode falls back to repair.
    units_mode = mode == UNITS_MODE_UPGRADE ? UNITS_MODE_UPGRADE : UNITS_MODE_REPAIR;
    // This also sets equipment_rows back, so it must happen before load builds the rows and counts
    // them.
    u.panel = UnitsPanelState{};
    u.panel.mode = units_mode;
    u.panel.repair_option = std::clamp(int32_t(campaign_selection[SELECTION_REPAIR_OPTION]), 0, 2);
    u.panel.upgrade_row = std::clamp(int32_t(campaign_selection[SELECTION_UPGRADE_ROW]), 0, 2);
}

void write_selection(const UnitsScreen& u) {
    // No selection is stored as slot 0, which read_selection accepts next time only if that slot
    // holds a listed unit.
    campaign_selection[SELECTION_UNIT] = int16_t(u.selected < 0 ? 0 : u.selected);
    campaign_selection[SELECTION_MODE] = int16_t(units_mode);
    campaign_selection[SELECTION_REPAIR_OPTION] = int16_t(u.panel.repair_option);
    campaign_selection[SELECTION_UPGRADE_ROW] = int16_t(u.panel.upgrade_row);
}

} // namespace

// Starts from a cleared state, with the remembered selection read before the common loop loads the
// screen. The choices are written back only after the loop ends. The unit pointer is filled only
// when the player goes on to the unit information screen, and the result is the loop's exit code.
int32_t units_run_screen(int32_t* unit) {
    UnitsScreen& u = units_screen;
    u = UnitsScreen{};
    u.out_unit = unit;
    set_up_buttons(u);
    read_selection(u);
    StrategicScreen s;
    strategic_screen_start(s, PARTS, &u);
    int32_t code = strategic_screen_run(s);
    // Ends a drag of the list that may still be going on when the loop stops.
    side_list_end_drag(u.list);
    write_selection(u);
    return code;
}

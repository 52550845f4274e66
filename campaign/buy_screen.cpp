// The buy screen's pictures and its place in the common loop.
#include "campaign/buy_screen.h"

#include "campaign/end_turn.h"
#include "campaign/frame.h"
#include "gamedata/loaders.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/font.h"
#include "platform/palette.h"
#include "platform/picture.h"
#include "platform/screen.h"
#include "platform/ui_help.h"

#include <cstring>

namespace {

enum {
    BUY_BUTTON = 3,
    PRICE_X = 412,
    PRICE_Y = 434,
    PRICE_W = 163,
    PRICE_H = 41,
    BUY_BUTTON_X = 83, // in the price panel
    BUY_BUTTON_Y = 4,
    CAPTION_BUY = 46,
    COVER_W = 132,
    COVER_H = 16,
    OFFICER_FIRST_ROW = 323,
    OFFICER_ROWS = 7,
    OFFICER_COLUMN_0 = 17,
    OFFICER_COLUMN_1 = 169,
    TEXT_TIME = 8, // big_map_texts, counted from 1
    TEXT_PRICE = 9,
};

const uint8_t PULSE_A[3] = {0, 146, 0}, PULSE_B[3] = {0, 212, 0};

const char* big_map_text(int32_t n) {
    return n >= 1 && n <= BIG_MAP_TEXT_COUNT ? big_map_texts[n - 1] : "";
}
const char* info_text(int32_t n) {
    return n >= 1 && n <= INFO_TEXT_COUNT ? info_texts[n - 1] : "";
}

// The cast holds because buy_run_screen gives its BuyScreen to strategic_screen_start as this
// screen's own data.
BuyScreen& own(StrategicScreen& s) {
    return *static_cast<BuyScreen*>(s.own);
}

// The type panel's values: a heading, then labels indented by their depth.
struct TypeLine {
    int32_t y, text, indent, byte; // byte -1: a heading without a value
};
// The last number is an offset in bytes into UnitType, which buy_draw_type_panel reads raw, so
// moving a field there changes the value shown without an error from the compiler.
const TypeLine TYPE_LINES[] = {
    {20, 18, 4, -1}, {34, 19, 8, 63}, {48, 20, 8, 64},  {62, 21, 8, 65},
    {76, 25, 8, 66}, {90, 22, 4, 67}, {104, 24, 4, 70}, {118, 12, 4, 176},
};

} // namespace

// Besides drawing, this settles the buy button: no price, or one above the money, disables it. It
// does not enable it, so a caller who wants it usable clears BUTTON_DISABLED first. The panel is
// composed in memory and reaches the screen in one piece.
void buy_draw_price_panel(BuyScreen& s) {
    uint8_t panel[PRICE_W * PRICE_H] = {};
    if (s.price_background) std::memcpy(panel, s.price_background, sizeof panel);
    char time_line[64], price_line[64];
    uint8_t colour = DISABLED_COLOUR;
    if (s.price > 0) {
        int32_t turns = s.focused_type >= 0 ? BUY_UNIT_TURNS : BUY_OFFICER_TURNS;
        if (s.focused_type >= 0 || s.focused_offer >= 0)
            army_format(time_line, sizeof time_line, "%s: %d", big_map_text(TEXT_TIME), int(turns));
        else
            army_format(time_line, sizeof time_line, "%s: -", big_map_text(TEXT_TIME));
        army_format(price_line, sizeof price_line, "%s: %d", big_map_text(TEXT_PRICE), int(s.price));
        // Signed: a debt read as a large unsigned amount would cover any price.
        if (s.price <= player_state.money)
            colour = ENABLED_COLOUR;
        else
            s.buy.flags |= BUTTON_DISABLED;
    } else {
        army_format(time_line, sizeof time_line, "%s: -", big_map_text(TEXT_TIME));
        army_format(price_line, sizeof price_line, "%s: -", big_map_text(TEXT_PRICE));
        s.buy.flags |= BUTTON_DISABLED;
    }
    picture_register_buffer(panel, PRICE_W, PRICE_H);
    // text_shadow is a global that other drawing reads too, so the old value is put back after the
    // two lines.
    uint8_t shadow = text_shadow;
    text_shadow = TEXT_SHADOW_THIN;
    text_draw(time_line, panel + 4 * PRICE_W + 10, PRICE_W, colour);
    text_draw(price_line, panel + 20 * PRICE_W + 10, PRICE_W, colour);
    text_shadow = shadow;
    ui_draw_button(&s.buy, 0, panel, PRICE_W, &s.own_images, OWN_BUTTON_LABEL, OWN_BUTTON_DISABLED_LABEL);
    // The panel is a local array, so its registration has to end before the function returns.
    picture_unregister_buffer(panel);
    screen_put_rect(PRICE_X, PRICE_Y, PRICE_W, PRICE_H, panel, PRICE_W);
}

void buy_draw_army_overview(BuyScreen& s) {
    if (!s.page || !s.overview_picture) return;
    // Starting from the stored picture wipes the entries of the last drawing.
    std::memcpy(s.page, s.overview_picture, ARMY_PANEL_W * ARMY_PANEL_H);
    picture_register_buffer(s.page, ARMY_PANEL_W, ARMY_PANEL_H);
    uint8_t shadow = text_shadow;
    text_shadow = TEXT_SHADOW_THIN;
    for (int32_t i = 0; i < s.active_count; ++i) {
        int32_t x0, y0;
        army_entry_place(i, ARMY_ROWS, ARMY_FIRST_ROW, &x0, &y0);
        army_draw_entry(s.page, x0, y0, army_units[s.active[i]], ENABLED_COLOUR, nullptr);
    }
    // Centres the text in a row 16 pixels high: a font of 10 gives 3.
    int32_t dy = (16 - font_height()) / 2;
    int32_t allowance = buy_officer_allowance();
    for (int32_t j = 0; j < COMMANDER_COUNT; ++j) {
        // Fills the left column first: with 7 rows, the officer with j = 9 stands in the second
        // column, in its third row.
        int32_t x0 = j / OFFICER_ROWS == 0 ? OFFICER_COLUMN_0 : OFFICER_COLUMN_1;
        int32_t y0 = OFFICER_FIRST_ROW + ARMY_ROW_STEP * (j % OFFICER_ROWS);
        uint8_t* at = s.page + y0 * ARMY_PANEL_W + x0;
        // An officer is shown even beyond the allowance, because this test comes first. With three
        // officers and an allowance of 5, places 0 to 2 have names, 3 and 4 stay empty and the
        // rest are covered.
        if (j < s.officer_count) {
            const Commander& c = commanders[s.officers[j]];
            char name[sizeof c.name + 1];
            std::memcpy(name, c.name, sizeof c.name);
            name[sizeof c.name] = 0;
            char text[64];
            army_format(text, sizeof text, "%s %s",
                        c.rank < RANK_RECORD_COUNT ? rank_records[c.rank].short_name : "", name);
            text_draw(text, at + dy * ARMY_PANEL_W + 2, ARMY_PANEL_W, ENABLED_COLOUR);
        } else if (j >= allowance && s.cover) {
            picture_copy_rect_masked(at, s.cover, COVER_W, COVER_H, ARMY_PANEL_W);
        }
    }
    text_shadow = shadow;
    picture_unregister_buffer(s.page);
    screen_put_rect(ARMY_PANEL_X, ARMY_PANEL_Y, ARMY_PAGE_SHOWN_W, ARMY_PANEL_H, s.page, ARMY_PANEL_W);
}

// A type outside the table, such as the -1 from buy_clear_type_panel, leaves only the background,
// which is how the panel is cleared.
void buy_draw_type_panel(BuyScreen& s, int32_t type) {
    uint8_t panel[TYPE_PANEL_W * TYPE_PANEL_H] = {};
    if (s.type_background) std::memcpy(panel, s.type_background, sizeof panel);
    if (type >= 0 && type < UNIT_TYPE_COUNT) {
        picture_register_buffer(panel, TYPE_PANEL_W, TYPE_PANEL_H);
        army_draw_portrait(type, s.remap, panel + PORTRAIT_Y * TYPE_PANEL_W + PORTRAIT_X, TYPE_PANEL_W);
        const uint8_t* record = reinterpret_cast<const uint8_t*>(&unit_types[type]);
        uint8_t shadow = text_shadow;
        text_shadow = TEXT_SHADOW_DROP;
        text_draw(unit_types[type].name, panel + 2 * TYPE_PANEL_W + 20, TYPE_PANEL_W, ENABLED_COLOUR);
        text_shadow = TEXT_SHADOW_THIN;
        for (const TypeLine& l : TYPE_LINES) {
            char line[96];
            // The width with an empty string makes the indent: 8 gives eight spaces. In a line
            // with a value, the escape and the colour after it set the value off from its label.
            if (l.byte < 0)
                army_format(line, sizeof line, "%*s%s:", int(l.indent), "", info_text(l.text));
            else
                army_format(line, sizeof line, "%*s%s:%c%c %d", int(l.indent), "", info_text(l.text),
                            TEXT_COLOUR_ESCAPE, VALUE_COLOUR, int(record[l.byte]));
            // Clear of the portrait on the right.
            text_draw_clipped(line, panel + l.y * TYPE_PANEL_W + 20, PORTRAIT_X - 22, TYPE_PANEL_W,
                              LABEL_COLOUR);
        }
        text_shadow = shadow;
        picture_unregister_buffer(panel);
    }
    screen_put_rect(TYPE_PANEL_X, TYPE_PANEL_Y, TYPE_PANEL_W, TYPE_PANEL_H, panel, TYPE_PANEL_W);
}

void buy_clear_type_panel(BuyScreen& s) {
    buy_draw_type_panel(s, -1);
}

namespace {

// ---- the hooks ----

void load(StrategicScreen& s) {
    BuyScreen& b = own(s);
    uint8_t* end = work_buffer + WORK_BUFFER_SIZE;
    // A reference, so the memory taken below is also taken from the screen's own free pointer; a
    // copy would let later loads overwrite these pictures.
    uint8_t*& free = s.free;
    free = ui_load_button_images(&b.own_images, "BIGMB_", free, uint32_t(end - free));
    army_build_portrait_remap(b.remap);
    b.overview_picture = army_load_picture("BUY.LZ", ARMY_PANEL_W * ARMY_PANEL_H, free);
    b.price_background = army_load_picture("VMB_LST1.LZ", PRICE_W * PRICE_H, free);
    b.type_background = army_load_picture("VMB_LST2.LZ", TYPE_PANEL_W * TYPE_PANEL_H, free);
    b.cover = army_load_picture("VMB_DIS2.LZ", COVER_W * COVER_H, free);
    // The page is only reserved here; buy_draw_army_overview fills it before showing it.
    b.page = free;
    free += ARMY_PANEL_W * ARMY_PANEL_H;
    side_list_load(b.list, b.rows, BUY_LIST_ROWS, "SB_BG04.LZ", 0, free);
    army_compose_main_picture(s.main_picture, "VMB_FULL.LZ", b.overview_picture, free);
    // Follows side_list_load, which is given the list and its rows; lay_out is 1 because nothing
    // has been laid out yet.
    buy_build_list(b, 1);
    buy_rebuild_army_lists(b);
}

void draw(StrategicScreen& s) {
    BuyScreen& b = own(s);
    army_set_green_ramp(screen_palette); // faded in after the contents are drawn
    buy_mark_affordable(b);
    buy_draw_army_overview(b);
    b.buy.flags |= BUTTON_DISABLED;
    buy_draw_price_panel(b);
    buy_clear_type_panel(b);
}

void each_frame(StrategicScreen& s) {
    army_pulse_step(own(s).pulse);
    side_list_step(own(s).list);
}

void own_button_action(StrategicScreen& s) {
    // own_step lets one press buy once, however often this is called; own_click sets it back to 0.
    if (s.own_step != 0) return;
    s.own_step = 1;
    buy_press(own(s));
}

void release_own_button(StrategicScreen& s) {
    BuyScreen& b = own(s);
    b.buy.flags &= uint8_t(~BUTTON_PRESSED);
    b.buy_hover = -2; // the next hover step redraws the price panel
}

void track_own_hover(StrategicScreen& s) {
    BuyScreen& b = own(s);
    int32_t h = ui_hover_button(PRICE_X, PRICE_Y, &b.buy, 1);
    if (h != b.buy_hover) {
        b.buy_hover = h;
        buy_draw_price_panel(b);
    }
    side_list_track(b.list);
}

bool own_click(StrategicScreen& s, int32_t x, int32_t y) {
    BuyScreen& b = own(s);
    // The button comes before the list, and only when no own button is down. Setting own_step to 0
    // arms own_button_action for one purchase.
    if (s.own_pressed == -1 && ui_press_button(PRICE_X, PRICE_Y, &b.buy, 1) == 0) {
        s.own_pressed = 0;
        s.own_step = 0;
        button_press_ticks = BUTTON_PRESS_TICKS;
        buy_draw_price_panel(b);
        return true;
    }
    if (!side_list_contains(x, y)) return false;
    // A click inside the list but on no row counts as handled and changes no focus.
    if (int32_t row = side_list_click(b.list, x, y); row >= 0) buy_focus_row(b, row);
    return true;
}

void own_right_click(StrategicScreen& s, int32_t x, int32_t y) {
    BuyScreen& b = own(s);
    if (!side_list_contains(x, y)) return;
    int32_t row = side_list_row_at(b.list, x, y);
    if (row < 0) return;
    const ListItem& r = b.rows[row];
    // An officer row's value is the index of an offer, not a unit type, so it must not reach the
    // popup.
    bool officer =
        b.section_groups[BUY_OFFICER_SECTION] >= 0 && r.group == b.section_groups[BUY_OFFICER_SECTION];
    if (!officer) ui_popup_unit_type(list_row_value(r), x, y, PULSE_COLOUR, PULSE_A, PULSE_B);
}

void own_key(StrategicScreen& s, KeyCode key) {
    side_list_key(own(s).list, key);
}

// Due units go to the units screen (the frame's answer); granted units were
// called again already; a completed turn changes the offers and the army.
bool end_turn_done(StrategicScreen& s, int32_t result) {
    // Any other result returns false with nothing rebuilt here.
    if (result != END_TURN_COMPLETED) return false;
    buy_after_turn(own(s));
    s.last_x = s.last_y = FRAME_NO_POSITION;
    return true;
}

// The order must be that of ScreenParts. Many hooks have the same signature, so two in swapped
// places would still compile.
const ScreenParts PARTS = {
    BUY_BUTTON,
    SCREEN_BUY,
    "VMB_FULL.LZ",
    "_SHARED2.PAL",
    nullptr,
    "STRBUY.QH",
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

} // namespace

int32_t buy_run_screen(int32_t*) {
    BuyScreen& b = buy_screen;
    // Wipes the last visit: its focus and rows, and the pointers into a work buffer that load is
    // about to fill anew.
    b = BuyScreen{};
    b.buy = ButtonRecord{0, BUY_BUTTON_X, BUY_BUTTON_Y, OWN_BUTTON_W, OWN_BUTTON_H, BUTTON_DISABLED,
                         0, CAPTION_BUY};
    StrategicScreen s;
    strategic_screen_start(s, PARTS, &b);
    int32_t code = strategic_screen_run(s);
    // If the loop returns in the middle of a drag, this ends it, as buy_screen outlives the call.
    side_list_end_drag(b.list);
    return code;
}

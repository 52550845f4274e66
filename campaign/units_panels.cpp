// The units screen's pictures: the army page, the detail panel with the portrait,
// the action panel with its time and price, and the mode selector with its frame.
#include "battle/state/stats_ranks.h"
#include "campaign/state/records.h"
#include "campaign/unit_prices.h"
#include "campaign/units_screen.h"
#include "gamedata/loaders.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/font.h"
#include "platform/picture.h"
#include "platform/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// ACTION_X, ACTION_Y, SELECTOR_X and SELECTOR_Y are screen positions. FRAME_TOP and the label and
// value columns count inside the buffer being drawn.
enum {
    ACTION_X = 421,
    ACTION_Y = 434,
    ACTION_W = 154,
    ACTION_H = 41,
    SELECTOR_X = 336,
    SELECTOR_Y = 212,
    SELECTOR_W = 75,
    SELECTOR_H = 66,
    SELECTOR_PICTURE_X = 330, // in UNITS.LZ
    SELECTOR_PICTURE_Y = 204,
    SELECTOR_COLOUR = 122,
    SELECTOR_CURRENT_COLOUR = 124,
    FRAME_TOP = 18,
    CHOSEN_BOX_COLOUR = 74,
    PENDING_COLOUR = 120,
    LABEL_END_X = 100,
    VALUE_X = 106,
    RESERVE_FIRST_ROW = 313,
    RESERVE_ROWS = 8,
    TEXT_TYPE = 1, // big_map_texts, counted from 1
    // The TEXT_FIRST_ numbers are bases to which a row index is added: repair option 2 uses text 5
    // + 2 = 7.
    TEXT_FIRST_OPTION = 5,
    TEXT_TIME = 8,
    TEXT_PRICE = 9,
    TEXT_FIRST_MODE = 10,
    TEXT_FIRST_SLOT = 23,
    TEXT_NONE = 26,
    TEXT_NEW_TYPE = 27,
    OTHER_MODE_TITLE = 60,
    MAX_SHOWN_LEVEL = 11,
};

const char* big_map_text(int32_t n) {
    return n >= 1 && n <= BIG_MAP_TEXT_COUNT ? big_map_texts[n - 1] : "";
}

// Takes the word as the unit stores it, index plus one. Both 0 and a word past the table give an
// empty name.
const char* upgrade_name(int32_t word) {
    return word >= 1 && word <= UPGRADE_COUNT ? upgrades[word - 1].name : "";
}

// A type outside the table gives nullptr, which callers must test before use.
const UnitType* type_of(const ArmyUnit& u) {
    return u.type < UNIT_TYPE_COUNT ? &unit_types[u.type] : nullptr;
}

// A label in colour 107 with its value after the colour switch to 125.
void label_line(uint8_t* panel, int32_t x, int32_t y, const char* label, const char* value) {
    char line[128];
    army_format(line, sizeof line, "%s:%c%c%s", label, TEXT_COLOUR_ESCAPE, VALUE_COLOUR, value);
    // Clear of the portrait on the right.
    text_draw_clipped(line, panel + y * TYPE_PANEL_W + x, PORTRAIT_X - 2 - x, TYPE_PANEL_W, LABEL_COLOUR);
}

// A value right of the labels, cut at the panel's edge.
void value_text(uint8_t* panel, int32_t y, const char* text, uint8_t colour) {
    // The width runs from VALUE_X to 4 pixels short of the panel's right edge.
    text_draw_clipped(text, panel + y * TYPE_PANEL_W + VALUE_X, int32_t(TYPE_PANEL_W) - VALUE_X - 4,
                      TYPE_PANEL_W, colour);
}

void right_aligned_label(uint8_t* panel, int32_t y, const char* label) {
    char line[64];
    army_format(line, sizeof line, "%s:", label);
    // Labels end at column 100 and values begin at 106. A label 60 pixels wide starts at 40; one
    // wider than 100 starts at 0 instead of running into the row above.
    int32_t x = std::max(LABEL_END_X - text_width(line), 0);
    text_draw(line, panel + y * TYPE_PANEL_W + x, TYPE_PANEL_W, LABEL_COLOUR);
}

void draw_unit_values(uint8_t* panel, const ArmyUnit& u) {
    const UnitType* t = type_of(u);
    char value[64];
    army_format(value, sizeof value, " %s", t ? t->name : "");
    label_line(panel, 30, 16, big_map_text(TEXT_TYPE), value);
    // The current strength comes first, the strength of the unit's type in brackets.
    army_format(value, sizeof value, " %d (%d)", int(u.strength), int(units_type_strength(u.type)));
    label_line(panel, 30, 30, big_map_text(TEXT_TYPE + 1), value);
    // The rank is stored from 0 and shown from 1.
    army_format(value, sizeof value, " %d", int(u.rank) + 1);
    label_line(panel, 30, 44, big_map_text(TEXT_TYPE + 2), value);
    // The bracket holds the experience figure for the level after the one shown: rank 3 is
    // displayed as 4 and asks for level 5. From rank 11 on, or for a type outside the table, only
    // the unit's own experience appears.
    if (u.rank < MAX_SHOWN_LEVEL && t)
        army_format(value, sizeof value, " %d (%d)", int(u.experience),
                    int(stats_roll_experience(*t, u.rank + 2, 0)));
    else
        army_format(value, sizeof value, " %d", int(u.experience));
    label_line(panel, 30, 58, big_map_text(TEXT_TYPE + 3), value);
}

void draw_repair_rows(uint8_t* panel, const UnitsScreen& s) {
    for (int32_t o = 0; o < REPAIR_OPTION_COUNT; ++o) {
        int32_t y = 80 + 16 * o;
        // The box goes down before the text so the text lies on top. It starts one pixel row above
        // the text and is two pixels taller than the font.
        if (o == s.panel.repair_option)
            picture_fill_rect(panel + (y - 1) * TYPE_PANEL_W + 8, 227, font_height() + 2, CHOSEN_BOX_COLOUR,
                              TYPE_PANEL_W);
        // The times come from units_compute_panel, where 0 means the option cannot be ordered for
        // this unit.
        uint8_t colour = s.option_times[o] > 0 ? ENABLED_COLOUR : DISABLED_COLOUR;
        text_draw_centred(big_map_text(TEXT_FIRST_OPTION + o), panel + y * TYPE_PANEL_W + 10, 221,
                          TYPE_PANEL_W, colour);
    }
}

void draw_equipment_rows(uint8_t* panel, const ArmyUnit& u) {
    // A pending type change replaces the three equipment lines with one, placed on the middle row
    // at 96.
    if (u.pending_type != 0) {
        right_aligned_label(panel, 96, big_map_text(TEXT_NEW_TYPE));
        // Undo the plus one of the stored word; the range test below then covers a bad value.
        int32_t t = u.pending_type - 1;
        value_text(panel, 96, t >= 0 && t < UNIT_TYPE_COUNT ? unit_types[t].name : "", PENDING_COLOUR);
        return;
    }
    // Engine, Weapon, Armour lines; the words are kept Engine, Armour, Weapon.
    const int32_t slots[3] = {EQUIPMENT_ENGINE, EQUIPMENT_WEAPON, EQUIPMENT_ARMOUR};
    for (int32_t k = 0; k < 3; ++k) {
        int32_t y = 80 + 16 * k;
        right_aligned_label(panel, y, big_map_text(TEXT_FIRST_SLOT + k));
        // A pending upgrade hides the fitted one of the same slot and has its own colour. Fitted
        // names and the text for an empty slot share the disabled colour.
        uint16_t pending = u.pending_upgrades[slots[k]], fitted = u.upgrades[slots[k]];
        const char* name = big_map_text(TEXT_NONE);
        uint8_t colour = DISABLED_COLOUR;
        if (pending != 0) {
            name = upgrade_name(pending);
            colour = PENDING_COLOUR;
        } else if (fitted != 0) {
            name = upgrade_name(fitted);
        }
        value_text(panel, y, name, colour);
    }
}

} // namespace

void units_draw_army_page(UnitsScreen& s) {
    if (!s.page || !s.panel_picture) return;
    // Starting from the clean picture wipes the old names and marker, so the whole page can be
    // drawn again at any time.
    std::memcpy(s.page, s.panel_picture, ARMY_PANEL_W * ARMY_PANEL_H);
    picture_register_buffer(s.page, ARMY_PANEL_W, ARMY_PANEL_H);
    // text_shadow is shared by all text drawing, so the value found here is put back at the end.
    uint8_t shadow = text_shadow;
    text_shadow = TEXT_SHADOW_THIN;
    // One routine serves both lists; only the number of rows per column and the first pixel row
    // differ. The list entries are army slots, not positions on the page.
    auto draw = [&](const uint8_t* list, int32_t count, int32_t rows, int32_t first_row) {
        for (int32_t i = 0; i < count; ++i) {
            const ArmyUnit& u = army_units[list[i]];
            // In repair mode a unit at full strength is greyed, as there is nothing to repair. A
            // busy unit is greyed in both modes.
            bool full = s.panel.mode == UNITS_MODE_REPAIR && u.strength == u.strength_max;
            uint8_t colour = (u.flags & ARMY_BUSY_MASK) || full ? DISABLED_COLOUR : ENABLED_COLOUR;
            int32_t x0, y0;
            army_entry_place(i, rows, first_row, &x0, &y0);
            army_draw_entry(s.page, x0, y0, u, colour, list[i] == s.selected ? s.marker : nullptr);
        }
    };
    draw(s.active, s.active_count, ARMY_ROWS, ARMY_FIRST_ROW);
    draw(s.reserve, s.reserve_count, RESERVE_ROWS, RESERVE_FIRST_ROW);
    text_shadow = shadow;
    picture_unregister_buffer(s.page);
    // Only the first ARMY_PAGE_SHOWN_W columns reach the screen, while the buffer keeps the full
    // ARMY_PANEL_W as its pitch.
    screen_put_rect(ARMY_PANEL_X, ARMY_PANEL_Y, ARMY_PAGE_SHOWN_W, ARMY_PANEL_H, s.page, ARMY_PANEL_W);
}

void units_draw_detail(UnitsScreen& s) {
    // The repair rows below read option_times, so these must be worked out first.
    units_compute_panel(s);
    // Zero filled, so without a background picture the panel is plain colour 0 and not leftover
    // stack content.
    uint8_t panel[TYPE_PANEL_W * TYPE_PANEL_H] = {};
    if (s.detail_background) std::memcpy(panel, s.detail_background, sizeof panel);
    if (s.selected >= 0) {
        const ArmyUnit& u = army_units[s.selected];
        picture_register_buffer(panel, TYPE_PANEL_W, TYPE_PANEL_H);
        army_draw_portrait(u.type, s.remap, panel + PORTRAIT_Y * TYPE_PANEL_W + PORTRAIT_X, TYPE_PANEL_W);
        uint8_t shadow = text_shadow;
        // The name may fill its array with no closing zero, so it is copied into a buffer one byte
        // longer and ended there.
        char name[sizeof u.name + 1];
        std::memcpy(name, u.name, sizeof u.name);
        name[sizeof u.name] = 0;
        text_shadow = TEXT_SHADOW_DROP;
        text_draw(name, panel + 2 * TYPE_PANEL_W + 10, TYPE_PANEL_W, ENABLED_COLOUR);
        text_shadow = TEXT_SHADOW_THIN;
        draw_unit_values(panel, u);
        if (s.panel.mode == UNITS_MODE_REPAIR)
            draw_repair_rows(panel, s);
        else
            draw_equipment_rows(panel, u);
        text_shadow = shadow;
        // The buffer is a local array, so its registration must end before the function returns.
        picture_unregister_buffer(panel);
    }
    screen_put_rect(TYPE_PANEL_X, TYPE_PANEL_Y, TYPE_PANEL_W, TYPE_PANEL_H, panel, TYPE_PANEL_W);
}

// Besides drawing, this decides whether the carry-out button can be pressed. Anything that changes
// the choice, the unit or the money must therefore be followed by a call to it.
void units_draw_action_panel(UnitsScreen& s) {
    units_compute_panel(s);
    uint8_t panel[ACTION_W * ACTION_H] = {};
    if (s.action_background) std::memcpy(panel, s.action_background, sizeof panel);
    const UnitsPanelState& p = s.panel;
    bool repair = p.mode == UNITS_MODE_REPAIR;
    int32_t t = repair ? p.repair_time : p.upgrade_time;
    int32_t price = repair ? p.repair_price : p.upgrade_price;
    char time_line[64], price_line[64];
    uint8_t colour = DISABLED_COLOUR;
    // With no time there is nothing to order, so dashes replace both figures and a price left from
    // earlier is not shown.
    if (t < 1) {
        army_format(time_line, sizeof time_line, "%s: -", big_map_text(TEXT_TIME));
        army_format(price_line, sizeof price_line, "%s: -", big_map_text(TEXT_PRICE));
        s.carry_out.flags |= BUTTON_DISABLED;
    } else {
        army_format(time_line, sizeof time_line, "%s: %d", big_map_text(TEXT_TIME), int(t));
        army_format(price_line, sizeof price_line, "%s: %d", big_map_text(TEXT_PRICE), int(price));
        // An order that costs too much still shows its figures, but greyed and with the button
        // disabled.
        if (units_job_affordable(s)) {
            s.carry_out.flags &= uint8_t(~BUTTON_DISABLED);
            colour = ENABLED_COLOUR;
        } else {
            s.carry_out.flags |= BUTTON_DISABLED;
        }
    }
    picture_register_buffer(panel, ACTION_W, ACTION_H);
    uint8_t shadow = text_shadow;
    text_shadow = TEXT_SHADOW_THIN;
    text_draw(time_line, panel + 4 * ACTION_W + 2, ACTION_W, colour);
    text_draw(price_line, panel + 20 * ACTION_W + 2, ACTION_W, colour);
    text_shadow = shadow;
    // Drawn after the flags are settled, since the button's look depends on them. Its position
    // counts inside this panel, not on the screen.
    ui_draw_button(&s.carry_out, 0, panel, ACTION_W, &s.own_images, OWN_BUTTON_LABEL,
                   OWN_BUTTON_DISABLED_LABEL);
    picture_unregister_buffer(panel);
    screen_put_rect(ACTION_X, ACTION_Y, ACTION_W, ACTION_H, panel, ACTION_W);
}

// Draws a bracket from the title down to the current mode's row and in toward its text. The repair
// bracket is 14 pixels taller, the step between rows. With a font 10 high, h is 8 or 22 and the
// bottom line lies at 25 or 39, half way down texts that start at 20 and 34.
void units_draw_mode_frame(uint8_t* block, int32_t pitch, int32_t mode) {
    int32_t fh = font_height();
    bool upgrade = mode == UNITS_MODE_UPGRADE;
    int32_t h = upgrade ? fh / 2 + 3 : fh / 2 + 17;
    auto put = [&](int32_t x, int32_t y) {
        // Pixels outside the block are dropped, so a large font cannot write past the buffer.
        if (x >= 0 && x < pitch && y >= 0 && y < SELECTOR_H) block[y * pitch + x] = SELECTOR_COLOUR;
    };
    // Short caps, three pixels wide, centred on the side lines at 3 and 71.
    for (int32_t i = 0; i < 3; ++i) {
        put(2 + i, FRAME_TOP);
        put(70 + i, FRAME_TOP);
    }
    for (int32_t y = FRAME_TOP; y < FRAME_TOP + h; ++y) {
        put(3, y);
        put(71, y);
    }
    const char* text = big_map_text(TEXT_FIRST_MODE + (upgrade ? 0 : 1));
    // This is the length of each bottom line. A text 43 wide gives 10, so the left line covers 3
    // to 12 and the right one 71 down to 62.
    int32_t n = (63 - text_width(text)) / 2;
    int32_t y = FRAME_TOP + h - 1;
    for (int32_t i = 0; i < n; ++i) {
        put(3 + i, y);
        put(71 - i, y);
    }
    // A text 62 or more pixels wide leaves no room for the lines, and so none for arrowheads.
    if (n <= 0) return;
    // Toward the text, each line ends in an arrowhead: 3 and 5 pixels high.
    int32_t left_end = 3 + n - 1, right_end = 71 - (n - 1);
    // In the same example the tips are at 12 and 62, the 3-pixel columns at 11 and 63, and the
    // 5-pixel columns at 10 and 64.
    for (int32_t d = -1; d <= 1; ++d) {
        put(left_end - 1, y + d);
        put(right_end + 1, y + d);
    }
    for (int32_t d = -2; d <= 2; ++d) {
        put(left_end - 2, y + d);
        put(right_end + 2, y + d);
    }
}

void units_draw_mode_selector(UnitsScreen& s) {
    uint8_t button[OWN_BUTTON_W * OWN_BUTTON_H] = {};
    // The button is drawn in a buffer of its own size, so a copy is moved to 0, 0. The record
    // itself keeps its screen position for the output below and for hit tests.
    ButtonRecord at_origin = s.dismiss;
    at_origin.x = 0;
    at_origin.y = 0;
    picture_register_buffer(button, OWN_BUTTON_W, OWN_BUTTON_H);
    ui_draw_button(&at_origin, 0, button, OWN_BUTTON_W, &s.own_images, OWN_BUTTON_LABEL,
                   OWN_BUTTON_DISABLED_LABEL);
    picture_unregister_buffer(button);
    screen_put_rect(s.dismiss.x, s.dismiss.y, OWN_BUTTON_W, OWN_BUTTON_H, button, OWN_BUTTON_W);

    uint8_t block[SELECTOR_W * SELECTOR_H] = {};
    // The background is cut afresh from the panel picture each time, which removes the previous
    // frame and highlight.
    if (s.panel_picture)
        picture_copy_rect_pitches(
            block, s.panel_picture + int32_t(SELECTOR_PICTURE_Y) * ARMY_PANEL_W + SELECTOR_PICTURE_X,
            SELECTOR_W, SELECTOR_H, ARMY_PANEL_W, SELECTOR_W);
    picture_register_buffer(block, SELECTOR_W, SELECTOR_H);
    const char* title = other_texts[OTHER_MODE_TITLE];
    text_draw_centred(title, block + 2 * SELECTOR_W, SELECTOR_W, SELECTOR_W, SELECTOR_COLOUR);
    for (int32_t row = 0; row < 3; ++row) {
        // The third row is not a mode but leads to the unit information screen, so it is not
        // highlighted.
        bool current =
            (row == 0 && units_mode == UNITS_MODE_UPGRADE) || (row == 1 && units_mode == UNITS_MODE_REPAIR);
        text_draw_centred(big_map_text(TEXT_FIRST_MODE + row), block + (20 + 14 * row) * SELECTOR_W,
                          SELECTOR_W, SELECTOR_W, current ? SELECTOR_CURRENT_COLOUR : SELECTOR_COLOUR);
    }
    units_draw_mode_frame(block, SELECTOR_W, units_mode);
    picture_unregister_buffer(block);
    screen_put_rect(SELECTOR_X, SELECTOR_Y, SELECTOR_W, SELECTOR_H, block, SELECTOR_W);
}

// Draws from the state as it stands and does not rebuild the army lists or the upgrade rows, so
// update those first. The detail and action panels each recompute times and prices themselves.
void units_redraw(UnitsScreen& s) {
    units_draw_mode_selector(s);
    units_draw_army_page(s);
    units_draw_detail(s);
    units_draw_action_panel(s);
}

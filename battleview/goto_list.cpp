/*
 * Runs a modal list of unit cards over a darkened copy of the screen and returns the slot of the
 * card clicked, or -1. hud_run_goto_list checks that its areas fit, then open_list copies the
 * screen, saves the background of each grid slot and gathers the units. From then on show_page
 * draws one page and run_pass handles one round of input, asking for a new page or the end. Cards
 * are composed in the screen copy and the button strip in a buffer of its own, both carved from
 * work_buffer, which must stay untouched while the list runs. A button press is shown at once but
 * acts in the next pass.
 */
#include "battleview/goto_list.h"

#include "battle/state/records.h"
#include "battle/state/work_area.h"
#include "battleview/unit_sprites.h"
#include "gamedata/loaders.h"
#include "gamedata/unit_type.h"
#include "host/host.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/ui_box.h"
#include "platform/ui_button.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Columns times rows is the page size: 16, 25 and 42 cards. The first grid ends at x 2 + 3 x 163 +
// 145 = 636 and y 3 + 3 x 96 + 78 = 369.
const GotoGrid goto_list_layout[3] = {{2, 3, 4, 4}, {1, 3, 5, 5}, {32, 16, 6, 7}};

// Positions are relative to the strip, not the screen. show_page enables and disables these by
// index, so their order matters.
ButtonRecord goto_list_buttons[GOTO_BUTTONS] = {
    {BUTTON_FOUR_PICTURE, 13, 17, 35, 29, 0, 0, GOTO_LABEL_PREVIOUS},
    {BUTTON_FOUR_PICTURE, 49, 17, 35, 29, 0, 0, GOTO_LABEL_NEXT},
    {BUTTON_FOUR_PICTURE, 121, 17, 35, 29, 0, 0, GOTO_LABEL_CLOSE},
};

namespace {

// Palette indexes, used after the screen copy has been darkened.
enum : uint8_t {
    NAME_COLOUR = 232,
    MORALE_BAR_COLOUR = 237,
    MORALE_TEXT_COLOUR = 229,
    AP_BAR_COLOUR = 228,
    AP_TEXT_COLOUR = 230,
    STRENGTH_COLOUR = 235,
    RESERVE_COLOUR = 214,
    MAXIMUM_COLOUR = 198,
    CAPTION_COLOUR = 232,
};
// BAR_BOTTOM is the lowest row of a bar, counted from the card's top; a full bar of 41 rows covers
// rows 24 to 64.
enum {
    PORTRAIT_W = 60,
    PORTRAIT_H = 50,
    LAMP_SIZE = 4,
    PIP_SIZE = 9,
    RANK_MAX = 11,
    BAR_W = 6,
    BAR_BOTTOM = 64,
    SINGLE_MEMBER_DAMAGE = 1000,
    CAPTION_ROW = 68,
    PRESSED_SHIFT = 2,
    KEY_ESC = 27,
    KEY_SCREENSHOT_A = 0x54,
    KEY_SCREENSHOT_B = 0x58,
};

// Where a card's parts lie, from the card's top-left.
struct Spot {
    int32_t x, y;
};
constexpr Spot NAME_AT = {4, 3}, PORTRAIT_AT = {82, 24}, MORALE_TEXT_AT = {6, 52}, AP_TEXT_AT = {30, 52},
               RESERVE_TEXT_AT = {60, 22}, CURRENT_TEXT_AT = {60, 37}, MAXIMUM_TEXT_AT = {60, 52},
               PIPS_AT = {4, 66};
// The name field starts at x 4 and is 137 wide, which leaves 4 pixels free on each side of the 145
// pixel card.
enum { NAME_FIELD = 137, MORALE_BAR_X = 4, AP_BAR_X = 28, LAMPS_X = 36, LAMPS_Y = 49, STRENGTH_BAR_X = 52 };

// Gives null unless the picture is loaded and holds exactly w x h bytes; Card::picture then draws
// nothing.
const uint8_t* raw_picture(InterfacePictureId id, int32_t w, int32_t h) {
    const InterfacePicture& p = interface_pictures[id];
    return p.data && p.size == w * h ? p.data : nullptr;
}

// A bar's height: value x 41 / whole, kept within the card's 41 rows; none for a
// whole of 0 (it would divide by nothing).
int32_t bar_rows(int32_t value, int32_t whole) {
    if (whole <= 0) return 0;
    // The division rounds down: 5 of 12 gives 205 / 12 = 17 rows. A negative value becomes 0 and
    // one above the whole becomes 41.
    return std::clamp(value * GOTO_BAR_MAX / whole, 0, int32_t(GOTO_BAR_MAX));
}

// The areas the list carves out of work_buffer, in this order.
struct Areas {
    // The whole screen, one byte a pixel, with the screen's width as pitch.
    uint8_t* screen_copy;
    uint8_t* saved; // one card background a grid slot
    uint8_t* card_frame;
    uint8_t* strip_background;
    uint8_t* strip;
};
// Only computes pointers and checks nothing; areas_fit must have passed for the same size and
// grid. Its sum has to follow any area added here.
Areas carve(int32_t width, int32_t height, const GotoGrid& grid) {
    Areas a{};
    a.screen_copy = work_buffer;
    a.saved = a.screen_copy + size_t(width) * size_t(height);
    a.card_frame = a.saved + size_t(grid.columns * grid.rows) * GOTO_CARD_W * GOTO_CARD_H;
    a.strip_background = a.card_frame + GOTO_CARD_W * GOTO_CARD_H;
    a.strip = a.strip_background + GOTO_STRIP_W * GOTO_STRIP_H;
    return a;
}
// The areas must fit the view buffer they are carved from, and the grid and the
// strip the screen (a card outside it would be saved from and drawn past the copy).
bool areas_fit(int32_t width, int32_t height, const GotoGrid& grid) {
    // Summed in 64 bits so that a large screen size cannot overflow. The extra 1 beside the grid
    // slots is the card frame, and the doubled strip is its background and its composition.
    const int64_t need = int64_t(width) * height +
                         int64_t(grid.columns * grid.rows + 1) * GOTO_CARD_W * GOTO_CARD_H +
                         2 * GOTO_STRIP_W * GOTO_STRIP_H;
    // The far edges of the last column and row: the steps between cards, then one card's own size.
    const int32_t right = grid.left + (grid.columns - 1) * GOTO_CARD_STEP_X + GOTO_CARD_W,
                  bottom = grid.top + (grid.rows - 1) * GOTO_CARD_STEP_Y + GOTO_CARD_H;
    int32_t sx, sy;
    goto_strip_place(width, height, &sx, &sy);
    return width > 0 && height > 0 && need <= WORK_BUFFER_SIZE && right <= width && bottom <= height &&
           sx >= 0 && sy >= 0 && sx + GOTO_STRIP_W <= width;
}

// A picture of exactly its size into its area; anything else leaves the area as it was.
void load_exact(const char* name, uint8_t* area, int32_t bytes) {
    // Holds more than either picture the list loads, so an entry somewhat too long is told by its
    // length instead of being cut to a matching one. Being static, it serves one load at a time.
    static uint8_t scratch[GOTO_CARD_W * GOTO_CARD_H + GOTO_STRIP_W * GOTO_STRIP_H];
    if (archive_load_common(name, scratch, sizeof scratch) == bytes)
        std::memcpy(area, scratch, size_t(bytes));
}

// Slots run left to right, then down. Slot 5 of the 640 grid is column 1, row 1, so its card
// starts at 2 + 163 = 165, 3 + 96 = 99.
Spot card_origin(const GotoGrid& g, int32_t k) {
    return {g.left + GOTO_CARD_STEP_X * (k % g.columns), g.top + GOTO_CARD_STEP_Y * (k / g.columns)};
}

// ---- one card ----

struct Card {
    // Borrowed from the screen copy; the card owns no pixels.
    uint8_t* at; // the card's top-left in the screen copy
    int32_t pitch;
    uint8_t* px(int32_t x, int32_t y) const { return at + ptrdiff_t(y) * pitch + x; }
    void bar(int32_t x, int32_t rows, uint8_t colour, int32_t bottom = BAR_BOTTOM) const {
        // Bars grow upwards from their bottom row: 20 rows above bottom 64 start at 45 and end on
        // 64.
        if (rows > 0) picture_fill_rect(px(x, bottom + 1 - rows), BAR_W, rows, colour, pitch);
    }
    void figure(Spot s, int32_t value, uint8_t colour) const {
        char t[16];
        // At least two digits, so 7 is drawn as 07. The 16 bytes hold any 32-bit number with its
        // sign.
        std::snprintf(t, sizeof t, "%02d", int(value));
        text_draw(t, px(s.x, s.y), pitch, colour);
    }
    void picture(Spot s, const uint8_t* pixels, int32_t w, int32_t h, bool masked) const {
        // Lets callers pass the result of raw_picture without testing it.
        if (!pixels) return;
        if (masked)
            picture_copy_rect_masked(px(s.x, s.y), pixels, w, h, pitch);
        else
            picture_copy_rect(px(s.x, s.y), pixels, w, h, pitch);
    }
};

void draw_portrait(const Card& c, const UnitType& t) {
    // A missing or mis-sized portrait shows none (not the card before's).
    if (t.portrait[0] == 0) return;
    // The 4 extra bytes are for ".LZ" and the terminator.
    char name[sizeof t.portrait + 4];
    // The length is bounded by the field, since a portrait name that fills it has no terminator.
    std::snprintf(name, sizeof name, "%.*s.LZ", int(strnlen(t.portrait, sizeof t.portrait)), t.portrait);
    // Overwrites aux_picture_buffer for each card, so the picture must be copied to the card
    // before the next load.
    if (archive_load_common(name, aux_picture_buffer, AUX_PICTURE_SIZE) != PORTRAIT_W * PORTRAIT_H) return;
    c.picture(PORTRAIT_AT, aux_picture_buffer, PORTRAIT_W, PORTRAIT_H, false);
}

// Builds a card in layers: the frame, which covers the whole card, then portrait, name, bars,
// figures, lamps and rank. The frame has to come first or it would wipe the rest.
void draw_card(const Card& c, int32_t unit, const uint8_t* frame) {
    const BattleUnit& u = battle_units[unit];
    const UnitType& t = battle_unit_type(u);
    const GotoCardMeasures m = goto_card_measures(unit);
    c.picture({0, 0}, frame, GOTO_CARD_W, GOTO_CARD_H, false);
    draw_portrait(c, t);
    // A terminated copy, because a name as long as its field carries no terminator.
    char name[sizeof u.name + 1];
    std::snprintf(name, sizeof name, "%.*s", int(strnlen(u.name, sizeof u.name)), u.name);
    text_draw_centred(name, c.px(NAME_AT.x, NAME_AT.y), NAME_FIELD, c.pitch, NAME_COLOUR);
    c.bar(MORALE_BAR_X, m.morale_rows, MORALE_BAR_COLOUR);
    c.figure(MORALE_TEXT_AT, u.morale, MORALE_TEXT_COLOUR);
    c.bar(AP_BAR_X, m.ap_rows, AP_BAR_COLOUR);
    c.figure(AP_TEXT_AT, u.ap, AP_TEXT_COLOUR);
    const uint8_t* on = raw_picture(PIC_ULED_ON, LAMP_SIZE, LAMP_SIZE);
    const uint8_t* off = raw_picture(PIC_ULED_OFF, LAMP_SIZE, LAMP_SIZE);
    // Lamps stack upwards, 5 rows apart, and are lit from the bottom. The tenth lies at row 49 -
    // 45 = 4, still inside the card.
    for (int32_t i = 0; i < m.lamps; ++i)
        c.picture({LAMPS_X, LAMPS_Y - 5 * i}, i < m.lamps_lit ? on : off, LAMP_SIZE, LAMP_SIZE, true);
    c.bar(STRENGTH_BAR_X, m.strength_rows, STRENGTH_COLOUR);
    // The reserve stands on top of the strength bar: with 20 strength rows covering 45 to 64, its
    // lowest row is 44.
    c.bar(STRENGTH_BAR_X, m.reserve_rows, RESERVE_COLOUR, BAR_BOTTOM - m.strength_rows);
    c.figure(RESERVE_TEXT_AT, u.strength_reserve, RESERVE_COLOUR);
    c.figure(CURRENT_TEXT_AT, u.strength, STRENGTH_COLOUR);
    c.figure(MAXIMUM_TEXT_AT, u.strength_max, MAXIMUM_COLOUR);
    const uint8_t* pip = raw_picture(PIC_LEV_GFK, PIP_SIZE, PIP_SIZE);
    const int32_t rank = std::min(int32_t(u.rank), int32_t(RANK_MAX));
    // Draws one pip more than the rank, so rank 0 shows one. The cap of 11 gives at most 12 pips,
    // ending at x 4 + 12 x 9 = 112.
    for (int32_t j = 0; j <= rank; ++j)
        c.picture({PIPS_AT.x + PIP_SIZE * j, PIPS_AT.y}, pip, PIP_SIZE, PIP_SIZE, true);
}

// The three widths with grids of their own have matching present functions; any other width takes
// the general rectangle copy. Hiding and showing the pointer hang on the same flag, so they stay
// paired.
void present_whole(const uint8_t* copy, int32_t width, int32_t height) {
    if (!page_flipping_on) pointer_hide();
    if (width == 640)
        screen_present_640(copy, width, height, width);
    else if (width == 800)
        screen_present_800(copy, width, height, width);
    else if (width == 1024)
        screen_present_1024(copy, width, height, width);
    else
        screen_put_rect(0, 0, width, height, copy, width);
    if (!page_flipping_on) pointer_show();
}

// ---- the list's run ----

struct List {
    // Slots of the units listed; the first n entries count.
    int32_t units[GOTO_UNITS_MAX];
    int32_t n = 0;
    // The index in units of the first card shown, and the number of cards a page holds.
    int32_t first = 0, page = 0;
    // The index of the button held down, or -1. It stays set after the action has run, until the
    // press time is over.
    int32_t pressed = -1;
    // Keeps a press that lasts several passes from acting more than once.
    bool action_run = false;
    int32_t hovered = -1;
    bool first_drawing = true;
    const GotoGrid* grid = nullptr;
    Areas areas{};
    ButtonImages images{};
    int32_t strip_x = 0, strip_y = 0;
};

// The strip's buttons are all of the four-picture kind, so the image sets for the other two kinds
// are null.
void draw_strip(List& l) {
    hud_draw_goto_buttons(nullptr, nullptr, &l.images, l.areas.strip, l.areas.strip_background);
}

// Sets the buttons for the current page and draws it. The cards go before the strip, because the
// first drawing presents the whole screen copy, which has no strip in it and would cover one drawn
// earlier.
void show_page(List& l) {
    ButtonRecord* b = goto_list_buttons;
    auto enable = [](ButtonRecord& r, bool on) {
        r.flags = on ? uint8_t(r.flags & ~BUTTON_DISABLED) : uint8_t(r.flags | BUTTON_DISABLED);
    };
    enable(b[0], l.first != 0);
    // With 20 units and pages of 16, the first page enables this since 16 < 20; from first = 16 it
    // is off, and count below becomes 4.
    enable(b[1], l.first + l.page < l.n);
    enable(b[2], true);
    const int32_t count = std::min(l.page, l.n - l.first);
    hud_draw_goto_cards(l.units + l.first, count, *l.grid, l.areas.card_frame, l.areas.screen_copy,
                        l.areas.saved, l.first_drawing);
    l.first_drawing = false;
    draw_strip(l);
}

// What a pass asks for: the list's end, and the page shown anew.
struct Asked {
    bool end = false, page_change = false;
};

// The pressed button's action, once, in the pass after its press.
void run_pending_action(List& l, Asked& a) {
    // Nothing is pressed, or this press has already acted.
    if (l.pressed < 0 || l.action_run) return;
    l.action_run = true;
    switch (goto_list_buttons[l.pressed].label) {
    case GOTO_LABEL_PREVIOUS:
        // Kept at 0 or above, so stepping back cannot index before the first unit.
        l.first = std::max(l.first - l.page, 0);
        a.page_change = true;
        break;
    case GOTO_LABEL_NEXT:
        // Tested again here, so first stays below n even when there is no further page.
        if (l.first + l.page < l.n) l.first += l.page;
        a.page_change = true;
        break;
    case GOTO_LABEL_CLOSE: a.end = true; break;
    default: break;
    }
}

// A button is pressed from the click on; its action runs in a later pass.
void press_strip_button(List& l, int32_t x, int32_t y) {
    // A new press is refused while the last one still waits for its action, which would otherwise
    // be lost.
    if (l.pressed >= 0 && !l.action_run) return;
    const int32_t rx = x - l.strip_x, ry = y - l.strip_y;
    for (int32_t i = 0; i < GOTO_BUTTONS; ++i) {
        ButtonRecord& b = goto_list_buttons[i];
        // The border pixels do not count: a button at x 13 and 35 wide takes 14 to 47.
        if (!(b.x < rx && rx < b.x + b.w && b.y < ry && ry < b.y + b.h)) continue;
        if (b.flags & BUTTON_DISABLED) return;
        b.flags |= BUTTON_PRESSED;
        l.pressed = i;
        l.action_run = false;
        // run_pass lets the button up once this counter reads 0.
        button_press_ticks = BUTTON_PRESS_TICKS;
        draw_strip(l);
        return;
    }
}

// The unit of the card under (x, y), or -1: the gaps, the empty slots of the last
// page and the outside of the grid pick nothing.
int32_t unit_under(const List& l, int32_t x, int32_t y) {
    const GotoGrid& g = *l.grid;
    const int32_t dx = x - g.left, dy = y - g.top;
    // Negative offsets are ruled out first, so the remainders and divisions below work on values
    // from 0 up.
    if (dx < 0 || dy < 0 || dx > g.columns * GOTO_CARD_STEP_X - 1 || dy > g.rows * GOTO_CARD_STEP_Y - 1)
        return -1;
    // The remainder is the place within one step, and what lies past the card's size is gap. On
    // the 640 grid x = 150 gives 148, beyond the 145 pixel card, so nothing is picked.
    if (dx % GOTO_CARD_STEP_X >= GOTO_CARD_W || dy % GOTO_CARD_STEP_Y >= GOTO_CARD_H) return -1;
    // x = 170, y = 100 on the 640 grid gives column 1, row 1, so 1 x 4 + 1 = 5 cards after first.
    const int32_t index = (dy / GOTO_CARD_STEP_Y) * g.columns + dx / GOTO_CARD_STEP_X + l.first;
    return index < l.n ? l.units[index] : -1;
}

void take_left_click(List& l, Asked& a, int32_t* result) {
    // Cleared before the click is used, so one click is handled once.
    left_click.latched = 0;
    const int32_t x = left_click.x, y = left_click.y;
    // The strip reaches the bottom of the screen, so its lower edge needs no test. A click within
    // it picks no card, even between the buttons.
    if (x >= l.strip_x && x <= l.strip_x + GOTO_STRIP_W - 1 && y >= l.strip_y) {
        press_strip_button(l, x, y);
        return;
    }
    const int32_t unit = unit_under(l, x, y);
    if (unit >= 0) {
        *result = unit;
        a.end = true;
    }
}

// One round of the list. The pending action comes first and the clicks later, so a button clicked
// in this pass acts in the next one, after its pressed picture has been drawn.
Asked run_pass(List& l, int32_t* result) {
    Asked a;
    run_pending_action(l, a);
    // The action has run by now, because run_pending_action came earlier in this pass.
    if (button_press_ticks == 0 && l.pressed >= 0) {
        goto_list_buttons[l.pressed].flags &= uint8_t(~BUTTON_PRESSED);
        l.pressed = -1;
        l.hovered = -2; // the next hover test redraws the strip
    }
    const int32_t h = ui_hover_button(l.strip_x, l.strip_y, goto_list_buttons, GOTO_BUTTONS);
    // The strip is redrawn only when the button under the pointer changes.
    if (h != l.hovered) {
        l.hovered = h;
        draw_strip(l);
    }
    if (left_click.latched) take_left_click(l, a, result);
    // Ends the list without touching result, so a card picked earlier in this same pass is still
    // returned.
    if (right_click.latched) {
        right_click.latched = 0;
        a.end = true;
    }
    if (key_queue_count() > 0 && key_read_code() == KEY_ESC) a.end = true;
    if (key_was_pressed(KEY_SCREENSHOT_A) || key_was_pressed(KEY_SCREENSHOT_B)) {
        // Both keys are cleared so that one press, or both together, takes one screenshot.
        key_clear_pressed(KEY_SCREENSHOT_A);
        key_clear_pressed(KEY_SCREENSHOT_B);
        screen_save_screenshot();
    }
    return a;
}

// Prepares the areas, the strip, the cards' frame and the list of units. The steps on the screen
// copy are ordered: copy, darken, then save the backgrounds, all before a card is drawn.
void open_list(List& l) {
    const int32_t w = screen_width, h = screen_height;
    l.grid = &goto_grid_for_width(w);
    const GotoGrid& g = *l.grid;
    l.areas = carve(w, h, g);
    screen_get_rect(0, 0, w, h, l.areas.screen_copy);
    // Remaps the copy in place; the backgrounds saved below take the darkened pixels, so a later
    // page restores the same look.
    picture_remap_rect(l.areas.screen_copy, w, h, w);
    for (int32_t k = 0; k < g.columns * g.rows; ++k) {
        const Spot s = card_origin(g, k);
        uint8_t* save = l.areas.saved + size_t(k) * GOTO_CARD_W * GOTO_CARD_H;
        // Saved without gaps, 145 bytes a row, while the copy is read at the screen's width.
        for (int32_t r = 0; r < GOTO_CARD_H; ++r)
            std::memcpy(save + r * GOTO_CARD_W,
                        l.areas.screen_copy + size_t(s.y + r) * size_t(w) + size_t(s.x), GOTO_CARD_W);
    }
    goto_strip_place(w, h, &l.strip_x, &l.strip_y);
    load_exact("GOTOLSTA.LZ", l.areas.strip_background, GOTO_STRIP_W * GOTO_STRIP_H);
    // The records are global and keep their flags from the last run of the list.
    for (ButtonRecord& b : goto_list_buttons) b.flags &= uint8_t(~(BUTTON_PRESSED | BUTTON_HIGHLIGHTED));
    l.page = g.columns * g.rows;
    // Takes the slots below BATTLE_SIDE_SPLIT in order, skips those with a slot_id of 0, and stops
    // at the 50 the array holds.
    for (int32_t s = 0; s < BATTLE_SIDE_SPLIT && l.n < GOTO_UNITS_MAX; ++s)
        if (battle_units[s].slot_id != 0) l.units[l.n++] = s;
    // The images go to battle_work_area because work_buffer is taken up by the list's areas.
    ui_load_button_images(&l.images, "MAINB_", battle_work_area, BATTLE_WORK_AREA_SIZE);
    load_exact("GU_LISTA.LZ", l.areas.card_frame, GOTO_CARD_W * GOTO_CARD_H);
}

} // namespace

const GotoGrid& goto_grid_for_width(int32_t width) {
    return width == 1024 ? goto_list_layout[2] : width == 800 ? goto_list_layout[1] : goto_list_layout[0];
}

// Centres a 640 wide bar on the screen and takes the place 233 pixels into it: x is 233, 313 and
// 425 for widths of 640, 800 and 1024. The strip sits on the bottom edge.
void goto_strip_place(int32_t width, int32_t height, int32_t* x, int32_t* y) {
    *x = (width - 640) / 2 + 233;
    *y = height - GOTO_STRIP_H;
}

// Turns a unit's values into bar heights and lamp counts, without drawing. A slot out of range
// gives all zeros.
GotoCardMeasures goto_card_measures(int32_t unit) {
    GotoCardMeasures m{};
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return m;
    const BattleUnit& u = battle_units[unit];
    const UnitType& t = battle_unit_type(u);
    // Morale is read as a signed byte: a negative morale draws no bar.
    m.morale_rows = std::clamp(int32_t(int8_t(u.morale)) * GOTO_BAR_MAX / 100, 0, int32_t(GOTO_BAR_MAX));
    m.ap_rows = bar_rows(u.ap, u.ap_max);
    // Without an attack cost there is nothing to divide by and the lamps stay 0. With 12 points at
    // most, 7 left and a cost of 5 there are 2 lamps, 1 of them lit.
    if (u.ap_attack > 0) {
        m.lamps = u.ap_max / u.ap_attack;
        m.lamps_lit = u.ap / u.ap_attack;
    }
    // This ability shows a single lamp whatever the points would allow, lit if at least one attack
    // is left.
    if (t.ability == ABILITY_SURE_SHOT) {
        m.lamps = 1;
        m.lamps_lit = std::min(m.lamps_lit, 1);
    }
    // More lamps would leave the card (and from its top row the screen copy).
    m.lamps = std::min(m.lamps, int32_t(GOTO_LAMPS_MAX));
    // Must follow the cap on lamps, so that lit lamps do not outnumber those drawn.
    m.lamps_lit = std::min(m.lamps_lit, m.lamps);
    // A unit of one member shows its damage instead of a head count: damage 250 gives 750 x 41 /
    // 1000 = 30 rows of strength, and the other 11 go to the reserve colour.
    if (u.strength_max == 1) {
        const int32_t damage = std::clamp(int32_t(u.damage), 0, int32_t(SINGLE_MEMBER_DAMAGE));
        m.strength_rows = (SINGLE_MEMBER_DAMAGE - damage) * GOTO_BAR_MAX / SINGLE_MEMBER_DAMAGE;
        m.reserve_rows = GOTO_BAR_MAX - m.strength_rows;
    } else if (u.strength_max > 0) {
        m.strength_rows = bar_rows(u.strength, u.strength_max);
        // When both add up to the maximum, the reserve takes the rows left over, so rounding
        // leaves no gap. For 7 and 3 of 10 that is 28 and 13 rows; dividing would give 12.
        if (u.strength_max == u.strength + u.strength_reserve)
            m.reserve_rows = GOTO_BAR_MAX - m.strength_rows;
        else
            m.reserve_rows = u.strength_reserve * GOTO_BAR_MAX / u.strength_max;
        // A small reserve still shows one row, unless the strength already fills the bar.
        if (u.strength_reserve > 0) m.reserve_rows = std::max(m.reserve_rows, 1);
        // Current and reserve above the maximum would reach over the card's 41 rows.
        m.reserve_rows = std::min(m.reserve_rows, GOTO_BAR_MAX - m.strength_rows);
    }
    return m;
}

void hud_draw_goto_cards(const int32_t* units, int32_t count, const GotoGrid& grid, const uint8_t* card_frame,
                         uint8_t* screen_copy, const uint8_t* saved_backgrounds, bool first_drawing) {
    const int32_t w = screen_width, h = screen_height;
    // Restores all the grid's slots, not just the first count, so the cards of a fuller page
    // vanish from slots now empty.
    for (int32_t k = 0; k < grid.columns * grid.rows; ++k) {
        const Spot s = card_origin(grid, k);
        picture_copy_rect(screen_copy + size_t(s.y) * size_t(w) + size_t(s.x),
                          saved_backgrounds + size_t(k) * GOTO_CARD_W * GOTO_CARD_H, GOTO_CARD_W, GOTO_CARD_H,
                          w);
    }
    // Registered for the time of the card drawing; the matching call below must be reached before
    // the function returns.
    picture_register_buffer(screen_copy, w, h);
    for (int32_t k = 0; k < count && k < grid.columns * grid.rows; ++k) {
        // An invalid unit leaves its slot showing the background.
        if (units[k] < 0 || units[k] >= BATTLE_UNIT_SLOTS) continue;
        const Spot s = card_origin(grid, k);
        draw_card(Card{screen_copy + size_t(s.y) * size_t(w) + size_t(s.x), w}, units[k], card_frame);
    }
    picture_unregister_buffer(screen_copy);
    if (first_drawing) {
        present_whole(screen_copy, w, h);
        return;
    }
    // The rectangle spans the whole grid with its gaps, 634 x 366 on the 640 layout, so emptied
    // slots are refreshed on the screen too.
    const int32_t area_w = (grid.columns - 1) * GOTO_CARD_STEP_X + GOTO_CARD_W,
                  area_h = (grid.rows - 1) * GOTO_CARD_STEP_Y + GOTO_CARD_H;
    screen_put_rect(grid.left, grid.top, area_w, area_h,
                    screen_copy + size_t(grid.top) * size_t(w) + size_t(grid.left), w);
}

void hud_draw_goto_buttons(const ButtonImages* row_images, const ButtonImages* two_images,
                           const ButtonImages* images, uint8_t* composition, const uint8_t* background) {
    // Starts again from the clean background, so the buttons' earlier states do not show through.
    std::memcpy(composition, background, GOTO_STRIP_W * GOTO_STRIP_H);
    picture_register_buffer(composition, GOTO_STRIP_W, GOTO_STRIP_H);
    for (int32_t i = 0; i < GOTO_BUTTONS; ++i)
        ui_draw_row_button(goto_list_buttons, i, GOTO_BUTTONS, composition, GOTO_STRIP_W, row_images,
                           two_images, images, CAPTION_ROW, PRESSED_SHIFT, CAPTION_COLOUR);
    picture_unregister_buffer(composition);
    int32_t x, y;
    goto_strip_place(screen_width, screen_height, &x, &y);
    screen_put_rect_masked(x, y, GOTO_STRIP_W, GOTO_STRIP_H, composition, GOTO_STRIP_W);
}

int32_t hud_run_goto_list() {
    const GotoGrid& g = goto_grid_for_width(screen_width);
    // The screen copy and the card areas must fit the view buffer they are carved from.
    if (!areas_fit(screen_width, screen_height, g)) return -1;
    // One static object serves every run and is reset next, so the list cannot be opened from
    // within itself.
    static List l;
    l = List{};
    open_list(l);
    show_page(l);
    int32_t result = -1;
    for (;;) {
        host_yield();
        // A request to quit the program counts as closing without a pick.
        if (host_quit_requested()) return -1;
        const Asked a = run_pass(l, &result);
        // The end comes before a page change, so a pass that asks for both draws nothing more.
        if (a.end) return result;
        if (a.page_change) show_page(l);
    }
}

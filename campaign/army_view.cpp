/*
 * Gives the strategic screens their common parts: picture loading, palettes, army entries and a
 * scrolling list. Pictures are packed one after another into memory the caller owns, with a cursor
 * that each load moves on. A SideList must be loaded before use; keys and clicks then scroll it or
 * start a thumb drag. While a drag lasts, side_list_track turns pointer movement into rows, and
 * side_list_step ends the drag on release and lifts pressed arrows when their countdown is over.
 */
#include "campaign/army_view.h"

#include "campaign/frame.h"
#include "campaign/key_codes.h"
#include "campaign/state/records.h"
#include "gamedata/loaders.h"
#include "gamedata/unit_type.h"
#include "platform/archive.h"
#include "platform/font.h"
#include "platform/palette.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/tick.h"
#include "platform/ui_box.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

enum {
    UNITS_PALETTE_BYTES = 96 * 3,  // colours 128-223
    SYSTEM_PALETTE_BYTES = 16 * 3, // colours 224-239
    PORTRAIT_NAME_CHARS = 8,
    ICON_UPGRADE = 1, // panel_icons: UF_UPGRD, UF_RECRU, UF_BUY
    ICON_REPAIR = 2,
    ICON_BUY = 3,
    DRAG_ROWS_PER_STEP = 10,
};

// The scroll arrows' countdown: free while a strategic screen runs.
inline volatile int32_t& scroll_arrow_countdown = slow_countdowns[1];

bool type_ok(int32_t type) {
    return type >= 0 && type < UNIT_TYPE_COUNT;
}

// Later tests win when several flags are set: new over workshop, workshop over repair. Null means
// that no icon is drawn.
const ByteRunFrame* status_icon(const ArmyUnit& u) {
    int32_t icon = -1;
    if (u.flags & ARMY_IN_REPAIR) icon = ICON_REPAIR;
    if (u.flags & ARMY_IN_WORKSHOP) icon = ICON_UPGRADE;
    if (u.flags & ARMY_NEW) icon = ICON_BUY;
    return icon < 0 ? nullptr : reinterpret_cast<const ByteRunFrame*>(panel_icons[icon]);
}

// The block is zeroed first, so a failed load leaves colour 0. The cursor moves by the full size
// either way, which keeps the places of later pictures independent of what was loaded.
uint8_t* load_into(const char* name, uint32_t bytes, uint8_t*& free) {
    uint8_t* at = free;
    std::memset(at, 0, bytes);
    archive_load_common(name, at, bytes);
    free += bytes;
    return at;
}

} // namespace

// Text too long for size is cut and still terminated, as long as size is not 0.
void army_format(char* out, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(out, size, format, args);
    va_end(args);
}

void army_pulse_step(ColourPulse& pulse) {
    static const uint8_t DIM[3] = {0, 146, 0}, BRIGHT[3] = {0, 212, 0};
    // Calls within the same step change nothing, so the pulse does not speed up with the caller's
    // loop. After a long pause the colour is advanced once, not once for each step missed.
    uint32_t step = ui_game_ticks() / PULSE_STEP_TICKS;
    if (step == pulse.last_step) return;
    pulse.last_step = step;
    pulse.phase = palette_pulse_colour(PULSE_COLOUR, pulse.phase, DIM, BRIGHT, PULSE_HALF_PERIOD);
}

// Reads back what list_set_row stored; memcpy avoids any demand on the alignment of spare.
int32_t list_row_value(const ListItem& row) {
    int32_t v;
    std::memcpy(&v, row.spare, sizeof v);
    return v;
}

// Text longer than the field is cut with its terminator kept, and passing it through "%s" leaves
// percent signs in it as they are.
void list_set_row(ListItem& row, uint8_t kind, const char* text, int32_t value) {
    std::memset(row.text, 0, sizeof row.text);
    std::snprintf(row.text, sizeof row.text, "%s", text);
    row.kind = kind;
    std::memcpy(row.spare, &value, sizeof value);
}

void army_set_green_ramp(uint8_t* palette) {
    for (int32_t i = 0; i < GREEN_RAMP_COUNT; ++i) {
        uint8_t* c = palette + (GREEN_RAMP_FIRST + i) * 3;
        c[0] = 0;
        // Entry 5 gets green 20. The value fits a byte while i is below 64.
        c[1] = uint8_t(4 * i);
        c[2] = 0;
    }
}

void army_build_portrait_remap(uint8_t* remap) {
    // Triplets the two files do not give (112-127, the cycling colours) read as black.
    uint8_t colours[UNIT_COLOURS_COUNT * 3] = {};
    int32_t n = archive_load_common("UNITS.PAL", colours, UNITS_PALETTE_BYTES);
    // SYSTEM.PAL goes right behind the bytes UNITS.PAL gave. With all 288 read, its first triplet
    // belongs to colour 224.
    int32_t at = n > 0 ? n : 0;
    archive_load_common("SYSTEM.PAL", colours + at, uint32_t(sizeof colours - size_t(at)));
    // Colours below UNIT_COLOURS_FIRST map to themselves; only the unit colours are turned into
    // shades.
    for (int32_t i = 0; i < UNIT_COLOURS_FIRST; ++i) remap[i] = uint8_t(i);
    for (int32_t i = 0; i < UNIT_COLOURS_COUNT; ++i) {
        const uint8_t* c = colours + i * 3;
        // The brightest channel decides the shade: (40, 200, 80) gives 200 / 4 = 50 steps above
        // UNIT_COLOURS_FIRST. The quarter matches the step of 4 in army_set_green_ramp.
        remap[UNIT_COLOURS_FIRST + i] = uint8_t(UNIT_COLOURS_FIRST + std::max({c[0], c[1], c[2]}) / 4);
    }
}

bool army_draw_portrait(int32_t type, const uint8_t* remap, uint8_t* dst, int32_t pitch) {
    if (!type_ok(type)) return false;
    char name[PORTRAIT_NAME_CHARS + 4];
    // The precision stops the read after 8 characters, so a name that fills its field needs no
    // terminator. Eight characters, ".LZ" and the final zero fill the 12 bytes exactly.
    std::snprintf(name, sizeof name, "%.*s.LZ", int(PORTRAIT_NAME_CHARS), unit_types[type].portrait);
    uint8_t portrait[PORTRAIT_BYTES];
    // Only a portrait of the full size is accepted; on false, dst has not been touched.
    if (archive_load_common(name, portrait, sizeof portrait) != PORTRAIT_BYTES) return false;
    for (int32_t y = 0; y < PORTRAIT_H; ++y)
        for (int32_t x = 0; x < PORTRAIT_W; ++x) dst[y * pitch + x] = remap[portrait[y * PORTRAIT_W + x]];
    return true;
}

// Lists slots in ascending order and stops at ARMY_ACTIVE_MAX, so slots needs room for that many.
int32_t army_list_active(uint8_t* slots) {
    int32_t n = 0;
    for (int32_t i = 0; i < ARMY_UNIT_COUNT && n < ARMY_ACTIVE_MAX; ++i)
        if (army_units[i].flags & ARMY_ACTIVE) slots[n++] = uint8_t(i);
    return n;
}

int32_t army_list_reserve(uint8_t* slots) {
    int32_t n = 0;
    for (int32_t i = 0; i < ARMY_UNIT_COUNT && n < ARMY_RESERVE_MAX; ++i) {
        uint16_t f = army_units[i].flags;
        // Active units are left out, so no slot is in both this list and that of army_list_active.
        if ((f & ARMY_EVENT_GRANTED) && !(f & ARMY_ACTIVE)) slots[n++] = uint8_t(i);
    }
    return n;
}

// Entries fill the first column downwards, then the second: with 5 rows, entry 7 is in column 1,
// two steps below first_row. Rows must not be 0.
void army_entry_place(int32_t i, int32_t rows, int32_t first_row, int32_t* x0, int32_t* y0) {
    *x0 = i / rows == 0 ? ARMY_COLUMN_0 : ARMY_COLUMN_1;
    *y0 = first_row + ARMY_ROW_STEP * (i % rows);
}

void army_draw_entry(uint8_t* panel, int32_t x0, int32_t y0, const ArmyUnit& u, uint8_t name_colour,
                     const uint8_t* marker) {
    // Centres the text in a line of 16 pixels: a font 12 high is moved down by 2.
    int32_t dy = (16 - font_height()) / 2;
    auto at = [&](int32_t x, int32_t y) { return panel + y * ARMY_PANEL_W + x; };
    char name[sizeof u.name + 1];
    // The copy adds a terminator, which a name filling its whole field lacks.
    std::memcpy(name, u.name, sizeof u.name);
    name[sizeof u.name] = 0;
    text_draw(name, at(x0 + 15, y0 + dy), ARMY_PANEL_W, name_colour);
    // A unit without a maximum shows no bar rather than dividing by zero.
    if (u.strength_max > 0) {
        // Multiplying before dividing keeps the fraction in whole numbers: 3 of 4 gives three
        // quarters of the width. The limit holds the bar in place when strength exceeds its
        // maximum.
        int32_t w = std::min(u.strength * ARMY_BAR_W / u.strength_max, int32_t(ARMY_BAR_W));
        picture_fill_rect(at(x0 + 22, y0 - 1), w, ARMY_BAR_H, ARMY_BAR_COLOUR, ARMY_PANEL_W);
    }
    if (marker) picture_copy_rect_masked(at(x0, y0 - 1), marker, ARMY_MARKER_W, ARMY_MARKER_H, ARMY_PANEL_W);
    if (const ByteRunFrame* icon = status_icon(u))
        sprite_draw_mode(at(x0 + 1, y0 + 1), icon, 0, ARMY_PANEL_W);
    if ((u.flags & ARMY_BUSY_MASK) && u.after_battle > 0) {
        char turns[8];
        std::snprintf(turns, sizeof turns, "%d", int(u.after_battle));
        // The box grows to the left from a fixed right edge. Text 10 wide gives w = 14: the box
        // covers x0 + 130 to x0 + 144 and the text starts at x0 + 132.
        int32_t w = text_width(turns) + 4;
        picture_fill_rect(at(x0 + 144 - w, y0 + dy), w + 1, 14, ARMY_BUSY_BOX_COLOUR, ARMY_PANEL_W);
        text_draw(turns, at(x0 + 146 - w, y0 + dy), ARMY_PANEL_W, ARMY_BUSY_TEXT_COLOUR);
    }
}

// ---- the list box ----

void side_list_load(SideList& l, ListItem* rows, int32_t capacity, const char* background,
                    uint8_t selection_mode, uint8_t*& free) {
    // Starting from an empty SideList also drops any drag or pressed arrow left from earlier use.
    l = SideList{};
    l.rows = rows;
    l.capacity = capacity;
    l.background = load_into(background, SIDE_LIST_W * SIDE_LIST_H, free);
    l.thumb = load_into("SB_BAR03.LZ", SIDE_LIST_THUMB_W * SIDE_LIST_TRACK, free);
    l.up = load_into("SB_UP.LZ", SIDE_LIST_BAR_W * SIDE_LIST_ARROW_H, free);
    l.down = load_into("SB_DOWN.LZ", SIDE_LIST_BAR_W * SIDE_LIST_ARROW_H, free);
    // The work area is only reserved here, with the size of the background.
    l.work = free;
    free += SIDE_LIST_W * SIDE_LIST_H;
    ListBox& b = l.box;
    const uint8_t colours[5] = {124, 125, ENABLED_COLOUR, DISABLED_COLOUR, 126};
    std::memcpy(b.colours, colours, sizeof colours);
    b.selection_mode = selection_mode;
    b.x = SIDE_LIST_X;
    b.y = SIDE_LIST_Y;
    b.w = SIDE_LIST_W;
    b.h = SIDE_LIST_H;
    b.bar_width = SIDE_LIST_BAR_W;
    b.arrow_height = SIDE_LIST_ARROW_H;
    b.thumb_width = SIDE_LIST_THUMB_W;
    b.thumb = l.thumb;
    b.up_arrow = l.up;
    b.down_arrow = l.down;
    b.background = l.background;
    b.work = l.work;
    // The box keeps the caller's row array, which therefore has to outlive the list.
    b.items = rows;
    b.item_count = 0;
}

namespace {

// Page moves pass false for both arrows and still get the sound and the countdown; side_list_step
// then redraws the arrows at rest.
void press_arrows(SideList& l, bool up, bool down) {
    if (up) list_draw_up_arrow(&l.box, 1);
    if (down) list_draw_down_arrow(&l.box, 1);
    l.arrows_pressed = true;
    ui_play_sample(SAMPLE_LIST_SCROLL);
    scroll_arrow_countdown = SCROLL_ARROW_TICKS;
}

} // namespace

bool side_list_key(SideList& l, KeyCode key) {
    KeyCode plain = key & 0xFF00;
    // Only keys whose low byte is 0 or KEY_GREY count as list keys. Others return false, leaving
    // them to the caller.
    if ((key & 0xFF) != 0 && (key & 0xFF) != KEY_GREY) return false;
    switch (plain) {
    case KEY_UP:
        list_scroll_up(&l.box, 1, 1);
        press_arrows(l, true, false);
        return true;
    case KEY_DOWN:
        list_scroll_down(&l.box, 1, 1);
        press_arrows(l, false, true);
        return true;
    case KEY_PAGE_UP:
        list_page_up(&l.box, 1);
        press_arrows(l, false, false);
        return true;
    case KEY_PAGE_DOWN:
        list_page_down(&l.box, 1);
        press_arrows(l, false, false);
        return true;
    default: return false;
    }
}

void side_list_command(SideList& l, int32_t hit) {
    switch (hit) {
    case LIST_HIT_THUMB:
        // Without travel the thumb has nowhere to go, so no drag begins.
        if (l.box.travel <= 0) return;
        l.dragging = true;
        l.drag_start_x = pointer_x;
        l.drag_start_y = pointer_y;
        l.drag_start_offset = list_thumb_offset(&l.box);
        // Freezing comes before the pointer is centred, so the drawn cursor stays on the thumb
        // while the hidden position gains room to move both ways.
        pointer_freeze();
        pointer_x = uint16_t(screen_width / 2);
        pointer_y = uint16_t(screen_height / 2);
        l.drag_last_y = pointer_y;
        return;
    case LIST_HIT_UP: side_list_key(l, KEY_UP); return;
    case LIST_HIT_DOWN: side_list_key(l, KEY_DOWN); return;
    case LIST_HIT_PAGE_DOWN: side_list_key(l, KEY_PAGE_DOWN); return;
    case LIST_HIT_PAGE_UP: side_list_key(l, KEY_PAGE_UP); return;
    default: return;
    }
}

bool side_list_contains(int32_t x, int32_t y) {
    return x >= SIDE_LIST_HIT_LEFT && x <= SIDE_LIST_HIT_RIGHT && y >= SIDE_LIST_HIT_TOP &&
           y <= SIDE_LIST_HIT_BOTTOM;
}

// Returns the row hit. A hit on the scroll bar is carried out here and gives -1, as does a miss.
int32_t side_list_click(SideList& l, int32_t x, int32_t y) {
    int32_t row = -1;
    int32_t hit = list_hit_test(&l.box, x - SIDE_LIST_X, y - SIDE_LIST_Y, &row);
    if (hit == LIST_HIT_ROW) return row;
    side_list_command(l, hit);
    return -1;
}

int32_t side_list_row_at(SideList& l, int32_t x, int32_t y) {
    return list_item_at(&l.box, x - SIDE_LIST_X, y - SIDE_LIST_Y);
}

void side_list_end_drag(SideList& l) {
    if (!l.dragging) return;
    l.dragging = false;
    pointer_unfreeze(); // the pointer comes back where the frozen cursor stands
}

void side_list_step(SideList& l) {
    // The drag lasts only while button 0 is held, so this must be called regularly during one.
    if (l.dragging && !pointer_buttons[0]) side_list_end_drag(l);
    // The arrow stays down until the countdown reaches 0; another press in the meantime restarts
    // it.
    if (l.arrows_pressed && scroll_arrow_countdown == 0) {
        l.arrows_pressed = false;
        list_draw_arrows(&l.box, 1);
    }
}

void side_list_track(SideList& l) {
    if (!l.dragging) return;
    // Movement is measured from the centre, where the pointer is put back on each call, so a long
    // drag is not stopped by the screen's edge.
    int32_t dy = int32_t(pointer_y) - l.drag_last_y;
    pointer_x = uint16_t(screen_width / 2);
    pointer_y = uint16_t(screen_height / 2);
    l.drag_last_y = pointer_y;
    if (dy == 0) return;
    // The smallest movement scrolls one row and each full 10 pixels adds one: dy = -25 gives 25 /
    // 10 + 1 = 3 rows up.
    int32_t rows = std::abs(dy) / DRAG_ROWS_PER_STEP + 1;
    if (dy < 0)
        list_scroll_up(&l.box, rows, 1);
    else
        list_scroll_down(&l.box, rows, 1);
    ui_play_sample(SAMPLE_THUMB_DRAG);
    // The drawn cursor stays on the thumb, which moved with the rows.
    pointer_move_frozen(uint16_t(l.drag_start_x),
                        uint16_t(l.drag_start_y + list_thumb_offset(&l.box) - l.drag_start_offset));
}

void army_compose_main_picture(uint8_t* main_picture, const char* frame_name, const uint8_t* panel,
                               uint8_t* scratch) {
    // If the frame picture does not load whole, the area around the panel stays 0. scratch must
    // hold the full frame picture, from which only the content area is cut.
    std::memset(main_picture, 0, CONTENT_W * CONTENT_H);
    if (archive_load_common(frame_name, scratch, FRAME_PICTURE_W * FRAME_PICTURE_H) ==
        FRAME_PICTURE_W * FRAME_PICTURE_H)
        picture_copy_rect_pitches(main_picture, scratch + CONTENT_Y * FRAME_PICTURE_W + CONTENT_X, CONTENT_W,
                                  CONTENT_H, FRAME_PICTURE_W, CONTENT_W);
    // Copied last, because the panel covers the top left part of the frame's content.
    picture_copy_rect_pitches(main_picture, panel, ARMY_PANEL_W, ARMY_PANEL_H, ARMY_PANEL_W, CONTENT_W);
}

// The caller must have at least bytes free at the cursor, which moves on even when the load fails.
uint8_t* army_load_picture(const char* name, int32_t bytes, uint8_t*& free) {
    uint8_t* at = free;
    std::memset(at, 0, size_t(bytes));
    archive_load_common(name, at, uint32_t(bytes));
    free += bytes;
    return at;
}

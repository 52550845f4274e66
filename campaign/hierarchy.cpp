/*
 * Runs the screen on which the player puts army units on positions, gives officers command of
 * companies, battalions and regiments, and picks the unit an officer rides. The army and officer
 * records hold the lasting data; tables from position to unit and from slot to officer are rebuilt
 * from them on loading, and the actions keep both sides in step. The frame's loop calls the hooks
 * given to it, clicks become actions, and a redraw composes the page from its background before
 * showing it. Clicking a command's second line opens a choice, and the next click on a place under
 * that command settles it.
 */
#include "campaign/hierarchy.h"

#include "campaign/end_turn.h"
#include "campaign/frame.h"
#include "campaign/frame_list_box.h"
#include "campaign/key_codes.h"
#include "campaign/screens.h"
#include "campaign/services.h"
#include "gamedata/loaders.h"
#include "gamedata/tables.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/font.h"
#include "platform/lzw.h"
#include "platform/palette.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/ui_box.h"
#include "platform/ui_button.h"
#include "platform/ui_help.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

// When set, it receives the messages in place of the message box, with the name of the text and
// the row of the click.
void (*hierarchy_message)(const char* name, int32_t y) = nullptr;

namespace {

constexpr int32_t NONE = -1;
constexpr int32_t PAGE_X = 6, PAGE_Y = 8; // the page on the screen
constexpr int32_t BATTALION_POSITIONS = 8, REGIMENT_POSITIONS = 16;

// Colour 123 (the marked units, the "?" of a command being chosen) glows green.
const uint8_t PULSE_A[3] = {0, 146, 0}, PULSE_B[3] = {0, 212, 0};
enum { PULSE_STEP_TICKS = 4, PULSE_HALF_PERIOD = 8 };

enum {
    COLOUR_MARKED = 123,
    COLOUR_BUSY = 125,
    COLOUR_NAME = 127,
    COLOUR_RIDDEN = 125,
    COLOUR_BAR = 122,
    COLOUR_BUSY_BOX = 67,
    COLOUR_LABEL = 122,
    COLOUR_DISABLED_LABEL = 73,
    BUSY_BOX_ROWS = 14,
    QUESTION_FIELD = 130,
    PAGE_BUTTON_X = 323, // on the screen
    PAGE_BUTTON_Y = 440,
    // The same spot as on the screen, less the page's origin: 323 - 6 = 317 and 440 - 8 = 432. The
    // two pairs must move together.
    PAGE_BUTTON_PAGE_X = 317, // in the page background
    PAGE_BUTTON_PAGE_Y = 432,
    PAGE_BUTTON_W = 70,
    PAGE_BUTTON_H = 28,
    CAPTION_FIRST_PAGE = 39, // shown on page 1: back to page 0
    CAPTION_SECOND_PAGE = 40,
    LIST_X = FRAME_LIST_X,
    LIST_Y = FRAME_LIST_Y,
    SAMPLE_ROW = 5,
    SAMPLE_SCROLL = 6,
    SAMPLE_PAGE = 10,
    SAMPLE_PLACED = 11,
    SAMPLE_REMOVED = 12,
    RANK_COMPANY = 1,
    RANK_BATTALION = 3,
    RANK_REGIMENT = 6,
    OTHER_ARMY = 27,
    OTHER_OFFICERS = 28,
    ARMY_ATTACK_ICON_FLAG = 0x0010, // the status icon's first bit
    // The largest marker unpacked, 138 * 171 = 23598 bytes against 3300 for the 150 * 22 one, so
    // one scratch buffer serves whichever is drawn.
    MARKER_BYTES_MAX = 150 * 22 > 138 * 171 ? 150 * 22 : 138 * 171,
};

struct MarkerFile {
    const char* name;
    int32_t w, h;
};
constexpr MarkerFile MARKER_FILES[HIERARCHY_MARKERS] = {
    {"UNT_ACT.LZ0", 150, 22},  {"PRP_ACT.LZ0", 142, 89}, {"PLK_ACT.LZ0", 138, 67},
    {"BRG_ACT.LZ0", 138, 171}, {"RTA_SEL.LZ0", 132, 16},
};

// A command's level and what the page shows of it.
struct Level {
    // rank is the lowest rank that may hold the command; positions is how many army positions in a
    // row lie under one command.
    int32_t first_slot, count, rank, positions;
};
constexpr Level COMPANIES{COMPANY_SLOT_FIRST, COMPANY_COUNT, RANK_COMPANY, COMPANY_POSITIONS};
constexpr Level BATTALIONS{BATTALION_SLOT_FIRST, BATTALION_COUNT, RANK_BATTALION, BATTALION_POSITIONS};
constexpr Level REGIMENTS{REGIMENT_SLOT_FIRST, REGIMENT_COUNT, RANK_REGIMENT, REGIMENT_POSITIONS};

// Null for a slot outside the three ranges. The address returned also tells the level, as callers
// compare it with &COMPANIES and &BATTALIONS.
const Level* level_of(int32_t slot) {
    for (const Level* l : {&COMPANIES, &BATTALIONS, &REGIMENTS})
        if (slot >= l->first_slot && slot < l->first_slot + l->count) return l;
    return nullptr;
}

// Points at the table entry holding the slot's officer index or NONE, so callers can read or
// replace it; null for a slot that is no command.
int32_t* slot_entry(Hierarchy& h, int32_t slot) {
    if (slot >= COMPANY_SLOT_FIRST && slot < COMPANY_SLOT_FIRST + COMPANY_COUNT)
        return &h.companies[slot - COMPANY_SLOT_FIRST];
    if (slot >= BATTALION_SLOT_FIRST && slot < BATTALION_SLOT_FIRST + BATTALION_COUNT)
        return &h.battalions[slot - BATTALION_SLOT_FIRST];
    if (slot >= REGIMENT_SLOT_FIRST && slot < REGIMENT_SLOT_FIRST + REGIMENT_COUNT)
        return &h.regiments[slot - REGIMENT_SLOT_FIRST];
    return nullptr;
}
int32_t slot_officer(const Hierarchy& h, int32_t slot) {
    const int32_t* e = slot_entry(const_cast<Hierarchy&>(h), slot);
    return e ? *e : NONE;
}

bool valid_unit(int32_t u) {
    return u >= 0 && u < ARMY_UNIT_COUNT;
}
bool busy(int32_t u) {
    return valid_unit(u) && (army_units[u].flags & ARMY_BUSY_MASK) != 0;
}
bool rides_ready_unit(int32_t officer) {
    if (officer < 0 || officer >= COMMANDER_COUNT) return false;
    int32_t u = commanders[officer].unit;
    return valid_unit(u) && !busy(u);
}

// Row and section are parallel arrays with one count. The flags are set after frame_list_set_row
// because that clears the row.
void add_row(Hierarchy& h, uint8_t kind, uint8_t section, const char* text, int32_t value, bool disabled) {
    ListItem& r = h.rows[h.count];
    frame_list_set_row(r, kind, text, std::strlen(text), value);
    r.flags = disabled ? LIST_DISABLED : 0;
    h.sections[h.count] = section;
    ++h.count;
}

void officer_line(int32_t officer, char* out, size_t size) {
    const Commander& c = commanders[officer];
    const char* rank = c.rank < RANK_RECORD_COUNT ? rank_records[c.rank].short_name : "";
    // The precisions stop at the field sizes, so a name that fills its field without a closing
    // zero is still read within bounds.
    std::snprintf(out, size, "%.*s %.*s", int(sizeof rank_records[0].short_name), rank, int(sizeof c.name),
                  c.name);
}

const char* other_text(int32_t n) {
    return n >= 1 && n < OTHER_TEXT_SLOTS ? other_texts[n] : "";
}

// The first selected item row of a section, -1 none; a disabled row (placed, or every
// row while an officer's unit is chosen) places nothing.
int32_t selected_row(const Hierarchy& h, uint8_t section) {
    for (int32_t i = 0; i < h.count; ++i) {
        const ListItem& r = h.rows[i];
        if (h.sections[i] != section || r.kind != LIST_LINE || !(r.flags & LIST_SELECTED)) continue;
        return (r.flags & LIST_DISABLED) ? NONE : i;
    }
    return NONE;
}

void set_flag(ListItem& r, uint8_t flag, bool on) {
    r.flags = uint8_t(on ? (r.flags | flag) : (r.flags & ~flag));
}

void enable_and_select(Hierarchy& h, uint8_t section, int32_t index) {
    int32_t row = hierarchy_row_of(h, section, index);
    if (row == NONE) return;
    set_flag(h.rows[row], LIST_DISABLED, false);
    set_flag(h.rows[row], LIST_SELECTED, true);
}
void disable_and_deselect(Hierarchy& h, uint8_t section, int32_t index) {
    int32_t row = hierarchy_row_of(h, section, index);
    if (row == NONE) return;
    set_flag(h.rows[row], LIST_DISABLED, true);
    set_flag(h.rows[row], LIST_SELECTED, false);
}
void deselect_all(Hierarchy& h) {
    for (int32_t i = 0; i < h.count; ++i) set_flag(h.rows[i], LIST_SELECTED, false);
}

void clear_under_command() {
    for (ArmyUnit& u : army_units) u.flags &= uint16_t(~ARMY_UNDER_COMMAND);
}

// The choice of an officer's unit ends: every row that can be placed is enabled again.
void end_choice(Hierarchy& h) {
    h.selected_slot = NONE;
    clear_under_command();
    for (int32_t i = 0; i < h.count; ++i) {
        ListItem& r = h.rows[i];
        int32_t v = frame_list_row_value(r);
        // select_command disables the headers along with the rest, so they are given back here;
        // rows of placed units and officers stay disabled.
        if (r.kind == LIST_HEADER)
            set_flag(r, LIST_DISABLED, false);
        else if (h.sections[i] == HIERARCHY_SECTION_ARMY && valid_unit(v) && army_units[v].position == NONE)
            set_flag(r, LIST_DISABLED, false);
        else if (h.sections[i] == HIERARCHY_SECTION_OFFICERS && v >= 0 && v < COMMANDER_COUNT &&
                 commanders[v].command_slot == NONE)
            set_flag(r, LIST_DISABLED, false);
    }
}

// Every officer riding unit u loses it.
void unseat(int32_t u) {
    // The loop does not stop at the first match: choose_ridden_unit does not take a unit from
    // another officer, so several may ride the same one.
    for (Commander& c : commanders)
        if (c.unit == u) c.unit = NONE;
}

// A unit taken off its position; its row enabled and selected.
void take_off(Hierarchy& h, int32_t position) {
    int32_t u = h.positions[position];
    if (!valid_unit(u)) return;
    unseat(u);
    army_units[u].position = NONE;
    h.positions[position] = NONE;
    enable_and_select(h, HIERARCHY_SECTION_ARMY, u);
}

// ---- the page's regions ----

struct Rect {
    int32_t x, y, w, h;
    // All four edges are outside: a rectangle at x = 12, 146 wide, takes 13 to 157.
    bool inside(int32_t px, int32_t py) const { return px > x && px < x + w && py > y && py < y + h; }
};

// Places come in groups of four, 23 rows apart with 12 more between groups, so a group takes 4 *
// 23 + 12 = 104 rows. Place 5 starts at 25 + 115 + 12 = 152.
Rect place_rect(int32_t i) {
    return {12, 25 + 23 * i + 12 * (i / 4), 146, 16};
}

// The commands of the page with their two lines' rectangles.
struct PageCommand {
    int32_t slot;
    Rect line1, line2;
};
// Screen rectangles of the lines that draw_officer draws in page coordinates: a company line drawn
// at x = 161 has its field from 159, and with the page's origin of 6 that is 165. Page 1 begins
// four companies, two battalions and one regiment further; its third company is COMPANY_SLOT_FIRST
// + 6, with its first line at 51 + 208 = 259.
int32_t page_commands(int32_t page, PageCommand out[7]) {
    int32_t n = 0;
    for (int32_t c = 0; c < 4; ++c)
        out[n++] = {
            COMPANY_SLOT_FIRST + 4 * page + c, {165, 51 + 104 * c, 130, 16}, {165, 68 + 104 * c, 130, 16}};
    for (int32_t b = 0; b < 2; ++b)
        out[n++] = {BATTALION_SLOT_FIRST + 2 * page + b,
                    {217, 101 + 208 * b, 130, 16},
                    {217, 118 + 208 * b, 130, 16}};
    out[n++] = {REGIMENT_SLOT_FIRST + page, {261, 207, 130, 16}, {261, 224, 130, 16}};
    return n;
}

void show_message(const char* name, int32_t y) {
    if (hierarchy_message) {
        hierarchy_message(name, y);
        return;
    }
    char text[MESSAGE_TEXT_SIZE];
    if (archive_load_text(name, text, sizeof text, 0) < 0 || !text[0]) return;
    ui_message_box(text, frame_texture, 0, y + 4, BOX_NOTICE, FRAME_PULSE_COLOUR, PULSE_A, PULSE_B);
}

// ---- the actions ----

void place_officer(Hierarchy& h, int32_t slot, int32_t y) {
    int32_t row = selected_row(h, HIERARCHY_SECTION_OFFICERS);
    if (row == NONE) return;
    int32_t officer = frame_list_row_value(h.rows[row]);
    if (officer < 0 || officer >= COMMANDER_COUNT) return;
    const Level* l = level_of(slot);
    if (int32_t(commanders[officer].rank) < l->rank) {
        const char* message = l == &COMPANIES ? "MSG0005" : l == &BATTALIONS ? "MSG0006" : "MSG0007";
        show_message(message, y);
        return;
    }
    int32_t* entry = slot_entry(h, slot);
    // A displaced officer goes back to the list selected, so the next click can place him in
    // another command. The one placed has no old slot to clear: an officer's row is enabled only
    // while he has no command.
    if (*entry != NONE && *entry != officer) {
        commanders[*entry].command_slot = NONE; // he keeps the unit he rides
        enable_and_select(h, HIERARCHY_SECTION_OFFICERS, *entry);
    }
    disable_and_deselect(h, HIERARCHY_SECTION_OFFICERS, officer);
    commanders[officer].command_slot = int16_t(slot);
    *entry = officer;
    ui_play_sample(SAMPLE_PLACED);
}

void select_command(Hierarchy& h, int32_t slot, int32_t y) {
    int32_t officer = slot_officer(h, slot);
    if (officer == NONE) return;
    if (commanders[officer].busy_turns > 0) {
        show_message("MSG0009", y);
        return;
    }
    // From now on a left click on a place picks the ridden unit instead of placing one. Marking
    // clears the marks of an earlier choice first, so starting on another command without ending
    // the first is allowed.
    h.selected_slot = slot;
    hierarchy_mark_command_units(slot, h.positions);
    for (int32_t i = 0; i < h.count; ++i) set_flag(h.rows[i], LIST_DISABLED, true);
    ui_play_sample(SAMPLE_PLACED);
}

void choose_ridden_unit(Hierarchy& h, int32_t position) {
    int32_t u = h.positions[position];
    // A place that is empty or not under the chosen command is ignored and the choice stays open.
    if (!valid_unit(u) || !(army_units[u].flags & ARMY_UNDER_COMMAND)) return;
    int32_t officer = slot_officer(h, h.selected_slot);
    if (officer != NONE) commanders[officer].unit = int16_t(u);
    end_choice(h);
    ui_play_sample(SAMPLE_PLACED);
}

void place_unit(Hierarchy& h, int32_t position) {
    // The selected row is read before take_off, which selects the row of the unit it removes and
    // could otherwise make that unit the answer here. After the swap the removed unit is left
    // selected, ready for another place.
    int32_t row = selected_row(h, HIERARCHY_SECTION_ARMY);
    if (row == NONE) return;
    int32_t u = frame_list_row_value(h.rows[row]);
    if (!valid_unit(u)) return;
    take_off(h, position);
    disable_and_deselect(h, HIERARCHY_SECTION_ARMY, u);
    army_units[u].position = int16_t(position);
    h.positions[position] = u;
    ui_play_sample(SAMPLE_PLACED);
}

void remove_officer(Hierarchy& h, int32_t slot) {
    int32_t* entry = slot_entry(h, slot);
    // The caller has checked that the slot is held. Unlike an officer displaced by place_officer,
    // this one also loses the unit he rides.
    int32_t officer = *entry;
    commanders[officer].command_slot = NONE;
    commanders[officer].unit = NONE;
    *entry = NONE;
    deselect_all(h);
    enable_and_select(h, HIERARCHY_SECTION_OFFICERS, officer);
    ui_play_sample(SAMPLE_REMOVED);
}

void remove_ridden_unit(Hierarchy& h, int32_t slot, int32_t y) {
    int32_t officer = slot_officer(h, slot);
    if (commanders[officer].busy_turns > 0) {
        show_message("MSG0009", y);
        return;
    }
    commanders[officer].unit = NONE;
    ui_play_sample(SAMPLE_REMOVED);
}

// ---- drawing ----

struct Page {
    uint8_t* px;
    void text(const char* s, int32_t x, int32_t y, uint8_t colour) const {
        text_draw(s, px + y * HIERARCHY_PAGE_W + x, HIERARCHY_PAGE_W, colour);
    }
    void fill(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) const {
        if (w > 0 && h > 0) picture_fill_rect(px + y * HIERARCHY_PAGE_W + x, w, h, colour, HIERARCHY_PAGE_W);
    }
    // "%d" right-aligned to end at x_end on a box of colour 67 from x_box - w to x_box_end.
    void busy_turns(int32_t turns, int32_t x_end, int32_t box_left_of, int32_t box_end, int32_t y) const {
        char s[16];
        std::snprintf(s, sizeof s, "%d", int(turns));
        int32_t w = text_width(s);
        // For a number 7 pixels wide on a unit's place the box runs from 146 - 7 = 139 to 150, 11
        // wide, and the text from 141 to 148, leaving 2 pixels on each side.
        fill(box_left_of - w, y, box_end - (box_left_of - w), BUSY_BOX_ROWS, COLOUR_BUSY_BOX);
        text(s, x_end - w, y, COLOUR_MARKED);
    }
    void marker(const HierarchyMarker& m, int32_t x, int32_t y) const {
        if (!m.packed || m.size <= 0) return;
        // Markers stay packed in the work buffer and are unpacked into this one array on each
        // draw, so its content lasts just until the next marker.
        static uint8_t plain[MARKER_BYTES_MAX];
        int32_t want = m.w * m.h;
        if (want > MARKER_BYTES_MAX) return;
        // The marker is drawn only if it unpacks to exactly w * h bytes; a damaged or wrongly
        // sized file leaves the page as it is.
        if (lzw_unpack(m.packed, uint32_t(m.size), plain, uint32_t(want)) != want) return;
        picture_copy_rect_masked(px + y * HIERARCHY_PAGE_W + x, plain, m.w, m.h, HIERARCHY_PAGE_W);
    }
};

void draw_place(const Hierarchy& h, const Page& p, int32_t i, int32_t y0) {
    int32_t u = h.positions[HIERARCHY_PAGE_PLACES * h.page + i];
    if (!valid_unit(u)) return;
    const ArmyUnit& a = army_units[u];
    // The same steps as place_rect without the page's origin: place 5 is at 17 + 115 + 12 = 144,
    // and 144 + 8 = 152 on the screen.
    int32_t r = 17 + 23 * i + 12 * (i / 4);
    char name[sizeof a.name + 1] = {};
    std::memcpy(name, a.name, sizeof a.name);
    uint8_t colour = (a.flags & ARMY_UNDER_COMMAND) ? COLOUR_MARKED : busy(u) ? COLOUR_BUSY : COLOUR_NAME;
    p.text(name, 22, r + y0, colour);
    p.fill(32, r - 1, hierarchy_bar_width(a.strength, a.strength_max), 3, COLOUR_BAR);
    // The last test that holds wins, so new outranks workshop, workshop outranks repair, and
    // repair outranks the attack icon.
    const uint8_t* icon = nullptr;
    if (a.flags & ARMY_ATTACK_ICON_FLAG) icon = panel_icons[0];
    if (a.flags & ARMY_IN_REPAIR) icon = panel_icons[2];
    if (a.flags & ARMY_IN_WORKSHOP) icon = panel_icons[1];
    if (a.flags & ARMY_NEW) icon = panel_icons[3];
    if (icon)
        sprite_draw(p.px + (r + 1) * HIERARCHY_PAGE_W + 7, reinterpret_cast<const ByteRunFrame*>(icon),
                    HIERARCHY_PAGE_W);
    if (busy(u) && a.after_battle > 0) p.busy_turns(a.after_battle, 148, 146, 150, r + 1);
}

// One command's officer: line 1 at (x, top), line 2 at (x, top + 17); "?" from x - 2.
void draw_officer(const Hierarchy& h, const Page& p, int32_t slot, int32_t x, int32_t top, int32_t busy_end,
                  int32_t y0) {
    int32_t officer = slot_officer(h, slot);
    bool selected = h.selected_slot == slot;
    if (selected) p.marker(h.markers[MARKER_SELECTED], x - 2, top + 17);
    if (officer == NONE) return;
    const Commander& c = commanders[officer];
    char line[64];
    officer_line(officer, line, sizeof line);
    p.text(line, x, top + y0, COLOUR_NAME);
    // The chosen command shows the question mark even when its officer already rides a unit, until
    // the choice ends.
    if (valid_unit(c.unit) && !selected) {
        char name[sizeof army_units[0].name + 1] = {};
        std::memcpy(name, army_units[c.unit].name, sizeof army_units[0].name);
        p.text(name, x, top + 17 + y0, COLOUR_RIDDEN);
    } else {
        text_draw_centred("?", p.px + (top + 17 + y0) * HIERARCHY_PAGE_W + x - 2, QUESTION_FIELD,
                          HIERARCHY_PAGE_W, COLOUR_MARKED);
    }
    if (c.busy_turns > 0) p.busy_turns(c.busy_turns, busy_end, busy_end - 2, busy_end, top + y0);
}

// ---- the screen ----

struct Screen {
    Hierarchy* h = nullptr;
    uint8_t* page = nullptr;       // 406 x 464
    uint8_t* background = nullptr; // HIERARCH.LZ, with the page button copied in
    ListBox box{};
    ButtonImages buttons{};
    ButtonRecord page_button{BUTTON_FOUR_PICTURE, 0, 0, PAGE_BUTTON_W,
                             PAGE_BUTTON_H,       0, 0, CAPTION_SECOND_PAGE};
    int32_t page_hover = -1;
    // The frame calls own_button_action in each pass while the press is held, so this flag lets
    // the page turn once per press.
    bool page_acted = false;
    FrameListMotion motion;
    int32_t pulse_phase = 0;
};

Screen* running = nullptr; // the screen while it runs; the actions redraw through it
Hierarchy state;

void redraw() {
    // Without a running screen the actions still change the tables and records, and nothing is
    // drawn.
    if (!running) return;
    Screen& s = *running;
    s.box.item_count = uint16_t(s.h->count);
    list_draw(&s.box, 1);
    hierarchy_draw_page(*s.h, s.page, s.background);
}

// The button is drawn on a copy of its piece of the background and then written back into it,
// because hierarchy_draw_page starts from the background and would otherwise wipe the button at
// the next redraw.
void draw_page_button(Screen& s) {
    uint8_t scratch[PAGE_BUTTON_W * PAGE_BUTTON_H];
    picture_copy_rect_pitches(
        scratch, s.background + int32_t(PAGE_BUTTON_PAGE_Y) * HIERARCHY_PAGE_W + PAGE_BUTTON_PAGE_X,
        PAGE_BUTTON_W, PAGE_BUTTON_H, HIERARCHY_PAGE_W, PAGE_BUTTON_W);
    s.page_button.label = uint16_t(s.h->page == 0 ? CAPTION_SECOND_PAGE : CAPTION_FIRST_PAGE);
    picture_register_buffer(scratch, PAGE_BUTTON_W, PAGE_BUTTON_H);
    ui_draw_button(&s.page_button, 0, scratch, PAGE_BUTTON_W, &s.buttons, COLOUR_LABEL,
                   COLOUR_DISABLED_LABEL);
    // scratch is a local array, so it has to be unregistered before the function returns.
    picture_unregister_buffer(scratch);
    picture_copy_rect_pitches(s.background + int32_t(PAGE_BUTTON_PAGE_Y) * HIERARCHY_PAGE_W +
                                  PAGE_BUTTON_PAGE_X,
                              scratch, PAGE_BUTTON_W, PAGE_BUTTON_H, PAGE_BUTTON_W, HIERARCHY_PAGE_W);
    screen_put_rect(PAGE_BUTTON_X, PAGE_BUTTON_Y, PAGE_BUTTON_W, PAGE_BUTTON_H, scratch, PAGE_BUTTON_W);
}

Screen& own(StrategicScreen& s) {
    return *static_cast<Screen*>(s.own);
}

void set_up_list(Screen& sc, StrategicScreen& s) {
    ListBox& b = sc.box;
    frame_set_up_list_box(b, s);
    b.items = sc.h->rows;
}

void load_markers(Hierarchy& h, StrategicScreen& s) {
    uint8_t* end = work_buffer + WORK_BUFFER_SIZE;
    for (int32_t i = 0; i < HIERARCHY_MARKERS; ++i) {
        HierarchyMarker& m = h.markers[i];
        // Set before loading, so a file that is missing leaves a null picture, which the drawing
        // passes over.
        m = {nullptr, 0, MARKER_FILES[i].w, MARKER_FILES[i].h};
        uint32_t room = uint32_t(std::min<ptrdiff_t>(end - s.free, MARKER_BYTES_MAX));
        int32_t n = archive_load_common(MARKER_FILES[i].name, s.free, room);
        if (n <= 0) continue;
        m.packed = s.free;
        m.size = n;
        s.free += n;
    }
}

void load(StrategicScreen& s) {
    Screen& sc = own(s);
    Hierarchy& h = *sc.h;
    uint8_t* end = work_buffer + WORK_BUFFER_SIZE;
    // The frame puts this picture on the screen before the draw hook runs, so it is left blank
    // behind the page and the list.
    std::memset(s.main_picture, 0, CONTENT_W * CONTENT_H);
    sc.background = s.free;
    s.free += HIERARCHY_PAGE_W * HIERARCHY_PAGE_H;
    if (archive_load_common("HIERARCH.LZ", sc.background, HIERARCHY_PAGE_W * HIERARCHY_PAGE_H) !=
        HIERARCHY_PAGE_W * HIERARCHY_PAGE_H)
        std::memset(sc.background, 0, HIERARCHY_PAGE_W * HIERARCHY_PAGE_H);
    sc.page = s.free;
    s.free += HIERARCHY_PAGE_W * HIERARCHY_PAGE_H;
    s.free = ui_load_button_images(&sc.buttons, "BIGMB_", s.free, uint32_t(end - s.free));
    load_markers(h, s);
    set_up_list(sc, s);
    // The tables come first: they reset bad positions to NONE, and the rows are enabled or
    // disabled by that position.
    hierarchy_build_tables(h);
    hierarchy_build_rows(h);
    sc.box.item_count = uint16_t(h.count);
    list_init(&sc.box, 0);
    h.page = campaign_selection[4] == 1 ? 1 : 0;
    h.selected_slot = campaign_selection[5];
    // A remembered choice is dropped when its slot is no command or has no officer any more. The
    // marking comes after hierarchy_build_tables, which clears the marks.
    if (!level_of(h.selected_slot) || slot_officer(h, h.selected_slot) == NONE) h.selected_slot = NONE;
    if (h.selected_slot != NONE) hierarchy_mark_command_units(h.selected_slot, h.positions);
}

void draw(StrategicScreen& s) {
    Screen& sc = own(s);
    list_draw(&sc.box, 1);
    // Before the page, since the page is copied from the background the button is drawn into.
    draw_page_button(sc);
    hierarchy_draw_page(*sc.h, sc.page, sc.background);
}

void each_frame(StrategicScreen& s) {
    Screen& sc = own(s);
    if (box_pulse_countdown == 0) {
        box_pulse_countdown = PULSE_STEP_TICKS;
        sc.pulse_phase =
            palette_pulse_colour(FRAME_PULSE_COLOUR, sc.pulse_phase, PULSE_A, PULSE_B, PULSE_HALF_PERIOD);
    }
    frame_list_each_frame(sc.box, sc.motion);
}

void own_button_action(StrategicScreen& s) {
    Screen& sc = own(s);
    if (sc.page_acted) return;
    sc.page_acted = true;
    sc.h->page = 1 - sc.h->page;
    draw_page_button(sc);
    hierarchy_draw_page(*sc.h, sc.page, sc.background);
    ui_play_sample(SAMPLE_PAGE);
}

void release_own_button(StrategicScreen& s) {
    Screen& sc = own(s);
    sc.page_button.flags &= uint8_t(~BUTTON_PRESSED);
    draw_page_button(sc);
}

void track_own_hover(StrategicScreen& s) {
    Screen& sc = own(s);
    int32_t hover = ui_hover_button(PAGE_BUTTON_X, PAGE_BUTTON_Y, &sc.page_button, 1);
    if (hover == sc.page_hover) return;
    sc.page_hover = hover;
    draw_page_button(sc);
}

void click_list(Screen& sc, int32_t x, int32_t y) {
    int32_t row = frame_list_click(sc.box, sc.motion, x, y);
    // Below zero the click hit no row; a hit on the thumb, an arrow or the track has already been
    // dealt with by frame_list_click.
    if (row < 0) return;
    list_draw(&sc.box, 1);
    if (sc.h->sections[row] == HIERARCHY_SECTION_ARMY && !(sc.h->rows[row].flags & LIST_DISABLED))
        ui_play_sample(SAMPLE_ROW);
}

bool own_click(StrategicScreen& s, int32_t x, int32_t y) {
    Screen& sc = own(s);
    if (x >= PAGE_BUTTON_X && x < PAGE_BUTTON_X + PAGE_BUTTON_W && y >= PAGE_BUTTON_Y &&
        y < PAGE_BUTTON_Y + PAGE_BUTTON_H) {
        if (s.own_pressed != -1) return true; // a press is still pending
        sc.page_button.flags |= BUTTON_PRESSED;
        // The frame's next pass calls own_button_action because own_pressed is no longer -1, and
        // release_own_button once the ticks have run out.
        s.own_pressed = 0;
        sc.page_acted = false;
        button_press_ticks = BUTTON_PRESS_TICKS;
        draw_page_button(sc);
        return true;
    }
    if (hierarchy_left_click(*sc.h, x, y)) return true;
    if (frame_list_contains(x, y)) {
        click_list(sc, x, y);
        return true;
    }
    return false;
}

void own_right_click(StrategicScreen& s, int32_t x, int32_t y) {
    Screen& sc = own(s);
    if (hierarchy_right_click(*sc.h, x, y)) return;
    int32_t row = -1;
    if (list_hit_test_plain(&sc.box, x - LIST_X, y - LIST_Y, &row) != LIST_HIT_ROW) return;
    // The value is a unit's or an officer's index depending on the row's section; header and blank
    // rows carry -1 and open nothing.
    int32_t v = frame_list_row_value(sc.h->rows[row]);
    if (sc.h->sections[row] == HIERARCHY_SECTION_ARMY && valid_unit(v))
        ui_popup_army_unit(v, x, y, -1, nullptr, nullptr);
    else if (sc.h->sections[row] == HIERARCHY_SECTION_OFFICERS && v >= 0 && v < COMMANDER_COUNT)
        ui_popup_commander(v, x, y, -1, nullptr, nullptr);
}

void own_key(StrategicScreen& s, KeyCode key) {
    Screen& sc = own(s);
    frame_list_key(sc.box, sc.motion, key);
}

bool end_turn_done(StrategicScreen&, int32_t result) {
    if (result == END_TURN_COMPLETED) redraw();
    // False leaves the result to the frame, which changes the screen for an attack or for units
    // due.
    return false;
}

ScreenParts parts() {
    ScreenParts p{};
    p.button = 1;
    p.code = SCREEN_HIERARCHY;
    p.frame_picture = "VMH_FULL.LZ";
    p.group_palette = "_SHARED2.PAL";
    p.own_palette = "_HIERAR.PAL";
    p.quick_help = "STRHIER.QH";
    p.load = load;
    p.draw = draw;
    p.each_frame = each_frame;
    p.own_button_action = own_button_action;
    p.release_own_button = release_own_button;
    p.track_own_hover = track_own_hover;
    p.own_click = own_click;
    p.own_right_click = own_right_click;
    p.own_key = own_key;
    p.end_turn_done = end_turn_done;
    return p;
}

} // namespace

void hierarchy_build_tables(Hierarchy& h) {
    std::fill(std::begin(h.positions), std::end(h.positions), NONE);
    for (int32_t i = 0; i < ARMY_UNIT_COUNT; ++i) {
        ArmyUnit& u = army_units[i];
        u.flags &= uint16_t(~ARMY_UNDER_COMMAND);
        if (!(u.flags & ARMY_ACTIVE) || u.position == NONE) continue;
        // A position outside the layout, or one another unit took first, is none.
        if (u.position < 0 || u.position >= ARMY_POSITION_COUNT || h.positions[u.position] != NONE) {
            u.position = NONE;
            continue;
        }
        h.positions[u.position] = i;
    }
    std::fill(std::begin(h.companies), std::end(h.companies), NONE);
    std::fill(std::begin(h.battalions), std::end(h.battalions), NONE);
    std::fill(std::begin(h.regiments), std::end(h.regiments), NONE);
    for (int32_t i = 0; i < COMMANDER_COUNT; ++i) {
        const Commander& c = commanders[i];
        if (!(c.flags & COMMANDER_EXISTS)) continue;
        if (int32_t* e = slot_entry(h, c.command_slot)) *e = i;
    }
}

int32_t hierarchy_build_rows(Hierarchy& h) {
    // Each line row keeps the unit's or officer's index as its value, so a click on it leads back
    // to the record. What already has a place or command starts disabled.
    h.count = 0;
    add_row(h, LIST_HEADER, 0, other_text(OTHER_ARMY), NONE, false);
    for (int32_t i = 0; i < ARMY_UNIT_COUNT; ++i) {
        const ArmyUnit& u = army_units[i];
        if (!(u.flags & ARMY_ACTIVE)) continue;
        char name[sizeof u.name + 1] = {};
        std::memcpy(name, u.name, sizeof u.name);
        add_row(h, LIST_LINE, HIERARCHY_SECTION_ARMY, name, i, u.position != NONE);
    }
    bool any = false;
    for (const Commander& c : commanders) any = any || c.flags != 0;
    if (any) add_row(h, LIST_EMPTY, 0, "", NONE, false);
    add_row(h, LIST_HEADER, 0, other_text(OTHER_OFFICERS), NONE, false);
    for (int32_t i = 0; i < COMMANDER_COUNT; ++i) {
        if (!(commanders[i].flags & COMMANDER_EXISTS)) continue;
        char line[64];
        officer_line(i, line, sizeof line);
        add_row(h, LIST_LINE, HIERARCHY_SECTION_OFFICERS, line, i, commanders[i].command_slot != NONE);
    }
    return h.count;
}

void hierarchy_mark_command_units(int32_t slot, const int32_t positions[ARMY_POSITION_COUNT]) {
    clear_under_command();
    const Level* l = level_of(slot);
    if (!l) return;
    // Positions are numbered straight through: the second battalion has index 1 and covers 8 to
    // 15, the second regiment 16 to 31.
    int32_t first = (slot - l->first_slot) * l->positions;
    for (int32_t q = first; q < first + l->positions; ++q)
        if (valid_unit(positions[q])) army_units[positions[q]].flags |= ARMY_UNDER_COMMAND;
}

// A command is active when its officer rides a unit that is not busy and both commands below it
// are active too; a company counts its units instead. Regiment 1 asks for battalions 2 and 3, and
// those for companies 4 to 7, counted from 0 at each level.
bool hierarchy_command_active(const Hierarchy& h, int32_t slot) {
    const Level* l = level_of(slot);
    if (!l) return false;
    int32_t officer = slot_officer(h, slot);
    if (!rides_ready_unit(officer)) return false;
    int32_t index = slot - l->first_slot;
    if (l == &COMPANIES) {
        int32_t held = 0, ready = 0;
        for (int32_t q = COMPANY_POSITIONS * index; q < COMPANY_POSITIONS * (index + 1); ++q) {
            if (!valid_unit(h.positions[q])) continue;
            ++held;
            ready += !busy(h.positions[q]);
        }
        return held >= COMPANY_READY_UNITS && ready >= COMPANY_READY_NOT_BUSY;
    }
    int32_t below = l == &BATTALIONS ? COMPANY_SLOT_FIRST : BATTALION_SLOT_FIRST;
    return hierarchy_command_active(h, below + 2 * index) &&
           hierarchy_command_active(h, below + 2 * index + 1);
}

// Multiplying before dividing keeps the fraction: a strength of 5 out of 10 gives half the bar.
// Too much strength stops at the full width, and a maximum of 0 or less gives no bar rather than a
// division by zero.
int32_t hierarchy_bar_width(int32_t strength, int32_t maximum) {
    if (maximum <= 0) return 0;
    return std::min(strength * HIERARCHY_BAR_W / maximum, int32_t(HIERARCHY_BAR_W));
}

void hierarchy_draw_page(const Hierarchy& h, uint8_t* page, const uint8_t* background) {
    std::memcpy(page, background, HIERARCHY_PAGE_W * HIERARCHY_PAGE_H);
    Page p{page};
    picture_register_buffer(page, HIERARCHY_PAGE_W, HIERARCHY_PAGE_H);
    uint8_t shadow = text_shadow;
    text_shadow = TEXT_SHADOW_THIN;
    // Centres the font in a 16-pixel line: a font 10 high starts 3 rows down.
    int32_t y0 = (16 - font_height()) / 2;
    for (int32_t i = 0; i < HIERARCHY_PAGE_PLACES; ++i) draw_place(h, p, i, y0);
    for (int32_t c = 0; c < 4; ++c)
        draw_officer(h, p, COMPANY_SLOT_FIRST + 4 * h.page + c, 161, 43 + 104 * c, 287, y0);
    for (int32_t b = 0; b < 2; ++b)
        draw_officer(h, p, BATTALION_SLOT_FIRST + 2 * h.page + b, 213, 93 + 208 * b, 339, y0);
    draw_officer(h, p, REGIMENT_SLOT_FIRST + h.page, 257, 199, 383, y0);
    // text_shadow is global, so the value found on entry is put back once the texts are drawn.
    text_shadow = shadow;
    for (int32_t c = 0; c < 4; ++c) {
        if (!hierarchy_command_active(h, COMPANY_SLOT_FIRST + 4 * h.page + c)) continue;
        // The four unit markers sit 3 rows above the rows draw_place works from: place 5 has row
        // 144 there, and c = 1, j = 1 gives 14 + 104 + 23 = 141.
        for (int32_t j = 0; j < 4; ++j) p.marker(h.markers[MARKER_UNIT], 3, 14 + 104 * c + 23 * j);
        p.marker(h.markers[MARKER_COMPANY], 152, 15 + 104 * c);
    }
    for (int32_t b = 0; b < 2; ++b)
        if (hierarchy_command_active(h, BATTALION_SLOT_FIRST + 2 * h.page + b))
            p.marker(h.markers[MARKER_BATTALION], 208, 78 + 208 * b);
    if (hierarchy_command_active(h, REGIMENT_SLOT_FIRST + h.page))
        p.marker(h.markers[MARKER_REGIMENT], 252, 128);
    picture_unregister_buffer(page);
    screen_put_rect(PAGE_X, PAGE_Y, HIERARCHY_PAGE_W, HIERARCHY_PAGE_H, page, HIERARCHY_PAGE_W);
}

// True means the click fell on one of the page's regions, even when the action was refused;
// own_click then looks no further.
bool hierarchy_left_click(Hierarchy& h, int32_t x, int32_t y) {
    PageCommand commands[7];
    int32_t n = page_commands(h.page, commands);
    for (int32_t k = 0; k < n; ++k) {
        const PageCommand& c = commands[k];
        if (c.line1.inside(x, y)) {
            place_officer(h, c.slot, y);
            redraw();
            return true;
        }
        if (c.line2.inside(x, y)) {
            select_command(h, c.slot, y);
            redraw();
            return true;
        }
    }
    for (int32_t i = 0; i < HIERARCHY_PAGE_PLACES; ++i) {
        if (!place_rect(i).inside(x, y)) continue;
        int32_t position = HIERARCHY_PAGE_PLACES * h.page + i;
        if (h.selected_slot != NONE)
            choose_ridden_unit(h, position);
        else
            place_unit(h, position);
        redraw();
        return true;
    }
    return false;
}

bool hierarchy_right_click(Hierarchy& h, int32_t x, int32_t y) {
    // While a choice is open a right click cancels it wherever it falls, before the regions are
    // looked at.
    if (h.selected_slot != NONE) {
        end_choice(h);
        redraw();
        ui_play_sample(SAMPLE_REMOVED);
        return true;
    }
    PageCommand commands[7];
    int32_t n = page_commands(h.page, commands);
    for (int32_t k = 0; k < n; ++k) {
        const PageCommand& c = commands[k];
        bool one = c.line1.inside(x, y), two = c.line2.inside(x, y);
        if (!one && !two) continue;
        if (slot_officer(h, c.slot) == NONE) return true;
        if (one)
            remove_officer(h, c.slot);
        else
            remove_ridden_unit(h, c.slot, y);
        redraw();
        return true;
    }
    for (int32_t i = 0; i < HIERARCHY_PAGE_PLACES; ++i) {
        if (!place_rect(i).inside(x, y)) continue;
        int32_t position = HIERARCHY_PAGE_PLACES * h.page + i;
        if (valid_unit(h.positions[position])) {
            // Clearing the selection first leaves the removed unit as the one selected row, so the
            // next left click on a place puts it down again.
            deselect_all(h);
            take_off(h, position);
            redraw();
            ui_play_sample(SAMPLE_REMOVED);
        }
        return true;
    }
    return false;
}

// Headers, blank rows, disabled rows and indexes out of range are ignored and leave the present
// selection as it is.
void hierarchy_select_row(Hierarchy& h, int32_t row) {
    if (row < 0 || row >= h.count || h.rows[row].kind != LIST_LINE || (h.rows[row].flags & LIST_DISABLED))
        return;
    deselect_all(h);
    set_flag(h.rows[row], LIST_SELECTED, true);
}

// The section has to match as well, since unit 3 and officer 3 both keep the value 3 in their
// rows.
int32_t hierarchy_row_of(const Hierarchy& h, int32_t section, int32_t index) {
    for (int32_t i = 0; i < h.count; ++i)
        if (h.sections[i] == section && h.rows[i].kind == LIST_LINE &&
            frame_list_row_value(h.rows[i]) == index)
            return i;
    return NONE;
}

Hierarchy& hierarchy_state() {
    return state;
}

int32_t hierarchy_run_screen() {
    static const ScreenParts PARTS = parts();
    // Static, like PARTS, because the frame and the actions work through pointers to them during
    // the run.
    static Screen sc;
    sc = Screen{};
    state = Hierarchy{};
    sc.h = &state;
    running = &sc;
    StrategicScreen s;
    strategic_screen_start(s, PARTS, &sc);
    int32_t code = strategic_screen_run(s);
    // If the screen is left in the middle of a drag, the pointer is still frozen and has to be
    // released here.
    frame_end_thumb_drag(sc.motion.drag);
    running = nullptr;
    // load takes both up again the next time, so the page and an unfinished choice are kept.
    campaign_selection[4] = int16_t(state.page);
    campaign_selection[5] = int16_t(state.selected_slot);
    return code;
}

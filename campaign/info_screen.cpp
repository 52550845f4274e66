/*
 * Lists the finished research items in a list box and shows the text of the chosen one page by
 * page, with two page buttons. One static Info holds the visit's whole state: rows, text, line
 * offsets, page position and buttons. info_start_screen resets it and hands it to the strategic
 * screen together with a table of hooks, and each hook gets it back through own. A click on a row
 * loads the entry's text, splits it in place and draws it; a page button only moves the top line
 * and draws again. The text must be split before it is drawn, because the page works from the
 * offsets into it.
 */
#include "campaign/info_screen.h"

#include "campaign/end_turn.h"
#include "campaign/frame.h"
#include "campaign/frame_list_box.h"
#include "campaign/key_codes.h"
#include "campaign/research.h"
#include "campaign/screens.h"
#include "gamedata/loaders.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/font.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/ui_button.h"
#include "platform/ui_help.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t NONE = -1;

enum {
    BUTTON_W = RESEARCH_BUTTON_W,
    BUTTON_H = RESEARCH_BUTTON_H,
    SAMPLE_ROW = 5,
    NEXT = 0, // the own buttons
    PREVIOUS = 1,
    // Abilities of unit types that are a form of another (the second form of a
    // transforming unit): their research items stay out of the list.
    ABILITY_FORM_A = 3,
    ABILITY_FORM_B = 8,
    ABILITY_FORM_C = 17,
};

constexpr uint8_t GROUP_UPGRADES = 3;

// The filter handed to research_list_sections. Finished items outside the races group pass at
// once; a race item has its unit type looked up, and the range test must come first because data
// indexes unit_types.
bool listed(const ResearchItem& r) {
    if (!(r.flags & RESEARCH_DONE)) return false;
    if (r.group != RESEARCH_GROUP_RACES) return true;
    if (r.data >= UNIT_TYPE_COUNT) return true;
    uint16_t a = unit_types[r.data].ability;
    return a != ABILITY_FORM_A && a != ABILITY_FORM_B && a != ABILITY_FORM_C;
}

// Up to capacity bytes of a RESEARCH entry; the bytes read, -1 when it is missing.
int32_t read_entry_start(const char* name, char* out, uint32_t capacity) {
    ArchiveEntryReader reader;
    if (archive_reader_open(&reader, "RESEARCH", name) < 0) return -1;
    uint32_t got = 0;
    // One read may return less than was asked for, so reading goes on until the buffer is full or
    // a read gives nothing. An error midway keeps the bytes already read, and an empty entry gives
    // 0 where a missing one gives -1.
    while (got < capacity) {
        int32_t n = archive_reader_read(&reader, out + got, capacity - got);
        if (n <= 0) break;
        got += uint32_t(n);
    }
    archive_reader_close(&reader);
    return int32_t(got);
}

// Must not move while the screen runs: the list box points at rows, and the strategic screen holds
// a pointer to the whole struct.
struct Info {
    ListItem rows[INFO_LIST_ROWS];
    int32_t count = 0;
    ListBox box{};
    uint8_t* picture = nullptr; // INFO.LZ, 412 x 464
    ButtonImages images{};
    ButtonRecord buttons[2] = {
        {BUTTON_FOUR_PICTURE, 0, 0, BUTTON_W, BUTTON_H, 0, BUTTON_DISABLED, INFO_NEXT_CAPTION},
        {BUTTON_FOUR_PICTURE, 0, 0, BUTTON_W, BUTTON_H, 0, BUTTON_DISABLED, INFO_PREVIOUS_CAPTION},
    };
    int32_t hover[2] = {-1, -1};
    int32_t item = NONE;
    char text[INFO_TEXT_BYTES] = {};
    int32_t offsets[INFO_TEXT_LINES] = {};
    InfoPage page;
    FrameListMotion motion;
};

// The cast holds only because info_start_screen passes an Info as the screen's own state.
Info& own(StrategicScreen& s) {
    return *static_cast<Info*>(s.own);
}

constexpr int32_t BUTTON_X[2] = {INFO_NEXT_X, INFO_PREVIOUS_X};

// ---- drawing ----

// A line justified to the page's width; one marked '~' (a paragraph's last) is left
// as it stands, and the marks are not drawn: the bundled font has a glyph for '~'.
void draw_line(const char* line, uint8_t* at) {
    if (!std::strchr(line, '~')) {
        text_draw_justified(line, at, INFO_LINE_FIELD, INFO_PAGE_W, INFO_TEXT_COLOUR);
        return;
    }
    // Only a marked line needs this copy. The loop stops at WRAP_LINE_MAX characters, which leaves
    // room for the NUL.
    char plain[WRAP_LINE_MAX + 1];
    int32_t n = 0;
    for (const char* c = line; *c && n < WRAP_LINE_MAX; ++c)
        if (*c != '~') plain[n++] = *c;
    plain[n] = 0;
    text_draw(plain, at, INFO_PAGE_W, INFO_TEXT_COLOUR);
}

void draw_text(const Info& r) {
    // The page takes 412 x 432 = 177984 bytes, so it is static rather than on the stack; every
    // call fills it anew.
    static uint8_t page[INFO_PAGE_W * INFO_PAGE_H];
    info_draw_page(r.text, r.offsets, r.page, r.picture, page);
    screen_put_rect(INFO_PAGE_X, INFO_PAGE_Y, INFO_PAGE_W, INFO_PAGE_H, page, INFO_PAGE_W);
}

void draw_button(Info& r, int32_t k) {
    research_put_button(r.buttons[k], &r.images, BUTTON_X[k], INFO_BUTTON_Y);
}

void draw_buttons(Info& r) {
    draw_button(r, NEXT);
    draw_button(r, PREVIOUS);
}

void evaluate_buttons(Info& r) {
    ui_set_button_enabled(r.buttons[NEXT], info_next_enabled(r.page));
    ui_set_button_enabled(r.buttons[PREVIOUS], info_previous_enabled(r.page));
}

// ---- the page ----

void show_entry(Info& r, int32_t item) {
    r.item = item;
    // Back to the first line with no lines at all. For NONE it stays so, which disables both
    // buttons and leaves just the background on the page.
    r.page = {};
    if (item != NONE) {
        info_load_text(item, r.text);
        r.page.lines = info_split_lines(r.text, r.offsets);
    }
    evaluate_buttons(r);
    draw_buttons(r);
    draw_text(r);
}

void press_page_button(Info& r, int32_t k) {
    if (k == NEXT)
        info_page_next(r.page);
    else
        info_page_previous(r.page);
    evaluate_buttons(r);
    // The flag stays set until release_own_button clears it. The enabled states are worked out
    // first, so a press that reaches the last page draws this button both pressed and disabled.
    r.buttons[k].flags |= BUTTON_PRESSED;
    draw_buttons(r);
    draw_text(r);
}

// ---- the list box ----

void rebuild(Info& r) {
    // The box keeps its own item count, so it is set from the new rows before list_init runs.
    r.count = info_build_list(r.rows, INFO_LIST_ROWS);
    r.box.item_count = uint16_t(r.count);
    list_init(&r.box, 0);
}

void click_list(Info& r, int32_t x, int32_t y) {
    int32_t row = frame_list_click(r.box, r.motion, x, y);
    // Headings and blank rows are not LIST_LINE, so a click on them changes nothing on the page.
    if (row < 0 || row >= r.count || r.rows[row].kind != LIST_LINE) return;
    ui_play_sample(SAMPLE_ROW);
    list_draw(&r.box, 1);
    const ListItem& it = r.rows[row];
    // A click that leaves the row unselected clears the page instead of showing the entry.
    show_entry(r, (it.flags & LIST_SELECTED) ? info_row_item(it) : NONE);
}

bool inside_button(int32_t k, int32_t x, int32_t y) {
    return x >= BUTTON_X[k] && x < BUTTON_X[k] + BUTTON_W && y >= INFO_BUTTON_Y &&
           y < int32_t(INFO_BUTTON_Y) + BUTTON_H;
}

// ---- the hooks ----

void load(StrategicScreen& s) {
    Info& r = own(s);
    uint8_t* end = work_buffer + WORK_BUFFER_SIZE;
    // Colour 0 is what remains of the main picture when INFO.LZ does not load.
    std::memset(s.main_picture, 0, CONTENT_W * CONTENT_H);
    r.picture = frame_take_bytes(s, INFO_PAGE_W * INFO_PICTURE_H);
    // Only a load of exactly 412 x 464 bytes counts; otherwise the pointer is dropped, and later
    // drawing treats null as no background. The main picture begins at screen column CONTENT_X, so
    // the copy skips that many columns of each row.
    if (r.picture && archive_load_common("INFO.LZ", r.picture, INFO_PAGE_W * INFO_PICTURE_H) ==
                         INFO_PAGE_W * INFO_PICTURE_H)
        picture_copy_rect_pitches(s.main_picture, r.picture + CONTENT_X, int32_t(INFO_PAGE_W) - CONTENT_X,
                                  INFO_PICTURE_H, INFO_PAGE_W, CONTENT_W);
    else
        r.picture = nullptr;
    // The images go into what is left of the work buffer, and s.free moves past them for whatever
    // is taken next.
    s.free = ui_load_button_images(&r.images, "BIGMB_", s.free, uint32_t(end - s.free));
    frame_set_up_list_box(r.box, s);
    // The box needs its rows before rebuild initialises the list.
    r.box.items = r.rows;
    rebuild(r);
    evaluate_buttons(r);
}

void draw(StrategicScreen& s) {
    Info& r = own(s);
    // The page reaches the frame's left edge, left of the main picture.
    if (r.picture) screen_put_rect(0, INFO_PAGE_Y, INFO_PAGE_W, INFO_PICTURE_H, r.picture, INFO_PAGE_W);
    list_draw(&r.box, 1);
    draw_buttons(r);
    draw_text(r);
}

void each_frame(StrategicScreen& s) {
    Info& r = own(s);
    frame_list_each_frame(r.box, r.motion);
}

// True means the click is used up. That includes every click during an end turn and a click on a
// disabled page button, which does nothing else.
bool own_click(StrategicScreen& s, int32_t x, int32_t y) {
    Info& r = own(s);
    if (end_turn_in_progress) return true;
    for (int32_t k : {NEXT, PREVIOUS}) {
        if (!inside_button(k, x, y)) continue;
        if (!(r.buttons[k].flags & BUTTON_DISABLED)) {
            button_press_ticks = BUTTON_PRESS_TICKS;
            s.own_pressed = k;
            press_page_button(r, k);
        }
        return true;
    }
    if (frame_list_contains(x, y)) {
        click_list(r, x, y);
        return true;
    }
    return false;
}

void release_own_button(StrategicScreen& s) {
    Info& r = own(s);
    for (ButtonRecord& b : r.buttons) b.flags &= uint8_t(~BUTTON_PRESSED);
    draw_buttons(r);
}

void track_own_hover(StrategicScreen& s) {
    Info& r = own(s);
    for (int32_t k : {NEXT, PREVIOUS}) {
        int32_t h = ui_hover_button(BUTTON_X[k], INFO_BUTTON_Y, &r.buttons[k], 1);
        // Redrawn only when the hover result changes, not on each call.
        if (h != r.hover[k]) draw_button(r, k);
        r.hover[k] = h;
    }
}

void own_key(StrategicScreen& s, KeyCode key) {
    Info& r = own(s);
    frame_list_key(r.box, r.motion, key);
}

bool end_turn_done(StrategicScreen& s, int32_t result) {
    Info& r = own(s);
    // New research may have changed the rows, so the list is built again and the shown entry is
    // dropped with its selection.
    if (result == END_TURN_COMPLETED && campaign_lists_changed) {
        rebuild(r);
        list_draw(&r.box, 1);
        show_entry(r, NONE);
    }
    // Differs from the starting -1, so that the stored hover no longer matches and the buttons are
    // drawn again at the next tracking.
    r.hover[0] = r.hover[1] = -2;
    return false;
}

ScreenParts info_parts() {
    ScreenParts p{};
    p.button = 5;
    p.code = SCREEN_INFO;
    p.frame_picture = "VMI_FULL.LZ";
    p.group_palette = "_SHARED2.PAL";
    p.own_palette = "_INFO.PAL";
    p.quick_help = "STRINFO.QH";
    p.load = load;
    p.draw = draw;
    p.each_frame = each_frame;
    p.release_own_button = release_own_button;
    p.track_own_hover = track_own_hover;
    p.own_click = own_click;
    p.own_key = own_key;
    p.end_turn_done = end_turn_done;
    return p;
}

Info info_state;

} // namespace

int32_t info_row_item(const ListItem& row) {
    return frame_list_row_value(row);
}

int32_t info_build_list(ListItem* rows, int32_t max) {
    return research_list_sections(rows, max, listed);
}

// Each break is overwritten with NULs, so every line becomes a string of its own inside text.
// "A\r\n\r\nB" gives offsets 0, 3 and 5 with an empty line between, while "A\n\nB" gives 0 and 3,
// the second LF being taken with the first.
int32_t info_split_lines(char* text, int32_t offsets[INFO_TEXT_LINES]) {
    int32_t count = 0;
    int32_t i = 0;
    while (text[i] && count < INFO_TEXT_LINES) {
        offsets[count++] = i;
        while (text[i] && text[i] != '\r' && text[i] != '\n') ++i;
        if (!text[i]) break;
        text[i++] = 0;
        if (text[i] == '\n') text[i++] = 0;
    }
    // The lines past the table's room are dropped, never written past it.
    return count;
}

int32_t info_load_text(int32_t item, char* text) {
    // An item out of range thus leaves an empty text, not the previous one.
    text[0] = 0;
    if (item < 0 || item >= research_item_count()) return 0;
    // One byte stays for the NUL; a longer entry is cut rather than refused.
    const uint32_t room = INFO_TEXT_BYTES - 1;
    char name[16];
    std::snprintf(name, sizeof name, "R%03d.INF", int(item));
    int32_t n = read_entry_start(name, text, room);
    // An empty entry falls back to TECH.INF just as a missing one does.
    if (n <= 0) n = read_entry_start("TECH.INF", text, room);
    if (n < 0) n = 0;
    text[n] = 0;
    // A NUL inside the entry ends the text there.
    n = int32_t(strnlen(text, size_t(n)));
    const ResearchItem& r = research_items[item];
    if (r.group == GROUP_UPGRADES && r.data < UPGRADE_COUNT) {
        static char values[MESSAGE_TEXT_SIZE];
        // Keeps the values of an earlier upgrade from showing should the call write nothing.
        values[0] = 0;
        ui_popup_upgrade(r.data, 0, 0, 0, nullptr, nullptr, values);
        std::snprintf(text + n, size_t(INFO_TEXT_BYTES - n), "\r\n%s", values);
        // Counted again because snprintf returns the length it wanted, not the length it stored
        // when the text is cut.
        n = int32_t(strnlen(text, INFO_TEXT_BYTES - 1));
    }
    return n;
}

void info_draw_page(const char* text, const int32_t* offsets, const InfoPage& p, const uint8_t* background,
                    uint8_t* page) {
    if (background)
        std::memcpy(page, background, INFO_PAGE_W * INFO_PAGE_H);
    else
        std::memset(page, 0, INFO_PAGE_W * INFO_PAGE_H);
    // The shadow setting is global, so it is put back after drawing; the page buffer is likewise
    // registered only while lines are drawn into it.
    uint8_t shadow = text_shadow;
    text_shadow = TEXT_SHADOW_NONE;
    picture_register_buffer(page, INFO_PAGE_W, INFO_PAGE_H);
    for (int32_t k = 0; k < INFO_PAGE_LINES && p.top + k < p.lines; ++k) {
        // Keeps the index inside the offsets table whatever top and lines hold.
        if (p.top + k < 0 || p.top + k >= INFO_TEXT_LINES) break;
        int32_t y = INFO_LINE_Y + INFO_LINE_STEP * k;
        draw_line(text + offsets[p.top + k], page + y * INFO_PAGE_W + INFO_LINE_X);
    }
    picture_unregister_buffer(page);
    text_shadow = shadow;
}

// With 50 lines the limit is 27, so top goes 0, 22, 44 and stops there, the last page showing 6
// lines. Up to 23 lines fit on one page and leave the button disabled.
bool info_next_enabled(const InfoPage& p) {
    return p.top < p.lines - INFO_PAGE_LINES;
}

bool info_previous_enabled(const InfoPage& p) {
    return p.top > 0;
}

void info_page_next(InfoPage& p) {
    if (info_next_enabled(p)) p.top += INFO_PAGE_STEP;
}

void info_page_previous(InfoPage& p) {
    if (p.top > 0) p.top = std::max(0, p.top - INFO_PAGE_STEP);
}

void info_start_screen(StrategicScreen& s) {
    static const ScreenParts PARTS = info_parts();
    // Clears the last visit's text, page and picture pointer before the start hooks can use them.
    info_state = Info{};
    strategic_screen_start(s, PARTS, &info_state);
}

// The pointers lead into info_state itself, so they follow later changes and the line pointers go
// stale once another entry is loaded.
InfoView info_view() {
    const Info& r = info_state;
    InfoView v{};
    v.rows = r.count;
    v.first_row = r.box.first_row;
    v.box = &r.box;
    v.items = r.rows;
    v.item = r.item;
    v.page = r.page;
    v.next_enabled = !(r.buttons[NEXT].flags & BUTTON_DISABLED);
    v.previous_enabled = !(r.buttons[PREVIOUS].flags & BUTTON_DISABLED);
    for (int32_t k = 0; k < INFO_PAGE_LINES; ++k)
        v.line[k] = r.page.top + k < r.page.lines ? r.text + r.offsets[r.page.top + k] : nullptr;
    return v;
}

int32_t info_run_screen() {
    StrategicScreen s;
    info_start_screen(s);
    int32_t code = strategic_screen_run(s);
    // The loop can end while the list's thumb is still held, so the drag is ended here.
    frame_end_thumb_drag(info_state.motion.drag);
    return code;
}

/*
 * Lets the player pick a research item from a sectioned list, start it, or abandon the current one
 * with its progress kept. Two items drive the screen: the focus, which is the row selected in the
 * list, and the current research in player_state.research_chosen. A click or key changes one of
 * them, after which the buttons are evaluated, the row marks set again and the affected boxes
 * redrawn, in that order. The state sits in one static Research, reset by research_start_screen,
 * while the focus is carried between visits in campaign_selection[6]. The list, text and progress
 * functions outside the unnamed namespace work without the screen's state.
 */
#include "campaign/research.h"

#include "campaign/end_turn.h"
#include "campaign/frame.h"
#include "campaign/frame_list_box.h"
#include "campaign/key_codes.h"
#include "campaign/screens.h"
#include "campaign/services.h"
#include "campaign/state/records.h"
#include "gamedata/loaders.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/font.h"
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

namespace {

// No item. The same -1 marks an empty player_state.research_chosen and rows that stand for no
// item.
constexpr int32_t NONE = -1;

enum {
    PANEL_W = 406, // RSRCH_BG.LZ at (6, 8)
    PANEL_H = 464,
    NAME_W = 230,
    NAME_H = 20,
    NAME_COLOUR = 127,
    BLOCK_X = 277, // the choose button's block
    BLOCK_Y = 431,
    BLOCK_W = 120,
    BLOCK_H = 40,
    BUTTON_W = RESEARCH_BUTTON_W,
    BUTTON_H = RESEARCH_BUTTON_H,
    ABANDON_X = 303,
    ABANDON_Y = 224,
    LABEL_COLOUR = 122,
    DISABLED_LABEL_COLOUR = 73,
    ICON_BYTES_MAX = 2048,
    SAMPLE_ROW = 5,
    PULSE_COLOUR = 123,
    KEY_COMPLETE = 'N',
};

// Where a box lies on the screen and in the panel background.
struct Box {
    int32_t x, y, w, h;
};
constexpr Box CURRENT_NAME{29, 8, NAME_W, NAME_H};
constexpr Box CURRENT_BAR{15, 34, RESEARCH_BAR_W, RESEARCH_BAR_H};
constexpr Box CURRENT_TEXT{18, 70, RESEARCH_TEXT_W, RESEARCH_TEXT_H};
constexpr Box FOCUS_NAME{29, 238, NAME_W, NAME_H};
constexpr Box FOCUS_TEXT{18, 282, RESEARCH_TEXT_W, RESEARCH_TEXT_H};

const uint8_t REMINDER_A[3] = {0, 146, 0}, REMINDER_B[3] = {0, 212, 0};

// The sections: the group and its heading's OTHER text.
struct Section {
    uint8_t group;
    int32_t heading;
};
// The array's order is the order of the sections in the list, which is not the order of the group
// numbers.
constexpr Section SECTIONS[] = {{1, 23}, {4, 25}, {3, 26}, {2, 24}};

// Finished items and those not yet available stay out of the list, as do the special and wait
// kinds whatever their flags.
bool listable(const ResearchItem& r) {
    return r.kind != RESEARCH_KIND_SPECIAL && r.kind != RESEARCH_KIND_WAIT && !(r.flags & RESEARCH_DONE) &&
           (r.flags & RESEARCH_AVAILABLE);
}

const char* other_text(int32_t n) {
    return n >= 1 && n < OTHER_TEXT_SLOTS ? other_texts[n] : "";
}

// What one visit to the screen keeps. The picture pointers lead into the work buffer behind
// s.free, so they are not owned here and mean something just while that screen is loaded.
struct Research {
    ListItem rows[RESEARCH_LIST_ROWS];
    int32_t count = 0;
    ListBox box{};
    uint8_t* panel = nullptr; // 406 x 464
    uint8_t* block = nullptr; // 120 x 40
    uint8_t* bar = nullptr;   // 260 x 16
    bool have_block = false, have_bar = false;
    ButtonImages images{};
    // The position is within the 120 x 40 block, not on the screen: with the block at (277, 431)
    // the button appears at (304, 436).
    ButtonRecord choose{BUTTON_FOUR_PICTURE, 27, 5, BUTTON_W, BUTTON_H, 0, 0, 47};
    ButtonRecord abandon{BUTTON_FOUR_PICTURE, 0, 0, BUTTON_W, BUTTON_H, 0, 0, 66};
    int32_t choose_hover = -1, abandon_hover = -1;
    int32_t focus = NONE;
    FrameListMotion motion;
};

Research& own(StrategicScreen& s) {
    return *static_cast<Research*>(s.own);
}

// ---- drawing ----

struct Scratch {
    // Sized for a description box, but the name boxes and the progress bar borrow it too, so
    // neither may grow beyond that many bytes.
    uint8_t pixels[RESEARCH_TEXT_W * RESEARCH_TEXT_H];
};

// Gives a box its clean background before anything is drawn on it. Box positions are screen
// coordinates, so the content corner is taken off to find the place in the panel; without a panel
// picture the box is filled with colour 0.
void clear_box(const Research& r, const Box& b, uint8_t* pixels) {
    if (r.panel)
        picture_copy_rect_pitches(pixels, r.panel + (b.y - CONTENT_Y) * PANEL_W + (b.x - CONTENT_X), b.w, b.h,
                                  PANEL_W, b.w);
    else
        std::memset(pixels, 0, size_t(b.w * b.h));
}

void draw_name(const Research& r, const Box& b, int32_t item) {
    Scratch s;
    clear_box(r, b, s.pixels);
    if (item != NONE) {
        // A name may fill its whole field with no closing zero. The buffer is one byte longer and
        // starts zeroed, so the copy is terminated in any case.
        char name[sizeof research_items[0].name + 1] = {};
        std::memcpy(name, research_items[item].name, sizeof research_items[item].name);
        picture_register_buffer(s.pixels, b.w, b.h);
        text_draw_centred(name, s.pixels + b.w, b.w, b.w, NAME_COLOUR);
        picture_unregister_buffer(s.pixels);
    }
    screen_put_rect(b.x, b.y, b.w, b.h, s.pixels, b.w);
}

void draw_text_box(const Research& r, const Box& b, int32_t item) {
    Scratch s;
    clear_box(r, b, s.pixels);
    if (item != NONE) {
        // One static buffer serves both description boxes. Each call overwrites it, which works
        // because the text is drawn before the function returns.
        static char text[RESEARCH_TEXT_BYTES];
        int32_t n = research_load_description(item, text, sizeof text);
        research_draw_description(text, n, s.pixels);
    }
    screen_put_rect(b.x, b.y, b.w, b.h, s.pixels, b.w);
}

void draw_bar(const Research& r, int32_t item) {
    Scratch s;
    const Box& b = CURRENT_BAR;
    clear_box(r, b, s.pixels);
    if (item != NONE && r.have_bar) {
        // The bar picture is the full bar, and its left w columns are copied over the background
        // to show the progress.
        int32_t w = research_bar_width(player_state.research_progress, research_items[item].time);
        picture_copy_rect_pitches(s.pixels, r.bar, w, b.h, RESEARCH_BAR_W, b.w);
    }
    screen_put_rect(b.x, b.y, b.w, b.h, s.pixels, b.w);
}

// Turns a stored choice outside the item table into NONE, so callers may index research_items with
// any other result.
int32_t chosen() {
    int32_t c = player_state.research_chosen;
    return c >= 0 && c < research_item_count() ? c : NONE;
}

void draw_current(Research& r) {
    int32_t item = chosen();
    draw_name(r, CURRENT_NAME, item);
    draw_bar(r, item);
    draw_text_box(r, CURRENT_TEXT, item);
}

void draw_focus(Research& r) {
    draw_name(r, FOCUS_NAME, r.focus);
    draw_text_box(r, FOCUS_TEXT, r.focus);
}

// Choosing needs a focus and no current research, abandoning needs a current one, so the two
// buttons are not enabled together. Call this after each change of focus or choice and before
// drawing the buttons.
void evaluate_buttons(Research& r) {
    ui_set_button_enabled(r.choose, r.focus != NONE && chosen() == NONE);
    ui_set_button_enabled(r.abandon, chosen() != NONE);
}

void draw_choose(Research& r) {
    // The button is drawn on a copy, which keeps r.block clean for its next state.
    uint8_t block[BLOCK_W * BLOCK_H];
    if (r.have_block)
        std::memcpy(block, r.block, sizeof block);
    else
        std::memset(block, 0, sizeof block);
    picture_register_buffer(block, BLOCK_W, BLOCK_H);
    ui_draw_button(&r.choose, 0, block, BLOCK_W, &r.images, LABEL_COLOUR, DISABLED_LABEL_COLOUR);
    picture_unregister_buffer(block);
    screen_put_rect(BLOCK_X, BLOCK_Y, BLOCK_W, BLOCK_H, block, BLOCK_W);
}

void draw_abandon(Research& r) {
    research_put_button(r.abandon, &r.images, ABANDON_X, ABANDON_Y);
}

void draw_buttons(Research& r) {
    draw_choose(r);
    draw_abandon(r);
}

void mark(Research& r) {
    research_mark_rows(r.rows, r.count, r.focus, r.box.icons[0] != nullptr);
}

// The list built afresh and laid out from its first row; a focus no longer listed is dropped.
void rebuild(Research& r) {
    // The order counts: the focus is checked against the new rows, the marks need the checked
    // focus, and the list is drawn once its rows, marks and count are settled.
    r.count = research_build_list(r.rows);
    r.focus = research_listed_focus(r.rows, r.count, r.focus);
    mark(r);
    r.box.item_count = uint16_t(r.count);
    list_init(&r.box, 0);
    list_draw(&r.box, 1);
}

// ---- the list box ----

void set_up_list(Research& r, StrategicScreen& s) {
    ListBox& b = r.box;
    frame_set_up_list_box(b, s);
    b.items = r.rows;
    // The kept-progress icon: a run-length picture checked before it is drawn.
    uint8_t* icon = frame_take_bytes(s, ICON_BYTES_MAX);
    // With no room for the icon n is -1, and a failed load or check leaves icons[0] null too. mark
    // then asks for no icons and the list works without them.
    int32_t n = icon ? archive_load_common("VM_RESD.ICO", icon, ICON_BYTES_MAX) : -1;
    if (n > 0 && picture_validate_frame(icon, uint32_t(n)))
        b.icons[0] = reinterpret_cast<const ByteRunFrame*>(icon);
}

void click_list(Research& r, int32_t x, int32_t y) {
    int32_t row = frame_list_click(r.box, r.motion, x, y);
    if (row < 0) return;
    const ListItem& it = r.rows[row];
    if (it.flags & LIST_DISABLED) return; // the current research
    // The flag is read after frame_list_click has handled the click: a selected row becomes the
    // focus, and a row that is not selected clears it. mark then rebuilds the flags from r.focus,
    // so no other row keeps a selection.
    r.focus = (it.flags & LIST_SELECTED) ? research_row_item(it) : NONE;
    evaluate_buttons(r);
    draw_choose(r);
    draw_focus(r);
    mark(r);
    list_draw(&r.box, 1);
    ui_play_sample(SAMPLE_ROW);
}

// ---- the actions ----

void choose_focused(Research& r) {
    if (r.focus == NONE || chosen() != NONE) return;
    research_choose(r.focus);
    // The chosen item is now the current research, whose row is marked disabled, so it cannot
    // remain the focus as well. evaluate_buttons must follow both changes.
    r.focus = NONE;
    evaluate_buttons(r);
    draw_buttons(r);
    draw_current(r);
    mark(r);
    list_draw(&r.box, 1);
    draw_focus(r);
}

void abandon_current(Research& r) {
    if (chosen() == NONE) return;
    char text[MESSAGE_TEXT_SIZE];
    archive_load_text("MSG0012", text, sizeof text, 0);
    // Any answer but 1 leaves the research running and nothing redrawn.
    if (ui_message_box(text, frame_texture, 0, 0, BOX_QUESTION, PULSE_COLOUR, REMINDER_A, REMINDER_B) != 1)
        return;
    // The focus is left alone, so if a row was selected the choose button becomes enabled at once.
    research_abandon();
    evaluate_buttons(r);
    draw_buttons(r);
    draw_current(r);
    mark(r);
    list_draw(&r.box, 1);
}

// After a turn, or an item completed at once: the list and the boxes afresh.
void refresh(Research& r) {
    // Comes first because it may drop the focus, on which the buttons and the focus boxes depend.
    rebuild(r);
    evaluate_buttons(r);
    draw_buttons(r);
    draw_current(r);
    draw_focus(r);
}

// ox and oy are the screen position of whatever the button's own x and y are measured from. The
// choose button uses its block's corner, so its left edge is 277 + 27 = 304.
bool inside(const ButtonRecord& b, int32_t ox, int32_t oy, int32_t x, int32_t y) {
    return x >= ox + b.x && x < ox + b.x + b.w && y >= oy + b.y && y < oy + b.y + b.h;
}

// ---- the hooks ----

void load(StrategicScreen& s) {
    Research& r = own(s);
    uint8_t* end = work_buffer + WORK_BUFFER_SIZE;
    // The panel covers 406 x 464 pixels of the main picture; what lies outside it, or all of it if
    // the panel fails to load, stays colour 0.
    std::memset(s.main_picture, 0, CONTENT_W * CONTENT_H);
    r.panel = s.free;
    s.free += PANEL_W * PANEL_H;
    if (archive_load_common("RSRCH_BG.LZ", r.panel, PANEL_W * PANEL_H) == PANEL_W * PANEL_H)
        picture_copy_rect_pitches(s.main_picture, r.panel, PANEL_W, PANEL_H, PANEL_W, CONTENT_W);
    else
        r.panel = nullptr;
    r.block = s.free;
    s.free += BLOCK_W * BLOCK_H;
    r.have_block = archive_load_common("VMR_LST1.LZ", r.block, BLOCK_W * BLOCK_H) == BLOCK_W * BLOCK_H;
    r.bar = s.free;
    s.free += RESEARCH_BAR_W * RESEARCH_BAR_H;
    r.have_bar = archive_load_common("RES_BAR.LZ", r.bar, RESEARCH_BAR_W * RESEARCH_BAR_H) ==
                 RESEARCH_BAR_W * RESEARCH_BAR_H;
    s.free = ui_load_button_images(&r.images, "BIGMB_", s.free, uint32_t(end - s.free));
    set_up_list(r, s);
    r.abandon.x = 0;
    r.abandon.y = 0;
    // The focus left by the last visit, stored by research_leave_screen. It is checked against the
    // item table here and against the rows below, since the item may have been finished since
    // then.
    r.focus = campaign_selection[6];
    if (r.focus < 0 || r.focus >= research_item_count()) r.focus = NONE;
    r.count = research_build_list(r.rows);
    r.focus = research_listed_focus(r.rows, r.count, r.focus);
    mark(r);
    r.box.item_count = uint16_t(r.count);
    list_init(&r.box, 0);
    evaluate_buttons(r);
}

void draw(StrategicScreen& s) {
    Research& r = own(s);
    list_draw(&r.box, 1);
    draw_buttons(r);
    draw_focus(r);
    draw_current(r);
}

void each_frame(StrategicScreen& s) {
    Research& r = own(s);
    frame_list_each_frame(r.box, r.motion);
}

bool own_click(StrategicScreen& s, int32_t x, int32_t y) {
    Research& r = own(s);
    // Claims the click while a turn is being worked out, so neither the research nor the focus can
    // change during it.
    if (end_turn_in_progress) return true;
    if (inside(r.choose, BLOCK_X, BLOCK_Y, x, y)) {
        // A click on a disabled button does nothing but still counts as handled.
        if (!(r.choose.flags & BUTTON_DISABLED)) {
            r.choose.flags |= BUTTON_PRESSED;
            draw_choose(r);
            button_press_ticks = BUTTON_PRESS_TICKS;
            s.own_pressed = 0;
            // The action runs at once, during the press; the pressed look stays until
            // release_own_button clears the flag.
            choose_focused(r);
        }
        return true;
    }
    if (inside(r.abandon, ABANDON_X, ABANDON_Y, x, y)) {
        if (!(r.abandon.flags & BUTTON_DISABLED)) {
            r.abandon.flags |= BUTTON_PRESSED;
            draw_abandon(r);
            button_press_ticks = BUTTON_PRESS_TICKS;
            s.own_pressed = 1;
            abandon_current(r);
        }
        return true;
    }
    if (frame_list_contains(x, y)) {
        click_list(r, x, y);
        return true;
    }
    return false;
}

// Clears both flags without asking which button was pressed, as an unpressed button is not changed
// by it.
void release_own_button(StrategicScreen& s) {
    Research& r = own(s);
    r.choose.flags &= uint8_t(~BUTTON_PRESSED);
    r.abandon.flags &= uint8_t(~BUTTON_PRESSED);
    draw_buttons(r);
}

void track_own_hover(StrategicScreen& s) {
    Research& r = own(s);
    int32_t c = ui_hover_button(BLOCK_X, BLOCK_Y, &r.choose, 1);
    int32_t a = ui_hover_button(ABANDON_X, ABANDON_Y, &r.abandon, 1);
    // Each button is redrawn when its own hover value has changed, and the new values are stored
    // for the next comparison.
    if (c != r.choose_hover) draw_choose(r);
    if (a != r.abandon_hover) draw_abandon(r);
    r.choose_hover = c;
    r.abandon_hover = a;
}

void own_key(StrategicScreen& s, KeyCode key) {
    Research& r = own(s);
    frame_list_key(r.box, r.motion, key);
    // The key completes the focused item on the spot, but not the current research. refresh then
    // takes the finished item off the list and with it the focus.
    if (key == KEY_COMPLETE && r.focus != NONE && r.focus != chosen()) {
        research_complete_now(r.focus);
        refresh(r);
    }
}

bool end_turn_done(StrategicScreen& s, int32_t result) {
    Research& r = own(s);
    if (result == END_TURN_COMPLETED) refresh(r);
    // -2 is neither the -1 of no hover nor a button index, so the next track_own_hover sees a
    // change and redraws both buttons.
    r.choose_hover = r.abandon_hover = -2;
    return false;
}

ScreenParts parts() {
    ScreenParts p{};
    p.button = 4;
    p.code = SCREEN_RESEARCH;
    p.frame_picture = "VMR_FULL.LZ";
    p.group_palette = "_SHARED2.PAL";
    p.own_palette = "_RSEARCH.PAL";
    p.quick_help = "STRRSR.QH";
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

// The parameter is unsigned so that letters above 127 are not taken for control codes, as they
// would be where char is signed.
bool is_control(unsigned char c) {
    return c < ' ';
}

} // namespace

// The loaded count is held to the table's size, and a negative one becomes 0, so each index below
// the result is inside research_items.
int32_t research_item_count() {
    return std::clamp(research_count, 0, int32_t(RESEARCH_MAX));
}

int32_t research_row_item(const ListItem& row) {
    return frame_list_row_value(row);
}

// The block is just the button's size and starts at colour 0, so b should have its own position at
// (0, 0); x and y say where it goes on the screen.
void research_put_button(const ButtonRecord& b, const ButtonImages* images, int32_t x, int32_t y) {
    uint8_t block[BUTTON_W * BUTTON_H] = {};
    picture_register_buffer(block, BUTTON_W, BUTTON_H);
    ui_draw_button(&b, 0, block, BUTTON_W, images, LABEL_COLOUR, DISABLED_LABEL_COLOUR);
    picture_unregister_buffer(block);
    screen_put_rect(x, y, BUTTON_W, BUTTON_H, block, BUTTON_W);
}

int32_t research_build_list(ListItem rows[RESEARCH_LIST_ROWS]) {
    return research_list_sections(rows, RESEARCH_LIST_ROWS, listable);
}

// Lays out each section as a heading, its items and an empty row, skipping sections where nothing
// passes listed. Two items in one group and none in the others give 4 rows: heading, item, item,
// empty. The rows stop at max wherever that falls, and the result is the number written.
int32_t research_list_sections(ListItem* rows, int32_t max, bool (*listed)(const ResearchItem&)) {
    int32_t n = 0;
    for (const Section& sec : SECTIONS) {
        int32_t heading = n;
        for (int32_t i = 0; i < research_item_count() && n < max; ++i) {
            const ResearchItem& r = research_items[i];
            if (r.group != sec.group || !listed(r)) continue;
            // n still equals the section's first row until something is written, so the heading
            // goes in with the first item found and an empty section gets none.
            if (n == heading) {
                const char* h = other_text(sec.heading);
                frame_list_set_row(rows[n++], LIST_HEADER, h, std::strlen(h), NONE);
                if (n == max) break;
            }
            // The item's index i is stored as the row's value, which research_row_item reads back.
            // strnlen copes with a name that fills its field without a closing zero.
            frame_list_set_row(rows[n++], LIST_LINE, r.name, strnlen(r.name, sizeof r.name), i);
        }
        if (n != heading && n < max) frame_list_set_row(rows[n++], LIST_EMPTY, "", 0, NONE);
    }
    return n;
}

void research_mark_rows(ListItem* rows, int32_t count, int32_t focus, bool icons) {
    int32_t current = player_state.research_chosen;
    for (int32_t i = 0; i < count; ++i) {
        ListItem& row = rows[i];
        // Flags and icon are set from nothing each time, so marks from an earlier focus or choice
        // disappear. Headings and empty rows stay plain.
        row.flags = 0;
        row.icon = -1;
        if (row.kind != LIST_LINE) continue;
        int32_t item = research_row_item(row);
        // The current research is disabled, and the next line keeps a disabled row from being
        // selected even when it is also the focus.
        if (item == current) row.flags = LIST_DISABLED;
        if (item == focus && !(row.flags & LIST_DISABLED)) row.flags |= LIST_SELECTED;
        // Icon 0 marks an item that was abandoned with some progress kept.
        if (icons && item >= 0 && item < research_item_count() && research_items[item].kept_progress != 0)
            row.icon = 0;
    }
}

// Gives the focus back if one of the item rows still stands for it, else NONE.
int32_t research_listed_focus(const ListItem* rows, int32_t count, int32_t focus) {
    if (focus == NONE) return NONE;
    for (int32_t i = 0; i < count; ++i)
        if (rows[i].kind == LIST_LINE && research_row_item(rows[i]) == focus) return focus;
    return NONE;
}

int32_t research_bar_width(uint32_t progress, uint32_t time) {
    // An item that takes no time shows a full bar, and the division below is avoided.
    if (time == 0) return RESEARCH_BAR_W;
    // With a bar 260 wide, progress 3 of 12 gives 780 / 12 = 65. Progress beyond the needed time
    // stops at the full width.
    return int32_t(std::min<uint32_t>(RESEARCH_BAR_W, progress * RESEARCH_BAR_W / time));
}

// Cuts the text at control characters into pieces of start and length, without copying it. A run
// of them counts as one break, so blank lines vanish: "AB", two line ends of two characters each,
// then "CD" gives {0, 2} and {6, 2}. A zero byte, size or max ends the cutting.
int32_t research_cut_description(const char* text, int32_t size, TextPiece* pieces, int32_t max) {
    int32_t n = 0;
    int32_t i = 0;
    while (i < size && text[i] && n < max) {
        while (i < size && text[i] && is_control(static_cast<unsigned char>(text[i]))) ++i;
        int32_t start = i;
        while (i < size && text[i] && !is_control(static_cast<unsigned char>(text[i]))) ++i;
        if (i > start) pieces[n++] = {start, i - start};
    }
    return n;
}

void research_draw_description(const char* text, int32_t size, uint8_t* box) {
    TextPiece pieces[RESEARCH_PIECES_MAX];
    int32_t n = research_cut_description(text, size, pieces, RESEARCH_PIECES_MAX);
    uint8_t shadow = text_shadow;
    text_shadow = TEXT_SHADOW_THIN;
    picture_register_buffer(box, RESEARCH_TEXT_W, RESEARCH_TEXT_H);
    for (int32_t k = 0; k < n; ++k) {
        int32_t y = RESEARCH_TEXT_Y + RESEARCH_LINE_STEP * k;
        if (y + font_height() > RESEARCH_TEXT_H) break; // below the box
        char line[WRAP_LINE_MAX + 1];
        // A piece longer than WRAP_LINE_MAX loses its end here. The copy is needed because the
        // pieces point into text that has no zero after each line.
        int32_t len = std::min(pieces[k].length, int32_t(WRAP_LINE_MAX));
        std::memcpy(line, text + pieces[k].start, size_t(len));
        line[len] = 0;
        text_draw_centred(line, box + y * RESEARCH_TEXT_W + RESEARCH_TEXT_X, RESEARCH_TEXT_FIELD,
                          RESEARCH_TEXT_W, RESEARCH_TEXT_COLOUR);
    }
    picture_unregister_buffer(box);
    // The shadow setting is shared by all text drawing, so the caller's value must be put back.
    text_shadow = shadow;
}

int32_t research_load_description(int32_t item, char* text, uint32_t capacity) {
    if (item < 0 || item >= research_item_count() || capacity == 0) return 0;
    char name[16];
    // Item 7 gives R007.BRF.
    std::snprintf(name, sizeof name, "R%03d.BRF", int(item));
    text[0] = 0;
    int32_t n = archive_load_research_text(name, text, capacity, RESEARCH_TEXT_W);
    // Items of the races group that have no text of their own share one general description.
    if (n < 0 && research_items[item].group == RESEARCH_GROUP_RACES)
        n = archive_load_research_text("RACES.BRF", text, capacity, RESEARCH_TEXT_W);
    if (n < 0) {
        // A failed load leaves an empty string and a length of 0, so the caller draws an empty
        // box.
        text[0] = 0;
        return 0;
    }
    // The length is counted in the buffer and held to its capacity, not taken from the loader's
    // result.
    return int32_t(strnlen(text, capacity));
}

// Marks the item done and hands out what it unlocks, without touching player_state. Both kinds
// check r.data against their table, so an item with a value outside it is still marked done but
// unlocks nothing.
void research_complete_now(int32_t item) {
    if (item < 0 || item >= research_item_count()) return;
    ResearchItem& r = research_items[item];
    r.flags |= RESEARCH_DONE;
    if (r.kind == RESEARCH_KIND_UPGRADE && r.data < UPGRADE_COUNT) upgrades[r.data].flags |= 1;
    if (r.kind == RESEARCH_KIND_UNIT_TYPE && r.data < UNIT_TYPE_COUNT) {
        unit_type_availability[r.data] |= UNIT_TYPE_AVAILABLE;
        const UnitType& type = unit_types[r.data];
        bool transforms = type.ability == ABILITY_CHANGE_FORM || type.ability == ABILITY_TAKE_OFF ||
                          type.ability == ABILITY_CHANGE_FORM_2;
        // A type that changes form names its other form in ability_param_b, and that type is made
        // available together with it.
        if (transforms && type.ability_param_b < UNIT_TYPE_COUNT)
            unit_type_availability[type.ability_param_b] |= UNIT_TYPE_AVAILABLE;
    }
    // Runs last, once the item carries its done flag.
    research_update_availability();
}

void research_choose(int32_t item) {
    if (item < 0 || item >= research_item_count()) return;
    player_state.research_chosen = int16_t(item);
    // Takes up whatever progress an earlier abandoning kept, so the item goes on from there and
    // not from 0.
    player_state.research_progress = research_items[item].kept_progress;
}

void research_abandon() {
    int32_t item = player_state.research_chosen;
    if (item >= 0 && item < research_item_count()) {
        // The progress must be saved before it is cleared below; research_choose reads it back.
        // The count of abandoned turns starts again at 0.
        research_items[item].kept_progress = player_state.research_progress;
        research_items[item].abandoned_turns = 0;
    }
    player_state.research_chosen = -1;
    player_state.research_progress = 0;
}

namespace {
// Static, not local to the run, so that research_view and research_leave_screen can reach it
// without the StrategicScreen.
Research screen_state;
} // namespace

void research_start_screen(StrategicScreen& s) {
    static const ScreenParts PARTS = parts();
    // Clears everything the last visit left, including picture pointers into a work buffer that
    // may since have been reused.
    screen_state = Research{};
    strategic_screen_start(s, PARTS, &screen_state);
}

void research_leave_screen() {
    // Ends a thumb drag that may still be going on when the screen closes.
    frame_end_thumb_drag(screen_state.motion.drag);
    // A focus of NONE is stored as -1, which load turns back into NONE.
    campaign_selection[6] = int16_t(screen_state.focus);
}

// A snapshot, except for the box pointer: that one leads into screen_state and follows later
// changes.
ResearchView research_view() {
    const Research& r = screen_state;
    return {r.focus,
            !(r.choose.flags & BUTTON_DISABLED),
            !(r.abandon.flags & BUTTON_DISABLED),
            r.count,
            r.box.first_row,
            &r.box};
}

int32_t research_run_screen() {
    StrategicScreen s;
    research_start_screen(s);
    int32_t code = strategic_screen_run(s);
    // Must come after the run, when the focus is final, and before the next start, which resets
    // it.
    research_leave_screen();
    return code;
}

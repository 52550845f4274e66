// The unit information screen: a full-screen page for one unit with its type's
// picture (and the alternative pictures of its word list), its description text in
// pages of 20 lines, a column of its values, and a row of buttons to scroll the text,
// step through the side's units, rename one of the player's units and leave. The
// battle opens it on a battle unit (unitinfo_run_screen); the strategic layer opens
// the same screen on an army record through unitinfo_run with its own side.
#pragma once
#include "platform/ui_button.h"

#include <cstdint>

enum {
    UNITINFO_PANEL_W = 640,
    UNITINFO_PANEL_H = 480,
    UNITINFO_PICTURE_X = 13,
    UNITINFO_PICTURE_Y = 11,
    UNITINFO_PICTURE_W = 437,
    UNITINFO_PICTURE_H = 390,
    UNITINFO_COLUMN_X = 452,
    UNITINFO_COLUMN_W = 188,
    UNITINFO_COLUMN_H = 480,
    UNITINFO_ROW_X = 18,
    UNITINFO_ROW_Y = 410,
    UNITINFO_ROW_W = 433,
    UNITINFO_ROW_H = 64,
    UNITINFO_BUTTONS = 9,
    UNITINFO_TEXT_SIZE = 20000, // texts up to 19999 bytes and their NUL
    UNITINFO_WORDS_SIZE = 600,  // word lists up to 599 bytes and their NUL
    UNITINFO_LINES_MAX = 400,
    UNITINFO_WORDS_MAX = 40, // 39 words and the type's own name
    UNITINFO_PAGE_LINES = 20,
    UNITINFO_TYPE_COLOURS = 192, // a type's palette: colours 0-191
    UNITINFO_NAME_CHARS = 29,
    UNITINFO_NAME_PIXELS = 130,
};
// The buttons' labels: their captions, and the action each takes.
enum : uint16_t {
    UNITINFO_LABEL_UP = 11,
    UNITINFO_LABEL_DOWN = 12,
    UNITINFO_LABEL_TEXT = 13,
    UNITINFO_LABEL_PICTURE = 14,
    UNITINFO_LABEL_NEXT_PICTURE = 15,
    UNITINFO_LABEL_PREVIOUS_UNIT = 17,
    UNITINFO_LABEL_NEXT_UNIT = 18,
    UNITINFO_LABEL_CHOOSE = 25,
    UNITINFO_LABEL_RENAME = 26,
    UNITINFO_LABEL_LEAVE = 73,
};
// By index: up, down, previous unit, next unit, next picture, rename, choose the
// unit, text or picture, leave.
extern ButtonRecord unitinfo_buttons[UNITINFO_BUTTONS];

// What differs between the battle's screen and the strategic one.
struct UnitInfoSide {
    bool battle; // cursor colours, full-screen backgrounds, help at the panel, map tables back
    int32_t (*type_of)(int32_t unit);
    // How many units of the side can be shown, and the next one shown from a unit in
    // a direction (+1, -1), the unit itself when no other is.
    int32_t (*count_shown)(int32_t unit);
    int32_t (*step)(int32_t unit, int32_t direction);
    bool (*may_rename)(int32_t unit);
    bool recheck_rename;              // the rename button follows may_rename after a unit change
    bool (*hides_text)(int32_t unit); // the NO_INFO text in place of the type's own
    void (*draw_values)(int32_t unit);
    void (*rename)(int32_t unit); // the rename box, the name changed when accepted
};
extern const UnitInfoSide unitinfo_battle_side;

// The screen on a battle unit: the unit shown when the choose button was used,
// else -1 (Esc, a right click, the leave button); -1 at once for a slot outside 0-99.
int32_t unitinfo_run_screen(int32_t unit);
// The screen on a unit of a side.
int32_t unitinfo_run(const UnitInfoSide& side, int32_t unit);

// The battle unit's values column, put at the panel's origin + (452, 0).
void unitinfo_draw_values(int32_t unit);

// The two values columns: the battle unit's and the army record's show the same
// values, each at its own rows; the army's shows no army state, totals without the
// formation part, and the turn's action points on the first points line.
enum UnitInfoColumn { UNITINFO_COLUMN_BATTLE, UNITINFO_COLUMN_ARMY };
// The values column of battle slot `unit` (0-99) and its army record `army` (-1 none):
// its name, class, type, strength, action points ("?" when hidden), ranks, defence,
// attacks and, for slots 0-47, the officers of an active record; put as
// unitinfo_column_end puts it.
void unitinfo_draw_column(UnitInfoColumn column, int32_t unit, int32_t army, bool hide_points);
// Restores the button row from its clean copy, draws the nine buttons and puts the
// row at the panel's origin + (18, 410).
void unitinfo_draw_buttons(const ButtonImages* row_images, const ButtonImages* exit_images);
// The page of 20 lines from `first` over the picture, put at the origin + (13, 11).
void unitinfo_draw_text_page(int32_t first, int32_t count, const int32_t* offsets);
// The page's lines drawn into a 437 x 390 picture (the text of its line offsets).
void unitinfo_compose_text_page(uint8_t* page, const char* text, int32_t first, int32_t count,
                                const int32_t* offsets);
// The rename box over the screen; true when the edited name was accepted.
bool unitinfo_draw_name_list(char* name);

// Cuts a NUL-terminated text into lines in place (CR, LF and CR LF, LF LF end one
// line); at most UNITINFO_LINES_MAX offsets are recorded. Returns the line count.
int32_t unitinfo_split_lines(char* text, int32_t* offsets);
// The words of a list (runs of bytes above 32, cut in place) after the NUL-terminated
// buffer, then `name` as the last entry; at most UNITINFO_WORDS_MAX entries.
int32_t unitinfo_split_words(char* buffer, const char* name, const char** words);
// "%s.LST" of INFO into buffer (at most UNITINFO_WORDS_SIZE - 1 bytes), split into
// words with the name itself last; 0 when there is no list.
int32_t unitinfo_load_word_list(const char* name, const char** words, char* buffer);
// An INFO entry's first bytes (at most capacity), the bytes read, -1 when missing.
int32_t unitinfo_read_entry(const char* name, void* dst, uint32_t capacity);
// The description of an information name ("NO_INFO" for a hidden one) into text
// (UNITINFO_TEXT_SIZE bytes), NUL-terminated: the name's entry, NO_INFO's when that
// is missing or empty, else empty.
int32_t unitinfo_load_text(const char* name, char* text);

// The column's drawing for a values column: the clean column back, lines drawn into
// it (a label and value in "%s: " and colour 249, a heading "%s:"), then put.
void unitinfo_column_begin();
void unitinfo_column_line(int32_t row, int32_t x, uint8_t colour, const char* text);
void unitinfo_column_centred(int32_t row, uint8_t colour, const char* text);
void unitinfo_column_value(int32_t row, int32_t x, uint8_t colour, const char* label, const char* value);
void unitinfo_column_heading(int32_t row, int32_t x, uint8_t colour, const char* label);
void unitinfo_column_end();
// Info text n (from 1), "" outside the table.
const char* unitinfo_text(int32_t n);

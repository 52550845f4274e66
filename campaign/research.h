// The research screen: the items that can be researched, listed by their group;
// the current research with its progress; choosing an item (at the progress kept
// for it, free of charge) and abandoning the current one (its progress kept).
#pragma once
#include "platform/ui_button.h"
#include "platform/ui_list.h"

#include <cstdint>

struct ResearchItem;

enum {
    // 200 items and 4 headings, each with the blank row behind its section.
    RESEARCH_LIST_ROWS = 208,
    RESEARCH_BAR_W = 260,
    RESEARCH_BAR_H = 16,
    RESEARCH_TEXT_W = 360, // a description box
    RESEARCH_TEXT_H = 134,
    RESEARCH_TEXT_FIELD = 352, // its lines are centred in this width
    RESEARCH_TEXT_X = 4,
    RESEARCH_TEXT_Y = 4,
    RESEARCH_LINE_STEP = 14,
    RESEARCH_TEXT_COLOUR = 122,
    RESEARCH_TEXT_BYTES = 4096, // a description as loaded
    RESEARCH_PIECES_MAX = 64,
    RESEARCH_BUTTON_W = 70, // an own button of the research and info screens
    RESEARCH_BUTTON_H = 28,
};

// The research items the table holds: research_count within 0-200.
int32_t research_item_count();
// The research item of an item row.
int32_t research_row_item(const ListItem& row);
// An own button of the research and info screens: drawn on a block of
// colour 0 in their label colours and put at (x, y).
void research_put_button(const ButtonRecord& b, const ButtonImages* images, int32_t x, int32_t y);

// The rows: Group 1, Technologies (4), Upgrades (3), Races (2), each under its
// heading (OTHER texts 23, 25, 26, 24) with a blank row behind it; an item is listed
// when it is available, not researched, and neither Special nor WaitItem. A section
// without items is left out whole. The row count.
int32_t research_build_list(ListItem rows[RESEARCH_LIST_ROWS]);
// The items that pass listed, in those sections under those headings, each section
// with a blank row behind it and one without items left out whole; the list stops at
// max rows. The row count.
int32_t research_list_sections(ListItem* rows, int32_t max, bool (*listed)(const ResearchItem&));
// Every row's flags and icon by the state: the chosen research disabled, the focus
// selected, the kept-progress icon (0) on items with kept progress.
void research_mark_rows(ListItem* rows, int32_t count, int32_t focus, bool icons);
// The focus, or -1 when it is no item row of the list (researched meanwhile).
int32_t research_listed_focus(const ListItem* rows, int32_t count, int32_t focus);

// The progress bar's width: min(260, progress x 260 / Time); a Time of 0 is whole.
int32_t research_bar_width(uint32_t progress, uint32_t time);

// A description's pieces: the runs of text between runs of control characters
// (a blank line vanishes). Each is a start and a length in the text.
struct TextPiece {
    int32_t start, length;
};
int32_t research_cut_description(const char* text, int32_t size, TextPiece* pieces, int32_t max);
// Draws the pieces into a description box (360 x 134, its own pitch), centred in
// 352 px from x 4, one every 14 rows from y 4; the lines below the box are left out.
void research_draw_description(const char* text, int32_t size, uint8_t* box);
// Loads item's description (R%03d.BRF, RACES.BRF for a race without its own) into
// text; its length, 0 when there is none.
int32_t research_load_description(int32_t item, char* text, uint32_t capacity);

// Completes an item at once, as the completion key does.
void research_complete_now(int32_t item);
// Chooses an item (its kept progress becomes the progress); abandons the current
// research (its progress becomes the item's kept progress).
void research_choose(int32_t item);
void research_abandon();

struct StrategicScreen;
// The screen started without its loop (its passes are strategic_screen_step's), and
// what it shows: the focus, the buttons, the list's rows and first row shown.
void research_start_screen(StrategicScreen& s);
void research_leave_screen();
struct ResearchView {
    int32_t focus;
    bool choose_enabled, abandon_enabled;
    int32_t rows, first_row;
    const ListBox* box;
};
ResearchView research_view();
// Runs the screen; the code of the next.
int32_t research_run_screen();

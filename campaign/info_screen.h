// The info screen: everything researched so far, listed by its group, and the text
// of the chosen entry page by page (an upgrade's values behind its text); and the
// statistics screen: the battle counters of the campaign and of the level, and the
// player's rank with its prestige and limits.
#pragma once
#include "platform/ui_list.h"

#include <cstdint>

enum {
    INFO_LIST_ROWS = 600,
    INFO_TEXT_BYTES = 20000, // a text as loaded, with its NUL
    INFO_TEXT_LINES = 400,
    INFO_PAGE_LINES = 23,
    INFO_PAGE_STEP = 22, // a page button moves by one line less than a page
    INFO_PAGE_X = 0,     // the text page on the screen
    INFO_PAGE_Y = 8,
    INFO_PAGE_W = 412,
    INFO_PAGE_H = 432,
    INFO_PICTURE_H = 464, // INFO.LZ: the page and the page buttons' ground
    INFO_LINE_X = 20,
    INFO_LINE_Y = 4,
    INFO_LINE_STEP = 18,
    INFO_LINE_FIELD = 376, // lines are justified to this width
    INFO_TEXT_COLOUR = 122,
    INFO_NEXT_X = 196,
    INFO_PREVIOUS_X = 285,
    INFO_BUTTON_Y = 443,
    INFO_NEXT_CAPTION = 67,
    INFO_PREVIOUS_CAPTION = 68,
};

// The rows: Group 1, Technologies (4), Upgrades (3), Races (2), each under its
// heading (OTHER texts 23, 25, 26, 24) with a blank row behind it; every researched
// item of the group is listed, except a Races item whose unit type's ability is 3, 8
// or 17. A section without items is left out whole; the list stops at max rows.
int32_t info_build_list(ListItem* rows, int32_t max);
// The research item of an item row.
int32_t info_row_item(const ListItem& row);

// Cuts text (NUL-terminated, changed in place) into lines: a CR or an LF ends a line
// and an LF right behind it belongs to the same break; the text's end ends the last
// line (nothing behind a final break makes no line). At most INFO_TEXT_LINES lines;
// the rest of the text is dropped. Each line's start into offsets; the count.
int32_t info_split_lines(char* text, int32_t offsets[INFO_TEXT_LINES]);
// The entry text of item into text (INFO_TEXT_BYTES): R%03d.INF, else TECH.INF, else
// nothing, cut to INFO_TEXT_BYTES - 1 bytes; an upgrade item's values behind it from
// a new line. Its length.
int32_t info_load_text(int32_t item, char* text);

// The page: the text's lines and the first shown. A press of next moves top on by 22
// while a page's worth remains below it; previous moves it back by 22, to 0 at least.
struct InfoPage {
    int32_t lines = 0;
    int32_t top = 0;
};
// Up to 23 lines of the page from line top, justified, into page (412 x 432) over
// the background's top (or colour 0 without one).
void info_draw_page(const char* text, const int32_t* offsets, const InfoPage& p, const uint8_t* background,
                    uint8_t* page);
bool info_next_enabled(const InfoPage& p);
bool info_previous_enabled(const InfoPage& p);
void info_page_next(InfoPage& p);
void info_page_previous(InfoPage& p);

struct StrategicScreen;
// The screen started without its loop (its passes are strategic_screen_step's), and
// what it shows.
void info_start_screen(StrategicScreen& s);
struct InfoView {
    int32_t rows, first_row;
    const ListBox* box;
    const ListItem* items;
    int32_t item; // the entry shown, -1 none
    InfoPage page;
    bool next_enabled, previous_enabled;
    const char* line[INFO_PAGE_LINES]; // the lines on the page, null below the text
};
InfoView info_view();
// Runs the screen; the code of the next.
int32_t info_run_screen();

// The figures written into the page picture (569 x 464), and the picture put on the
// screen at (6, 8).
void statistics_draw_page(uint8_t* page);
// The prestige line's figures: " %d (%d)" with the next rank's prestige, " %d (-)"
// from rank 8 on.
void statistics_format_prestige(char* out, int32_t size);
void statistics_start_screen(StrategicScreen& s);
// Runs the screen; the code of the next.
int32_t statistics_run_screen();

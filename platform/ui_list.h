// The list box of the strategic screens: rows of text with icons and group headers,
// selection, and a scroll bar with arrows and a proportional thumb.
#pragma once
#include <cstdint>

struct ByteRunFrame;

enum {
    LIST_EMPTY = 0,
    LIST_LINE = 1,
    LIST_HEADER = 2,
    LIST_SELECTED = 0x01,
    LIST_DISABLED = 0x02,
    LIST_ICONS = 20,
    LIST_MIN_THUMB = 8,
    LIST_TEXT_X = 14,
    LIST_TEXT_Y = 6,
    LIST_ICON_X = 5,
};
enum ListHit {
    LIST_HIT_NONE = -1,
    LIST_HIT_ROW = 1,
    LIST_HIT_THUMB = 2,
    LIST_HIT_UP = 3,
    LIST_HIT_DOWN = 4,
    LIST_HIT_PAGE_DOWN = 5,
    LIST_HIT_PAGE_UP = 6
};

struct ListItem {
    char text[30];
    uint8_t kind;
    uint8_t flags;
    int16_t group;
    uint8_t spare[4];
    int16_t icon; // index into the list box's icons, -1 none
};
static_assert(sizeof(ListItem) == 40);

struct ListBox {
    uint8_t colours[5];     // header, disabled header, line, disabled line, selected line
    uint8_t selection_mode; // 0 single, 3 one per group, others free toggling
    uint16_t x, y, w, h;
    uint16_t bar_width;
    uint16_t arrow_height;
    uint16_t thumb_width;
    const uint8_t* thumb;    // thumb_width x track
    const uint8_t* up_arrow; // bar_width x arrow_height, 0 transparent
    const uint8_t* down_arrow;
    const uint8_t* background; // w x h
    uint8_t* work;             // w x h
    uint16_t item_count;
    const ByteRunFrame* icons[LIST_ICONS];
    ListItem* items;
    int32_t first_row;
    int32_t spare;
    int32_t thumb_length;
    int32_t visible_rows;
    int32_t row_height;
    int32_t travel;
    int32_t thumb_x;
    float pixels_per_row;
};

void list_init(ListBox* box, int32_t first_row);
void list_draw(ListBox* box, int32_t blit);
void list_blit(ListBox* box);
void list_scroll_up(ListBox* box, int32_t n, int32_t blit);
void list_scroll_down(ListBox* box, int32_t n, int32_t blit);
void list_page_up(ListBox* box, int32_t blit);
void list_page_down(ListBox* box, int32_t blit);
void list_draw_arrows(ListBox* box, int32_t blit);
void list_draw_up_arrow(ListBox* box, int32_t blit);
void list_draw_down_arrow(ListBox* box, int32_t blit);
int32_t list_hit_test(ListBox* box, int32_t x, int32_t y, int32_t* row);
int32_t list_hit_test_plain(ListBox* box, int32_t x, int32_t y, int32_t* row);
int32_t list_item_at(ListBox* box, int32_t x, int32_t y);
int32_t list_thumb_offset(const ListBox* box);

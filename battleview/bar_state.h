// The war-map screen's bottom bar: a 640 x 100 picture under the view whose top 20
// rows lie over the view's last 20 rows (colour 0 shows the map through). It is
// three parts, each restored from the clean bar before it is redrawn and put on the
// screen as a whole, and two side strips on screens wider than 640:
//   left   columns 0-233    the selected unit's card
//   middle columns 234-406  the panel buttons and the status line
//   right  columns 407-639  the button plate, the card of the unit or the object
//                           under the pointer, the radar
// bar_marks and bar_redraw_count (battle/state/bar_link.h) say which parts the next
// presentations put on the screen.
#pragma once
#include "battle/state/bar_link.h"

#include <cstdint>

struct ByteRunFrame;

enum {
    BAR_WIDTH = 640,
    BAR_HEIGHT = 100,
    BAR_TOP_ROWS = 20, // the rows over the view
    BAR_SIZE = BAR_WIDTH * BAR_HEIGHT,
    BAR_LEFT_X = 0,
    BAR_LEFT_WIDTH = 234,
    BAR_MIDDLE_X = 234,
    BAR_MIDDLE_WIDTH = 173,
    BAR_RIGHT_X = 407,
    BAR_RIGHT_WIDTH = 233,
    BAR_PLATE_WIDTH = 160,
    BAR_PLATE_HEIGHT = 68,
    BAR_PLATE_X = 408,
    BAR_PLATE_Y = 28,
    BAR_SIDE_PATTERN_WIDTH = 32,
    ACTION_PICTURE_WIDTH = 60,
    ACTION_PICTURE_HEIGHT = 45,
    ACTION_ICON_SIZE = 20,
    ACTION_ICON_COUNT = 5,
    RADAR_WIDTH = 78,
    RADAR_HEIGHT = 76,
    PORTRAIT_WIDTH = 60,
    PORTRAIT_HEIGHT = 50,
    FORMATION_BADGES = 3,
    BADGE_CAPACITY = 512,
    PANEL_BUTTON_PICTURES_SIZE = 16384,
};

// bar_marks
enum : uint8_t {
    BAR_MARK_LEFT = 1,
    BAR_MARK_RIGHT = 2,
    BAR_MARK_MIDDLE = 4,
    BAR_MARK_SIDES = 8,
    BAR_MARK_ALL = 15,
};

extern uint8_t bar_picture[BAR_SIZE];    // the composed bar
extern uint8_t bar_background[BAR_SIZE]; // the clean bar, LISTA_0.LZ
extern uint8_t bar_top_save[BAR_WIDTH * BAR_TOP_ROWS];
extern uint8_t action_picture[ACTION_PICTURE_WIDTH * ACTION_PICTURE_HEIGHT];
extern uint8_t action_tab[ACTION_PICTURE_WIDTH * ACTION_PICTURE_HEIGHT]; // i_tab
extern uint8_t radar_picture[RADAR_WIDTH * RADAR_HEIGHT];
extern char radar_frame_name[13]; // "RAD00.LZ": the next frame to show
// The chooser's icons in the order of panel_compose_cursor's numbers.
extern const char* const action_icon_names[ACTION_ICON_COUNT];
// WM_FORM0.ICO to WM_FORM2.ICO: the badges of command levels 1 to 3; null when
// missing or malformed.
extern const ByteRunFrame* formation_badges[FORMATION_BADGES];

// The bar's pictures as the battle set-up loads them: the clean bar and the button
// plate (loaded at start-up), the formation badges, the chooser's tab and the panel
// buttons' pictures; then bar_picture is the clean bar. A missing picture is logged
// by its loader and leaves its part blank (or its pointer null).
void panel_load_pictures();

// Copies a rectangle of the clean bar into bar_picture.
void panel_restore_rect(int32_t x, int32_t y, int32_t w, int32_t h);

// The card's 1-px outline and a raw picture's copy, both clipped to the bar.
void bar_outline(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour);
void bar_put_picture(int32_t x, int32_t y, const uint8_t* px, int32_t w, int32_t h, bool masked);
// A run-length picture (.ICO) at (x, y) of the bar, when it fits the bar.
void bar_put_icon(int32_t x, int32_t y, const ByteRunFrame* icon);
// Text at (x, y) of the bar, in one colour, plain or centred in width pixels.
void bar_text(int32_t x, int32_t y, const char* s, uint8_t colour);
void bar_text_centred(int32_t x, int32_t y, int32_t width, const char* s, uint8_t colour);

// The overview map: a modal picture of the whole battle map over the war-map view,
// one small pattern a cell coloured by its height, object and units, fogged where
// the player does not see, with the view's rectangle framed; a left click picks a
// cell.
//
// Cell (column j, row i) is a 5 x 6 pattern at image (6j, 3i), even rows half a cell
// (3 px) further right, so rows overlap by three pixels: 6 px a column and 3 px a row
// in every screen mode. The image (pitch 6C + 3) is composed in work_buffer, which is
// the view buffer, and the screen under the picture is not saved: the caller redraws
// the whole view afterwards.
#pragma once
#include <cstdint>

struct ViewGeometry;
struct MapCell;

enum {
    OVERVIEW_COLOURS = 11, // the bytes of MAPCOLOR.COL the overview reads
    OVERVIEW_CELL_W = 5,
    OVERVIEW_CELL_H = 6,
    OVERVIEW_COLUMN_STEP = 6,
    OVERVIEW_ROW_STEP = 3,
    OVERVIEW_MAP_X = 9, // the map area's corner in the image
    OVERVIEW_MAP_Y = 6,
};

// The overview's colours, MAPCOLOR.COL of the battle's terrain set: 0-4 the low shade
// of height levels 0-4 (h + 1 the high shade of level h), 5 objects of class 0x9000,
// 6 of class 0x6000, 7 the other side's units, 8 the player's, 9 walls (classes
// 0xA000-0xF000), 10 every other object.
extern uint8_t map_colours[OVERVIEW_COLOURS];
// Reads MAPCOLOR.COL of the terrain archive: a missing file is logged and leaves the
// colours as they were; a shorter one leaves the rest 0. True when read.
bool view_load_map_colours(const char* terrain_archive);

// Where the picture of a map goes in a view of view_w x view_h pixels.
struct OverviewGeometry {
    int32_t columns; // C: the map's width
    int32_t rows;    // R: the map's height - 6 (the height itself below 6)
    int32_t k;       // (R - 6) div 2
    int32_t width;   // Wv = 6C - 24
    int32_t height;  // Hv = 6k - 11
    int32_t x0, y0;  // the picture's top-left on the screen, never below 0
    int32_t shown_w; // the part of the picture the view holds
    int32_t shown_h;
    int32_t pitch;      // the image's pitch, 6C + 3
    int32_t image_rows; // 3R + 3
};
OverviewGeometry overview_geometry(int32_t map_w, int32_t map_h, int32_t view_w, int32_t view_h);
// The size of the view's frame: (view_cols - 3) x 6 by 6 x (view_rows div 2 - 5) - 11.
void overview_view_frame_size(const ViewGeometry& g, int32_t* w, int32_t* h);

// The mask of cells discovered but not seen now: fogged (a checkerboard of colour
// 254), or shown as seen once Space was pressed. Fogged each time the overview opens.
extern int32_t overview_fog_discovered;

// One cell's 5 x 6 pixels, row by row (0 transparent), as the image gets them.
void overview_cell_pixels(const MapCell& cell, uint8_t out[OVERVIEW_CELL_W * OVERVIEW_CELL_H]);

// Composes the image of rows x columns cells from first_cell (0: the whole map) into
// work_buffer, with the outlines of the map area and of the view at its origin. False
// (nothing drawn) when the image would not fit work_buffer or the cells lie outside
// the map.
bool overview_compose(int32_t first_cell, int32_t columns, int32_t rows, int32_t origin_col,
                      int32_t origin_row);
// Composes the image and shows the picture in its frame at the geometry's place.
void overview_draw(int32_t first_cell, int32_t columns, int32_t rows, int32_t origin_col, int32_t origin_row);

// The cell a click at screen (x, y) picks on the picture: 1 with the column and row
// written, 0 when the click closes the overview (left of or above the picture, right
// of column C - 4 or below row R - 8).
int32_t overview_pick(const OverviewGeometry& g, int32_t x, int32_t y, int32_t* col, int32_t* row);

// Runs the overview from the view origin in *origin_x (column) and *origin_y (row).
// 1 when a cell was picked (its column and row written through the pointers, for the
// caller to centre the view on), 0 when closed without a pick (pointers unchanged):
// Esc, Tab, the right button held down, or a click off the map's pickable part.
int32_t overview_run(int32_t* origin_x, int32_t* origin_y);

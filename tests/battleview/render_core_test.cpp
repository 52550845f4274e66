// The renderer's core: the view geometry of the three modes, where cells land and
// what they record, the shading choice, masked frames and their extent, the
// changed-rectangle table, the window tests, the occluder search and the sort.
#include "tests/battleview/render_fixture.h"

#include "tests/support/archive_builder.h"

#include <gtest/gtest.h>

using namespace rtest;

TEST(RenderGeometry, TheThreeModesSizeTheWindowAndTheBuffer) {
    struct Case {
        uint32_t width, view_height, cols, rows, pitch;
    };
    const Case cases[] = {{640, 400, 11, 30, 920}, {800, 520, 13, 34, 1080}, {1024, 688, 16, 42, 1320}};
    for (const Case& c : cases) {
        ViewGeometry g{};
        view_geometry_compute(&g, c.width, c.width * 3 / 4, WORK_BUFFER_SIZE);
        SCOPED_TRACE(c.width);
        EXPECT_EQ(g.view_height, c.view_height);
        EXPECT_EQ(g.view_cols, c.cols);
        EXPECT_EQ(g.view_rows, c.rows);
        EXPECT_EQ(g.view_pitch, c.pitch);
        EXPECT_EQ(g.view_half_row_steps[0], 24 * c.pitch);
        EXPECT_EQ(g.view_first_slot, 48 * c.pitch + 40);
        EXPECT_EQ(g.view_visible_origin, 96 * c.pitch + 120);
        const int32_t levels[5] = {36, 18, 0, -18, -36};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(g.view_height_offsets[i], levels[i] * int32_t(c.pitch));
        EXPECT_EQ(g.view_row_offsets[0], -127 * int32_t(c.pitch));
        EXPECT_EQ(g.view_row_offsets[127], 0);
        EXPECT_EQ(g.view_row_offsets[255], 128 * int32_t(c.pitch));
        // The window and its margins fit the view buffer: the low row above it, the
        // last row's tiles at the lowest level, the status boxes over them.
        EXPECT_LE((48 + 24 * (c.rows + 1) + 36 + 48) * c.pitch, WORK_BUFFER_SIZE);
    }
}

TEST(RenderCells, AHeightLevelRaisesTheTileAndItsRecordedAddress) {
    struct Case {
        uint8_t height;
        int rows_down; // from the level-0x80 slot; INT_MIN: not drawn
    };
    const Case cases[] = {{0x7E, 36},  {0x7F, 18},        {0x80, 0},        {0x81, -18},
                          {0x82, -36}, {0x7D, INT32_MIN}, {0x83, INT32_MIN}};
    for (const Case& c : cases) {
        RenderWorld w;
        int one = w.tile(masked_frame(rect(40, 0, 1, 1, 77)));
        w.cell(2, 4).tile = uint16_t(one);
        w.cell(2, 4).height = c.height;
        render_draw_cell(w.index(2, 4), RenderWorld::slot_address(2, 4));
        SCOPED_TRACE(int(c.height));
        if (c.rows_down == INT32_MIN) {
            EXPECT_EQ(w.cell(2, 4).view_offset, 0u);
            EXPECT_EQ(w.buffer(), std::vector<uint8_t>(WORK_BUFFER_SIZE, 0));
            continue;
        }
        int y = RenderWorld::slot_y(2, 4) + c.rows_down;
        EXPECT_EQ(RenderWorld::at(RenderWorld::slot_x(2, 4) + 40, y), 77);
        EXPECT_EQ(w.cell(2, 4).view_offset, uint32_t(y * 920 + RenderWorld::slot_x(2, 4)));
    }
}

TEST(RenderCells, ASlopeTileStartsAboveItsSlotAndUnitsAndObjectsStandOnItsFirstRow) {
    RenderWorld w;
    Pixels slope = rect(0, -18, 80, 66, 20);
    int t = w.tile(masked_frame(slope));
    MapCell& c = w.cell(3, 6);
    c.tile = uint16_t(t);
    c.shape = 3;
    int obj = w.add_object(masked_frame(rect(38, -10, 4, 10, 90))); // ten rows above its anchor
    w.object(3, 6, 0x0800, obj);
    BattleUnit& ground = w.place(0, 3, 6, rect(0, 0, 4, 1, 150));
    BattleUnit& air = w.place(1, 3, 6, rect(0, 0, 4, 1, 151), true);
    render_draw_cell(w.index(3, 6), RenderWorld::slot_address(3, 6));
    int x = RenderWorld::slot_x(3, 6), top = RenderWorld::slot_y(3, 6) - 18;
    EXPECT_EQ(RenderWorld::at(x, top), 20);
    EXPECT_EQ(RenderWorld::at(x, top - 1), 0);
    EXPECT_EQ(c.view_offset, uint32_t(top * 920 + x));
    // The object's rows end on the tile's first row.
    EXPECT_EQ(RenderWorld::at(x + 38, top - 1), 90);
    EXPECT_EQ(RenderWorld::at(x + 38, top - 10), 90);
    EXPECT_EQ(RenderWorld::at(x + 38, top - 11), 0);
    EXPECT_EQ(uint32_t(ground.cell_address), uint32_t(c.view_offset)); // packed fields, read by value
    EXPECT_EQ(ground.bg_saved, 0);
    EXPECT_EQ(uint32_t(air.cell_address), c.view_offset - 120 * 920);
}

TEST(RenderCells, TheWindowIsDrawnRowByRowWithOddRowsHalfACellLeft) {
    RenderWorld w(640, 20, 60);
    view_redraw_full(2, 4);
    struct Case {
        int c, r;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {10, 29}, {5, 12}, {3, 7}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.c * 100 + k.r);
        EXPECT_EQ(w.cell(2 + k.c, 4 + k.r).view_offset, uint32_t(RenderWorld::slot_address(k.c, k.r)));
    }
    EXPECT_EQ(w.cell(13, 4).view_offset, 0u); // one column past the window
    EXPECT_EQ(w.cell(2, 34).view_offset, 0u); // one row past it
    EXPECT_EQ(w.cell(2, 3).view_offset, 0u);  // the row above holds no low cell
}

TEST(RenderCells, OnlyTheLowestCellsOfTheRowAboveAreDrawn) {
    RenderWorld w;
    w.cell(3, 3).height = 0x7E;
    w.cell(4, 3).height = 0x7F;
    view_redraw_full(0, 4);
    // The row above lies 24 rows above the first slot and 40 pixels left of it.
    int32_t above = int32_t(view_geometry.view_first_slot) - 24 * 920 - 40;
    EXPECT_EQ(w.cell(3, 3).view_offset, uint32_t(above + 3 * 80 + 36 * 920));
    EXPECT_EQ(w.cell(4, 3).view_offset, 0u);
}

TEST(RenderShading, TheFirstMatchingRuleChoosesTheTable) {
    struct Case {
        uint8_t mode;
        uint32_t light;
        uint8_t marks;
        int want; // table number (RenderWorld), 0 none
        const char* why;
    };
    const uint8_t E = CELL_EXPLORED;
    const Case cases[] = {
        {0, 1, E, 0, "seen now"},
        {0, 0, E, SHADE_DARK, "explored, not seen now"},
        {0, 0, 0, SHADE_UNEXPLORED, "never explored"},
        {0, 3, 0, 0, "seen though never explored"},
        {0, 5, E | CELL_BORDER, SHADE_DARKER, "outside the area, seen"},
        {1, 5, E | CELL_BORDER, SHADE_DARKER, "outside the area in the target overlay"},
        {2, 0, CELL_BORDER, SHADE_UNEXPLORED, "outside and never explored"},
        {3, 0, E | CELL_BORDER, SHADE_DARKER, "outside in an unshaded mode"},
        {1, 1, E, SHADE_DARK, "targets: an explored cell without marks"},
        {1, 0, E | CELL_TARGET_GROUND, SHADE_RED, "targets: a ground target"},
        {1, 0, E | CELL_TARGET_AIR, SHADE_RED, "targets: an air target"},
        {1, 1, CELL_TARGET_GROUND, SHADE_UNEXPLORED, "targets: unexplored"},
        {2, 1, E | CELL_IN_RANGE, SHADE_DARK_BLUE, "range: reachable"},
        {2, 1, E | CELL_IN_RANGE | CELL_IN_RANGE_ATTACK, SHADE_BLUE, "range: reachable with an attack"},
        {2, 1, E | CELL_IN_RANGE_ATTACK, SHADE_BLUE, "range: the attack bit alone"},
        {2, 1, E, SHADE_DARK, "range: not reachable"},
        {2, 1, CELL_IN_RANGE, SHADE_UNEXPLORED, "range: unexplored"},
        {3, 0, 0, 0, "no shading"},
        {200, 0, E, 0, "no shading"},
    };
    RenderWorld w;
    const uint8_t* tables[] = {nullptr,   shade_dark, shade_unexplored, shade_darker,
                               shade_red, shade_blue, shade_dark_blue};
    for (const Case& c : cases) {
        view_overlay_mode = c.mode;
        EXPECT_EQ(render_select_shading(c.light, c.marks), tables[c.want]) << c.why;
    }
}

TEST(RenderShading, AShadedCellMapsEveryPixelOfTileAndObject) {
    RenderWorld w;
    int obj = w.add_object(masked_frame(rect(40, 0, 3, 4, 90))); // a masked pair: 3 of 4 pixels
    w.object(1, 2, 0x0800, obj);
    MapCell& c = w.cell(1, 2);
    c.seen_player = 0; // explored, not seen now
    render_draw_cell(w.index(1, 2), RenderWorld::slot_address(1, 2));
    int x = RenderWorld::slot_x(1, 2), y = RenderWorld::slot_y(1, 2);
    EXPECT_EQ(RenderWorld::at(x, y), 10 + SHADE_DARK);
    EXPECT_EQ(RenderWorld::at(x + 40, y), 90 + SHADE_DARK);
    EXPECT_EQ(RenderWorld::at(x + 43, y), 10 + SHADE_DARK); // the transparent byte keeps the tile
    show_enemy_view = 1;
    c.seen_enemy = 2;
    render_draw_cell(w.index(1, 2), RenderWorld::slot_address(1, 2));
    EXPECT_EQ(RenderWorld::at(x, y), 10) << "shaded by the other side's sight";
}

TEST(RenderFrames, MaskedRowsCombineAndTheAboveAnchorModeStopsAtTheAnchor) {
    RenderWorld w;
    Pixels px = rect(8, -3, 8, 6, 50); // rows -3..2, two opaque dwords each
    px.erase({15, -3});                // the top row's second dword becomes masked
    std::string f = masked_frame(px);
    const uint8_t* frame = w.keep(f);
    int32_t anchor = 200 * 920 + 100;
    RenderWorld::px(115, 197) = 33;
    render_draw_masked_frame(frame, anchor, true, 1, CELL_EXPLORED);
    EXPECT_EQ(RenderWorld::at(108, 197), 50);
    EXPECT_EQ(RenderWorld::at(114, 197), 50);
    EXPECT_EQ(RenderWorld::at(115, 197), 33) << "the masked pair keeps the transparent byte";
    EXPECT_EQ(RenderWorld::at(108, 199), 50);
    EXPECT_EQ(RenderWorld::at(108, 200), 0) << "the anchor row and below are left";
    render_draw_masked_frame(frame, anchor, false, 1, CELL_EXPLORED);
    EXPECT_EQ(RenderWorld::at(108, 202), 50);
    EXPECT_EQ(RenderWorld::at(108, 203), 0);
    // A frame that starts on its anchor row has nothing above it.
    std::vector<uint8_t> before = w.buffer();
    render_draw_masked_frame(w.keep(masked_frame(rect(0, 0, 4, 2, 60))), anchor, true, 1, CELL_EXPLORED);
    EXPECT_EQ(w.buffer(), before);
}

TEST(RenderFrames, AFrameIsDrawnOnlyWhenItsWholeExtentLiesInTheBuffer) {
    RenderWorld w;
    const uint32_t end = WORK_BUFFER_SIZE, p = 920;
    // Three rows: the middle one is the widest (12 bytes from its row start).
    Pixels px = rect(0, 0, 4, 3, 70);
    for (int x = 4; x < 12; ++x) px[{x, 1}] = 70;
    const uint8_t* frame = w.keep(masked_frame(px));
    struct Case {
        int64_t first;
        bool drawn;
        const char* why;
    };
    // The frame's extent runs from its first row's start to its last row's start
    // plus its widest row (12 bytes).
    const int64_t last_fit = int64_t(end) - 2 * p - 12;
    const Case cases[] = {{last_fit, true, "the widest row ends at the buffer's end"},
                          {last_fit + 1, false, "the widest row passes the end by one byte"},
                          {int64_t(end) - 2 * p + 1, false, "the last row starts past the end"},
                          {-int64_t(p), false, "the first row lies above the buffer"},
                          {0, false, "offset 0 is none"},
                          {1, true, "the buffer's second byte"}};
    for (const Case& c : cases) {
        std::memset(work_buffer, 0, WORK_BUFFER_SIZE);
        render_draw_masked_frame(frame, int32_t(c.first), false, 1, CELL_EXPLORED);
        bool drawn = w.buffer() != std::vector<uint8_t>(WORK_BUFFER_SIZE, 0);
        EXPECT_EQ(drawn, c.drawn) << c.why;
    }
}

TEST(RenderDirty, RectanglesAreMovedToTheScreenAndClipped) {
    struct Case {
        int32_t x, y, w, h;
        bool stored;
        DirtyRect want;
        const char* why;
    };
    const Case cases[] = {
        {100, 100, 80, 48, true, {0, 4, 61, 49}, "clipped at the left, one pixel wider and taller"},
        {200, 150, 10, 10, true, {80, 54, 11, 11}, "inside"},
        {700, 400, 100, 100, true, {580, 304, 60, 96}, "clamped to the last column and row"},
        {40, 200, 80, 5, false, {}, "ends on the screen's left edge"},
        {10, 200, 20, 5, false, {}, "wholly left of the screen"},
        {760, 200, 20, 5, false, {}, "starts at the screen's width"},
        {200, 496, 10, 10, false, {}, "starts at the view's height"},
        {200, 150, 0, 10, false, {}, "no width"},
        {759, 200, 5, 5, false, {}, "clamped to nothing"},
    };
    for (const Case& c : cases) {
        RenderWorld w;
        bool stored = render_add_dirty_rect(c.x, c.y, c.w, c.h);
        EXPECT_EQ(stored, c.stored) << c.why;
        ASSERT_EQ(dirty_rect_count, c.stored ? 1 : 0) << c.why;
        if (!c.stored) continue;
        EXPECT_EQ(dirty_rects[0].x, c.want.x) << c.why;
        EXPECT_EQ(dirty_rects[0].y, c.want.y) << c.why;
        EXPECT_EQ(dirty_rects[0].w, c.want.w) << c.why;
        EXPECT_EQ(dirty_rects[0].h, c.want.h) << c.why;
    }
}

TEST(RenderDirty, AFullTableBecomesOneRectangleOfTheWholeView) {
    RenderWorld w;
    for (int i = 0; i < DIRTY_RECT_CAPACITY; ++i) ASSERT_TRUE(render_add_dirty_rect(200 + i, 200, 4, 4));
    EXPECT_TRUE(render_add_dirty_rect(300, 300, 4, 4));
    ASSERT_EQ(dirty_rect_count, 1);
    EXPECT_EQ(dirty_rects[0].x, 0);
    EXPECT_EQ(dirty_rects[0].y, 0);
    EXPECT_EQ(dirty_rects[0].w, 640);
    EXPECT_EQ(dirty_rects[0].h, 400);
    EXPECT_TRUE(render_add_dirty_rect(300, 300, 4, 4));
    EXPECT_EQ(dirty_rect_count, 2);
}

TEST(RenderWindow, TheWindowAndTheInnerWindow) {
    RenderWorld w; // 11 x 30 cells
    struct Case {
        int col, row;
        bool window, inner;
    };
    // Origin (4, 6) at level 0x80: h = 0, the inner window is columns 6-11, rows 10-27.
    const Case cases[] = {{4, 6, true, false},   {14, 35, true, false}, {15, 6, false, false},
                          {4, 36, false, false}, {3, 10, false, false}, {6, 10, true, true},
                          {11, 27, true, true},  {12, 27, true, false}, {11, 28, true, false},
                          {-1, 10, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col * 100 + c.row);
        EXPECT_EQ(view_cell_in_window(c.col, c.row, 4, 6), c.window ? 1 : 0);
        EXPECT_EQ(view_cell_in_inner_window(c.col, c.row, 4, 6), c.inner ? 1 : 0);
    }
    // The origin cell's level: at 0x7E (h = -4) four columns more, four rows fewer;
    // at 0x82 (h = 4) the other way.
    w.cell(4, 6).height = 0x7E;
    EXPECT_EQ(view_cell_in_inner_window(15, 23, 4, 6), 1);
    EXPECT_EQ(view_cell_in_inner_window(15, 24, 4, 6), 0);
    w.cell(4, 6).height = 0x82;
    EXPECT_EQ(view_cell_in_inner_window(7, 31, 4, 6), 1);
    EXPECT_EQ(view_cell_in_inner_window(7, 32, 4, 6), 0);
    EXPECT_EQ(view_cell_in_inner_window(8, 20, 4, 6), 0);
    EXPECT_EQ(view_cell_in_inner_window(7, 9, 4, 6), 0);
}

namespace {

struct Entry {
    uint8_t kind;
    uint16_t cell;
};
std::vector<Entry> entries() {
    std::vector<Entry> out;
    for (int i = 0; i < draw_list_count; ++i) out.push_back({draw_list[i].kind, draw_list[i].cell});
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.cell < b.cell; });
    return out;
}
bool operator==(const Entry& a, const Entry& b) {
    return a.kind == b.kind && a.cell == b.cell;
}

} // namespace

TEST(RenderOccluders, TallObjectsInFrontAreQueuedWholeOrAboveTheirAnchor) {
    RenderWorld w;
    int pic = w.add_object(masked_frame(rect(38, -20, 4, 20, 90)));
    // From (4, 10): (4, 11) and (5, 11) are its edge neighbours one row down, (4, 12) two rows down.
    w.object(4, 10, 0x9000, pic); // a tree where the unit stands
    w.object(4, 11, 0x9000, pic); // a tree in front: reached through the first
    w.object(5, 11, 0x8800, pic); // a rock in front
    w.object(5, 12, 0x9000, pic); // behind the rock
    w.object(4, 13, 0x9000, pic); // in front of the second tree, reached through a kind-9 entry
    w.object(6, 12, 0x1000, pic); // not tall
    render_queue_occluders(DRAW_OBJECT, w.index(4, 10), 0, 0);
    const std::vector<Entry> want = {{8, uint16_t(w.index(4, 10))},
                                     {9, uint16_t(w.index(4, 11))},
                                     {8, uint16_t(w.index(5, 11))},
                                     {9, uint16_t(w.index(5, 12))}};
    EXPECT_EQ(entries(), want);
}

TEST(RenderOccluders, ANearerReachLowersAnEntryToWhole) {
    RenderWorld w;
    int pic = w.add_object(masked_frame(rect(38, -20, 4, 20, 90)));
    w.object(4, 10, 0x9000, pic);
    w.object(4, 11, 0x9000, pic);
    render_queue_occluders(DRAW_OBJECT, w.index(4, 10), 0, 0);
    ASSERT_EQ(draw_list_count, 2);
    // A unit on (4, 11) queues its own cell's object with kind 8: drawn whole now.
    render_queue_occluders(DRAW_OBJECT, w.index(4, 11), 0, 0);
    const std::vector<Entry> want = {{8, uint16_t(w.index(4, 10))}, {8, uint16_t(w.index(4, 11))}};
    EXPECT_EQ(entries(), want);
    // A kind-9 request for an object of another class is queued whole.
    w.object(7, 20, 0x8000, pic);
    render_queue_occluders(DRAW_OBJECT_ABOVE, w.index(7, 20), 0, 0);
    EXPECT_EQ(draw_list[render_find_draw_entry(uint16_t(w.index(7, 20)))].kind, DRAW_OBJECT);
    // Cells outside the window are not queued.
    w.object(12, 20, 0x9000, pic);
    render_queue_occluders(DRAW_OBJECT, w.index(12, 20), 0, 0);
    EXPECT_EQ(render_find_draw_entry(uint16_t(w.index(12, 20))), -1);
}

TEST(RenderSort, ByCellThenKindWithAFlyingUnitAfterTheOther) {
    RenderWorld w;
    w.place(3, 2, 2, rect(0, 0, 4, 1, 150), true);
    w.place(4, 2, 2, rect(0, 0, 4, 1, 151));
    struct E {
        uint8_t kind;
        uint16_t cell, item;
    };
    const E in[] = {{DRAW_SLOT, 42, 1},  {DRAW_UNIT, 42, 3}, {DRAW_OBJECT, 42, 42},
                    {DRAW_OBJECT, 7, 7}, {DRAW_UNIT, 42, 4}, {DRAW_OBJECT_ABOVE, 42, 42},
                    {DRAW_UNIT, 7, 9}};
    for (const E& e : in) render_append_draw_entry(e.kind, e.cell, e.item);
    render_sort_draw_list();
    const E want[] = {{DRAW_OBJECT, 7, 7},   {DRAW_UNIT, 7, 9},  {DRAW_OBJECT_ABOVE, 42, 42},
                      {DRAW_OBJECT, 42, 42}, {DRAW_UNIT, 42, 4}, {DRAW_UNIT, 42, 3},
                      {DRAW_SLOT, 42, 1}};
    ASSERT_EQ(draw_list_count, 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(draw_list[i].kind, want[i].kind) << i;
        EXPECT_EQ(draw_list[i].cell, want[i].cell) << i;
        EXPECT_EQ(draw_list[i].item, want[i].item) << i;
    }
}

TEST(RenderSort, AFullDrawListDropsTheEntryAndLogsOnceAFrame) {
    RenderWorld w;
    for (int i = 0; i < DRAW_LIST_CAPACITY; ++i) ASSERT_TRUE(render_append_draw_entry(DRAW_OBJECT, 1, 1));
    EXPECT_FALSE(render_append_draw_entry(DRAW_UNIT, 2, 0));
    EXPECT_FALSE(render_append_draw_entry(DRAW_UNIT, 3, 0));
    EXPECT_EQ(draw_list_count, DRAW_LIST_CAPACITY);
    render_draw_sorted();
    EXPECT_EQ(draw_list_count, 0);
    for (int i = 0; i <= DRAW_LIST_CAPACITY; ++i) render_append_draw_entry(DRAW_OBJECT, 1, 1);
    std::string log = w.error_log();
    size_t first = log.find("Draw list full");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("Draw list full", first + 1), std::string::npos) << "logged again in the next frame";
    EXPECT_EQ(log.find("Draw list full", log.find("Draw list full", first + 1) + 1), std::string::npos);
}

namespace {

// The 13 overlays packed as the game keeps them: shape s's is a 4 x 1 block of
// colour 200 + s on the anchor row.
void pack_highlights(RenderWorld& w) {
    for (int s = 0; s < SHAPE_HIGHLIGHT_COUNT; ++s) {
        std::string f = masked_frame(rect(20, 2, 4, 1, uint8_t(200 + s)));
        std::string out = tvtest::packed(f);
        shape_highlights[s] = w.keep(out);
        shape_highlight_sizes[s] = uint32_t(out.size());
    }
}

} // namespace

TEST(RenderHighlight, TheOverlayIsLeftOffObjectClassesOneToThreeAndHiddenCells) {
    struct Case {
        uint16_t object;
        uint8_t marks;
        uint8_t mode;
        int want; // colour at the overlay's pixel
        const char* why;
    };
    const uint8_t E = CELL_EXPLORED;
    const Case cases[] = {
        {0, E, 0, 200, "an empty cell, unshaded in the fog mode"},
        {0x0801, E, 0, 200, "class 0x0800"},
        {0x1001, E, 0, 10, "class 0x1000"},
        {0x2001, E, 0, 10, "class 0x2000"},
        {0x3001, E, 0, 10, "class 0x3000"},
        {0x8001, E, 0, 200, "class 0x8000"},
        {0, 0, 0, 10, "unexplored (the tile seen, so unshaded)"},
        {0, E | CELL_BORDER, 0, 10 + SHADE_DARKER, "outside the mission area"},
        {0, E, 2, 200 + SHADE_DARK, "shaded like the cell in the range overlay"},
    };
    for (const Case& c : cases) {
        RenderWorld w;
        pack_highlights(w);
        int obj = w.add_object(masked_frame(rect(0, -30, 1, 1, 91))); // off the overlay's pixel
        view_overlay_mode = c.mode;
        MapCell& cell = w.cell(3, 6);
        cell.object = c.object ? uint16_t((c.object & 0xF800) | obj) : 0;
        cell.marks = c.marks;
        view_redraw_full(0, 0);
        render_highlight_cell(w.index(3, 6), 0, 0, 1);
        int x = RenderWorld::slot_x(3, 6) + 20, y = RenderWorld::slot_y(3, 6) + 2;
        EXPECT_EQ(RenderWorld::at(x, y), c.want) << c.why;
        EXPECT_EQ(highlight_mode, 0) << c.why;
        EXPECT_EQ(highlight_target, 0u) << c.why;
    }
}

TEST(RenderHighlight, ARedrawnCellMarksItsRectangleAndTheUnitsInFront) {
    RenderWorld w;
    pack_highlights(w);
    view_redraw_full(0, 0);
    // Ground units on the cell, two rows down, the edge neighbours one row down and
    // two rows below them; one more on a cell beside it keeps its marks.
    const int cells[7][2] = {{4, 6}, {4, 8}, {4, 7}, {5, 7}, {4, 9}, {5, 9}, {5, 6}};
    for (int i = 0; i < 7; ++i) {
        BattleUnit& u = w.place(i, cells[i][0], cells[i][1], rect(0, 0, 4, 1, 150));
        u.bg_saved = u.status_saved = 1;
    }
    dirty_rect_count = 0;
    w.cell(4, 6).shape = 2;
    render_highlight_cell(w.index(4, 6), 0, 0, 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(battle_units[i].bg_saved + battle_units[i].status_saved, 0) << i;
    EXPECT_EQ(battle_units[6].bg_saved + battle_units[6].status_saved, 2);
    ASSERT_EQ(dirty_rect_count, 1);
    // (x - 2, y - 2, 84, 66 + 4) from the recorded address, moved to the screen.
    int x = RenderWorld::slot_x(4, 6) - 2 - 120, y = RenderWorld::slot_y(4, 6) - 2 - 96;
    EXPECT_EQ(dirty_rects[0].x, x);
    EXPECT_EQ(dirty_rects[0].y, y);
    EXPECT_EQ(dirty_rects[0].w, 85);
    EXPECT_EQ(dirty_rects[0].h, 71);
    // A cell outside the window has no recorded address: nothing is redrawn.
    dirty_rect_count = 0;
    render_highlight_cell(w.index(15, 6), 0, 0, 1);
    EXPECT_EQ(dirty_rect_count, 0);
}

TEST(RenderShading, AMapPicturesKeptShadedCopyDrawsWhatShadingWouldAndFollowsNewTables) {
    RenderWorld w;
    Pixels px = rect(8, -2, 9, 3, 50); // opaque dwords and a masked pair each row
    for (int x = 8; x < 17; ++x) px[{x, -2}] = uint8_t(40 + x);
    std::string f = masked_frame(px);
    // The same picture in the map loader's store (shaded once and kept) and outside it.
    std::memcpy(map_picture_store, f.data(), f.size());
    const uint8_t* kept = map_picture_store;
    const uint8_t* direct = w.keep(f);
    render_forget_shaded_copies();
    const int32_t a = 100 * 920 + 100, b = 200 * 920 + 100;
    auto same = [&]() {
        for (int y = -2; y <= 0; ++y)
            for (int x = 100; x < 120; ++x)
                if (RenderWorld::at(x, 100 + y) != RenderWorld::at(x, 200 + y)) return false;
        return true;
    };
    for (int round = 0; round < 2; ++round) { // the second draws the kept copy
        render_draw_masked_frame(kept, a, false, 0, CELL_EXPLORED);
        render_draw_masked_frame(direct, b, false, 0, CELL_EXPLORED);
        EXPECT_TRUE(same()) << round;
        EXPECT_EQ(RenderWorld::at(108, 98), 48 + SHADE_DARK) << round;
    }
    // New tables with a new map: the copies are made again from them.
    RenderWorld::fill_table(shade_dark, 9);
    render_forget_shaded_copies();
    render_draw_masked_frame(kept, a, false, 0, CELL_EXPLORED);
    render_draw_masked_frame(direct, b, false, 0, CELL_EXPLORED);
    EXPECT_TRUE(same());
    EXPECT_EQ(RenderWorld::at(108, 98), 48 + 9);
}

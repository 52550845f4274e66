// Units on the war map: which are in view, where a picture and its shadow land, the
// status box's parts, the height line of flying units, the moving-only redraw, and
// what the limits of the saves and of the buffer leave undrawn.
#include "battleview/connect.h"
#include "battleview/unit_keys.h"
#include "battleview/unit_sprites.h"
#include "platform/picture.h"
#include "tests/battleview/render_fixture.h"

#include <gtest/gtest.h>

using namespace rtest;

namespace {

const Pixels DOT = rect(40, 0, 4, 1, 150); // one dword on the anchor row

// Pixels of one colour on a buffer row from x0 for n pixels.
int count_colour(int x0, int y, int n, uint8_t colour) {
    // Hits are counted wherever they fall in the range, gaps included, so a result equals a bar's
    // length only while nothing else in those n pixels has the same colour.
    int k = 0;
    for (int x = x0; x < x0 + n; ++x) k += RenderWorld::at(x, y) == colour;
    return k;
}

} // namespace

// Each case checks two results of one marking pass: the in-view flag and whether bg_saved
// survives. In the table the mark survives only for units in view and clear of the band. Being in
// view is not enough: column 3 is in view and still loses it, and so does a unit beyond the
// window.
TEST(RenderUnits, WhichUnitsAreInViewAndWhichLoseTheirSavedBackground) {
    struct Case {
        int slot, col, row;
        bool flying;
        uint8_t show_all, seen;
        bool spotted;
        bool in_view, keeps_mark;
        const char* why;
    };
    // Origin (2, 4) at 640 x 480: columns 2-12, unit rows 4-29 (30 for flying units in
    // the interior columns); the band is columns 2, 3, 11, 12 and rows 4-7, 26-29.
    const Case cases[] = {
        {10, 6, 12, false, 0, 0, false, true, true, "a player unit inside"},
        {10, 2, 12, false, 0, 0, false, true, false, "the first column"},
        {10, 3, 12, false, 0, 0, false, true, false, "the second column"},
        {10, 11, 12, false, 0, 0, false, true, false, "the last column but one"},
        {10, 12, 12, false, 0, 0, false, true, false, "the last column"},
        {10, 13, 12, false, 0, 0, false, false, false, "beyond the window"},
        {10, 1, 12, false, 0, 0, false, false, false, "before the window"},
        {10, 6, 3, false, 0, 0, false, false, false, "above the window"},
        {10, 6, 4, false, 0, 0, false, true, false, "the first row"},
        {10, 6, 7, false, 0, 0, false, true, false, "the fourth row"},
        {10, 6, 8, false, 0, 0, false, true, true, "the fifth row"},
        {10, 6, 25, false, 0, 0, false, true, true, "before the bottom band"},
        {10, 6, 26, false, 0, 0, false, true, false, "the bottom band"},
        {10, 6, 29, false, 0, 0, false, true, false, "the last unit row"},
        {10, 6, 30, false, 0, 0, false, false, false, "the window's last four rows"},
        {10, 6, 30, true, 0, 0, false, true, false, "a flying unit one row further"},
        {10, 6, 26, true, 0, 0, false, true, true, "a flying unit's band is one row lower"},
        {10, 2, 30, true, 0, 0, false, false, false, "not in the edge columns"},
        {60, 6, 12, false, 0, 0, false, false, false, "the other side, unseen"},
        {60, 6, 12, false, 1, 0, false, true, true, "shown all"},
        {60, 6, 12, false, 0, 1, false, true, true, "on a cell the player sees"},
        {60, 6, 12, false, 0, 0, true, true, true, "spotted"},
        {49, 6, 12, false, 0, 0, false, true, true, "slot 49 is the player's"},
        {50, 6, 12, false, 0, 0, false, false, false, "slot 50 is the other side's"},
    };
    // Each case builds its own world, so a flag or a seen cell from one case can't decide the
    // next. Slots up to 49 need no sighting; from 50 on a unit needs show_all_units, a cell the
    // player sees or UNIT_VISIBLE.
    for (const Case& c : cases) {
        RenderWorld w;
        w.cell(c.col, c.row).seen_player = c.seen;
        show_all_units = c.show_all;
        BattleUnit& u = w.place(c.slot, c.col, c.row, DOT, c.flying);
        if (c.spotted) u.flags |= UNIT_VISIBLE;
        // Set by hand because nothing has been drawn or saved here. Starting from 1 lets the check
        // below tell a cleared mark from one left alone.
        u.bg_saved = 1;
        view_mark_units_in_view(2, 4);
        EXPECT_EQ((u.flags & UNIT_IN_VIEW) != 0, c.in_view) << c.why;
        EXPECT_EQ(u.bg_saved == 1, c.keeps_mark) << c.why;
    }
}

// The picture covers rows -6 to -3 in plain colour and row -2 in shadow. Plain pixels must land as
// they are, while shadow pixels must change the view under them by REMAP_ADD.
TEST(RenderUnits, APictureStandsOnItsCellAndItsShadowDarkensTheView) {
    RenderWorld w;
    Pixels px = rect(20, -6, 8, 4, 150); // rows -6..-3
    // Five shadow pixels span columns 20-24, so the encoder writes (24 - 20) / 4 + 1 = 2 dwords.
    // The first is full and goes out opaque; the second holds one pixel and three transparent
    // bytes, which takes the shadow through both drawing paths.
    px[{20, -2}] = SHADOW_PIXEL;
    px[{21, -2}] = SHADOW_PIXEL;
    px[{22, -2}] = SHADOW_PIXEL;
    px[{23, -2}] = SHADOW_PIXEL; // an opaque dword of shadow
    px[{24, -2}] = SHADOW_PIXEL; // a masked one
    BattleUnit& u = w.place(0, 4, 10, px);
    // The offset is in buffer bytes, not in pixels of x and y: 3 is three columns right, and a row
    // up would be -920. The expected x below includes the same 3.
    u.drawn_offset = 3; // a slide three pixels to the right
    view_redraw_full(0, 0);
    int x = RenderWorld::slot_x(4, 10) + 3, y = RenderWorld::slot_y(4, 10);
    EXPECT_EQ(RenderWorld::at(x + 20, y - 6), 150);
    EXPECT_EQ(RenderWorld::at(x + 27, y - 3), 150);
    EXPECT_EQ(RenderWorld::at(x + 20, y - 7), 10) << "the row above's tile above the picture";
    // Under the shadow lay that tile's colour 10.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(RenderWorld::at(x + 20 + i, y - 2), uint8_t(10 + REMAP_ADD)) << i;
    EXPECT_EQ(RenderWorld::at(x + 25, y - 2), 10) << "the masked pair's transparent bytes";
    EXPECT_EQ(u.bg_saved, 1);
    // The address kept is that of the picture's first row at the slot's left edge, slide included.
    // It is not that of the first coloured pixel, which lies 20 columns further right.
    EXPECT_EQ(uint32_t(u.picture_address), uint32_t((y - 6) * 920 + x));
}

TEST(RenderUnits, AnEmptyPictureIsNotDrawnNorItsStatusBox) {
    RenderWorld w;
    view_redraw_full(0, 0);
    // Taken before any unit exists, this copy is what the whole buffer must equal at the end, so a
    // stray pixel of picture or box would show up wherever it fell.
    const std::vector<uint8_t> terrain = w.buffer();
    unit_types[1].class_bits = 2; // a squad
    BattleUnit& u = w.place(0, 4, 10, DOT);
    u.type = 1;
    u.figures = 5;
    u.strength_max = 10;
    u.strength = 0;
    // Strength 0 of 10 leaves none of the five figures to draw, which gives the empty picture this
    // test depends on. It has to be established before the redraw below.
    ASSERT_EQ(unitgfx_compose_squad(0, 0, 0), EMPTY_PICTURE_SIZE);
    status_boxes_shown = 1;
    view_redraw_full(0, 0);
    EXPECT_EQ(w.buffer(), terrain);
}

namespace {

// A unit in the box tests: status boxes shown, its box's top-left returned.
struct Boxed {
    RenderWorld w;
    // Both stay 0 until draw() has run, so a test sets up its unit first, then draws, and only
    // then reads pixels relative to the box.
    int x = 0, y = 0;
    // The picture fills rows -20 to -11 and the box starts at -28. Box rows 0-7 therefore lie over
    // the tile of colour 10 and rows 8-14 over the picture's 140, which decides the darkened
    // colour expected at each place.
    BattleUnit& unit(int slot) { return w.place(slot, 4, 10, rect(0, -20, 80, 10, 140)); }
    void draw() {
        status_boxes_shown = 1;
        view_redraw_full(0, 0);
        // The picture's first row is 20 rows above the anchor; the box 8 above that.
        x = RenderWorld::slot_x(4, 10) + 26;
        y = RenderWorld::slot_y(4, 10) - 28;
    }
};

} // namespace

// A bar is its share of L, rounded down: 9 of 10 with L = 22 is 19.8, so 19 pixels. A non-zero
// value gets at least one pixel, and the bar never passes L. A single member is measured by damage
// out of 1000 instead: 500 with L = 17 is 8.5, so 8. A colour of 0 in the table stands for no bar.
TEST(RenderStatusBox, TheBarsMeasureActionPointsAndStrength) {
    struct Case {
        int slot;
        uint8_t ap, ap_max, strength, strength_max;
        int16_t damage;
        uint8_t command;
        bool may_act, enemy_bars;
        int ap_bar;
        uint8_t ap_colour;
        int strength_bar;
        uint8_t strength_colour;
        const char* why;
    };
    const Case cases[] = {
        {3, 7, 14, 4, 8, 0, 0, true, false, 13, 0x95, 13, 0xD1, "half of L = 26"},
        {3, 1, 100, 1, 100, 0, 0, false, false, 1, 0x97, 1, 0xCF, "at least one pixel"},
        {3, 0, 10, 1, 1, 500, 3, true, false, 0, 0, 8, 0xD1, "a single member, L = 17 beside a digit"},
        {3, 10, 10, 9, 10, 0, 0x10, true, false, 22, 0x95, 19, 0xD1, "L = 22 beside a marker"},
        {3, 10, 10, 1, 1, 1200, 0, true, false, 26, 0x95, 1, 0xD1, "damage past 1000"},
        {3, 5, 0, 5, 0, 0, 0, true, false, 0, 0, 0, 0, "no divisor: empty bars"},
        {3, 20, 10, 20, 10, 0, 0, true, false, 26, 0x95, 26, 0xD1, "more than the maximum: the whole bar"},
        {70, 5, 10, 5, 10, 0, 3, true, false, 0, 0, 13, 0xFD, "the other side: no digit, no action bar"},
        {70, 5, 10, 5, 10, 0, 3, true, true, 13, 0x95, 13, 0xFD, "its action points when asked"},
    };
    for (const Case& c : cases) {
        Boxed b;
        // Slot 70 belongs to the other side and would not be in view without this, so no box would
        // be drawn for it.
        show_all_units = 1;
        show_enemy_ap_bars = c.enemy_bars;
        BattleUnit& u = b.unit(c.slot);
        u.ap = c.ap;
        u.ap_max = c.ap_max;
        u.strength = c.strength;
        u.strength_max = c.strength_max;
        u.damage = c.damage;
        u.command_mark = c.command;
        if (c.may_act) u.flags |= UNIT_MAY_ACT;
        b.draw();
        // The action bar fills box rows 1-3 and the strength bar rows 5-7. Each of the three rows
        // is counted separately, so a bar with one short row fails.
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(count_colour(b.x + 1, b.y + row, 26, c.ap_colour), c.ap_colour ? c.ap_bar : 0) << c.why;
        for (int row = 5; row <= 7; ++row)
            EXPECT_EQ(count_colour(b.x + 1, b.y + row, 26, c.strength_colour),
                      c.strength_colour ? c.strength_bar : 0)
                << c.why;
        // The rest of the box is the view (the tile above the picture) darkened.
        EXPECT_EQ(RenderWorld::at(b.x + 1 + c.strength_bar, b.y + 5), uint8_t(10 + REMAP_ADD)) << c.why;
    }
}

// Attack pips are the whole attacks the action points pay for: 5 / 2 gives 2, and 30 / 1 is held
// to 6. A cost of 0 gives none instead of dividing. Entrenchment is held to 6 as well, and the
// other side's unit shows its entrenchment but no attack pips.
TEST(RenderStatusBox, PipsMarksAndTheDigit) {
    struct Case {
        int slot;
        uint8_t ap, ap_attack, entrench;
        uint16_t ability;
        int attack_pips, entrench_pips;
    };
    const Case cases[] = {{1, 5, 2, 3, 0, 2, 3},
                          {1, 30, 1, 9, 0, 6, 6},
                          {1, 3, 0, 0, 0, 0, 0},
                          {1, 3, 0, 1, 15, 1, 1},
                          {80, 9, 1, 2, 0, 0, 2}};
    for (const Case& c : cases) {
        Boxed b;
        show_all_units = 1;
        BattleUnit& u = b.unit(c.slot);
        u.ap = c.ap;
        u.ap_attack = c.ap_attack;
        u.entrenchment = c.entrench;
        u.ability = c.ability;
        b.draw();
        int attack = 0, entrench = 0;
        // Pips stand 4 columns apart, and one pixel inside each is sampled. Seven places are read
        // although six is the limit, so a seventh pip would be counted and fail the case.
        for (int i = 0; i < 7; ++i) {
            attack += RenderWorld::at(b.x + 1 + 4 * i + 2, b.y + 9) == 0xCB;
            entrench += RenderWorld::at(b.x + 1 + 4 * i + 2, b.y + 12) == 0xD6;
        }
        EXPECT_EQ(attack, c.attack_pips) << int(c.ap) << "/" << int(c.ap_attack);
        EXPECT_EQ(entrench, c.entrench_pips) << int(c.entrench);
        if (c.attack_pips) {
            EXPECT_EQ(RenderWorld::at(b.x + 1, b.y + 9), 0xFD);
            EXPECT_EQ(RenderWorld::at(b.x + 2, b.y + 10), 0xCB);
        }
    }
    // A digit d is columns 4d..4d+3 of the digit picture (each pixel its column
    // here), drawn at L + 2 with L = 17; 12 has no picture and is not drawn.
    for (uint8_t digit : {3, 12}) {
        Boxed b;
        std::string digits(280, '\0');
        // The picture is 40 columns by 7 rows, with each pixel set to 100 plus its column. Digit 3
        // covers columns 12-15, so the box must show 112 to 115 in every row, and a wrong column
        // or row pitch gives other values.
        for (int i = 0; i < 280; ++i) digits[size_t(i)] = char(100 + i % 40);
        interface_pictures[PIC_IL_CISLA].data = const_cast<uint8_t*>(b.w.keep(digits));
        interface_pictures[PIC_IL_CISLA].size = 280;
        BattleUnit& u = b.unit(2);
        u.command_mark = digit;
        b.draw();
        bool drawn = digit <= 9;
        for (int y = 1; y <= 7; ++y)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(RenderWorld::at(b.x + 19 + k, b.y + y) == 100 + 4 * digit + k, drawn) << int(digit);
    }
    // The army mark and the officer's marker.
    Boxed b;
    BattleUnit& u = b.unit(2);
    u.army_index = ARMY_INDEX_NONE;
    u.flags |= UNIT_PROTECTED;
    u.command_mark = MARK_CARRIES_OFFICER | MARK_OFFICER_AT_LEVEL;
    b.draw();
    // The army mark is three separate pixels in column 25. Row 10 between them must stay the
    // darkened picture, hence 140 and not the tile's 10 in the next check.
    for (int y : {9, 11, 13}) EXPECT_EQ(RenderWorld::at(b.x + 25, b.y + y), 0xD3);
    EXPECT_EQ(RenderWorld::at(b.x + 25, b.y + 10), uint8_t(140 + REMAP_ADD));
    // Ones are marker pixels and zeros must not have its colour, so the cut lower left corner is
    // checked too. It takes columns 24-26, which is why the bars beside a marker stop at L = 22.
    const int marker[5][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}};
    for (int y = 0; y < 5; ++y)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(RenderWorld::at(b.x + 24 + k, b.y + 1 + y) == 0xE8, marker[y][k] == 1);
}

// The frame is 28 by 15 pixels in a repeating pattern of four colours. The top and bottom rows own
// the corners; the sides run from row 1 to row 13 and start their pattern one colour later.
TEST(RenderStatusBox, TheSelectedGroupIsFramed) {
    Boxed b;
    BattleUnit& u = b.unit(4);
    u.group = 3;
    selected_group = 3;
    b.draw();
    const uint8_t row[4] = {0xDE, 0xDD, 0xDC, 0xDB}, side[4] = {0xDD, 0xDC, 0xDB, 0xDE};
    for (int x = 0; x < 28; ++x) {
        EXPECT_EQ(RenderWorld::at(b.x + x, b.y), row[x % 4]) << x;
        EXPECT_EQ(RenderWorld::at(b.x + x, b.y + 14), row[x % 4]) << x;
    }
    for (int y = 1; y <= 13; ++y) {
        EXPECT_EQ(RenderWorld::at(b.x, b.y + y), side[(y - 1) % 4]) << y;
        EXPECT_EQ(RenderWorld::at(b.x + 27, b.y + y), side[(y - 1) % 4]) << y;
    }
    Boxed other;
    other.unit(4).group = 2;
    // Set again after the second world is built, so the comparison with group 2 doesn't depend on
    // what that setup leaves in the global.
    selected_group = 3;
    other.draw();
    EXPECT_EQ(RenderWorld::at(other.x, other.y), uint8_t(10 + REMAP_ADD));
}

TEST(RenderUnits, AFlyingUnitsDottedLineRunsDownToItsGround) {
    RenderWorld w;
    BattleUnit& u = w.place(5, 4, 14, DOT, true);
    view_redraw_full(0, 0);
    // The anchor lies 120 rows above the cell's; the line starts 24 rows below it, at x + 40.
    int x = RenderWorld::slot_x(4, 14) + 40, top = RenderWorld::slot_y(4, 14) - 120 + 24;
    int dots = 0;
    // Every row is tested, blank ones too. A dot falls on the last of each four rows, at 3, 7 and
    // so on to 119, which makes 120 / 4 = 30.
    for (int r = 0; r < 120; ++r) {
        bool dot = RenderWorld::at(x, top + r) == HEIGHT_LINE_COLOUR;
        EXPECT_EQ(dot, r % 4 == 3) << r;
        dots += dot;
    }
    EXPECT_EQ(dots, 30);
    EXPECT_EQ(u.height_line_rows, 120);
    // Beginning a redraw takes the unit off the buffer. The line is not part of the picture, so it
    // must be restored as well and its row count reset, and the unit is flagged to be drawn again.
    view_redraw_begin();
    EXPECT_EQ(RenderWorld::at(x, top + 3), 10) << "erased with the unit";
    EXPECT_EQ(u.height_line_rows, 0);
    EXPECT_NE(u.flags & UNIT_REDRAW, 0u);
    // While the altitude changes only a rectangle is marked.
    u.flags |= UNIT_AIRBORNE;
    dirty_rect_count = 0;
    view_redraw_end(0, 0);
    EXPECT_NE(RenderWorld::at(x, top + 3), HEIGHT_LINE_COLOUR);
    EXPECT_GE(dirty_rect_count, 1);
}

TEST(RenderUnits, TheHeightLineStopsAtTheViewsBottom) {
    RenderWorld w;
    BattleUnit& u = w.place(5, 4, 20, DOT, true);
    view_redraw_full(0, 0);
    ASSERT_NE(u.flags & UNIT_IN_VIEW, 0u);
    int top = RenderWorld::slot_y(4, 20) - 120 + 24;
    // Makes sure that a full line of 120 rows would cross the view's bottom at buffer row 400 +
    // 96. Otherwise the shortened count below would prove nothing.
    ASSERT_GT(top + 120, 400 + 96);
    EXPECT_EQ(u.height_line_rows, uint16_t(400 + 96 - top));
}

TEST(RenderUnits, TheMovingOnlyRedrawLeavesOtherUnitsAndDrawsTheirTopsOnly) {
    RenderWorld w;
    Pixels tall = rect(0, 0, 8, 20, 150); // y origin 127: first row on the anchor
    BattleUnit& mover = w.place(0, 4, 10, DOT);
    BattleUnit& near = w.place(1, 6, 10, tall);
    view_redraw_full(0, 0);
    // The near unit's lower rows are painted over; a moving-only redraw keeps them.
    int x = RenderWorld::slot_x(6, 10), y = RenderWorld::slot_y(6, 10);
    // Colour 33 is neither terrain nor picture. Rows that keep it were neither restored by the
    // begin step nor drawn by the end step, and rows that turn 150 were drawn again.
    for (int r = 0; r < 20; ++r) RenderWorld::px(x, y + r) = 33;
    redraw_moving_only = 1;
    mover.flags |= 1u << 18;
    near.flags |= 1u << 16;
    view_redraw_begin();
    view_redraw_end(0, 0);
    // Drawn again down to 10 rows below its anchor: rows 0-10.
    for (int r = 0; r < 20; ++r) EXPECT_EQ(RenderWorld::at(x, y + r), r <= 10 ? 150 : 33) << r;
}

// The old place covers columns 0-79 and rows 0-9 from the picture's corner, the new one columns
// 40-119 and rows -24 to -15. Together that is 120 by 34, and the rectangle is expected one larger
// each way, 121 by 35. Its position is in screen terms, so the buffer's margins of 120 columns and
// 96 rows come off.
TEST(RenderUnits, AMovedUnitMarksOneRectangleOverBothPlaces) {
    RenderWorld w;
    BattleUnit& u = w.place(0, 4, 10, rect(0, -10, 80, 10, 150));
    view_redraw_full(0, 0);
    view_redraw_begin();
    u.drawn_offset = 40 - 24 * 920; // half a cell right, a row up
    u.bg_saved = 0;
    u.flags |= UNIT_DRAWN;
    // Cleared after the begin step, so that the count below covers only what view_redraw_end adds.
    dirty_rect_count = 0;
    view_redraw_end(0, 0);
    ASSERT_EQ(dirty_rect_count, 1);
    int x = RenderWorld::slot_x(4, 10), y = RenderWorld::slot_y(4, 10) - 10;
    EXPECT_EQ(dirty_rects[0].x, x - 120);
    EXPECT_EQ(dirty_rects[0].y, y - 24 - 96);
    EXPECT_EQ(dirty_rects[0].w, 121);
    EXPECT_EQ(dirty_rects[0].h, 35);
    EXPECT_EQ(u.flags & UNIT_DRAWN, 0u);
}

// A first row 27 above the anchor gives a margin of 30, and status boxes add 10. A picture
// starting 3 rows below the anchor still gets 12 with the boxes on.
TEST(RenderUnits, TheArrowsMarginAboveAUnit) {
    RenderWorld w;
    BattleUnit& u = w.place(0, 4, 10, rect(0, -27, 4, 1, 150)); // y origin 100
    EXPECT_EQ(render_unit_top_margin(0), 30);
    status_boxes_shown = 1;
    EXPECT_EQ(render_unit_top_margin(0), 40);
    std::string low = tvtest::sprite_frame(rect(0, 3, 4, 1, 150)); // y origin 130
    // The frame is replaced in place. Both frames are a single row of four pixels, 4 + 4 + 4 = 12
    // bytes, so the new one covers the old exactly.
    std::memcpy(u.sprite, low.data(), low.size());
    EXPECT_EQ(render_unit_top_margin(0), 12);
}

// The size is a 4-byte header plus 60 rows of 4 + 80 bytes, 5044 in all. Two such units and a
// second redraw give several chances to log, yet the message may appear only once.
TEST(RenderUnits, APictureWhoseSaveWouldPassItsRoomIsNotDrawnAndLoggedOnce) {
    RenderWorld w;
    // 60 rows of 80 opaque pixels: 5044 bytes of picture, 5042 to save.
    w.place(0, 4, 12, rect(0, -60, 80, 60, 150));
    w.place(1, 6, 12, rect(0, -60, 80, 60, 151));
    view_redraw_full(0, 0);
    view_redraw_begin();
    view_redraw_end(0, 0);
    // The row just above the anchor is the picture's last row, and the count spans the buffer's
    // full width of 920, so the unit would be found at any column.
    EXPECT_EQ(count_colour(0, RenderWorld::slot_y(4, 12) - 1, 920, 150), 0);
    EXPECT_EQ(battle_units[0].bg_saved, 0);
    std::string log = w.error_log();
    size_t first = log.find("background");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("background", first + 1), std::string::npos);
}

TEST(RenderUnits, PicturesAtTheBuffersEdgeWriteNothingOutsideIt) {
    // A window at the buffer's end: its cells' addresses put the pictures past it.
    struct Case {
        int64_t cell_address;
        const char* why;
    };
    // p is the buffer's row pitch. The cases are worked out in 64 bits so that one can be
    // negative; stored in the unit's 32-bit field, -920 becomes 4294966376, far past the buffer's
    // end.
    const uint32_t p = 920, end = WORK_BUFFER_SIZE;
    const Case cases[] = {{int64_t(end) - 5 * p, "the last rows run past the end"},
                          {int64_t(end) - 20, "the first row ends past the end"},
                          {30 * p, "the status box and the picture above the start"},
                          {-int64_t(p), "a stored negative address"}};
    for (const Case& c : cases) {
        RenderWorld w;
        status_boxes_shown = 1;
        BattleUnit& u = w.place(0, 4, 10, rect(0, -40, 80, 50, 150));
        BattleUnit& f = w.place(1, 5, 10, DOT, true);
        // The in-view flag and the addresses are set by hand and the stages are called directly,
        // in the order save, queue, draw, erase, so that they meet exactly these addresses. The
        // flying unit takes the height line through the same cases.
        u.flags |= UNIT_IN_VIEW;
        f.flags |= UNIT_IN_VIEW;
        u.cell_address = uint32_t(c.cell_address);
        f.cell_address = uint32_t(c.cell_address);
        w.cell(5, 10).view_offset = uint32_t(c.cell_address);
        // With the buffer zeroed, a pixel written at its very start or end stands out in the
        // checks below.
        std::memset(work_buffer, 0, WORK_BUFFER_SIZE);
        render_save_units_bg();
        render_queue_units(0, 0);
        render_draw_sorted();
        render_erase_units();
        EXPECT_EQ(u.bg_saved, 0) << c.why;
        EXPECT_EQ(count_colour(0, 0, 1, 150), 0) << c.why;
        EXPECT_EQ(work_buffer[end - 1], 0) << c.why;
    }
}

// Each step is given the state the last one returned. From state 1 the calls show the two morph
// frames, 160 and 161, then the unit's own picture, 150, at state 3. A further call returns 0,
// which ends the sequence.
TEST(RenderUnits, TheTransformationRedrawsTheUnitThroughTheViewsServices) {
    RenderWorld w;
    UnitType& t = w.type(1, PICTURE_PLAIN, "TANKA");
    std::snprintf(t.morph_anim, sizeof t.morph_anim, "MORPH");
    t.morph_frames = 2;
    w.library({{"TANKA00C", tvtest::sprite_frame(rect(0, -4, 4, 4, 150))},
               {"MORPH000", tvtest::sprite_frame(rect(0, -4, 4, 4, 160))},
               {"MORPH001", tvtest::sprite_frame(rect(0, -4, 4, 4, 161))}});
    BattleUnit& u = w.place(0, 4, 10, rect(0, -4, 4, 4, 150));
    u.type = 1;
    u.facing = 12;
    battleview_connect();
    view_redraw_full(0, 0);
    // One row above the anchor is the last row of all three pictures, so this single pixel tells
    // which of them is on view.
    int x = RenderWorld::slot_x(4, 10), y = RenderWorld::slot_y(4, 10) - 1;
    morph_state = 1;
    morph_keep_picture = 0;
    const uint8_t shown[3] = {160, 161, 150};
    for (uint8_t colour : shown) {
        // No redraw is called in this loop, so the new colour can reach the buffer only through
        // the services that battleview_connect installed.
        morph_state = sprite_step_unit_transform(0, 1, 0, 0);
        EXPECT_EQ(RenderWorld::at(x, y), colour);
    }
    EXPECT_EQ(morph_state, 3);
    EXPECT_EQ(sprite_step_unit_transform(0, 1, 0, 0), 0);
    EXPECT_EQ(redraw_moving_only, 0u);
    // The services and the view's entries are global and would outlast this test, so both are put
    // back for the tests that follow.
    sprite_set_morph_services(nullptr);
    battle_view = battle_view_defaults();
}

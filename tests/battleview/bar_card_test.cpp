// The unit card: its placeholders, its bars and lamps as the Part measures them,
// the comparison marks, the portrait and badges, and the mends for values the
// formulas cannot take.
#include "battleview/bar_card.h"
#include "tests/battleview/bar_fixture.h"

#include <gtest/gtest.h>

namespace {

using bartest::BarWorld;

// Slot -1 stands for no unit, while slot 5 is still passed as the one to compare with. Since the
// whole bar is compared, a stray comparison mark or bar pixel fails the test as surely as a wrong
// placeholder.
TEST(UnitCard, NoUnitShowsOnlyThePlaceholders) {
    for (int X : {CARD_LEFT, CARD_RIGHT}) {
        BarWorld w;
        panel_draw_unit_card(-1, 5, X);
        // The expected picture starts from the background and gets its texts from the same font
        // routines as the card, so the test fixes places, strings and colours but not the shapes
        // of the glyphs.
        std::vector<uint8_t> want = w.clean();
        BarWorld::text(want, X + 133, 61, "???", 198);
        BarWorld::text(want, X + 169, 61, "???", 235);
        BarWorld::text(want, X + 205, 61, "???", 214);
        for (int x : {109, 145, 181, 216}) BarWorld::text(want, X + x, 83, "??", 232);
        EXPECT_TRUE(w.bar() == want) << X << " " << BarWorld::first_difference(w.bar(), want);
    }
}

TEST(UnitCard, StrengthParts) {
    struct Case {
        const char* why;
        int max, current, reserve, damage;
        // Widths in pixels, out of a bar 112 pixels wide.
        int want_current, want_reserve;
    };
    // Widths are cut down to whole pixels: with maximum 30, a current strength of 10 gives 112 x
    // 10 / 30 = 37 and a reserve of 1 gives 3. When current and reserve add up to the maximum, the
    // reserve takes what is left, 112 - 56 = 56. A single member is split by damage out of 1000
    // instead: 250 leaves 112 x 750 / 1000 = 84, and the other 28 show as reserve.
    const Case cases[] = {
        {"full, no reserve: the reserve fills nothing", 10, 10, 0, 0, 112, 0},
        {"current and reserve make the maximum: the reserve takes the rest", 10, 5, 5, 0, 56, 56},
        {"a reserve short of the maximum in proportion", 10, 5, 2, 0, 56, 22},
        {"a small reserve gets one pixel at least", 30, 10, 1, 0, 37, 3},
        {"a reserve of less than a pixel still one", 100, 50, 0 + 1, 0, 56, 1},
        {"one member: by its damage, the rest as reserve", 1, 1, 0, 250, 84, 28},
        {"one member, damage past 1000 counts as 1000", 1, 1, 0, 1200, 0, 112},
        {"no maximum divides by nothing: an empty bar", 0, 5, 3, 0, 0, 0},
        {"more than the maximum keeps to the bar's box", 10, 20, 10, 0, 112, 0},
    };
    for (const Case& c : cases) {
        BarWorld w;
        BattleUnit& u = w.unit(3);
        u.strength_max = uint8_t(c.max);
        u.strength = uint8_t(c.current);
        u.strength_reserve = uint8_t(c.reserve);
        u.damage = int16_t(c.damage);
        // The measures are checked apart from the drawing, so a failure tells whether the
        // arithmetic or the painting of the bar is wrong.
        CardMeasures m = panel_card_measures(3);
        EXPECT_EQ(m.strength_current, c.want_current) << c.why;
        EXPECT_EQ(m.strength_reserve, c.want_reserve) << c.why;
        panel_draw_unit_card(3, -1, CARD_LEFT);
        const std::vector<uint8_t> bar = w.bar();
        // The bar at (118, 54), 7 rows: the current part in 235, the reserve after it in 214.
        EXPECT_EQ(BarWorld::count(bar, 118, 54, 112, 7, 235), 7 * c.want_current) << c.why;
        // The reserve is looked for from the column where the current part should end, so a gap or
        // an overlap between the two parts lowers this count.
        EXPECT_EQ(BarWorld::count(bar, 118 + c.want_current, 54, c.want_reserve, 7, 214), 7 * c.want_reserve)
            << c.why;
    }
}

TEST(UnitCard, UprightBarsAndLamps) {
    struct Case {
        const char* why;
        // Slots from 50 up belong to the other side, whose action points and remaining attacks the
        // card does not show.
        int slot, ap_max, ap, ap_attack, morale, ability;
        int ap_rows, morale_rows, per_turn, left;
    };
    // The action point bar has 45 rows and the morale bar 48, both cut down: 7 of 14 points give
    // 45 x 7 / 14 = 22 rows, morale 50 gives 24. Attacks are whole divisions by the cost of one:
    // 14 / 4 = 3 a turn and 7 / 4 = 1 left. Morale 246 is the byte of -10, which draws no rows.
    const Case cases[] = {
        {"half the points: half the bar", 2, 14, 7, 4, 50, 0, 22, 24, 3, 1},
        {"no points per turn: an empty bar", 2, 0, 5, 4, 100, 0, 0, 48, 0, 1},
        {"no points per attack: no lamps", 2, 12, 12, 0, 0, 0, 45, 0, 0, 0},
        {"negative morale draws nothing", 2, 12, 12, 4, 246, 0, 45, 0, 3, 3},
        {"a sure shot: one attack a turn", 2, 12, 12, 4, 50, ABILITY_SURE_SHOT, 45, 24, 1, 1},
        {"the other side: no attack left shown", 60, 12, 8, 4, 50, 0, 30, 24, 3, 0},
        {"points past the maximum keep to the bar's box", 2, 10, 20, 0, 120, 0, 45, 48, 0, 0},
    };
    for (const Case& c : cases) {
        BarWorld w;
        BattleUnit& u = w.unit(c.slot);
        // The ability belongs to the unit type, not the unit. Type 1 is the one the fixture gives
        // to a unit by default, and each new BarWorld clears the types, so no ability carries over
        // to the next case.
        unit_types[1].ability = uint16_t(c.ability);
        u.ap_max = uint8_t(c.ap_max);
        u.ap = uint8_t(c.ap);
        u.ap_attack = uint8_t(c.ap_attack);
        u.morale = uint8_t(c.morale);
        CardMeasures m = panel_card_measures(c.slot);
        // For the other side only the drawn bar is checked, further down, where it must be empty
        // whatever was measured.
        if (c.slot < 50) {
            EXPECT_EQ(m.ap_rows, c.ap_rows) << c.why;
        }
        EXPECT_EQ(m.morale_rows, c.morale_rows) << c.why;
        EXPECT_EQ(m.attacks_per_turn, c.per_turn) << c.why;
        EXPECT_EQ(m.attacks_left, c.left) << c.why;
        panel_draw_unit_card(c.slot, -1, CARD_LEFT);
        const std::vector<uint8_t> bar = w.bar();
        // Morale: 6 columns from x 73 up from row 82; action points from x 81 up from row
        // 70 (their figures, drawn over them from x 75 and 83, leave two columns).
        EXPECT_EQ(BarWorld::count(bar, 73, 83 - 48, 2, 48, 237), 2 * c.morale_rows) << c.why;
        const int ap_pixels = BarWorld::count(bar, 81, 71 - 45, 2, 45, 228);
        EXPECT_EQ(ap_pixels, c.slot < 50 ? 2 * c.ap_rows : 0) << c.why << ": the other side's bar is empty";
        // Lamps at x 88 from row 52 up by 5: lit (40) for those left, dark (41) for the others.
        for (int i = 0; i < 11; ++i) {
            // The limit per turn is tested before the attacks left, because the two can disagree:
            // with no points per turn but 5 points in hand, one attack is left and still no lamp
            // may appear.
            const uint8_t want = i >= c.per_turn ? 0 : i < c.left ? 40 : 41;
            // One pixel stands for the whole lamp. Lamp i has its top row at 52 - 5i, so lamp 0 is
            // read at row 52 and lamp 10 at row 2. Where no lamp is due, the pixel must have
            // neither lamp colour.
            const uint8_t got = bar[size_t((52 - 5 * i) * BAR_WIDTH + 88)];
            if (want)
                EXPECT_EQ(got, want) << c.why << " lamp " << i;
            else
                EXPECT_NE(got == 40 || got == 41, true) << c.why << " lamp " << i;
        }
    }
}

TEST(UnitCard, NoMoreThanElevenAttackLamps) {
    BarWorld w;
    BattleUnit& u = w.unit(2);
    // All points are still in hand, so 15 attacks are left too and every lamp drawn is a lit one.
    u.ap_max = u.ap = 60;
    u.ap_attack = 4; // 15 a turn
    panel_draw_unit_card(2, -1, CARD_LEFT);
    const std::vector<uint8_t> bar = w.bar();
    // Each lamp is 4 x 4 pixels, 16 in all. The rectangle covers rows 0 to 55, from the top of the
    // eleventh lamp to the bottom row of the first.
    EXPECT_EQ(BarWorld::count(bar, 88, 0, 4, 56, 40), 11 * 16);
    EXPECT_EQ(bar[size_t(2 * BAR_WIDTH + 88)], 40) << "the eleventh at row 2";
}

TEST(UnitCard, ExperienceBar) {
    // Thresholds of the type (t1 100, t2 1000): T(1) 0, T(2) 100,
    // T(3) = trunc(200 + 900 x 0.125^2) = 214.
    struct Case {
        const char* why;
        int rank, experience, want;
    };
    // The bar is 52 pixels wide and shows the way from the unit's own threshold to the next one.
    // At rank 1 with 157 points that is 52 x (157 - 100) / (214 - 100) = 26.
    const Case cases[] = {
        {"rank 0, half way to T(2)", 0, 50, 26},       {"rank 0, past the next rank keeps to 52", 0, 400, 52},
        {"rank 1 between T(2) and T(3)", 1, 157, 26},  {"below its own threshold: nothing", 1, 20, 0},
        {"the highest rank shows none", 11, 99999, 0},
    };
    for (const Case& c : cases) {
        BarWorld w;
        BattleUnit& u = w.unit(4);
        u.rank = uint8_t(c.rank);
        u.experience = c.experience;
        EXPECT_EQ(panel_card_measures(4).experience, c.want) << c.why;
        panel_draw_unit_card(4, -1, CARD_RIGHT);
        EXPECT_EQ(BarWorld::count(w.bar(), 584, 77, 53, 2, 235), 2 * c.want) << c.why;
        // Rank pips: rank + 1 of them, six a row.
        EXPECT_EQ(BarWorld::count(w.bar(), 580, 81, 60, 18, 43), 81 * (c.rank + 1)) << c.why;
    }
}

// Against a unit of the other side, the attack on its class and the defence are
// marked: framed (outline 211) on the left card with the defence in 234; the right
// card's attack in 234 and its defence framed.
TEST(UnitCard, ComparisonMarks) {
    struct Case {
        const char* why;
        int unit, other, X;
        // The class bits of the compared unit choose which attack value is marked: 0x10 the first,
        // 0x20 the second, 0x04 the third.
        uint8_t other_class;
        // Indexes 0 to 2 are the three attack values and 3 is the defence.
        int framed;   // value index framed, -1 none
        int coloured; // value index in 234, -1 none
    };
    const Case cases[] = {
        {"left card against class 1: its attack framed, defence coloured", 3, 60, CARD_LEFT, 0x20, 1, 3},
        {"left card against a flyer", 3, 60, CARD_LEFT, 0x04, 2, 3},
        {"right card of the other side against class 0: defence framed", 60, 3, CARD_RIGHT, 0x10, 3, 0},
        {"right card of a player's unit: no marks", 4, 3, CARD_RIGHT, 0x10, -1, -1},
        {"left card against a player's unit: no marks", 3, 4, CARD_LEFT, 0x10, -1, -1},
        {"no unit to compare with: no marks", 60, -1, CARD_RIGHT, 0x10, -1, -1},
    };
    const int value_x[4] = {109, 145, 181, 216};
    const int frame_x[4] = {98, 125, 160, 202};
    const int frame_extra[4] = {13, 22, 23, 16};
    for (const Case& c : cases) {
        BarWorld w;
        w.unit(c.unit);
        // The class is set after the fixture has filled the slot, since filling it puts class_bits
        // back to 0x10.
        if (c.other >= 0) w.unit(c.other).class_bits = c.other_class;
        panel_draw_unit_card(c.unit, c.other, c.X);
        const std::vector<uint8_t> bar = w.bar();
        for (int i = 0; i < 4; ++i) {
            text_shadow = 0; // the card's values are drawn without it
            // These strings must stay equal to the attack and defence values the fixture gives a
            // unit, because the width of a frame follows from the width of its text.
            const int wtext = text_width(i == 3 ? "14" : i == 0 ? "11" : i == 1 ? "12" : "13");
            text_shadow = 1;
            const int fx = c.X + frame_x[i], fw = wtext + frame_extra[i];
            const bool framed = i == c.framed;
            // The frame is sampled at two points, its left edge at row 90 and its right edge at
            // row 97, so a frame of the wrong width fails even when it starts in the right place.
            EXPECT_EQ(bar[size_t(90 * BAR_WIDTH + fx)] == 211, framed) << c.why << " value " << i;
            EXPECT_EQ(bar[size_t(97 * BAR_WIDTH + fx + fw - 1)] == 211, framed) << c.why << " value " << i;
            // A framed value keeps the plain colour 232; only the other marked value changes to
            // 234.
            const uint8_t colour = i == c.coloured ? 234 : 232;
            EXPECT_GT(BarWorld::count(bar, c.X + value_x[i], 83, wtext, 12, colour), 0)
                << c.why << " value " << i;
            EXPECT_EQ(BarWorld::count(bar, c.X + value_x[i], 83, wtext, 12, colour == 232 ? 234 : 232), 0)
                << c.why << " value " << i;
        }
        // With no marks due, the outline colour must be absent from the whole bar, not just from
        // the sampled points.
        if (c.framed < 0) {
            EXPECT_EQ(BarWorld::count(bar, 0, 0, BAR_WIDTH, BAR_HEIGHT, 211), 0) << c.why;
        }
    }
}

TEST(UnitCard, PortraitBadgesAndStates) {
    BarWorld w;
    UnitType& t = unit_types[1];
    std::snprintf(t.portrait, sizeof t.portrait, "P_TEST");
    w.entry("P_TEST.LZ", bartest::plain(60, 50, 150));
    w.entry("WM_FORM1.ICO", uitest::block_picture(10, 10, 160));
    w.write_common();
    // The fixture has already loaded the pictures once, before these entries were in the archive,
    // so they have to be loaded again after the archive is written.
    panel_load_pictures();
    BattleUnit& u = w.unit(2);
    u.command_level = 2;
    u.flags |= UNIT_STUNNED | UNIT_SUPPRESSED;
    panel_draw_unit_card(2, -1, CARD_LEFT);
    std::vector<uint8_t> bar = w.bar();
    // The badge lies wholly inside the portrait, at columns 48 to 57 and rows 24 to 33, and hides
    // 100 of its 60 x 50 = 3000 pixels.
    EXPECT_EQ(BarWorld::count(bar, 1, 23, 60, 50, 150), 3000 - 100) << "the portrait under the badge";
    EXPECT_EQ(BarWorld::count(bar, 48, 24, 10, 10, 160), 100) << "a battalion's badge";
    EXPECT_EQ(BarWorld::count(bar, 36, 5, 10, 10, 45), 100) << "paralysed";
    EXPECT_EQ(BarWorld::count(bar, 13, 5, 10, 10, 46), 100) << "frost";

    // The other side's unit gets no badge; on the right card the places move.
    BattleUnit& e = w.unit(70);
    e.command_level = 2;
    panel_draw_unit_card(70, -1, CARD_RIGHT);
    // The earlier vector is a copy of the bar, so it has to be taken again after the second card
    // is drawn.
    bar = w.bar();
    EXPECT_EQ(BarWorld::count(bar, 579, 23, 60, 50, 150), 3000);
    // The badge's place keeps its distance from the portrait, 626 - 579 = 48 - 1 = 47 columns, so
    // this looks exactly where a badge would stand.
    EXPECT_EQ(BarWorld::count(bar, 626, 24, 10, 10, 160), 0);
}

TEST(UnitCard, AMissingOrWrongPictureDrawsNothing) {
    struct Case {
        const char* why;
        std::string portrait;
        std::string badge;
    };
    const Case cases[] = {
        {"missing", "", ""},
        {"a portrait one row short, a badge cut off", bartest::plain(60, 49, 150),
         uitest::block_picture(10, 10, 160).substr(0, 20)},
    };
    for (const Case& c : cases) {
        BarWorld w;
        std::snprintf(unit_types[1].portrait, sizeof unit_types[1].portrait, "P_TEST");
        // An empty field leaves the entry out of the archive altogether, which is a different case
        // from an entry of the wrong size.
        if (!c.portrait.empty()) w.entry("P_TEST.LZ", c.portrait);
        if (!c.badge.empty()) w.entry("WM_FORM0.ICO", c.badge);
        w.write_common();
        panel_load_pictures();
        // Level 1 calls for the badge WM_FORM0.ICO, as level 2 does for WM_FORM1.ICO. Without a
        // level, the missing badge would prove nothing about the picture.
        w.unit(2).command_level = 1;
        panel_draw_unit_card(2, -1, CARD_LEFT);
        // A count of 0 also rules out a partial drawing: the 49 rows that are present must not
        // appear either.
        EXPECT_EQ(BarWorld::count(w.bar(), 1, 23, 60, 50, 150), 0) << c.why;
        EXPECT_EQ(BarWorld::count(w.bar(), 48, 24, 10, 10, 160), 0) << c.why;
    }
}

TEST(UnitCard, TheStripRestoresTheLeftPartFirst) {
    BarWorld w;
    // The value 99 occurs in neither the clean bar nor the texts, so each pixel shows whether the
    // strip has written to it.
    std::memset(bar_picture, 99, BAR_SIZE);
    panel_draw_unit_strip(-1, -1);
    std::vector<uint8_t> want = w.clean();
    BarWorld::text(want, 133, 61, "???", 198);
    BarWorld::text(want, 169, 61, "???", 235);
    BarWorld::text(want, 205, 61, "???", 214);
    for (int x : {109, 145, 181, 216}) BarWorld::text(want, x, 83, "??", 232);
    const std::vector<uint8_t> bar = w.bar();
    for (int y = 0; y < BAR_HEIGHT; ++y)
        for (int x = 0; x < BAR_WIDTH; ++x) {
            const size_t i = size_t(y * BAR_WIDTH + x);
            // Left of column 234 the background must be back with the placeholders on top, which
            // holds only if it is restored before they are drawn. From column 234 on nothing may
            // be touched. The assertion ends the test at the first wrong pixel instead of
            // reporting thousands.
            ASSERT_EQ(bar[i], x < 234 ? want[i] : 99) << x << "," << y;
        }
}

} // namespace

/*
 * Checks the battle view's redraw calls with a fixture that supplies the map and units and a
 * recorder that notes the drawing calls. The tests compare those notes, or look at the flags and
 * the animation slot the code left behind. Much of the state is global, so each test builds the
 * fixture, then the recorder, and puts its own values in last.
 */
#include "battle/redraw.h"
#include "battle/state/map_file.h"
#include "battle/state/view_geometry.h"
#include "tests/support/battle_fixture.h"
#include "tests/battle/view_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Redraw, AUnitIsDrawnWithItsPictureLoadedAnew) {
    BattleFixture f;
    ViewRecorder v;
    f.type(1);
    BattleUnit& u = f.unit(4, 1, 5, 10);
    battle_draw_unit(4, 3, 6, 1);
    const std::vector<std::string> want = {"erase",      "restore",         "load 4 1",        "save slots",
                                           "save units", "queue slots 3 6", "queue units 3 6", "draw"};
    EXPECT_EQ(v.calls, want);
    EXPECT_TRUE(u.flags & UNIT_DRAWN);
}

TEST(Redraw, AMovingUnitRedrawsOnlyTheUnitsNearIt) {
    BattleFixture f;
    ViewRecorder v;
    f.type(1);
    f.unit(4, 1, 5, 10);
    // Static, so that the lambda below can write it without a capture. The flag is sampled during
    // the draw because it is 0 again once the call returns.
    static uint32_t moving_only_while_drawing = 0;
    battle_view.render_draw_sorted = [] { moving_only_while_drawing = redraw_moving_only; };
    battle_redraw_moving_unit(4, "SANF1", 2, 0, 0);
    EXPECT_EQ(moving_only_while_drawing, 1u);
    EXPECT_EQ(redraw_moving_only, 0u);
    EXPECT_EQ(v.count("named 4 SANF1 2"), 1);
    EXPECT_EQ(battle_units[4].flags & UNIT_MOVE_MARKS, 0u) << "the marks are cleared again";
    // Without a picture name the recorder sees a plain load instead of a named one.
    battle_redraw_moving_unit(4, nullptr, 0, 0, 0);
    EXPECT_EQ(v.count("load 4 0"), 1);
}

TEST(Redraw, TheSelectionArrowStandsAboveTheUnit) {
    struct Case {
        const char* why;
        uint8_t class_bits;
        uint32_t flags;
        int32_t hidden;
        int32_t want_margin;
        bool want_visible;
    } cases[] = {
        {"a ground unit in view", CLASS_TARGET_0, UNIT_IN_VIEW, 0, 30, true},
        {"a flyer stands 120 rows higher", CLASS_FLYING, UNIT_IN_VIEW, 0, 150, true},
        {"out of view", CLASS_TARGET_0, 0, 0, 30, false},
        {"the arrow hidden", CLASS_TARGET_0, UNIT_IN_VIEW, 1, 30, false},
    };
    for (const Case& c : cases) {
        BattleFixture f;
        ViewRecorder v;
        ViewRecorder::top_margin = 30;
        view_geometry.view_pitch = 1080;
        selection_arrow_hidden = c.hidden;
        f.type(1);
        BattleUnit& u = f.unit(7, 1, 5, 10);
        u.class_bits = c.class_bits;
        u.flags |= c.flags;
        u.drawn_offset = 500000;
        // Starts as the opposite of the wanted result, so the check passes only if the call itself
        // sets or clears the bit.
        anim_slots[0].flags = c.want_visible ? 0 : SLOT_VISIBLE;
        battle_set_unit_screen_pos(7);
        EXPECT_EQ(anim_slots[0].cell, BattleFixture::cell(5, 10)) << c.why;
        // The ground unit gives 500000 - 30 * 1080 = 467600, the flyer 500000 - 150 * 1080 =
        // 338000. An arrow that is not shown is still moved.
        EXPECT_EQ(anim_slots[0].offset, 500000 - c.want_margin * 1080) << c.why;
        EXPECT_EQ((anim_slots[0].flags & SLOT_VISIBLE) != 0, c.want_visible) << c.why;
        selection_arrow_hidden = 0;
    }
}

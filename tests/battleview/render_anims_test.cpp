// Animation slots and cell animations on the war map, and the whole redraw cycle:
// after any number of partial redraws, erasing what is drawn gives back the
// terrain byte for byte.
#include "battleview/connect.h"
#include "tests/battleview/render_fixture.h"

#include <gtest/gtest.h>

using namespace rtest;

namespace {

// Frame k of a slot animation: a 4 x 2 block of colour 160 + k.
std::string slot_frames(int n, int w = 4, int h = 2) {
    std::vector<std::string> frames;
    // The colour tells which frame is on the map: a pixel of 162 can only come from frame 2. The
    // block starts 10 pixels in, which slot_x adds back.
    for (int k = 0; k < n; ++k) frames.push_back(run_frame(rect(10, 0, w, h, uint8_t(160 + k))));
    return animation(frames);
}

// 920 is the length of a work buffer row, so this offset moves a slot up by whole rows; slot_y has
// to subtract the same 30.
const int32_t RAISED = -30 * 920; // the slots stand 30 rows above their cell

int slot_x(int c, int r) {
    return RenderWorld::slot_x(c, r) + 10;
}
int slot_y(int c, int r) {
    return RenderWorld::slot_y(c, r) - 30;
}

} // namespace

TEST(RenderSlots, AOneShotInSlot25ShowsAllButItsLastFrameAndIsFreed) {
    RenderWorld w;
    view_redraw_full(0, 0);
    // The copy is taken before any slot exists, so it is plain terrain to compare with after the
    // slot has gone.
    const std::vector<uint8_t> terrain = w.buffer();
    anim_slot_count = 1; // the arrow's
    w.slot(25, 4, 10, slot_frames(3), 3, 0, SLOT_VISIBLE | SLOT_ONE_SHOT, RAISED);
    view_redraw_full(0, 0);
    EXPECT_EQ(RenderWorld::at(slot_x(4, 10), slot_y(4, 10)), 160);
    view_animation_tick(0, 0, -1, false);
    EXPECT_EQ(RenderWorld::at(slot_x(4, 10), slot_y(4, 10)), 161);
    EXPECT_EQ(anim_slots[25].frame, 1);
    // Of the three frames, colours 160 and 161 are shown and 162 never is: reaching the last frame
    // frees a one-shot slot.
    view_animation_tick(0, 0, -1, false); // advanced to frame 2: freed at this redraw
    EXPECT_EQ(anim_slots[25].frame, SLOT_FREE);
    EXPECT_EQ(anim_slots[25].flags, 0);
    EXPECT_EQ(anim_slot_count, 1);
    // Freeing the slot must also put back the pixels under its last drawn frame.
    EXPECT_EQ(w.buffer(), terrain);
}

TEST(RenderSlots, ALoopingSlotStepsByItsDelayAndStartsAgain) {
    RenderWorld w;
    w.slot(39, 4, 10, slot_frames(2), 2, 2, 0, RAISED); // every third tick a frame
    view_redraw_full(0, 0);
    // The first tick advances at once; after that a delay of 2 holds each frame for three ticks,
    // so 161 stands three times before the animation wraps to 160.
    const int want[] = {160, 161, 161, 161, 160, 160, 160, 161};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RenderWorld::at(slot_x(4, 10), slot_y(4, 10)), want[i]);
        view_animation_tick(0, 0, -1, false);
    }
    EXPECT_NE(anim_slots[39].flags & SLOT_ADVANCED, 0);
}

TEST(RenderSlots, OnlySlotsOnExploredCellsOfTheWindowAreVisible) {
    struct Case {
        int col, row;
        bool explored;
        bool visible;
    };
    const Case cases[] = {
        {4, 10, true, true}, {4, 10, false, false}, {11, 10, true, false}, {4, 30, true, false}};
    for (const Case& c : cases) {
        // A new world for each case keeps a cleared mark from reaching the next one.
        RenderWorld w;
        if (!c.explored) w.cell(c.col, c.row).marks = 0;
        AnimationSlot& s = w.slot(7, c.col, c.row, slot_frames(1), 1);
        // The slot is marked as drawn by hand, so that the marking has something to clear when the
        // slot is out of view.
        s.drawn = 1;
        EXPECT_EQ(anim_mark_visible_slots(0, 0), c.visible ? 1 : 0);
        EXPECT_EQ((s.flags & SLOT_VISIBLE) != 0, c.visible);
        EXPECT_EQ(s.drawn, c.visible ? 1 : 0) << "a slot out of view is no longer drawn";
    }
    // Slot 0 is the battle's to show or hide.
    RenderWorld w;
    AnimationSlot& arrow = w.slot(0, 4, 10, slot_frames(1), 1, 0, SLOT_VISIBLE);
    w.cell(4, 10).marks = 0;
    // Slot 0 keeps its flag although its cell is unexplored, and it is not counted in the result
    // either.
    EXPECT_EQ(anim_mark_visible_slots(0, 0), 0);
    EXPECT_NE(arrow.flags & SLOT_VISIBLE, 0);
}

TEST(RenderSlots, AFrameTooLargeToSaveOrPastTheBufferIsNotDrawn) {
    RenderWorld w;
    view_redraw_full(0, 0);
    const std::vector<uint8_t> terrain = w.buffer();
    // 70 rows of 80 pixels: 5817 bytes of runs to save, more than 4800.
    w.slot(3, 4, 10, animation({run_frame(rect(0, 0, 80, 70, 170))}), 1, 0, 0, RAISED);
    w.slot(4, 6, 29, slot_frames(1, 4, 200), 1); // 200 rows from 100 above the end
    // The cell's drawing position is moved to 100 rows before the end of the buffer, so a frame
    // 200 rows tall would run past it.
    w.cell(6, 29).view_offset = WORK_BUFFER_SIZE - 100 * 920;
    // The steps of a partial redraw are called one by one: begin, choose the visible slots, then
    // draw. Both slots must be refused in the last step and leave the terrain untouched.
    view_redraw_begin();
    anim_mark_visible_slots(0, 0);
    view_redraw_end(0, 0);
    EXPECT_EQ(anim_slots[3].drawn, 0);
    EXPECT_EQ(anim_slots[4].drawn, 0);
    EXPECT_EQ(w.buffer(), terrain);
    std::string log = w.error_log();
    EXPECT_NE(log.find("to save"), std::string::npos);
}

TEST(RenderCellAnims, TheyStepByTheirDelayAndWrap) {
    RenderWorld w;
    cell_anim_count = 2;
    // The first three values are the current frame, the number of frames and the delay. The frame
    // pointer may be null here because stepping does not read the pictures.
    cell_anims[0] = CellAnimation{0, 3, 0, 0, 1, 1, 0, 0, nullptr};
    cell_anims[1] = CellAnimation{1, 2, 1, 0, 2, 2, 0, 0, nullptr};
    // The second animation starts on its last frame, so its first step wraps to 0, and its delay
    // of 1 then holds each frame for two calls.
    const int want0[] = {1, 2, 0, 1}, want1[] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        anim_advance_cell_anims();
        EXPECT_EQ(cell_anims[0].frame, want0[i]) << i;
        EXPECT_EQ(cell_anims[1].frame, want1[i]) << i;
    }
}

TEST(RenderCellAnims, CollectedOnExploredCellsOfTheWindowAndDrawnShadedLikeTheCell) {
    RenderWorld w;
    std::string anm = animation({masked_frame(rect(20, 4, 8, 2, 180)), masked_frame(rect(20, 4, 8, 2, 181))});
    // The byte skipped here comes before the table of frame offsets, which is what a cell
    // animation points to.
    const uint8_t* frames = w.keep(anm) + 1;
    cell_anim_count = 4;
    // This one starts at frame 1, so colour 181 is expected on its cell; the others start at frame
    // 0, colour 180.
    cell_anims[0] = CellAnimation{1, 2, 0, 0, 4, 10, 0, 0, frames};  // seen
    cell_anims[1] = CellAnimation{0, 2, 0, 0, 6, 10, 0, 0, frames};  // explored, not seen: shaded dark
    cell_anims[2] = CellAnimation{0, 2, 0, 0, 8, 10, 0, 0, frames};  // unexplored: left out
    cell_anims[3] = CellAnimation{0, 2, 0, 0, 15, 10, 0, 0, frames}; // beyond the window
    w.cell(6, 10).seen_player = 0;
    w.cell(8, 10).marks = 0;
    view_redraw_full(0, 0);
    // Units on the cell and on its four edge neighbours are drawn again; one further off is not.
    const int near[5][2] = {{4, 10}, {4, 9}, {5, 9}, {4, 11}, {5, 11}};
    for (int i = 0; i < 5; ++i) w.place(i, near[i][0], near[i][1], rect(0, -60, 4, 1, 150));
    w.place(5, 4, 12, rect(0, -60, 4, 1, 150));
    // The redraw flags are cleared after the units are placed, so a flag found later was set by
    // drawing the animations.
    for (int i = 0; i < 6; ++i) battle_units[i].flags &= ~UNIT_REDRAW;
    // The result only says that there is something to draw; the number found, 2, is in
    // cell_anims_in_view_count.
    ASSERT_EQ(anim_collect_cell_anims(0, 0), 1);
    ASSERT_EQ(cell_anims_in_view_count, 2);
    EXPECT_EQ(cell_anims[0].buffer_x, RenderWorld::slot_x(4, 10));
    EXPECT_EQ(cell_anims[0].buffer_y, RenderWorld::slot_y(4, 10));
    // Starting from 0 leaves only the rectangles of the animations in the list.
    dirty_rect_count = 0;
    render_draw_cell_anims();
    EXPECT_EQ(RenderWorld::at(RenderWorld::slot_x(4, 10) + 20, RenderWorld::slot_y(4, 10) + 4), 181);
    EXPECT_EQ(RenderWorld::at(RenderWorld::slot_x(6, 10) + 20, RenderWorld::slot_y(6, 10) + 4),
              180 + SHADE_DARK);
    EXPECT_EQ(RenderWorld::at(RenderWorld::slot_x(8, 10) + 20, RenderWorld::slot_y(8, 10) + 4), 10);
    for (int i = 0; i < 6; ++i) EXPECT_EQ((battle_units[i].flags & UNIT_REDRAW) != 0, i < 5) << i;
    ASSERT_EQ(dirty_rect_count, 2);
    // Dirty rectangles are in screen coordinates: the buffer position less a margin of 120 columns
    // and 96 rows. The frame is 8 x 2, and the rectangle is one larger each way, 9 x 3.
    EXPECT_EQ(dirty_rects[0].x, RenderWorld::slot_x(4, 10) + 20 - 120);
    EXPECT_EQ(dirty_rects[0].y, RenderWorld::slot_y(4, 10) + 4 - 96);
    EXPECT_EQ(dirty_rects[0].w, 9);
    EXPECT_EQ(dirty_rects[0].h, 3);
    // In the margin above the screen the rectangle is refused and nothing is drawn.
    cell_anims[0].row = 0;
    cell_anims[0].col = 4;
    ASSERT_EQ(anim_collect_cell_anims(0, 0), 1);
    // The pixel is read just before the draw, so the check does not depend on what colour the
    // margin holds.
    uint8_t before = RenderWorld::at(RenderWorld::slot_x(4, 0) + 20, RenderWorld::slot_y(4, 0) + 4);
    render_draw_cell_anims();
    EXPECT_EQ(RenderWorld::at(RenderWorld::slot_x(4, 0) + 20, RenderWorld::slot_y(4, 0) + 4), before);
}

TEST(RenderCellAnims, TheBattleAsksThroughTheViewWhetherACellHasOne) {
    RenderWorld w;
    cell_anim_count = 1;
    cell_anims[0] = CellAnimation{0, 1, 0, 0, 3, 7, 0, 0, nullptr};
    battleview_connect();
    EXPECT_EQ(battle_view.anim_cell_has_anim(w.index(3, 7)), 1);
    EXPECT_EQ(battle_view.anim_cell_has_anim(w.index(4, 7)), 0);
    // An index of -1 must be answered with 0.
    EXPECT_EQ(battle_view.anim_cell_has_anim(-1), 0);
    const int32_t four[4] = {w.index(0, 0), w.index(1, 1), w.index(3, 7), w.index(2, 2)};
    // One hit among the four cells is enough; only the third has an animation.
    EXPECT_EQ(anim_cells_have_anim(four), 1);
    // battle_view is a global table, so the defaults are put back for the tests that follow.
    battle_view = battle_view_defaults();
}

// The battle's entry collects the cell animations of the window at the origin it
// is given and draws them; the table's default draws nothing.
TEST(RenderCellAnims, TheBattleDrawsThoseOfTheWindowThroughTheView) {
    RenderWorld w;
    std::string anm = animation({masked_frame(rect(20, 4, 8, 2, 180))});
    const uint8_t* frames = w.keep(anm) + 1;
    cell_anim_count = 2;
    cell_anims[0] = CellAnimation{0, 1, 0, 0, 4, 10, 0, 0, frames};
    cell_anims[1] = CellAnimation{0, 1, 0, 0, 15, 10, 0, 0, frames}; // beyond the window at column 0
    view_redraw_full(0, 0);
    const int x = RenderWorld::slot_x(4, 10) + 20, y = RenderWorld::slot_y(4, 10) + 4;
    const uint8_t terrain = RenderWorld::at(x, y);
    // If the terrain already had colour 180 here, drawn and not drawn would look the same.
    ASSERT_NE(terrain, 180);
    dirty_rect_count = 0;
    // The defaults are set explicitly, so the first half does not depend on what an earlier test
    // left connected.
    battle_view = battle_view_defaults();
    battle_view.render_draw_cell_anims(0, 0);
    EXPECT_EQ(RenderWorld::at(x, y), terrain) << "the default draws nothing";
    EXPECT_EQ(dirty_rect_count, 0);
    battleview_connect();
    // The origin passed to the call decides what is in the window: the animation at column 4 drops
    // out when the window starts at column 5, and comes back with column 0.
    battle_view.render_draw_cell_anims(5, 0);
    EXPECT_EQ(RenderWorld::at(x, y), terrain) << "from column 5 the animation lies left of the window";
    EXPECT_EQ(dirty_rect_count, 0);
    battle_view.render_draw_cell_anims(0, 0);
    EXPECT_EQ(RenderWorld::at(x, y), 180);
    EXPECT_EQ(cell_anims_in_view_count, 1) << "the one beyond the window is left out";
    EXPECT_EQ(dirty_rect_count, 1);
    battle_view = battle_view_defaults();
}

TEST(RenderCycle, ErasingAfterPartialRedrawsGivesBackTheTerrainByteForByte) {
    RenderWorld w(640, 20, 60);
    // Terrain with tall objects in front of the units, a slope, levels.
    int tree = w.add_object(masked_frame(rect(30, -40, 20, 40, 30)));
    int rock = w.add_object(masked_frame(rect(20, -12, 40, 12, 40)));
    w.object(4, 11, 0x9000, tree);
    w.object(5, 13, 0x8800, rock);
    w.object(7, 12, 0x9000, tree);
    w.cell(6, 14).height = 0x81;
    w.cell(3, 9).height = 0x7F;
    std::string anm = animation({masked_frame(rect(8, 8, 16, 4, 190)), masked_frame(rect(8, 8, 16, 4, 191)),
                                 masked_frame(rect(8, 8, 16, 4, 192))});
    const uint8_t* frames = w.keep(anm) + 1;
    cell_anim_count = 2;
    // The two animations differ in delay and starting frame, so they step at different ticks
    // during the run.
    cell_anims[0] = CellAnimation{0, 3, 0, 0, 8, 16, 0, 0, frames};
    cell_anims[1] = CellAnimation{1, 3, 1, 0, 2, 18, 0, 0, frames};
    // Units with shadows and status boxes, a flying unit, slots looping and one-shot.
    Pixels body = rect(24, -30, 32, 30, 150);
    // The shadow row is 40 pixels wide, more than the 32 of the body, so the area to restore
    // reaches past the body on both sides.
    for (int x = 20; x < 60; ++x) body[{x, 1}] = SHADOW_PIXEL;
    w.place(0, 4, 10, body);
    w.place(1, 6, 12, body);
    w.place(60, 8, 14, body);
    w.place(2, 3, 18, rect(30, -20, 12, 20, 155), true);
    status_boxes_shown = 1;
    anim_slot_count = 1;
    w.slot(5, 5, 11, slot_frames(4, 12, 6), 4, 0, 0, RAISED);
    // With three frames and a delay of 1 this slot is freed long before the twelve rounds end,
    // while slot 5 keeps looping. The run thus covers both erasing and freeing.
    w.slot(33, 7, 15, slot_frames(3, 8, 8), 3, 1, SLOT_ONE_SHOT, RAISED);
    view_redraw_full(0, 0);
    // Frames of play: pictures change, units move, animations step.
    for (int frame = 0; frame < 12; ++frame) {
        // The units are changed only after this call, which has by then erased them at their old
        // places. Moving one earlier would make it restore the saved background at the wrong spot.
        view_redraw_begin();
        BattleUnit& mover = battle_units[1];
        if (frame % 3 == 0) {
            mover.drawn_offset += 4;
            // The saved background belongs to the old position, so it is marked as not saved and
            // must be taken again at the new one.
            mover.bg_saved = 0;
            mover.flags |= UNIT_DRAWN;
        }
        if (frame == 5) {
            // The new picture is taller and narrower than the old one, so the background saved for
            // the old shape no longer fits and is dropped too.
            std::string f = tvtest::sprite_frame(rect(28, -34, 20, 34, 152));
            std::memcpy(battle_units[0].sprite, f.data(), f.size());
            battle_units[0].bg_saved = 0;
        }
        view_redraw_end(0, 0);
        view_animation_tick(0, 0, -1, false);
    }
    const std::vector<uint8_t> drawn = w.buffer();
    // Without the matching end call the buffer is left with the units and slots erased and not
    // drawn again.
    view_redraw_begin();
    const std::vector<uint8_t> erased = w.buffer();
    // The same terrain drawn afresh, with each cell animation's current frame over it.
    for (BattleUnit& u : battle_units) u.slot_id = 0;
    for (AnimationSlot& s : anim_slots) s.frame = SLOT_FREE;
    std::memset(work_buffer, 0, WORK_BUFFER_SIZE);
    view_redraw_full(0, 0);
    // Erasing takes away units and slots but not cell animations, so the expected terrain needs
    // the frame each one has reached.
    for (int i = 0; i < cell_anim_count; ++i) {
        const CellAnimation& a = cell_anims[i];
        uint32_t off;
        // Frames are found through 32-bit offsets counted from the start of the table. They are
        // copied out because the table begins one byte into its data and may not be aligned.
        std::memcpy(&off, a.frames + 4 * a.frame, 4);
        render_draw_masked_frame(a.frames + off, int32_t(w.cell(a.col, a.row).view_offset), false, 1,
                                 CELL_EXPLORED);
    }
    // The buffers are compared as a plain condition, so a failure does not print their whole
    // contents.
    EXPECT_TRUE(erased == w.buffer());
    // Without this check the test would also pass if nothing had been drawn at all.
    EXPECT_FALSE(drawn == w.buffer()) << "the units and slots were drawn before";
}

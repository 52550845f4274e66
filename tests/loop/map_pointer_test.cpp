// The pointer over the war map: what a cell offers the selected unit, the cursor
// that shows it, the clicks and the action chooser.
#include "tests/loop/loop_fixture.h"

#include "battle/unit_selection.h"
#include "battleview/bar_state.h"
#include "battleview/hud_panels.h"
#include "platform/font.h"
#include "tests/support/ui_fixture.h"

namespace {

// Slot 0 at (3, 6) is the selected unit, and the tests mostly act on the one cell (4, 8). Type 2
// serves as the ground unit and type 3 as the flyer, so both can stand on that cell together.
// Slots 1 and 2 play own units; 50, 60 and 70 play the other side.
struct PointerFixture : LoopFixture {
    static constexpr int SEL_COL = 3, SEL_ROW = 6, COL = 4, ROW = 8;
    int32_t target = cell(COL, ROW);

    PointerFixture() {
        UnitType& t = type(1);
        t.attack[2] = 6; // it can fire at flying units
        type(2);
        UnitType& flyer = type(3);
        flyer.class_bits = CLASS_FLYING;
        unit(0, 1, SEL_COL, SEL_ROW).ap = 12;
        select(0);
    }
    // Both flags are set because an enemy has to be seen before it is offered as a target. The
    // reference lets a test clear one of them again.
    BattleUnit& enemy(int slot, int type_number = 2) {
        BattleUnit& u = unit(slot, type_number, COL, ROW);
        u.flags |= UNIT_IN_VIEW | UNIT_VISIBLE;
        return u;
    }
    BattleUnit& own(int slot, int type_number = 2) {
        BattleUnit& u = unit(slot, type_number, COL, ROW);
        u.flags |= UNIT_IN_VIEW;
        return u;
    }
    // Replaces the whole mark byte rather than adding to it, so marks(0) also makes the cell
    // undiscovered again.
    void marks(uint8_t m) { map_cells[target].marks = m; }
};

enum { RANGE = CELL_IN_RANGE, GROUND = CELL_TARGET_GROUND, AIR = CELL_TARGET_AIR, SEEN = CELL_EXPLORED };

// The mode is a sum of bits, as the rows show: 1 the cell is in the range, 2 a ground target, 4 an
// air target, 8 an own ground unit, 16 an own air unit. An enemy flyer over an own unit gives 4 +
// 8 = 12. The cursor depends on the mode alone.
TEST(MapPointer, HoverModeAndCursorOfACell) {
    enum Ground { NO_GROUND, ENEMY, ENEMY_UNSEEN, ENEMY_UNHARMED, OWN };
    enum Air { NO_AIR, AIR_ENEMY, AIR_OWN };
    struct Case {
        const char* what;
        uint8_t overlay, marks;
        Ground ground;
        Air air;
        bool wall;
        uint32_t mode;
        uint8_t cursor;
    };
    // The overlay filters the same cell: RANGE | GROUND with an enemy gives 3 under overlay 0, 2
    // under 1, where the range is ignored, and 1 under 2, where targets are ignored. Own units
    // pass both filters. A wall needs SEEN besides GROUND, a visible unit only the target mark.
    // The "both targets" rows set GROUND without AIR and still expect the flyer's bit 4.
    const Case cases[] = {
        {"range only", 0, RANGE, NO_GROUND, NO_AIR, false, 1, CURSOR_MOVE},
        {"nothing", 0, 0, NO_GROUND, NO_AIR, false, 0, CURSOR_ARROW},
        {"enemy in reach", 0, GROUND, ENEMY, NO_AIR, false, 2, CURSOR_ATTACK},
        {"enemy in reach and range", 0, RANGE | GROUND, ENEMY, NO_AIR, false, 3, CURSOR_CHOICE},
        {"enemy out of view", 0, GROUND, ENEMY_UNSEEN, NO_AIR, false, 0, CURSOR_ARROW},
        {"no target mark", 0, SEEN, ENEMY, NO_AIR, false, 0, CURSOR_ARROW},
        {"enemy it cannot harm", 0, GROUND, ENEMY_UNHARMED, NO_AIR, false, 0, CURSOR_ARROW},
        {"its wall instead", 0, GROUND | SEEN, ENEMY_UNHARMED, NO_AIR, true, 2, CURSOR_ATTACK},
        {"wall undiscovered", 0, GROUND, NO_GROUND, NO_AIR, true, 0, CURSOR_ARROW},
        {"own ground unit", 0, 0, OWN, NO_AIR, false, 8, CURSOR_SELECT},
        {"own unit in range", 0, RANGE, OWN, NO_AIR, false, 9, CURSOR_CHOICE},
        {"air enemy", 0, AIR, NO_GROUND, AIR_ENEMY, false, 4, CURSOR_ATTACK_AIR},
        {"air enemy in range", 0, RANGE | AIR, NO_GROUND, AIR_ENEMY, false, 5, CURSOR_CHOICE},
        {"both targets", 0, GROUND, ENEMY, AIR_ENEMY, false, 6, CURSOR_ATTACK_CHOICE},
        {"both targets in range", 0, RANGE | GROUND, ENEMY, AIR_ENEMY, false, 7, CURSOR_CHOICE},
        {"own air unit", 0, 0, NO_GROUND, AIR_OWN, false, 16, CURSOR_SELECT},
        {"own units on both layers", 0, 0, OWN, AIR_OWN, false, 24, CURSOR_CHOICE},
        {"air enemy over own unit", 0, AIR, OWN, AIR_ENEMY, false, 12, CURSOR_CHOICE},
        {"attack marks: a target alone", 1, RANGE | GROUND, ENEMY, NO_AIR, false, 2, CURSOR_ATTACK},
        {"attack marks: range counts not", 1, RANGE, NO_GROUND, NO_AIR, false, 0, CURSOR_ARROW},
        {"attack marks: own unit unseen", 1, 0, OWN, NO_AIR, false, 8, CURSOR_SELECT},
        {"movement marks: range alone", 2, RANGE | GROUND, ENEMY, NO_AIR, false, 1, CURSOR_MOVE},
        {"movement marks: own unit", 2, 0, OWN, NO_AIR, false, 8, CURSOR_SELECT},
    };
    for (const Case& c : cases) {
        PointerFixture f;
        view_overlay_mode = c.overlay;
        f.marks(c.marks);
        if (c.wall) f.object(PointerFixture::COL, PointerFixture::ROW, 0xA001);
        if (c.ground == ENEMY || c.ground == ENEMY_UNSEEN) f.enemy(50);
        if (c.ground == ENEMY_UNSEEN) battle_units[50].flags &= ~(UNIT_IN_VIEW | UNIT_VISIBLE);
        // The attack value is cleared on the selected unit itself, not on its type. The GROUND
        // mark alone then offers no attack, unless a discovered wall on the cell serves as the
        // target instead.
        if (c.ground == ENEMY_UNHARMED) {
            f.enemy(50);
            battle_units[0].attack[0] = 0; // type 2 is of target class 0
        }
        if (c.ground == OWN) {
            f.own(1);
            if (c.overlay == 1) battle_units[1].flags &= ~UNIT_IN_VIEW; // counted in view or not
        }
        if (c.air == AIR_ENEMY) f.enemy(60, 3);
        if (c.air == AIR_OWN) f.own(2, 3);
        EXPECT_EQ(pointer_hover_mode(f.target), c.mode) << c.what;
        // The cursor is looked up from the expected mode, not the computed one, so a wrong mode
        // fails only the check above.
        EXPECT_EQ(pointer_cursor_for(c.mode), c.cursor) << c.what;
    }
}

TEST(MapPointer, PointerOverACellShowsItsCursorButAnArrowWhileAGroupIsChosen) {
    PointerFixture f;
    f.marks(RANGE | GROUND);
    f.enemy(50);
    f.hover(f.target);
    EXPECT_EQ(hover_cell, f.target);
    EXPECT_EQ(highlight_cell, f.target);
    EXPECT_EQ(hover_mode, 3u);
    EXPECT_EQ(cursor_number, CURSOR_CHOICE);
    EXPECT_EQ(panel_subject.kind, SUBJECT_UNIT);
    // A unit subject is stored as its slot plus one: slot 50 reads 51, and 0 is left free to mean
    // nothing.
    EXPECT_EQ(panel_subject.value, 51) << "the enemy is what the bar shows";

    PointerFixture g;
    g.marks(RANGE | GROUND);
    g.enemy(50);
    selected_group = 2;
    g.hover(g.target);
    EXPECT_EQ(hover_mode, 0u);
    EXPECT_EQ(cursor_number, CURSOR_ARROW);
}

TEST(MapPointer, PanelSubjectFollowsTheLayerPreference) {
    PointerFixture f;
    f.enemy(50);
    f.enemy(60, 3);
    f.marks(SEEN);
    layer_preference = 2;
    EXPECT_EQ(pointer_panel_subject(f.target, false).value, 51) << "ground first";
    EXPECT_EQ(pointer_panel_subject(f.target, true).value, 61) << "Shift: air first";
    layer_preference = 1;
    EXPECT_EQ(pointer_panel_subject(f.target, false).value, 61);
    // The preference only orders the two layers. It is still 1 here, so the flyer would come
    // first; once unseen, the ground unit is taken instead.
    battle_units[60].flags &= ~UNIT_VISIBLE;
    EXPECT_EQ(pointer_panel_subject(f.target, false).value, 51) << "an unseen unit is passed over";

    // With no unit on the cell its object is the subject. The value is then the cell index itself,
    // without the one added, so the kind decides how to read it.
    PointerFixture g;
    g.object(PointerFixture::COL, PointerFixture::ROW, 0xA001);
    g.marks(SEEN);
    PanelSubject s = pointer_panel_subject(g.target, false);
    EXPECT_EQ(s.kind, SUBJECT_CELL);
    EXPECT_EQ(s.value, g.target);
    g.marks(0);
    EXPECT_EQ(pointer_panel_subject(g.target, false).value, 0) << "an undiscovered cell shows nothing";
}

// Icon 0 goes with the range bit, 1 selects, 2 attacks, and 3 and 4 stand for the ground and the
// air unit when both layers offer the same kind of action. Mode 3 therefore opens with icons 2 and
// 0, mode 12 with 2 and 1.
TEST(MapPointer, LeftClickByHoverMode) {
    enum Outcome { CHOOSER, ATTACK_GROUND, ATTACK_AIR, SELECT_GROUND, SELECT_AIR, NOTHING };
    struct Case {
        uint32_t mode;
        Outcome outcome;
        int32_t icon_a, icon_b;
    };
    // Mode 7 has the range bit too, yet its chooser holds only the two attacks, 3 and 4. Where no
    // chooser opens the icon columns are unused. Modes such as 10, which is 2 + 8, have no action
    // and must change nothing.
    const Case cases[] = {
        {2, ATTACK_GROUND, 0, 0}, {3, CHOOSER, 2, 0},  {5, CHOOSER, 2, 0},       {4, ATTACK_AIR, 0, 0},
        {6, CHOOSER, 3, 4},       {7, CHOOSER, 3, 4},  {8, SELECT_GROUND, 0, 0}, {9, CHOOSER, 1, 0},
        {17, CHOOSER, 1, 0},      {12, CHOOSER, 2, 1}, {18, CHOOSER, 2, 1},      {16, SELECT_AIR, 0, 0},
        {24, CHOOSER, 3, 4},      {10, NOTHING, 0, 0}, {11, NOTHING, 0, 0},      {13, NOTHING, 0, 0},
        {20, NOTHING, 0, 0},
    };
    for (const Case& c : cases) {
        PointerFixture f;
        if (c.outcome == SELECT_GROUND)
            f.own(1);
        else
            f.enemy(50);
        if (c.outcome == SELECT_AIR)
            f.own(2, 3);
        else
            f.enemy(60, 3);
        f.hover(f.target);
        // Overwritten after the hover, which works the mode out from the cell. The click acts on
        // the stored mode, so the units on the cell need not fit it in the chooser rows.
        hover_mode = c.mode;
        LoopFixture::latch(left_click, pointer_x, pointer_y);
        int32_t deploy = -1;
        bool ends = pointer_left_click(&deploy);
        EXPECT_EQ(left_click.latched, 0) << c.mode;
        EXPECT_EQ(deploy, 0) << c.mode;
        switch (c.outcome) {
        case CHOOSER:
            EXPECT_EQ(battle_stage, STAGE_CHOOSER) << c.mode;
            EXPECT_EQ(chooser.icons[0], c.icon_a) << c.mode;
            EXPECT_EQ(chooser.icons[1], c.icon_b) << c.mode;
            EXPECT_EQ(chooser.cell, f.target) << c.mode;
            EXPECT_EQ(chooser.hover_mode, c.mode) << c.mode;
            EXPECT_EQ(attack_phase, 0u) << c.mode;
            break;
        case ATTACK_GROUND:
        case ATTACK_AIR:
            EXPECT_TRUE(ends) << c.mode;
            EXPECT_EQ(attack_phase, uint32_t(ATTACK_SET_UP)) << c.mode;
            EXPECT_EQ(attack_kind, ATTACK_KIND_UNIT) << c.mode;
            // The target of a unit attack is the plain slot, not slot plus one as in the panel
            // subject.
            EXPECT_EQ(attack_target, c.outcome == ATTACK_GROUND ? 50 : 60) << c.mode;
            EXPECT_EQ(hover_mode, 0u) << "a click that ends the pass clears the mode";
            break;
        case SELECT_GROUND:
        case SELECT_AIR:
            EXPECT_TRUE(ends) << c.mode;
            EXPECT_EQ(selected_unit, c.outcome == SELECT_GROUND ? 1 : 2) << c.mode;
            EXPECT_TRUE(LoopFixture::called("select sound " + std::to_string(selected_unit))) << c.mode;
            break;
        case NOTHING:
            EXPECT_FALSE(ends) << c.mode;
            EXPECT_EQ(battle_stage, STAGE_ORDERS) << c.mode;
            EXPECT_EQ(attack_phase, 0u) << c.mode;
            EXPECT_EQ(selected_unit, 0) << c.mode;
            break;
        }
    }
}

// attack_kind decides how attack_target is read: a slot for a unit, a cell index for a cell. Both
// parts end on the cell, first because no unit stands there, then because the one that does cannot
// be harmed.
TEST(MapPointer, AGroundAttackWithoutATargetUnitTakesTheObject) {
    PointerFixture f;
    f.object(PointerFixture::COL, PointerFixture::ROW, 0xA001);
    f.marks(GROUND | SEEN);
    EXPECT_TRUE(f.click_cell(f.target));
    EXPECT_EQ(attack_kind, ATTACK_KIND_CELL);
    EXPECT_EQ(attack_target, f.target);

    PointerFixture g; // an enemy it cannot harm stands on the wall
    g.object(PointerFixture::COL, PointerFixture::ROW, 0xA001);
    g.marks(GROUND | SEEN);
    g.enemy(50);
    battle_units[0].attack[0] = 0;
    ASSERT_EQ(pointer_hover_mode(g.target), 2u);
    EXPECT_TRUE(g.click_cell(g.target));
    EXPECT_EQ(attack_kind, ATTACK_KIND_CELL) << "the wall, not the unit";
    EXPECT_EQ(attack_target, g.target);
}

TEST(MapPointer, ClickInTheRangeStartsAMove) {
    PointerFixture f;
    battle_units[0].flags |= UNIT_MAY_ACT;
    // The marks come from the real range search here, not from the fixture, and the unit is
    // allowed to act before it runs. Two rows down is one step south.
    battle_mark_selection(0);
    int32_t to = f.cell(PointerFixture::SEL_COL, PointerFixture::SEL_ROW + 2);
    ASSERT_TRUE(map_cells[to].marks & CELL_IN_RANGE);
    f.click_cell(to);
    EXPECT_EQ(move_anim_state, uint32_t(MOVE_START));
    EXPECT_TRUE(battle_units[0].flags & UNIT_ANIMATED);
    EXPECT_EQ(path_cells[path_steps], to);
}

TEST(MapPointer, ClickOffTheMapCentresOnTheSelectedUnitOrGoesToTheBar) {
    PointerFixture f;
    // The unit's stored position is moved well into the map. Centring on (3, 6), close to the
    // corner, could leave the origin at 0, and the checks could not tell whether the view had
    // moved.
    battle_units[0].col = 20;
    battle_units[0].row = 40;
    uint16_t x, y;
    LoopFixture::bar_point(100, 60, &x, &y); // the selected unit's card
    LoopFixture::latch(left_click, x, y);
    int32_t deploy = 0;
    EXPECT_TRUE(pointer_left_click(&deploy));
    EXPECT_GT(view_origin_col, 0);
    EXPECT_GT(view_origin_row, 0);
    EXPECT_EQ(go_to_frame_end, 1);

    PointerFixture g;
    LoopFixture::bar_point(420, 35, &x, &y); // the overview button
    pointer_x = x;
    pointer_y = y;
    LoopFixture::latch(left_click, x, y);
    EXPECT_TRUE(pointer_left_click(&deploy));
    EXPECT_EQ(pressed_button.index, 0);
}

// hovered holds the icon's number plus one, and 0 means none. Mode 3 opens with icons 2 and 0, so
// the first reads 3 and the second reads 1, which keeps icon 0 apart from no icon.
TEST(MapPointer, ChooserHoverFollowsThePointerAndAClickChooses) {
    PointerFixture f;
    f.marks(RANGE | GROUND);
    f.enemy(50);
    f.click_cell(f.target);
    ASSERT_EQ(battle_stage, STAGE_CHOOSER);
    const int32_t x = chooser.x, y = chooser.y;
    struct At {
        int32_t dx, dy, hovered;
    };
    // The points probe the edges of the icons. The first covers x 6 to 25, the second 34 to 53,
    // both y 4 to 23: (25, 23) still hits, (26, 10) falls in the gap, (40, 3) and (40, 24) miss by
    // one row.
    const At points[] = {
        {6, 4, 3},   {25, 23, 3}, {5, 10, 0}, {26, 10, 0}, {34, 4, 1},
        {53, 23, 1}, {54, 10, 0}, {40, 3, 0}, {40, 24, 0},
    };
    for (const At& p : points) {
        pointer_x = uint16_t(x + p.dx);
        pointer_y = uint16_t(y + p.dy);
        // Cleared so that the flag shows this step alone: from (6, 4) to (25, 23) the value stays
        // 3 and nothing is asked for; on to (5, 10) it becomes 0 and the flag is set.
        chooser.redraw = 0;
        int32_t before = chooser.hovered;
        pointer_run_chooser(0);
        EXPECT_EQ(chooser.hovered, p.hovered) << p.dx << "," << p.dy;
        EXPECT_EQ(chooser.redraw, before != p.hovered ? 1 : 0) << "a change asks for the caption anew";
    }
    // Row 30 lies below the icons, which end at 23. The click is used up, but nothing is chosen.
    pointer_x = uint16_t(x + 40);
    pointer_y = uint16_t(y + 30);
    LoopFixture::latch(left_click, pointer_x, pointer_y);
    pointer_run_chooser(0);
    EXPECT_EQ(battle_stage, STAGE_CHOOSER) << "a click beside the icons keeps it open";
    EXPECT_EQ(left_click.latched, 0);

    pointer_x = uint16_t(x + 10);
    pointer_y = uint16_t(y + 10);
    LoopFixture::latch(left_click, pointer_x, pointer_y);
    pointer_run_chooser(0);
    EXPECT_EQ(battle_stage, STAGE_ORDERS);
    EXPECT_EQ(attack_target, 50) << "the attack icon of a target in the range";
    EXPECT_EQ(attack_phase, uint32_t(ATTACK_SET_UP));
}

// The mode the chooser was opened with settles what an icon does. Icon 1 selects the ground unit
// in modes 9 and 12 but the flyer in 17 and 18; icon 2 attacks the flyer in 5 and 12 but the
// ground unit in 3 and 18. Icons 3 and 4 attack in 6 and 7 and select in 24. The last row repeats
// mode 6, icon 3 with only an object on the cell, which makes the cell the target.
TEST(MapPointer, ChooserActionsByOpeningModeAndIcon) {
    enum Outcome { ATTACK_GROUND, ATTACK_AIR, ATTACK_CELL, SELECT_GROUND, SELECT_AIR };
    struct Case {
        uint32_t mode;
        int32_t icon;
        Outcome outcome;
    };
    const Case cases[] = {
        {3, 2, ATTACK_GROUND}, {5, 2, ATTACK_AIR},    {6, 3, ATTACK_GROUND},  {6, 4, ATTACK_AIR},
        {7, 4, ATTACK_AIR},    {9, 1, SELECT_GROUND}, {12, 1, SELECT_GROUND}, {12, 2, ATTACK_AIR},
        {17, 1, SELECT_AIR},   {18, 1, SELECT_AIR},   {18, 2, ATTACK_GROUND}, {24, 3, SELECT_GROUND},
        {24, 4, SELECT_AIR},   {6, 3, ATTACK_CELL},
    };
    for (const Case& c : cases) {
        PointerFixture f;
        bool own_ground = c.outcome == SELECT_GROUND || c.mode == 12 || c.mode == 24 || c.mode == 9;
        bool own_air = c.outcome == SELECT_AIR || c.mode == 18 || c.mode == 17;
        if (c.outcome == ATTACK_CELL) {
            f.object(PointerFixture::COL, PointerFixture::ROW, 0xA001);
        } else if (own_ground) {
            f.own(1);
        } else {
            f.enemy(50);
        }
        if (own_air)
            f.own(2, 3);
        else if (c.outcome != ATTACK_CELL)
            f.enemy(60, 3);
        f.hover(f.target);
        panel_subject = {SUBJECT_UNIT, 51};
        // Built by hand at (100, 100). Icon 4 takes the second place behind icon 3, the others the
        // first. A pointer 10 pixels in hits the first icon (6 to 25), one 40 pixels in the second
        // (34 to 53).
        chooser =
            ActionChooser{{c.icon == 3 || c.icon == 4 ? 3 : c.icon, 0}, 100, 100, 0, 0, f.target, c.mode};
        battle_stage = STAGE_CHOOSER;
        pointer_x = 100 + 10;
        pointer_y = 100 + 10;
        if (c.icon == 4) {
            chooser.icons[1] = 4;
            pointer_x = 100 + 40;
        }
        LoopFixture::latch(left_click, pointer_x, pointer_y);
        pointer_run_chooser(0);
        const std::string what = std::to_string(c.mode) + "/" + std::to_string(c.icon);
        EXPECT_EQ(battle_stage, STAGE_ORDERS) << what;
        switch (c.outcome) {
        case ATTACK_GROUND: EXPECT_EQ(attack_target, 50) << what; break;
        case ATTACK_AIR: EXPECT_EQ(attack_target, 60) << what; break;
        case ATTACK_CELL:
            EXPECT_EQ(attack_kind, ATTACK_KIND_CELL) << what;
            EXPECT_EQ(attack_target, f.target) << what;
            break;
        case SELECT_GROUND: EXPECT_EQ(selected_unit, 1) << what; break;
        case SELECT_AIR: EXPECT_EQ(selected_unit, 2) << what; break;
        }
    }
}

TEST(MapPointer, ChooserCaptionIsTheHoveredIconsLabel) {
    PointerFixture f;
    uitest::load_test_font();
    std::strcpy(selection_labels[ACTION_ICON_ATTACK], "Attack");
    std::strcpy(selection_labels[ACTION_ICON_MOVE], "Move");
    std::memset(action_picture, 7, sizeof action_picture);
    chooser = ActionChooser{{ACTION_ICON_ATTACK, ACTION_ICON_MOVE}, 100, 80, 0, 1, f.target, 3};
    const ViewGeometry& g = view_geometry;
    // The chooser's top left pixel: the first visible byte of the view, then 80 rows down and 100
    // pixels in, as given to the chooser above.
    uint8_t* top = work_buffer + g.view_visible_origin + 80 * g.view_pitch + 100;
    auto caption_pixels = [&] {
        int n = 0;
        for (int r = 0; r < CHOOSER_HEIGHT; ++r)
            for (int x = 0; x < CHOOSER_WIDTH; ++x) n += top[r * g.view_pitch + x] == CHOOSER_CAPTION_COLOUR;
        return n;
    };
    pointer_draw_chooser(false);
    EXPECT_EQ(top[0], 7) << "the picture is in the view";
    EXPECT_EQ(caption_pixels(), 0) << "no icon hovered, no caption";
    chooser.hovered = ACTION_ICON_ATTACK + 1;
    pointer_draw_chooser(false);
    int attack = caption_pixels();
    EXPECT_GT(attack, 0);
    for (int r = 0; r < CHOOSER_CAPTION_Y; ++r)
        for (int x = 0; x < CHOOSER_WIDTH; ++x)
            ASSERT_NE(top[r * g.view_pitch + x], CHOOSER_CAPTION_COLOUR) << r;
    chooser.hovered = ACTION_ICON_MOVE + 1;
    pointer_draw_chooser(false);
    // Each draw has to cover the old caption. If "Attack" were left standing, the count after
    // "Move" could not fall below the earlier one.
    int move = caption_pixels();
    EXPECT_GT(move, 0);
    EXPECT_LT(move, attack) << "the caption follows the pointer without a click";
}

// Closing resets the cached pointer position and the hover cell to values that match no real
// place, so a pointer that has not moved is not taken as already handled. The full redraw removes
// the picture.
TEST(MapPointer, RightClickOrEscClosesTheChooser) {
    for (bool esc : {false, true}) {
        PointerFixture f;
        battle_stage = STAGE_CHOOSER;
        if (!esc) LoopFixture::latch(right_click, 5, 5);
        pointer_run_chooser(esc ? 0x1B : 0);
        EXPECT_EQ(battle_stage, STAGE_ORDERS) << esc;
        EXPECT_EQ(right_click.latched, 0) << esc;
        EXPECT_EQ(pointer_cache_x, 0xFFFF) << esc;
        EXPECT_EQ(hover_cell, -1) << esc;
        EXPECT_EQ(go_to_frame_end, 1) << esc;
        EXPECT_EQ(redraw_kind, REDRAW_FULL) << esc;
    }
}

// The answer stands for the unit shown last, which need not be the one clicked: the information
// opens for slot 1 in each row, but selection and view follow the answer.
TEST(MapPointer, UnitInformationFromAClick) {
    struct Case {
        int32_t answer;
        int32_t selected;
        bool view_moved;
    };
    // -1 (nothing shown last) selects nothing and keeps the view; the other side's
    // unit is shown but not selected.
    const Case cases[] = {{-1, 0, false}, {1, 1, true}, {70, 0, true}};
    for (const Case& c : cases) {
        PointerFixture f;
        f.own(1);
        f.unit(70, 2, 22, 50).flags |= UNIT_VISIBLE;
        // Only the stored position changes; the map still has unit 1 on the target cell. The click
        // finds it there, while centring uses (20, 44) and so moves the view.
        battle_units[1].col = 20;
        battle_units[1].row = 44;
        hover_mode = HOVER_UNIT_INFO;
        LoopFixture::unitinfo_answer = c.answer;
        f.hover(f.target);
        LoopFixture::latch(left_click, pointer_x, pointer_y);
        int32_t deploy = 0;
        EXPECT_TRUE(pointer_left_click(&deploy)) << c.answer;
        EXPECT_TRUE(LoopFixture::called("unit info 1")) << c.answer;
        EXPECT_TRUE(LoopFixture::called("zones BATTLES.QH")) << c.answer;
        EXPECT_EQ(selected_unit, c.selected) << c.answer;
        EXPECT_EQ(view_origin_col != 0 || view_origin_row != 0, c.view_moved) << c.answer;
        EXPECT_EQ(fade_in_pending, 1) << c.answer;
        EXPECT_EQ(pointer_cache_x, POINTER_CACHE_RESET) << c.answer;
        EXPECT_EQ(hover_mode, 0u) << "showing a unit ends the mode";
        fade_in_pending = 0;
    }
    PointerFixture f;
    hover_mode = HOVER_UNIT_INFO;
    f.hover(f.target);
    LoopFixture::latch(left_click, pointer_x, pointer_y);
    int32_t deploy = 0;
    EXPECT_FALSE(pointer_left_click(&deploy)) << "a cell without a unit shows nothing";
    EXPECT_EQ(hover_mode, uint32_t(HOVER_UNIT_INFO)) << "and the mode goes on";
    EXPECT_TRUE(LoopFixture::calls.empty());
}

TEST(MapPointer, RightClickShowsOnlyUnitsThePlayerSees) {
    PointerFixture f;
    // The unit keeps UNIT_IN_VIEW, so that flag alone does not open the information.
    f.enemy(50).flags &= ~UNIT_VISIBLE;
    shift_held = 1;
    int32_t x, y;
    ASSERT_TRUE(LoopFixture::point_of(f.target, &x, &y));
    LoopFixture::latch(right_click, uint16_t(x), uint16_t(y));
    int32_t deploy = 0;
    EXPECT_FALSE(pointer_right_click(&deploy));
    EXPECT_TRUE(LoopFixture::calls.empty());

    battle_units[50].flags |= UNIT_VISIBLE;
    LoopFixture::latch(right_click, uint16_t(x), uint16_t(y));
    EXPECT_TRUE(pointer_right_click(&deploy));
    EXPECT_TRUE(LoopFixture::called("unit info 50"));

    // The enemy is still visible under the pointer, yet this click only ends the mode and must
    // call nothing.
    hover_mode = HOVER_UNIT_INFO;
    LoopFixture::calls.clear();
    LoopFixture::latch(right_click, uint16_t(x), uint16_t(y));
    EXPECT_TRUE(pointer_right_click(&deploy));
    EXPECT_EQ(hover_mode, 0u) << "a right click leaves the information mode";
    EXPECT_TRUE(LoopFixture::calls.empty());
}

} // namespace

namespace {

// The far cell has no range mark, so the path has to end on a marked cell nearer to it. The unit's
// own cell is still the start, since only the set-up of the move has run.
TEST(MapPointer, CtrlClickMovesAsFarAsTheRangeTowardTheCell) {
    PointerFixture f;
    BattleUnit& u = f.unit(1, 1, 12, 24);
    u.flags |= UNIT_MAY_ACT;
    u.ap = 4; // two steps
    f.select(1);
    view_origin_col = 8;
    view_origin_row = 16;
    battle_mark_selection(1);
    int32_t far = f.cell(14, 32);
    ASSERT_FALSE(map_cells[far].marks & CELL_IN_RANGE);
    ctrl_held = 1;
    EXPECT_TRUE(f.click_cell(far));
    EXPECT_EQ(move_anim_state, uint32_t(MOVE_START));
    int32_t to = path_cells[path_steps];
    EXPECT_TRUE(map_cells[to].marks & CELL_IN_RANGE) << "the move ends inside the range";
    EXPECT_LT(path_measure_distance(to, far), path_measure_distance(u.cell, far));
    EXPECT_EQ(go_to_frame_end, 1);
}

// In this stage the click functions only report through the output argument: left gives the cell,
// right the slot of the unit on it. Slot 0 is a valid answer, so the return value tells whether
// something was hit; starting from 7 shows that the 0 was written.
TEST(MapPointer, DeploymentClicksAreLeftToTheDeployment) {
    PointerFixture f;
    battle_stage = STAGE_DEPLOYMENT;
    int32_t x, y;
    ASSERT_TRUE(LoopFixture::point_of(f.cell(PointerFixture::SEL_COL, PointerFixture::SEL_ROW), &x, &y));
    LoopFixture::latch(left_click, uint16_t(x), uint16_t(y));
    int32_t deploy = 0;
    EXPECT_TRUE(pointer_left_click(&deploy));
    EXPECT_EQ(deploy, f.cell(PointerFixture::SEL_COL, PointerFixture::SEL_ROW));
    LoopFixture::latch(right_click, uint16_t(x), uint16_t(y));
    int32_t unit = 7;
    EXPECT_TRUE(pointer_right_click(&unit));
    EXPECT_EQ(unit, 0) << "the placed unit to take back";
    EXPECT_TRUE(LoopFixture::calls.empty());
}

} // namespace

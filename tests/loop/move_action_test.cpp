/*
 * Runs moves, on foot and by portal, from the order to their end and checks where the unit stops,
 * what it pays and what the other side learns. Starting a move fills path_cells and path_costs;
 * run, or single passes, then carry it through global state. Between the two the tests block a
 * path entry, mark cells as seen or press a key, so the order of these calls matters. Drawing and
 * sounds are caught by hooks and compared as logged text.
 */
#include "battle/combat_sounds.h"
#include "battle/sight.h"
#include "battle/view_centre.h"
#include "gamedata/loaders.h"
#include "tests/loop/action_world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A unit of 40 action points at (4, 10) sent five steps south to (4, 20).
struct FiveSteps : ActionWorld {
    BattleUnit* u = nullptr;
    int32_t n = 0;
    // ap_max is set before the unit is made, so it starts with 40 points. It already faces south,
    // so the first step needs no turn. A step south is two rows, which makes rows 10 to 20 five
    // steps; n keeps that count.
    explicit FiveSteps(int morale = 100) {
        UnitType& t = f.type(1);
        t.ap_max = 40;
        u = &unit(0, 1, 4, 10);
        u->morale = static_cast<uint8_t>(morale);
        u->facing = u->turret_facing = FACING_S;
        n = start_move(0, 4, 20);
    }
};

// A unit of 40 action points at (4, 10) whose type moves by portal, its jump played
// by the animation "PORTA" of `frames` frames (0: the type has none).
BattleUnit& portal_unit(ActionWorld& w, uint8_t frames) {
    UnitType& t = w.f.type(1);
    t.ability = ABILITY_PORTAL_MOVE;
    t.ap_max = 40;
    if (frames > 0) {
        t.morph_frames = frames;
        std::memcpy(t.morph_anim, "PORTA", 5);
    }
    return w.unit(0, 1, 4, 10);
}

} // namespace

// path_costs adds up along the path, entry 0 being the start, so a move cut short is charged by
// one look-up: blocked at entry 3 it ends on entry 2 and pays path_costs[2]. Morale 20 is the
// upper edge of the case that loses the remaining points.
TEST(MoveAction, PaysThePathCostOfTheStepsMadeOnce) {
    struct Case {
        const char* why;
        int morale;
        int blocked_at; // path entry a unit stands on, -1 none
        int want_step;  // the path entry the unit ends on
        bool no_points;
    } cases[] = {
        {"a whole move", 100, -1, 5, false},
        {"a unit in the way of the third step: two steps made", 100, 3, 2, false},
        {"morale 21 pays the cost", 21, -1, 5, false},
        {"morale 20 keeps no points, whatever the cost", 20, -1, 5, true},
        {"morale 20 cut short keeps none either", 20, 3, 2, true},
    };
    for (const Case& c : cases) {
        FiveSteps w(c.morale);
        ASSERT_EQ(w.n, 5) << c.why;
        for (int i = 1; i <= 5; ++i) ASSERT_GT(path_costs[i], path_costs[i - 1]) << "costs add up";
        const int32_t cost = path_costs[c.want_step];
        // The blocker is put down after the path was found, so the path still runs through it and
        // the move has to notice it on the way.
        if (c.blocked_at >= 0) {
            w.unit(5, 1, path_cells[c.blocked_at] % map_width, path_cells[c.blocked_at] / map_width);
        }
        const int32_t target_cell = path_cells[c.want_step];
        EXPECT_EQ(w.u->ap, 40) << c.why << ": nothing paid at the start";
        w.run();
        EXPECT_EQ(w.u->cell, target_cell) << c.why;
        EXPECT_EQ(w.u->ap, c.no_points ? 0 : 40 - cost) << c.why;
        EXPECT_FALSE(w.u->flags & UNIT_ANIMATED) << c.why;
        EXPECT_EQ(busy, 0) << c.why;
        EXPECT_EQ(go_to_frame_end, 1) << c.why;
        EXPECT_EQ(strip_unit, -1) << c.why;
    }
}

TEST(MoveAction, EscStopsTheMoveAtTheNextCellButNotBeforeItStarts) {
    FiveSteps w;
    // Facing north gives a pass in which the move is under way but the unit has not left its cell.
    // The second Esc falls there: the step is still finished, and only path_costs[1] is paid.
    w.u->facing = w.u->turret_facing = FACING_N; // the first step turns first: two calls
    key_set_pressed(KEYN_ESC);                   // pressed before the move: cleared at its start
    w.pass();
    EXPECT_EQ(move_anim_state, uint32_t{MOVE_TURN});
    key_set_pressed(KEYN_ESC);
    w.run();
    EXPECT_EQ(w.u->cell, path_cells[1]);
    EXPECT_EQ(w.u->ap, 40 - path_costs[1]);
}

TEST(MoveAction, AStepIntoTheOtherSidesSightHandsOverToItsShooters) {
    struct Case {
        const char* why;
        int32_t shooters;
        bool seen_before;
        bool hands_over;
    } cases[] = {
        {"seen from the third cell on, two shooters", 2, false, true},
        {"seen, but nobody can fire", 0, false, false},
        {"seen all along: no new sighting", 2, true, false},
    };
    // The hook's lambda captures nothing, so static variables carry the values in and out; they
    // outlive a row and are set again for each.
    static int32_t listed;
    static int32_t asked_for;
    for (const Case& c : cases) {
        FiveSteps w;
        listed = c.shooters;
        asked_for = -1;
        battle_ai.ai_list_reaction_shooters = [](int32_t mover, uint8_t* list) -> int32_t {
            asked_for = mover;
            for (int i = 0; i < listed; ++i) list[i] = static_cast<uint8_t>(70 + i);
            return listed;
        };
        // Marks from entry 2 on make the second step a new sighting. Marks from entry 0 on mean
        // the unit was seen before it moved, so the shooters are not even asked for and asked_for
        // stays -1.
        for (int i = c.seen_before ? 0 : 2; i <= 5; ++i) map_cells[path_cells[i]].seen_enemy = 1;
        w.run();
        EXPECT_EQ(w.u->cell, path_cells[c.hands_over ? 2 : 5]) << c.why;
        EXPECT_EQ(battle_phase, c.hands_over ? 1u : 0u) << c.why;
        EXPECT_EQ(leave_player_loop, c.hands_over ? 1 : 0) << c.why;
        EXPECT_EQ(asked_for, c.seen_before ? -1 : 0) << c.why;
        EXPECT_EQ(w.u->seen_by_enemy, c.seen_before ? 0 : 2) << c.why;
        if (c.hands_over) {
            EXPECT_EQ(reaction_fire_count, 2u) << c.why;
            EXPECT_EQ(reaction_fire_target, 0u) << c.why;
            EXPECT_EQ(w.u->ap, 40 - path_costs[2]) << c.why << ": the move does not resume";
        }
        EXPECT_EQ(ai_seen_units[0].cell, w.u->cell) << c.why << ": the other side remembers where";
        EXPECT_EQ(ai_seen_units[0].turns_left, 10) << c.why;
        EXPECT_TRUE(w.u->flags & UNIT_SPOTTED) << c.why;
        EXPECT_EQ(player_spotted, 1) << c.why;
        player_spotted = 0;
    }
}

TEST(MoveAction, ATutorialStepWaitingForTheUnitStopsItOnTheSquare) {
    FiveSteps w;
    battle_tutorial_active = battle_tutorial_pending = 1;
    battle_tutorial_step = 4;
    battle_tutorial_command = TutorialCommand{};
    battle_tutorial_command.kind = TUTORIAL_UNIT_TO_SQUARE;
    battle_tutorial_command.unit = 0;
    // The square is entry 3 of five, so reaching it has to cut the move short as well as take the
    // tutorial from step 4 to 5.
    battle_tutorial_command.square = path_cells[3];
    w.run();
    EXPECT_EQ(w.u->cell, path_cells[3]);
    EXPECT_EQ(battle_tutorial_step, 5u);
    EXPECT_EQ(battle_tutorial_pending, 0u);
    battle_tutorial_active = 0;
}

TEST(MoveAction, APortalMoveTurnsToFacing10PlaysItsFramesAndPaysTheFirstCost) {
    ActionWorld w;
    BattleUnit& u = portal_unit(w, 3);
    u.facing = u.turret_facing = FACING_N;
    ASSERT_GE(w.start_move(0, 6, 14), 1);
    ASSERT_EQ(portal_move_state, 1u);
    ASSERT_EQ(move_anim_state, 0u);
    // A portal unit's path has one step: the destination.
    const int32_t cost = path_costs[1], from = w.cell(4, 10), to = path_cells[1];
    EXPECT_EQ(to, w.cell(6, 14));
    w.run();
    EXPECT_EQ(u.facing, PORTAL_FACING) << "out of view: both facings at once";
    EXPECT_EQ(u.turret_facing, PORTAL_FACING);
    EXPECT_EQ(u.cell, to);
    // ground_unit holds slot plus one: 1 is unit 0, and 0 an empty cell. The jump has to clear the
    // old cell as well as fill the new one.
    EXPECT_EQ(map_cells[to].ground_unit, 1);
    EXPECT_EQ(map_cells[from].ground_unit, 0);
    EXPECT_EQ(u.ap, 40 - cost);
    EXPECT_EQ(slow_countdowns[1], 5);
    const std::vector<std::string> want = {"named 0 PORTA 0", "named 0 PORTA 1", "named 0 PORTA 2",
                                           "named 0 PORTA 2", "named 0 PORTA 1", "named 0 PORTA 0"};
    EXPECT_EQ(ActionWorld::calls, want) << "the animation plays off screen too, forward then back";
}

// At the jump the unit stands on its new cell before the cell animations of the
// view are drawn, inside the redraw: after the slots' backgrounds are put back,
// before they are saved again.
TEST(MoveAction, APortalJumpDrawsTheCellAnimationsOfTheViewInsideItsRedraw) {
    ActionWorld w;
    BattleUnit& u = portal_unit(w, 2);
    u.facing = u.turret_facing = PORTAL_FACING;
    BattleViewEntries& e = battle_view;
    e.render_erase_units = [] { ActionWorld::calls.push_back("erase units"); };
    e.render_restore_anim_slots = [] { ActionWorld::calls.push_back("restore slots"); };
    e.render_save_anim_slots_bg = [] { ActionWorld::calls.push_back("save slots"); };
    // The unit's cell is read at the moment of the draw, so the logged text shows whether it had
    // already been moved.
    e.render_draw_cell_anims = [](int32_t oc, int32_t orow) {
        ActionWorld::calls.push_back("cell anims " + std::to_string(oc) + " " + std::to_string(orow) +
                                     " at " + std::to_string(battle_units[0].cell));
    };
    ASSERT_GE(w.start_move(0, 6, 14), 1);
    view_origin_col = 2;
    view_origin_row = 6;
    const int32_t to = path_cells[1];
    w.run();
    ASSERT_EQ(u.cell, to);
    const std::vector<std::string>& c = ActionWorld::calls;
    const std::string drawn = "cell anims 2 6 at " + std::to_string(to);
    ASSERT_EQ(std::count(c.begin(), c.end(), drawn), 1) << "once, at the jump, at the view's origin";
    const size_t k = size_t(std::find(c.begin(), c.end(), drawn) - c.begin());
    ASSERT_GT(k, 0u);
    ASSERT_LT(k + 1, c.size());
    EXPECT_EQ(c[k - 1], "restore slots");
    EXPECT_EQ(c[k + 1], "save slots");
    // With two frames the forward run ends on frame 1, and the search finds that first one. The
    // way back ends on frame 0, so exactly one frame 0 has to follow the jump.
    const auto forward_end = std::find(c.begin(), c.end(), "named 0 PORTA 1");
    EXPECT_LT(forward_end - c.begin(), std::ptrdiff_t(k)) << "after the animation's forward frames";
    EXPECT_EQ(std::count(c.begin() + std::ptrdiff_t(k), c.end(), "named 0 PORTA 0"), 1)
        << "before it runs back";
}

TEST(MoveAction, APathOfNoStepsStartsNothing) {
    ActionWorld w;
    w.f.type(1);
    BattleUnit& u = w.unit(0, 1, 4, 10);
    EXPECT_EQ(w.start_move(0, 4, 10), 0);
    EXPECT_EQ(move_anim_state, 0u);
    EXPECT_FALSE(u.flags & UNIT_ANIMATED);
}

TEST(MoveAction, AMoveThatSightsTheOtherSideStopsShowsItAndSoundsTheContact) {
    static std::vector<std::string> played;
    played.clear();
    ActionWorld w;
    w.f.map(40, 80);
    view_geometry.view_cols = 11;
    view_geometry.view_rows = 30;
    std::snprintf(h_sound_names[4][2], sizeof h_sound_names[4][2], "CONTACT4");
    UnitType& t = w.f.type(1);
    t.ap_max = 40;
    t.sound_h = 4;
    w.f.type(2);
    BattleUnit& u = w.unit(0, 1, 10, 20);
    u.facing = u.turret_facing = FACING_S;
    BattleUnit& e = w.unit(60, 2, 10, 37);
    // This first scan sets down what is already seen, so the enemy 17 rows away counts as a new
    // contact once the move brings it into sight.
    los_scan_window(0, u.sight, 1, SCAN_SIGHT);
    los_commit_visibility();
    ASSERT_FALSE(e.flags & UNIT_VISIBLE) << "out of sight at the start";
    combat_sounds.sound_play = [](const char* name) { played.push_back(name); };
    ASSERT_EQ(w.start_move(0, 10, 34), 7);
    w.run();
    combat_sounds = combat_sounds_defaults();
    EXPECT_NE(u.cell, path_cells[7]) << "the move stopped when the unit came into view";
    EXPECT_TRUE(e.flags & UNIT_VISIBLE);
    // Copies are passed because the call overwrites them: the cell goes in, and the view origin
    // that centres it comes out.
    int32_t col = e.col, row = e.row;
    view_centre_on_cell(&col, &row);
    EXPECT_EQ(view_origin_col, col);
    EXPECT_EQ(view_origin_row, row);
    EXPECT_EQ(played, std::vector<std::string>{"CONTACT4"});
}

// A portal path has no cell between start and destination, so there is nowhere to stop on the way
// and the reaction fire waits for the finished jump. The type has no animation here, so the
// hand-over does not depend on frames.
TEST(MoveAction, APortalMoveIntoTheOtherSidesSightHandsOverAfterItEnds) {
    ActionWorld w;
    BattleUnit& u = portal_unit(w, 0);
    ASSERT_GE(w.start_move(0, 6, 14), 1);
    map_cells[w.cell(6, 14)].seen_enemy = 1;
    battle_ai.ai_list_reaction_shooters = [](int32_t, uint8_t* list) -> int32_t {
        list[0] = 75;
        return 1;
    };
    w.run();
    EXPECT_EQ(u.cell, w.cell(6, 14)) << "the jump is made whole";
    EXPECT_EQ(battle_phase, 1u);
    EXPECT_EQ(reaction_fire_target, 0u);
    EXPECT_EQ(leave_player_loop, 1);
    EXPECT_EQ(u.seen_by_enemy, 2);
}

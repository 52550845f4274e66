// The hierarchy, research and production screens end to end, reached by their keys
// from a new game's big map: units and an officer placed on a company, a research
// chosen and finished by the turns, production split between research and money.
#include "tests/e2e/strategic_steps.h"

using e2e::BOX_OPEN_MS;
using e2e::BOX_UP_MS;
using e2e::FRAME_AFTER_NEW_GAME_MS;
using e2e::Game;
using e2e::SCREEN_MS;

namespace {

// The big map's list: the row below All and None, where the first listed officer is.
constexpr tvtest::MenuPoint OFFICER_ROW = {460, 53};

// A new game holds territory 1, which yields 20 a turn: a right click on raise puts
// 20 / 3 = 6 points into research, and 20 - 18 = 2 stay money, in the panel and in
// the status box alike.
TEST(ArmyScreens, ProductionIsSplitByTheRaiseButton) {
    Game g;
    REQUIRE_INSTALLED(g);
    tvtest::MenuScript m(true);
    m.new_game(1).wait(FRAME_AFTER_NEW_GAME_MS).key("F8").line("move 40 300");
    m.wait(SCREEN_MS).picture("production");
    m.click({238, 430}, "right").wait(300).picture("raised");
    m.click({238, 430}).wait(300); // no further than 6
    m.line("key down ESC").wait(50).line("key up ESC");
    e2e::run_cleanly(g, m);
    e2e::expect_references(g, {{"production", "production.png"}, {"raised", "production_raised.png"}});
}

// Research points from the production screen (6 a turn), Field Drill (18 points)
// chosen on the research screen: the third end of turn finishes it, and the list
// is built again without it.
TEST(ArmyScreens, ResearchIsChosenAndFinishedByTheTurns) {
    Game g;
    REQUIRE_INSTALLED(g);
    tvtest::MenuScript m(true);
    m.new_game(1).wait(FRAME_AFTER_NEW_GAME_MS).key("F8").wait(SCREEN_MS);
    m.click({238, 430}, "right").key("F6").line("move 40 300");
    m.wait(SCREEN_MS).picture("research");
    m.click({470, 29}).picture("focused"); // Field Drill, the second row
    m.click({304 + 35, 436 + 14}).line("move 40 300").wait(300).picture("chosen");
    for (int k = 1; k <= 3; ++k) {
        m.line("key down ENTER").wait(50).line("key up ENTER").wait(BOX_UP_MS);
        if (k == 3) m.picture("finished");
        for (int i = 0; i < 4; ++i) m.wait(BOX_OPEN_MS).key("SPACE"); // the turn's boxes, one by one
    }
    m.wait(300).picture("after");
    e2e::run_cleanly(g, m);
    e2e::expect_references(g, {{"research", "research.png"},
                               {"chosen", "research_chosen.png"},
                               {"finished", "research_finished.png"},
                               {"after", "research_after.png"}});
}

// A new game's army on the hierarchy: three units on the first company's places,
// Edda Marrow on its command, and the first of them chosen as the unit she rides.
// Then the company is in good order and its markers show.
TEST(ArmyScreens, UnitsAndAnOfficerArePlacedOnACompany) {
    Game g;
    REQUIRE_INSTALLED(g);
    tvtest::MenuScript m(true);
    m.new_game(1).wait(FRAME_AFTER_NEW_GAME_MS).key("F3").line("move 300 460");
    m.wait(SCREEN_MS).picture("hierarchy");
    auto row = [](int k) { return tvtest::MenuPoint{470, 17 + 12 * k}; };
    auto place = [](int i) { return tvtest::MenuPoint{60, 33 + 23 * i + 12 * (i / 4)}; };
    for (int i = 0; i < 3; ++i) m.click(row(1 + i)).click(place(i));
    m.click(row(9)).click({200, 59});       // the officer on the first company
    m.click({200, 76}).picture("choosing"); // line 2: her unit is chosen next
    m.click(place(0)).line("move 300 460").wait(300).picture("placed");
    m.click({323 + 35, 440 + 14}).line("move 300 460").wait(300).picture("second_half");
    m.key("F2").wait(SCREEN_MS).key("F3").line("move 300 460").wait(SCREEN_MS).picture("again");
    // Back on the big map her row is listed under the command staff, disabled until
    // an attack is chosen. Brackenfold chosen, a click on her row chooses the three
    // units of her company; with her unit among them the company's command is
    // active, and each of its rows shows the company icon.
    m.key("F2").wait(SCREEN_MS).line("move 200 288").wait(300).picture("army_list");
    m.click({133, 97}).click(OFFICER_ROW).line("move 200 288").wait(300).picture("company");
    e2e::run_cleanly(g, m);
    e2e::expect_references(g, {{"hierarchy", "hierarchy.png"},
                               {"choosing", "hierarchy_choosing.png"},
                               {"placed", "hierarchy_placed.png"},
                               {"again", "hierarchy_again.png"},
                               {"army_list", "hierarchy_army_list.png"},
                               {"company", "hierarchy_company.png"}});
}

} // namespace

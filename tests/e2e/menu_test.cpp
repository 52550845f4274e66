// The main menu of the game program, headless, with the bundled data: what it shows
// (compared with the reviewed pictures in tests/e2e/reference/) and where each of its
// paths leads.
#include "tests/support/game_run.h"

using e2e::Campaign;
using e2e::Game;
using e2e::GameResult;
using tvtest::menu_choice;
using tvtest::menu_item;
using tvtest::MenuScript;

namespace {

// A campaign saved in slot n with its title, as the options screen stores one.
void save_in_slot(const Game& g, int n, const std::string& title, const Campaign& c) {
    std::string slot = "SAVE/SAVE000" + std::to_string(n) + "/";
    std::vector<uint8_t> p = e2e::lzw_packed(c.b);
    g.dir.write(slot + "BIG_MAP.SAV", std::string(p.begin(), p.end()));
    g.dir.write(slot + "NAME.SAV", title + std::string(1, '\0'));
}

TEST(MainMenu, ItsItemsLightUnderThePointer) {
    Game g;
    REQUIRE_INSTALLED(g);
    MenuScript s(true);
    s.move(menu_item(3)).wait(200).picture("lit");
    g.script = s.text();
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    e2e::expect_reference(g, "lit", "menu_lit.png");
}

TEST(MainMenu, ANewGameAsksForTheDifficulty) {
    Game g;
    REQUIRE_INSTALLED(g);
    MenuScript s(true);
    s.click(menu_item(0)).move(menu_choice(1)).wait(200).picture("difficulty").click(menu_choice(1));
    g.script = s.text();
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    e2e::expect_reference(g, "difficulty", "difficulty_lit.png");
    EXPECT_EQ(g.trace(), (std::vector<std::string>{})) << "on to the strategic screens";
    Campaign c;
    ASSERT_TRUE(g.read_campaign("BIG_MAP.SAV", c));
    EXPECT_EQ(c.b[e2e::AT_DIFFICULTY], 2) << "hard";
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
}

TEST(MainMenu, TheLoadDialogShowsNamedSlotsAndLoadsOne) {
    Game g;
    REQUIRE_INSTALLED(g);
    Campaign saved(2);
    saved.held(3).mission(1, "M02_01").money(777);
    save_in_slot(g, 3, "Before the ford", saved);
    // A slot with a name and no campaign shows as empty and cannot be chosen.
    g.dir.write("SAVE/SAVE0005/NAME.SAV", std::string("Only a name\0", 12));
    MenuScript s(true);
    s.click(menu_item(2)).move(tvtest::menu_slot(3)).wait(200).picture("load");
    s.click(tvtest::menu_slot(5)).click(tvtest::menu_slot(3));
    g.script = s.text();
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    e2e::expect_reference(g, "load", "load_dialog.png");
    EXPECT_EQ(g.trace(), (std::vector<std::string>{}));
    EXPECT_EQ(g.dir.read("SAVE/WORKDIR/NAME.SAV"), std::string("Before the ford\0", 16))
        << "the slot's files";
    Campaign c;
    ASSERT_TRUE(g.read_campaign("BIG_MAP.SAV", c));
    EXPECT_EQ(c.money(), 777) << "the loaded campaign, saved again on the way back to the menu";
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
}

TEST(MainMenu, AWonTutorialIsTickedInTheTutorialDialog) {
    Game g;
    REQUIRE_INSTALLED(g);
    g.env = "TARNVALE_BATTLE=1";
    // Tutorial 1, won; back in the menu, the tutorial dialog again.
    MenuScript s(true);
    s.tutorial(1).wait(12000).click(menu_item(3)).move({600, 450}).wait(200).picture("tutorials").key("ESC");
    g.script = s.text();
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(g.trace(), (std::vector<std::string>{"battle TUT01 1"}));
    EXPECT_NE(g.config().find("TutorialsDone(1)"), std::string::npos) << g.config();
    e2e::expect_reference(g, "tutorials", "tutorial_won.png");
}

TEST(MainMenu, CreditsThenExitEndTheProgram) {
    Game g;
    REQUIRE_INSTALLED(g);
    // Three credit pictures of 440 ticks (5.1 s) each with their fades, then the menu again.
    MenuScript s(true);
    s.credits().wait(22000).picture("back").exit().wait(9000).picture("gone");
    g.script = s.text();
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    e2e::Picture back;
    ASSERT_TRUE(e2e::read_png(g.pictures.file("back.png"), back));
    EXPECT_GT(e2e::match(back, "MAINMENU"), 0.7) << "the menu after the credits";
    EXPECT_FALSE(std::filesystem::exists(g.pictures.file("gone.png"))) << "exit ended the program";
    EXPECT_TRUE(g.trace().empty());
}

TEST(MainMenu, AltXLeavesTheGame) {
    Game g;
    REQUIRE_INSTALLED(g);
    MenuScript s(true);
    s.alt_x().wait(9000).picture("gone");
    g.script = s.text();
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(std::filesystem::exists(g.pictures.file("gone.png"))) << "Alt+X ended the program";
    EXPECT_TRUE(g.dir.exists("TARNVALE.CFG")) << "in order";
}

} // namespace

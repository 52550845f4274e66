// The strategic options screen end to end: a new game's options (F10), a save in
// the first slot under the date's name, back to the main menu, and the slot loaded
// there again.
#include "tests/support/game_run.h"

#include <cstring>

using e2e::Campaign;
using e2e::Game;
using e2e::GameResult;

namespace {

// After the menu's new game: the level's movie and talking head, then the frame.
constexpr int FRAME_AFTER_NEW_GAME_MS = 5000;
// A screen change fades out and in; a box takes a key once it stands.
constexpr int SCREEN_MS = 1500;
constexpr int BOX_READY_MS = 2000;
// The menu again after the campaign is left: the fade out, the save, the menu's fade in.
constexpr int MENU_AGAIN_MS = 3000;

constexpr tvtest::MenuPoint SAVE_FIRST_SLOT = {489 + 35, 22 + 14};
constexpr tvtest::MenuPoint LOAD_FIRST_SLOT = {22 + 35, 22 + 14};
constexpr tvtest::MenuPoint BACK_BUTTON = {346 + 35, 439 + 14};
constexpr tvtest::MenuPoint RESTING = {3, 476}; // where no quick help waits

TEST(Options, ASaveUnderTheDatesNameIsLoadedAgainFromTheMenu) {
    Game g;
    REQUIRE_INSTALLED(g);
    tvtest::MenuScript m(true);
    m.new_game(1).wait(FRAME_AFTER_NEW_GAME_MS).move(RESTING);
    m.key("F10").wait(SCREEN_MS).picture("options");
    // The name left empty: the date of the run's clock.
    m.click(SAVE_FIRST_SLOT).key("ENTER").wait(BOX_READY_MS).key("SPACE");
    m.click(BACK_BUTTON).wait(BOX_READY_MS).key("Y").wait(MENU_AGAIN_MS);
    m.load(0).wait(FRAME_AFTER_NEW_GAME_MS).move(RESTING);
    m.key("F10").wait(SCREEN_MS).picture("options_loaded");
    g.script = m.text();
    GameResult r = g.run("--local-time 2026-03-05T09:07");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
    e2e::expect_reference(g, "options", "options_new_game.png");
    e2e::expect_reference(g, "options_loaded", "options_saved_slot.png");
    EXPECT_EQ(g.dir.read("SAVE/SAVE0000/NAME.SAV"), std::string("\x01March 5 - 9:07\0", 16));
    // The slot holds the new game's campaign, as the work directory does after the load.
    std::string slot = g.dir.read("SAVE/SAVE0000/BIG_MAP.SAV");
    std::vector<uint8_t> plain(e2e::CAMPAIGN_SIZE + 16);
    int32_t n = lzw_unpack(slot.data(), uint32_t(slot.size()), plain.data(), uint32_t(plain.size()));
    ASSERT_EQ(n, int32_t(e2e::CAMPAIGN_SIZE));
    Campaign saved;
    std::memcpy(saved.b.data(), plain.data(), e2e::CAMPAIGN_SIZE);
    EXPECT_EQ(saved.money(), 100);
    EXPECT_TRUE(saved.is_held(1));
    Campaign now;
    ASSERT_TRUE(g.read_campaign("BIG_MAP.SAV", now));
    EXPECT_EQ(now.b, saved.b) << "the loaded game, saved again at the end, is the one saved";
}

// A turn ended after the save, then the slot loaded on the options screen: the game
// starts again from the slot, at the turn it was saved in.
TEST(Options, ALoadOnTheScreenTakesTheGameBackToTheSavedTurn) {
    Game g;
    REQUIRE_INSTALLED(g);
    tvtest::MenuScript m(true);
    m.new_game(1).wait(FRAME_AFTER_NEW_GAME_MS).move(RESTING);
    m.key("F10").wait(SCREEN_MS);
    m.click(SAVE_FIRST_SLOT).key("ENTER").wait(BOX_READY_MS).key("SPACE").move(RESTING);
    // Enter ends the turn: Yes to the unused research points, then the turn's boxes.
    m.key("ENTER").wait(BOX_READY_MS).key("Y");
    for (int i = 0; i < 6; ++i) m.wait(450).key("SPACE");
    m.click(LOAD_FIRST_SLOT).wait(BOX_READY_MS).key("Y").wait(FRAME_AFTER_NEW_GAME_MS);
    g.script = m.text(); // the script's end closes the window: the campaign is saved
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
    Campaign now;
    ASSERT_TRUE(g.read_campaign("BIG_MAP.SAV", now));
    uint16_t turn;
    std::memcpy(&turn, &now.b[e2e::AT_LEVEL + 1], 2);
    EXPECT_EQ(turn, 0) << "the turn of the save, not the one ended after it";
    EXPECT_EQ(now.money(), 100);
}

} // namespace

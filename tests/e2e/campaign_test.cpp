// The campaign through the program flow: resuming a battle, tutorials, the
// results of a mission, game over and the end of the campaign.
#include "tests/support/game_run.h"

#include <cstring>
#include <functional>
#include <map>

using e2e::Campaign;
using e2e::Game;
using e2e::GameResult;

namespace {

// The 14 counters take 56 bytes from here, 20737 to 20792. The offset is odd, so the tests copy
// each counter with memcpy; reading it through an int32_t pointer would be a misaligned access.
constexpr size_t AT_STATISTICS = 20737; // of the campaign state

// Level 2 with territory 3 held (so that the campaign goes on) and the mission
// M02_01 in territory 1.
Campaign level2() {
    Campaign c(2);
    // The money checks below are worked out from this 500: a prize of 70 makes 570, one of 25
    // makes 525 and a penalty of 30 leaves 470. Changing it breaks the checks that spell out the
    // sum.
    c.held(3).mission(1, "M02_01").mission(3, "M02_03").money(500);
    return c;
}

// A battle interrupted in the work directory, resumed at the start and answered:
// what the program does next and what the campaign holds after it.
struct Scenario {
    const char* what;
    Campaign start;
    std::vector<uint8_t> mission;                               // MISSION.CNT
    // Comma-separated, one answer for each time a battle is entered: "4,4,1" serves three entries,
    // and the trace then has three lines.
    const char* battle;                                         // the TARNVALE_BATTLE answers
    bool screens;                                               // the run goes on to the strategic screens
    // Compared whole, so a battle too many, too few or in another order fails the scenario.
    std::vector<std::string> trace;                             // TRACE.TXT
    std::function<void(const Game&, const std::string&)> check; // what the run left
    // Called after the interrupted battle is written and before the program runs. A scenario that
    // leaves it out gets nullptr, which the loop tests before calling.
    std::function<void(Game&)> prepare = nullptr;               // beside the four pieces
};

// The campaign the run wrote; what names the scenario in a failure.
Campaign written(const Game& g, const std::string& what) {
    Campaign c;
    // An EXPECT, because an ASSERT cannot be used in a function that returns a value. If the
    // campaign can't be read, the caller goes on with a default one, and its own checks may then
    // fail as well.
    EXPECT_TRUE(g.read_campaign("BIG_MAP.SAV", c)) << what;
    return c;
}

// The record's winning prize stays 70 money and 5 prestige, while the lost branch gets its own
// 16-bit values at bytes 126 and 128. As the two branches differ, paying the wrong one shows: a
// loss must leave 500 - 30 = 470 money, not 570.
std::vector<uint8_t> lost_with_penalty() {
    std::vector<uint8_t> m = e2e::mission_record("M02_01", "none", "none", 70, 5);
    const int16_t bad_prestige = 4, bad_money = -30;
    std::memcpy(&m[126], &bad_prestige, 2);
    std::memcpy(&m[128], &bad_money, 2);
    return m;
}

// Level 3 ends with territory 1: army slot 0 active and damaged, slot 1 granted for
// the level, and every campaign counter set.
Campaign end_of_level_3() {
    Campaign c(3);
    // Territory 3 is held and has a reserve of 40; territory 7 has 99 but is not held. The level's
    // end must therefore bring 100 + 40 = 140 money, and counting every reserve would give 239.
    c.held(3).mission(1, "M02_01").end_territory(1).reserve(3, 40).reserve(7, 99).money(100);
    c.b[e2e::AT_LEVEL + 1] = 9; // turn
    uint8_t* a0 = &c.b[e2e::AT_ARMY];
    // Army slots are 66 bytes apart, so the same field of slot 1 lies 66 bytes after that of slot
    // 0.
    uint8_t* a1 = a0 + 66;
    a0[30] = 1;      // type 1
    a0[38] = 0x0001; // active
    // As low as a living unit can be told from a repaired one: the check after the level asks for
    // more than 1.
    a0[42] = 1;      // strength
    a1[30] = 1;
    a1[38] = 0x0002; // granted
    // The campaign statistics: 14 counters of 4 bytes, 1000 + i in counter i.
    for (int i = 0; i < 14; ++i) {
        // Each counter gets a value of its own, so a counter moved to another place is noticed as
        // well as one that is cleared or kept by mistake.
        int32_t v = 1000 + i;
        std::memcpy(&c.b[AT_STATISTICS + 4 * size_t(i)], &v, 4);
    }
    return c;
}

// Works on its own copy and returns it, which lets a table entry start from level2() with one more
// territory held. The lost-mission scenarios need territory 1 held at first, or its loss would
// prove nothing.
Campaign held_too(Campaign c, int t) {
    c.held(t);
    return c;
}

// Territory 1, where the mission is fought, is held in both forms. Without territory 3 its loss
// leaves the player no land; with it, land remains, so the game over after answer 3 must come from
// the answer itself.
Campaign last_territory(bool with_3) {
    Campaign c(2);
    c.mission(1, "M02_01").held(1);
    if (with_3) c.held(3);
    return c;
}

// The resumed battle's answer; the strategic screens after it ask no placeholder.
std::vector<std::string> then_screens(const char* battle) {
    // Makes a single trace line, so it suits a single answer. The scenario answered "4,4,1" spells
    // out its three lines instead.
    return {std::string("battle M02_01 ") + battle};
}

// Runs each row of the table in a game directory of its own: write the interrupted battle,
// prepare, run with the row's answers, then compare the exit code, the trace and what the row's
// check finds in the work directory.
TEST(Campaign, AResumedBattleEndsAsItsAnswerSays) {
    const Scenario scenarios[] = {
        {"all four pieces: the menu is skipped once and the battle resumed; won with no follow-up, "
         "the territory is held",
         level2(), e2e::mission_record("M02_01", "none", "none", 70, 5), "1", true, then_screens("1"),
         [](const Game& g, const std::string& what) {
             Campaign c = written(g, what);
             EXPECT_TRUE(c.is_held(1)) << what;
             EXPECT_EQ(c.money(), 570) << what;
             EXPECT_EQ(c.prestige(), 5) << what;
             // The four pieces are what makes the program resume a battle at its start. If they
             // outlived the result, the finished battle could be entered and scored again.
             for (const char* f : {"MISSION.CNT", "RET_DATA.CNT", "MAP.CNT", "BIG_MAP.CNT"})
                 EXPECT_FALSE(g.dir.exists(g.work(f))) << what << f;
             EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << what << g.dir.read("TARNVALE.ERR");
         }},
        {"a won mission with a follow-up leaves the territory to the next mission", level2(),
         e2e::mission_record("M02_01", "M02_09", "none", 25, 0), "1", true, then_screens("1"),
         [](const Game& g, const std::string& what) {
             Campaign c = written(g, what);
             EXPECT_FALSE(c.is_held(1)) << what;
             EXPECT_EQ(c.mission_of(1), "M02_09") << what;
             // The prize is paid although the territory is not yet won: 500 + 25.
             EXPECT_EQ(c.money(), 525) << what;
         }},
        {"a lost mission with no follow-up gives up the territory", held_too(level2(), 1),
         e2e::mission_record("M02_01", "none", "none"), "0", true, then_screens("0"),
         [](const Game& g, const std::string& what) {
             Campaign c = written(g, what);
             EXPECT_FALSE(c.is_held(1)) << what;
             EXPECT_TRUE(c.is_held(3)) << what;
             // With no follow-up in the lost branch, the territory keeps the mission just lost, so
             // it can be fought there again.
             EXPECT_EQ(c.mission_of(1), "M02_01") << what;
         }},
        {"a lost mission with a follow-up gives up the territory to it", held_too(level2(), 1),
         e2e::mission_record("M02_01", "none", "M02_02B"), "0", true, then_screens("0"),
         [](const Game& g, const std::string& what) {
             Campaign c = written(g, what);
             EXPECT_FALSE(c.is_held(1)) << what;
             EXPECT_TRUE(c.is_held(3)) << what;
             EXPECT_EQ(c.mission_of(1), "M02_02B") << what;
         }},
        {"a lost mission takes the lost branch's penalty from money and prestige", level2(),
         lost_with_penalty(), "0", true, then_screens("0"),
         [](const Game& g, const std::string& what) {
             Campaign c = written(g, what);
             EXPECT_EQ(c.money(), level2().money() - 30) << what << ": a negative value is a penalty";
             EXPECT_EQ(c.prestige(), level2().prestige() + 4) << what;
         }},
        {"losing the last territory is game over",
         last_territory(false),
         e2e::mission_record("M02_01"),
         "0",
         false,
         {"battle M02_01 0"},
         [](const Game& g, const std::string& what) {
             // No campaign is read here, unlike in the rows that play on: game over leaves no file
             // in the work directory to read it from.
             EXPECT_EQ(g.work_file_count(), 0u) << what << ": the work directory is emptied";
         }},
        {"a lost unit that was the last one is game over",
         last_territory(true),
         e2e::mission_record("M02_01"),
         "3",
         false,
         {"battle M02_01 3"},
         [](const Game& g, const std::string& what) {
             EXPECT_EQ(g.work_file_count(), 0u) << what << ": the work directory is emptied";
         }},
        {"the end of another level goes on to the next with the army mended", end_of_level_3(),
         e2e::mission_record("M02_01"), "1", true, then_screens("1"),
         [](const Game& g, const std::string& what) {
             Campaign c = written(g, what);
             EXPECT_EQ(c.money(), 140) << what << ": the reserves of the held territories";
             EXPECT_EQ(c.b[e2e::AT_LEVEL + 1], 0) << what << ": turn";
             const uint8_t* b0 = &c.b[e2e::AT_ARMY];
             // The active flag must survive the level's end while slot 1, which had just the
             // granted flag, is cleared to 0.
             EXPECT_EQ(b0[38], 0x01) << what;
             // The full strength comes from the unit type's data, so the check asks for more than
             // the 1 it started with and doesn't pin a number.
             EXPECT_GT(b0[42], 1) << what << ": repaired to the type's strength";
             EXPECT_EQ(b0[66 + 38], 0) << what << ": the granted unit is gone";
             // The first seven counters cover the campaign, the last seven (7 to 13) the level.
             for (int i = 0; i < 14; ++i) {
                 int32_t v = 0;
                 std::memcpy(&v, &c.b[AT_STATISTICS + 4 * size_t(i)], 4);
                 // Counter 6 must still hold 1006, and counter 7 must have gone from 1007 to 0.
                 EXPECT_EQ(v, i < 7 ? 1000 + i : 0) << what << ", counter " << i;
             }
         },
         // A level the data holds, with nothing in it.
         [](Game& g) { g.add_common_entry("LEVEL_03.DEF", "LevelInit {\n}\n"); }},
        {"result 4 enters the battle again at once",
         level2(),
         e2e::mission_record("M02_01"),
         "4,4,1",
         true,
         {"battle M02_01 4", "battle M02_01 4", "battle M02_01 1"},
         [](const Game&, const std::string&) {}},
    };
    for (const Scenario& s : scenarios) {
        Game g;
        REQUIRE_INSTALLED(g);
        g.write_interrupted_battle(s.start, s.mission);
        // After the four pieces are in place, so that a scenario can add to them; the level-end
        // row adds the definition of level 3, the level it moves on to.
        if (s.prepare) s.prepare(g);
        g.env = "TARNVALE_BATTLE=" + std::string(s.battle);
        GameResult r = g.run();
        EXPECT_EQ(r.code, 0) << s.what << r.out;
        EXPECT_EQ(g.trace(), s.trace) << s.what;
        s.check(g, s.what);
    }
}

// Four runs, each with another piece taken away. An incomplete set must not start a battle, and
// the pieces that remain must not be left to be completed or resumed later.
TEST(Campaign, ThreeFilesOfABattleShowTheMenuAndAreDeletedOnEnteringTheCampaign) {
    const char* const files[] = {"MISSION.CNT", "RET_DATA.CNT", "MAP.CNT", "BIG_MAP.CNT"};
    for (const char* missing : files) {
        Game g;
        REQUIRE_INSTALLED(g);
        g.write_interrupted_battle(level2(), e2e::mission_record("M02_01"));
        std::filesystem::remove(g.dir.file(g.work(missing)));
        // The saved campaign is not one of the four pieces. The last check requires that it is
        // still there after they are deleted.
        g.write_work("BIG_MAP.SAV", level2().b);
        g.script = tvtest::MenuScript(false).continue_game().text();
        GameResult r = g.run();
        EXPECT_EQ(r.code, 0) << missing << r.out;
        EXPECT_EQ(g.trace(), (std::vector<std::string>{})) << "without " << missing;
        for (const char* f : files) EXPECT_FALSE(g.dir.exists(g.work(f))) << f << " without " << missing;
        EXPECT_TRUE(g.dir.exists(g.work("BIG_MAP.SAV")));
    }
}

TEST(Campaign, TutorialsPlayTheirMissionAndChangeNoCampaign) {
    struct Case {
        const char* battle;
        const char* done;
    };
    // Won, lost, entered again and then won, and a mission that can't be loaded. The last counts
    // as not done, like a loss.
    for (const Case& k : {Case{"1", "TutorialsDone(1)"}, Case{"0", "TutorialsDone(0)"},
                          Case{"4,1", "TutorialsDone(1)"}, Case{"-1", "TutorialsDone(0)"}}) {
        Game g;
        REQUIRE_INSTALLED(g);
        Campaign saved = level2();
        g.write_work("BIG_MAP.SAV", saved.b);
        g.env = std::string("TARNVALE_BATTLE=") + k.battle;
        g.script = tvtest::MenuScript(false).tutorial(1).text();
        GameResult r = g.run();
        EXPECT_EQ(r.code, 0) << k.battle << r.out;
        // Takes the first character of the answers, which is right for "1" and "0". For "-1" that
        // would be a bare minus sign and for "4,1" just the first of two battles, so the next two
        // lines replace it.
        std::vector<std::string> want = {"battle TUT01 " + std::string(k.battle, 1)};
        if (std::string(k.battle) == "-1") want[0] = "battle TUT01 -1";
        if (std::string(k.battle) == "4,1") want = {"battle TUT01 4", "battle TUT01 1"};
        EXPECT_EQ(g.trace(), want) << k.battle;
        EXPECT_NE(g.config().find(k.done), std::string::npos) << k.battle << g.config();
        EXPECT_FALSE(g.dir.exists(g.work("BIG_MAP.SAV")))
            << "the menu empties the work directory for a tutorial, which writes no campaign";
        // The same answer of -1 in a campaign battle ends the program with this message; after a
        // tutorial it must not appear.
        EXPECT_EQ(r.out.find("Error loading mission"), std::string::npos) << k.battle;
    }
}

TEST(Campaign, WinningTheEndTerritoryOfLevel2CompletesTheCampaign) {
    Game g;
    REQUIRE_INSTALLED(g);
    Campaign start = level2();
    // The interrupted battle is fought in territory 1, so making it the end territory turns this
    // win into the end of the level.
    start.end_territory(1);
    g.write_interrupted_battle(start, e2e::mission_record("M02_01"));
    g.write_work("BIG_MAP.SAV", start.b);
    g.env = "TARNVALE_BATTLE=1";
    g.script.clear();
    // Takes 145 pictures, one each 250 ms from 4 s to 40 s, named by their time so that the loop
    // below can find them. A credit picture stands for about 5 s, long enough to be caught many
    // times.
    for (int t = 4000; t <= 40000; t += 250)
        g.script += "at " + std::to_string(t) + "\npicture p" + std::to_string(t) + "\n";
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(g.trace(), (std::vector<std::string>{"battle M02_01 1"})) << "no menu after it";
    EXPECT_EQ(g.work_file_count(), 0u);
    std::vector<int> seen;
    for (int t = 4000; t <= 40000; t += 250) {
        e2e::Picture pic;
        // The program may end before the last times in the script, and those pictures are then
        // never written; they are passed over.
        if (!e2e::read_png(g.pictures.file("p" + std::to_string(t) + ".png"), pic)) continue;
        for (int k = 0; k < 3; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "CRED_%02d", k + 1);
            // Only an exact match counts, which leaves out the frames of a fade. Repeats in a row
            // are stored once, so 0, 0, 1, 1, 2 becomes 0, 1, 2, while a picture that came back
            // later would be stored again and fail the check.
            if (e2e::match(pic, name) == 1.0 && (seen.empty() || seen.back() != k)) seen.push_back(k);
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2})) << "the three credit pictures in order";
}

// After the menu's continue: the big map faded in.
constexpr int BIG_MAP_AFTER_CONTINUE_MS = 5000;

// Level 2 with territory 3 held beside Harrow (5), whose mission is M02_05, and one
// unit to send there.
Campaign harrow_open() {
    Campaign c = level2();
    c.mission(5, "M02_05").held(5, false);
    // Neighbours are bit masks with one bit per territory, so 1u << 5 names territory 5. The link
    // is set from both sides.
    c.neighbours(3, 1u << 5).neighbours(5, 1u << 3).rifle_unit();
    return c;
}

// Two runs in the same game directory: the first attacks territory 5 and leaves the battle with
// answer 2, the second starts from the files left there and wins it.
TEST(Campaign, LeavingABattleToTheMenuSavesItAndTheNextEntryResumesIt) {
    Game g;
    REQUIRE_INSTALLED(g);
    g.write_work("BIG_MAP.SAV", harrow_open().b);
    g.env = "TARNVALE_BATTLE=2";
    g.script = tvtest::MenuScript(false).continue_game().wait(BIG_MAP_AFTER_CONTINUE_MS).attack(5).text();
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(g.trace(), (std::vector<std::string>{"battle M02_05 2"}));
    std::vector<uint8_t> ret;
    ASSERT_TRUE(g.read_work("RET_DATA.CNT", ret, 3));
    // The first byte is the state, 2 for a battle left to the menu, and the second is the
    // territory. The resumed run needs it to know which territory the win belongs to.
    EXPECT_EQ(ret, (std::vector<uint8_t>{2, 5, 0}));
    EXPECT_TRUE(g.dir.exists(g.work("BIG_MAP.SAV")));

    // Without this the first run's line could still be in the trace, and the second comparison
    // would not show what the second run did.
    std::filesystem::remove(g.dir.file("TRACE.TXT"));
    g.env = "TARNVALE_BATTLE=1";
    // Makes no menu choice, so the battle can only be entered by being resumed.
    g.script = "wait 100\n";
    r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(g.trace(), (std::vector<std::string>{"battle M02_05 1"})) << g.dir.read("TARNVALE.ERR");
    Campaign c;
    ASSERT_TRUE(g.read_campaign("BIG_MAP.SAV", c));
    EXPECT_TRUE(c.is_held(5)) << "the resumed battle was fought for territory 5";
}

TEST(Campaign, AMissionThatCannotBeLoadedEndsTheProgramInOrder) {
    Game g;
    REQUIRE_INSTALLED(g);
    g.write_interrupted_battle(level2(), e2e::mission_record("M02_01"));
    g.env = "TARNVALE_BATTLE=-1";
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(g.trace(), (std::vector<std::string>{"battle M02_01 -1"}));
    const std::string message =
        "\n\n\nError loading mission !!!! \nYou can see errors in the file tarnvale.err !!!\n\n\n";
    // Must stop the test here: with shorter output the subtraction below would wrap round to a
    // huge position and substr would throw.
    ASSERT_GE(r.out.size(), message.size());
    // Compares the end of the output, so the message has to be the last thing printed.
    EXPECT_EQ(r.out.substr(r.out.size() - message.size()), message);
    EXPECT_TRUE(g.dir.exists("TARNVALE.CFG"));
}

} // namespace

namespace {

TEST(Campaign, ANewHardCampaignStartsAtLevel2WithTheNewGameValues) {
    Game g;
    REQUIRE_INSTALLED(g);
    g.script = tvtest::MenuScript(true).new_game(2).text();
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(g.trace(), (std::vector<std::string>{})) << "no battle before the big map";
    Campaign c;
    ASSERT_TRUE(g.read_campaign("BIG_MAP.SAV", c));
    EXPECT_EQ(c.b[e2e::AT_LEVEL], 2);
    EXPECT_EQ(c.b[e2e::AT_DIFFICULTY], 2) << "the second choice of the difficulty dialog";
    EXPECT_EQ(c.money(), 100);
    EXPECT_EQ(c.b[e2e::AT_PLAYER + 2], 2) << "rank 2";
    EXPECT_EQ(c.prestige(), 50) << "the prestige rank 2 needs (the bundled ranks: 0, 20, 50, 90, ...)";
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
}

} // namespace

namespace {

// The answers are used up in order across the whole run: 2 leaves M02_05 and 1 wins the tutorial.
// If the left battle were resumed instead, the second trace line would name M02_05.
TEST(Campaign, ATutorialAfterALeftBattlePlaysTheTutorialNotTheBattle) {
    Game g;
    REQUIRE_INSTALLED(g);
    g.write_work("BIG_MAP.SAV", harrow_open().b);
    g.env = "TARNVALE_BATTLE=2,1";
    // Back in the menu after the battle left to it, tutorial 1.
    tvtest::MenuScript m(false);
    m.continue_game().wait(BIG_MAP_AFTER_CONTINUE_MS).attack(5).wait(15000).tutorial(1);
    g.script = m.text();
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(g.trace(), (std::vector<std::string>{"battle M02_05 2", "battle TUT01 1"}));
    EXPECT_NE(g.config().find("TutorialsDone(1)"), std::string::npos) << g.config();
}

} // namespace

namespace {

TEST(Campaign, ADamagedSavedCampaignIsKeptAsideBeforeANewOneIsWritten) {
    Game g;
    REQUIRE_INSTALLED(g);
    // An amount no new campaign has, so the 100 found at the end shows that the damaged file was
    // not taken over.
    Campaign damaged = level2().money(12345);
    damaged.b[e2e::AT_LEVEL + 3] = 40; // the end territory, outside 0-31
    g.write_work("BIG_MAP.SAV", damaged.b);
    // The packed bytes as they lie on disk, read before the run, since the file kept aside must
    // equal them exactly.
    const std::string bytes = g.dir.read(g.work("BIG_MAP.SAV"));
    g.script = tvtest::MenuScript(false).continue_game().text();
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(g.trace(), (std::vector<std::string>{}));
    EXPECT_EQ(g.dir.read(g.work("BIG_MAP.BAD")), bytes) << "kept as it was";
    Campaign c;
    ASSERT_TRUE(g.read_campaign("BIG_MAP.SAV", c));
    EXPECT_EQ(c.money(), 100) << "a new campaign in its place";
    std::string log = g.dir.read("TARNVALE.ERR");
    EXPECT_NE(log.find("end territory 40"), std::string::npos) << log;
    EXPECT_NE(log.find("SAVE\\WORKDIR\\BIG_MAP.SAV kept aside as BIG_MAP.BAD"), std::string::npos) << log;
}

TEST(Campaign, ALeftBattleWithADamagedFileIsKeptAsideAndTheMenuShown) {
    // Each file of the set damaged in one way; the other three as a left battle leaves them.
    const std::vector<uint8_t> good_mission = e2e::mission_record("M02_01");
    std::vector<uint8_t> unterminated = good_mission;
    // Overwrites bytes 2 to 14, the whole field of the first mission name with its closing zero,
    // so that the name has no end within its field.
    std::memset(&unterminated[2], 'M', 13);
    std::vector<uint8_t> many_events = good_mission;
    many_events[41] = 17; // 17 events, one more than the list holds
    Campaign far_level = level2();
    far_level.b[e2e::AT_LEVEL] = 200;
    std::vector<uint8_t> first_blocks = e2e::left_battle_state();
    // Without the test, resize would lengthen a shorter state with zeros instead of cutting it.
    if (first_blocks.size() > 3964)
        first_blocks.resize(3964); // the unit type availability, the army and the officers
    struct Case {
        const char* what;
        const char* file;
        std::vector<uint8_t> plain; // the damaged file, unpacked
        bool cut;                   // its packed bytes cut in half
    } cases[] = {
        {"a mission record cut short", "MISSION.CNT", good_mission, true},
        {"a mission record of zeros", "MISSION.CNT", std::vector<uint8_t>(182, 0), false},
        {"a mission that does not exist", "MISSION.CNT", e2e::mission_record("M09_99"), false},
        {"a follow-up that does not exist", "MISSION.CNT", e2e::mission_record("M02_01", "M09_99"), false},
        {"a name without its end", "MISSION.CNT", unterminated, false},
        {"too many events", "MISSION.CNT", many_events, false},
        {"another state than a battle's", "RET_DATA.CNT", {7, 1, 0}, false}, // 7 would end the level
        {"territory 32", "RET_DATA.CNT", {2, 32, 0}, false},
        {"a level the data does not hold", "BIG_MAP.CNT", far_level.b, false},
        {"a battle state of its first blocks only", "MAP.CNT", first_blocks, false},
    };
    const char* const set[] = {"MISSION.CNT", "RET_DATA.CNT", "MAP.CNT", "BIG_MAP.CNT"};
    for (const Case& c : cases) {
        Game g;
        REQUIRE_INSTALLED(g);
        g.write_interrupted_battle(level2(), good_mission);
        // The full good set is written first and one file then replaced, so a refusal can come
        // from that file alone.
        g.write_work(c.file, c.plain);
        if (c.cut) {
            // Cut after packing, so the unpacker itself meets data that stops early; the other
            // cases unpack properly and are wrong in their content.
            std::string packed = g.dir.read(g.work(c.file));
            g.dir.write(g.work(c.file), packed.substr(0, packed.size() / 2));
        }
        std::map<std::string, std::string> before;
        // Read after the damage is done, so the files kept aside are compared with what the
        // program really found.
        for (const char* f : set) before[f] = g.dir.read(g.work(f));
        // The menu shows; continuing plays the campaign as without a left battle.
        g.env = "TARNVALE_BATTLE=1";
        g.script = tvtest::MenuScript(false).continue_game().text();
        GameResult r = g.run();
        EXPECT_EQ(r.code, 0) << c.what << r.out;
        EXPECT_EQ(g.trace(), (std::vector<std::string>{})) << c.what;
        for (const char* f : set) {
            // Keeps the name up to the dot: MISSION.CNT, 7 characters before it, becomes
            // MISSION.BAD.
            std::string aside = std::string(f).substr(0, std::strcspn(f, ".")) + ".BAD";
            // All four files must go, the three good ones too, or the next start would find part
            // of a set.
            EXPECT_FALSE(g.dir.exists(g.work(f))) << c.what << ": " << f;
            EXPECT_EQ(g.dir.read(g.work(aside)), before[f])
                << c.what << ": " << f << " kept aside as " << aside;
        }
        std::string log = g.dir.read("TARNVALE.ERR");
        // The log must name the damaged file itself, which shows that the intended check refused
        // the set and not another one.
        EXPECT_NE(log.find(std::string("cannot be resumed: ") + c.file + " is refused"), std::string::npos)
            << c.what << ": " << log;
        Campaign saved;
        ASSERT_TRUE(g.read_campaign("BIG_MAP.SAV", saved)) << c.what;
        // The answer 1 was ready for any battle, so a resumed one would have been won and
        // territory 1 held.
        EXPECT_FALSE(saved.is_held(1)) << c.what << ": no battle was scored";
    }
}

} // namespace

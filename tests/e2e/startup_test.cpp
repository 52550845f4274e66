// The game from its start to the menu and its end, and the start-up's failures.
#include "tests/support/game_run.h"

using e2e::Game;
using e2e::GameResult;

namespace {

// The position in this array is the logo's number in the runs below, so the order here is the
// order the test demands.
const char* const LOGOS[] = {"VOR_LOGO", "KEL_LOGO", "FERROWYN"};
constexpr int STEP_MS = 50;
// Both loops below use this bound and step, so each picture read back was asked for: 0 to 14500 ms
// in steps of 50, 291 pictures.
constexpr int LAST_MS = 14500;

TEST(Startup, LogosInOrderForTheirTicksThenTheIntroTheMenuAndTheEnd) {
    Game g;
    REQUIRE_INSTALLED(g);
    g.script.clear();
    for (int t = 0; t <= LAST_MS; t += STEP_MS)
        g.script += "at " + std::to_string(t) + "\npicture p" + std::to_string(t) + "\n";
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    // The code-page-437 dots of the message, as the host shows them.
    EXPECT_NE(r.out.find("\n \u00b7\u2219\u00b0 Initializing sound system \u00b0\u2219\u00b7\n\n"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
    EXPECT_NE(g.config().find("TutorialsDone(0)"), std::string::npos) << g.config();
    EXPECT_TRUE(g.trace().empty()) << "the script's end left the menu before any campaign";

    // Which logo each picture shows whole; each logo is shown for one run of
    // pictures, in order, as long as its 240 ticks (2800 ms).
    std::vector<std::pair<int, int>> runs; // logo, pictures
    int first_logo_at = -1;
    for (int t = 0; t <= LAST_MS; t += STEP_MS) {
        e2e::Picture pic;
        ASSERT_TRUE(e2e::read_png(g.pictures.file("p" + std::to_string(t) + ".png"), pic)) << t;
        int shown = -1;
        // Only an exact match counts, so a picture caught in a fade shows no logo and is skipped.
        for (int k = 0; k < 3; ++k)
            if (e2e::match(pic, LOGOS[k]) == 1.0) shown = k;
        if (shown < 0) continue;
        if (first_logo_at < 0) first_logo_at = t;
        // Skipped pictures do not split a run, as the last run still carries the same logo. A logo
        // coming back after another would open a fourth run and fail the count below.
        if (runs.empty() || runs.back().first != shown) runs.push_back({shown, 0});
        ++runs.back().second;
    }
    // This has to stop the test, since the loop after it indexes three runs.
    ASSERT_EQ(runs.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(runs[size_t(k)].first, k);
        // 2800 ms is 56 pictures of 50 ms. Either end of a run can fall between two pictures, so
        // 54 to 58 pass.
        EXPECT_NEAR(runs[size_t(k)].second * STEP_MS, 2800, 2 * STEP_MS) << LOGOS[k];
    }
    // 240 ticks in 2800 ms make a tick 7/600 s, so 160 ticks come to 1866 ms in whole numbers and
    // the earliest picture that can pass is the one at 1900.
    EXPECT_GE(first_logo_at, 160 * 7 * 1000 / 600) << "the 160 ticks' wait comes first";
}

TEST(Startup, ACampaignSaveSkipsTheIntroAndTheMenusIntroItemDoesNothing) {
    Game g;
    REQUIRE_INSTALLED(g);
    g.write_work("BIG_MAP.SAV", e2e::Campaign().held(1).b);
    // No intro: the menu stands after the logos. Its intro item is disabled.
    tvtest::MenuScript s(false);
    s.picture("before")
        .click(tvtest::menu_item(5))
        .wait(3000)
        .picture("after")
        .exit()
        .wait(9000)
        .picture("gone");
    g.script = s.text();
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    e2e::Picture before, after;
    ASSERT_TRUE(e2e::read_png(g.pictures.file("before.png"), before));
    ASSERT_TRUE(e2e::read_png(g.pictures.file("after.png"), after));
    // Unlike the logos, the menu need not equal its picture exactly: a match above 0.7 is enough.
    EXPECT_GT(e2e::match(before, "MAINMENU"), 0.7) << "the menu stands";
    EXPECT_GT(e2e::match(after, "MAINMENU"), 0.7) << "no intro played: the menu stands";
    EXPECT_FALSE(std::filesystem::exists(g.pictures.file("gone.png"))) << "exit ended the program";
    EXPECT_TRUE(g.trace().empty());
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR"));
}

TEST(Startup, TheSwitchS3IsTakenAndTheGameRuns) {
    // Dash or slash, small or capital letter, and a further character after the 3 are all
    // accepted. Each form gets its own game directory, so an error log left by one cannot fail the
    // other.
    for (const char* arg : {"-s3", "/S3X"}) {
        Game g;
        REQUIRE_INSTALLED(g);
        GameResult r = g.run(std::string("-- ") + arg);
        EXPECT_EQ(r.code, 0) << arg << r.out;
        EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << arg;
    }
}

TEST(Startup, WithoutTheUnitTypesItEndsAtOnceWithCode1) {
    Game g;
    REQUIRE_INSTALLED(g);
    // The unit definitions are read from this archive, so removing it makes the very first file
    // the game needs fail to open.
    std::filesystem::remove(g.dir.file("DATA/COMMON.FS"));
    g.script = "picture text_screen\n";
    GameResult r = g.run();
    EXPECT_EQ(r.code, 1) << r.out;
    std::string log = g.dir.read("TARNVALE.ERR");
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // log begins with the text.
    EXPECT_EQ(log.rfind("\r\n\r\nError opening unit definition file DATA\\JEDNOTKY.DEF\r\n", 0), 0u) << log;
    // The expected text is 4 + 52 + 2 = 58 characters long, and from 60 on nothing but line ends
    // may follow.
    EXPECT_EQ(log.find_first_not_of("\r\n", 60), std::string::npos) << "one line only: " << log;
    EXPECT_EQ(r.out.find("Initializing sound system"), std::string::npos) << "nothing started: " << r.out;
    EXPECT_FALSE(std::filesystem::exists(g.pictures.file("text_screen.png")))
        << "the screen mode never changed";
    EXPECT_FALSE(g.dir.exists("TARNVALE.CFG"));
}

TEST(Startup, ADamagedMainArchiveIsNamedAsTheFileToReplace) {
    Game g;
    REQUIRE_INSTALLED(g);
    // The last entry now runs one byte past the file's end.
    std::string common = g.dir.read("DATA/COMMON.FS");
    g.dir.write("DATA/COMMON.FS", common.substr(0, common.size() - 1));
    GameResult r = g.run();
    EXPECT_EQ(r.code, 1) << r.out;
    std::string log = g.dir.read("TARNVALE.ERR");
    // The entry's name is left out of the expected text, so the test does not depend on which
    // entry the archive stores last.
    EXPECT_NE(log.find("Archive DATA\\COMMON.FS is damaged: entry "), std::string::npos) << log;
    EXPECT_NE(log.find("Error opening unit definition file DATA\\JEDNOTKY.DEF"), std::string::npos) << log;
    EXPECT_NE(log.find("The unit definitions cannot be read: DATA\\COMMON.FS is damaged"), std::string::npos)
        << log;
    EXPECT_NE(r.out.find("The game's data cannot be read: DATA\\COMMON.FS is damaged"), std::string::npos)
        << r.out;
    EXPECT_FALSE(g.dir.exists("TARNVALE.CFG"));
}

TEST(Startup, MissingHardwareEndsWithItsCodeAndMessage) {
    struct Case {
        const char* option;
        int code;
        const char* message;
    };
    // Code 1 is also what unreadable unit data gives, so the message is checked along with the
    // code.
    const Case cases[] = {
        {"--no-mouse", 2, "\n\nError initializing mouse driver !!!!\n"},
        {"--no-keyboard", 7, "\n\nError initializing keyboard !!!!\n"},
        {"--no-vesa", 1, "VESA BIOS EXTENSIONS not detected !!!!\n"},
    };
    for (const Case& c : cases) {
        Game g;
        REQUIRE_INSTALLED(g);
        GameResult r = g.run(c.option);
        EXPECT_EQ(r.code, c.code) << c.option << r.out;
        size_t at = r.out.rfind(c.message);
        // The position is used in a sum next, which would wrap around if the message had not been
        // found.
        ASSERT_NE(at, std::string::npos) << c.option << r.out;
        EXPECT_EQ(at + std::strlen(c.message), r.out.size()) << "the message comes last: " << r.out;
        EXPECT_TRUE(g.trace().empty()) << c.option;
        EXPECT_FALSE(g.dir.exists("TARNVALE.CFG")) << c.option;
    }
}

} // namespace

namespace {

TEST(Startup, ASettingsFileThatCannotBeWrittenEndsWith255) {
    Game g;
    REQUIRE_INSTALLED(g);
    // A game directory without write permission: the new settings file cannot be
    // created (the trace file is there already and can be appended to).
    g.dir.write("TRACE.TXT", "");
    ::chmod(g.dir.path().c_str(), 0555);
    // The mode holds for the run alone and is put back before the check, so the directory can be
    // cleaned up whatever the result. Root ignores these permission bits, so the test needs an
    // ordinary user.
    GameResult r = g.run();
    ::chmod(g.dir.path().c_str(), 0755);
    EXPECT_EQ(r.code, 255) << r.out;
}

} // namespace

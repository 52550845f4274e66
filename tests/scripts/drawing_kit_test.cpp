// tvkit's screen drawing commands ("NAME OUTDIR FONT_SOURCE"): their arguments, their
// refusals and the folder they fill.
#include "tests/support/game_binary.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::string FONT = std::string(TV_SOURCE_DIR) + "/datakit/gfx/font_001.txt";

// Runs the tool through the shell and drops its normal output. Returns its exit status, or -1 if
// it did not end by exiting. The error file is overwritten by each run, so err holds the last
// run's messages alone.
int tvkit(const std::string& args, const tvtest::TempDir& t, std::string* err) {
    const std::string errfile = t.file("err.txt");
    const int rc = std::system((tvtest::TVKIT_BINARY + " " + args + " >/dev/null 2>" + errfile).c_str());
    *err = t.read("err.txt");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(DrawingKit, EachCommandChecksItsArgumentsReadsTheFontAndFillsItsFolder) {
    // Each name is two words, the group and the command, and reaches the tool as two arguments.
    for (const char* name : {"gen pages", "gen info-pages", "gen army-screens", "gen pictures"}) {
        SCOPED_TRACE(name);
        tvtest::TempDir t;
        std::string err;
        const std::string usage = std::string("usage: tvkit ") + name + " OUTDIR FONT_SOURCE";
        // Status 2 is a wrong argument count, too few here and one too many below. Status 1 is a
        // font that cannot be read.
        EXPECT_EQ(tvkit(name, t, &err), 2);
        EXPECT_NE(err.find(usage), std::string::npos) << err;
        EXPECT_EQ(tvkit(std::string(name) + " " + t.file("out") + " " + FONT + " extra", t, &err), 2);

        // A font that cannot be read: refused before the folder is made.
        EXPECT_EQ(tvkit(std::string(name) + " " + t.file("out") + " " + t.file("none.txt"), t, &err), 1);
        // Searching backwards from position 0 can match only at the very start, so this tests a
        // prefix.
        EXPECT_EQ(err.rfind(std::string("tvkit ") + name + ": ", 0), 0u) << err;
        EXPECT_FALSE(std::filesystem::exists(t.file("out")));

        EXPECT_EQ(tvkit(std::string(name) + " " + t.file("out") + " " + FONT, t, &err), 0) << err;
        EXPECT_TRUE(err.empty()) << err;
        ASSERT_TRUE(std::filesystem::is_directory(t.file("out")));
        EXPECT_FALSE(std::filesystem::is_empty(t.file("out")));
    }
}

} // namespace

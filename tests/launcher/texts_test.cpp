// The texts the installer leaves for the launcher, and the paths the launcher
// compares: the answer line, the list lines, inside the install directory or not.
#include "launcher/core/lists.h"
#include "launcher/core/winpath.h"

#include <gtest/gtest.h>

namespace {

TEST(AnswerLine, TheDirectoryIsTheLineUpToItsFirstBlankWithoutOneTrailingBackslash) {
    struct Case {
        std::string text, want;
    } cases[] = {
        {"C:\\GAMES\\TARNV\r\n", "C:\\GAMES\\TARNV"},
        {"C:\\GAMES\\TARNV\\\r\n", "C:\\GAMES\\TARNV"},
        {"C:\\GAMES\\TARNV   \r\n", "C:\\GAMES\\TARNV"},
        {"C:\\GAMES\\TARNV", "C:\\GAMES\\TARNV"},         // no line end
        {"C:\\GAMES\\TARNV\\\\\n", "C:\\GAMES\\TARNV\\"}, // one backslash goes
        {"C:\\MY GAMES\\TARNV\n", "C:\\MY"},              // a blank ends the name
        {"C:\\GAMES\xE9\\TARNV\n", "C:\\GAMES"},          // so does a byte of 128 or more
        {"C:\\A\nD:\\B\n", "C:\\A"},                      // the first line only
        {"\\\n", ""},
        {"", ""},
        {std::string(2000, 'A'), std::string(1023, 'A')}, // the first 1023 characters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(launcher_answer_directory(c.text), c.want) << c.text.substr(0, 40);
    }
    EXPECT_EQ(launcher_answer_directory("C:\\GAMES\\TARNV\\\r\n").size(), 14u);
}

TEST(ListLines, EachLineIsCutAtItsLineEndOnly) {
    std::string text = "C:\\GAMES\\TARNV\\MY FILE.TXT\r\n"
                       "C:\\GAMES\\TARNV\\CAF\xC9.DAT\n"
                       "\r\n"
                       "C:\\GAMES\\TARNV\\LAST";
    std::vector<std::string> want = {"C:\\GAMES\\TARNV\\MY FILE.TXT", "C:\\GAMES\\TARNV\\CAF\xC9.DAT",
                                     "C:\\GAMES\\TARNV\\LAST"};
    EXPECT_EQ(launcher_list_lines(text), want);
}

TEST(ListLines, ALineWithAControlByteNamesNothing) {
    // Cut at its NUL the line would name C:\GAMES\TARNV\DATA, which it does not.
    std::string text = std::string("C:\\GAMES\\TARNV\\DATA\0\\X.FS\r\n", 27) + "C:\\T\tAB\r\nC:\\OK\r\n";
    EXPECT_EQ(launcher_list_lines(text), std::vector<std::string>{"C:\\OK"});
}

TEST(ListLines, EveryLineOfALongListIsRead) {
    std::string text;
    for (int i = 0; i < 150; ++i) text += "C:\\GAMES\\TARNV\\D" + std::to_string(i) + "\r\n";
    std::vector<std::string> lines = launcher_list_lines(text);
    ASSERT_EQ(lines.size(), 150u);
    EXPECT_EQ(lines[149], "C:\\GAMES\\TARNV\\D149");
}

TEST(WindowsPaths, InsideAfterCaseSeparatorsDotsAndDotDots) {
    const std::string dir = "C:\\GAMES\\TARNV\\";
    struct Case {
        const char* path;
        bool inside, above;
    } cases[] = {
        {"C:\\GAMES\\TARNV\\DATA\\COMMON.FS", true, false},
        {"c:/games/tarnv/./data/../TARNVALE.EXE", true, false},
        {"C:\\GAMES\\TARNV", true, false},
        {"C:\\GAMES\\TARNV\\\\DATA", true, false},
        {"C:\\GAMES\\TARNV\\..\\OTHER\\X", false, false},
        {"C:\\GAMES\\TARNVX\\Y", false, false}, // a longer name is not the directory
        {"D:\\GAMES\\TARNV\\X", false, false},
        {"C:\\", false, true},
        {"C:\\GAMES", false, true},
        {"c:\\games\\", false, true},
        {"C:\\..\\GAMES\\TARNV\\X", false, false}, // climbs above the root
        {"GAMES\\TARNV\\X", false, false},         // not a full path
        {"\\GAMES\\TARNV\\X", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(launcher_path_inside(dir, c.path), c.inside) << c.path;
        EXPECT_EQ(launcher_path_above(dir, c.path), c.above) << c.path;
    }
}

} // namespace

/*
 * Exercises the settings file end to end: config_init reads TARNVALE.CFG into global variables,
 * and config_write turns those globals back into the file's text. Each test builds its own
 * ConfigDir first, which starts the program headless on a temporary directory, so the file names
 * below are all relative to that directory. The settings themselves are globals that outlive a
 * test, so a test has to run config_init, directly or through load, before it checks them. Values
 * that were held at a limit or replaced by a default are looked for in TARNVALE.ERR, which quotes
 * the offending line.
 */
#include "gamedata/config.h"

#include "tests/support/game_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using tvtest::lines;

namespace {

struct ConfigDir {
    tvtest::TempDir dir;
    ConfigDir() { tvtest::start_headless(dir.path()); }
    // Puts cfg in place and reads it. tutorials_done is zeroed first so that a value left by an
    // earlier test or loop pass cannot be mistaken for one read from this file.
    void load(const std::string& cfg) {
        dir.write("TARNVALE.CFG", cfg);
        tutorials_done = 0;
        config_init();
    }
};

// Compared byte for byte with what config_write produces, so key order, indentation, CRLF line
// ends and the lines holding a single space all count.
const std::string DEFAULT_FILE = lines({
    ";",
    ";             Tarnvale - Duskreach : Configuration File",
    ";",
    " ",
    "SoundSettings {",
    "    QuickHelp(On)",
    "    WarMapMusicVolume(64)",
    "    WarMapSoundVolume(127)",
    "    BigMapMusicVolume(64)",
    "    BigMapSoundVolume(127)",
    "}",
    " ",
    "OtherSettings {",
    "    WarMapResolution(640x480)",
    "    SetMovementTypeAlliance(Fast)",
    "    SetMovementTypeOtherSide(Fast)",
    "    GammaCorrection(0)",
    "    TutorialsDone(0)",
    "}",
});

// No TARNVALE.CFG exists here, so config_init has only its defaults to give, and a missing file
// must not be logged as an error. Resolution code 0x101 is the one written as 640x480.
TEST(Config, DefaultsWrittenExactly) {
    ConfigDir c;
    tutorials_done = 0;
    config_init();
    EXPECT_EQ(quick_help_on, 1);
    EXPECT_EQ(war_map_resolution, 0x101);
    EXPECT_EQ(music_on, 1);
    EXPECT_STREQ(language_suffix, "ENG");
    EXPECT_EQ(config_write(), 0);
    EXPECT_EQ(c.dir.read("TARNVALE.CFG"), DEFAULT_FILE);
    // The new contents pass through TARNVALE.NEW, which must not remain once the write has
    // succeeded.
    EXPECT_FALSE(c.dir.exists("TARNVALE.NEW"));
    EXPECT_EQ(c.dir.read("TARNVALE.ERR"), "");
}

// Volumes are held to 0..127: 200 becomes 127 and -5 becomes 0, and both lines are logged. Words
// match in either case, so "normal", "JUMP" and "1024X768" are all accepted.
TEST(Config, ValuesAndRanges) {
    ConfigDir c;
    c.load(
        lines({"SoundSettings {", "WarMapMusicVolume(200)", "BigMapSoundVolume(-5)", "WarMapSoundVolume(30)",
               "BigMapMusicVolume(0)", "QuickHelp(off)", "WarMapResolution(800x600)", "}", "OtherSettings {",
               "WarMapResolution(1024X768)", "QuickHelp(On)", "SetMovementTypeAlliance(normal)",
               "SetMovementTypeOtherSide(JUMP)", "GammaCorrection(15)", "TutorialsDone(5)", "}"}));
    EXPECT_EQ(war_map_music_volume, 127);
    EXPECT_EQ(big_map_sound_volume, 0);
    EXPECT_EQ(war_map_sound_volume, 30);
    EXPECT_EQ(big_map_music_volume, 0);
    EXPECT_EQ(quick_help_on, 0); // the On in OtherSettings is ignored
    EXPECT_EQ(war_map_resolution, 0x105);
    EXPECT_EQ(movement_type_alliance, 0);
    EXPECT_EQ(movement_type_other_side, 2);
    // gamma_level is the file's number plus 10, held to 10..20: 15 would give 25 and ends at 20.
    EXPECT_EQ(gamma_level, 20);
    EXPECT_EQ(tutorials_done, 5); // tutorials 1 and 3
    std::string log = c.dir.read("TARNVALE.ERR");
    EXPECT_NE(log.find("WarMapMusicVolume(200)"), std::string::npos) << log;
    EXPECT_NE(log.find("BigMapSoundVolume(-5)"), std::string::npos) << log;
}

TEST(Config, AFileIsReadToItsFirst16383Bytes) {
    // The buffer holds 16 KB with the terminating zero. The value line's last digit is the
    // 16383rd byte (its ')' is not read, which the reader allows); the next line, in the
    // same section, is never read.
    std::string file = lines({"SoundSettings {", "WarMapMusicVolume(10)"});
    const std::string value = "WarMapSoundVolume(45";
    while (file.size() + 64 + value.size() < 16383) file += ";" + std::string(61, '-') + "\r\n";
    file += std::string(16383 - value.size() - file.size(), ' ') + value + ")" +
            lines({"", "BigMapSoundVolume(33)", "}"});
    // Guards the layout itself: index 16382, the '5', is the 16383rd byte. Without this check a
    // change to the filler could make the test pass for the wrong reason.
    ASSERT_EQ(file.substr(16381, 3), "45)");
    ConfigDir c;
    c.load(file);
    EXPECT_EQ(war_map_music_volume, 10);
    EXPECT_EQ(war_map_sound_volume, 45) << "its last digit is the 16383rd byte";
    EXPECT_EQ(big_map_sound_volume, 127) << "past the 16383rd byte: the default";
}

TEST(Config, QuickHelpAndNamesFallBack) {
    // An unknown word is the default, On, and logged, as for the other words.
    struct Help {
        const char* value;
        int want;
        bool logged;
    } help[] = {{"On", 1, false}, {"on", 1, false}, {"off", 0, false}, {"OFF", 0, false},
                {"Yes", 1, true}, {"", 1, true},    {"Of", 1, true}};
    for (const Help& h : help) {
        ConfigDir c;
        // Starts at the opposite of the default, so a 1 afterwards must have been set by
        // config_init.
        quick_help_on = 0;
        c.load(lines({"SoundSettings {", std::string("QuickHelp(") + h.value + ")", "}"}));
        EXPECT_EQ(quick_help_on, h.want) << h.value;
        std::string log = c.dir.read("TARNVALE.ERR");
        EXPECT_EQ(log.find(std::string("QuickHelp(") + h.value + ")") != std::string::npos, h.logged)
            << h.value << ": " << log;
    }
    ConfigDir c;
    // The later of two GammaCorrection lines wins: -3 alone would give level 10, the second number
    // gives 20. OtherSettings standing before SoundSettings does no harm.
    c.load(lines({"OtherSettings {", "WarMapResolution(1280x1024)", "SetMovementTypeAlliance(Slow)",
                  "GammaCorrection(-3)", "GammaCorrection(99999999999)", "}", "SoundSettings {", "}"}));
    EXPECT_EQ(war_map_resolution, 0x101);
    EXPECT_EQ(movement_type_alliance, 1);
    EXPECT_EQ(gamma_level, 20);
    // Writing takes the 10 off again, so level 10 appears in the file as 0. The rejected
    // resolution is likewise written as the default that replaced it.
    gamma_level = 10;
    EXPECT_EQ(config_write(), 0);
    std::string written = c.dir.read("TARNVALE.CFG");
    EXPECT_NE(written.find("    WarMapResolution(640x480)\r\n"), std::string::npos);
    EXPECT_NE(written.find("    GammaCorrection(0)\r\n"), std::string::npos);
}

TEST(Config, OverLongNumbersAreHeldAtTheirRangeNotWrapped) {
    // Each of these wraps to a value inside its range when read modulo 2^32.
    struct Case {
        const char* line;
        int32_t want;
        int32_t* value;
    } cases[] = {
        {"WarMapMusicVolume(2147483648)", 127, &war_map_music_volume}, // wraps to INT32_MIN
        {"WarMapSoundVolume(4294967360)", 127, &war_map_sound_volume}, // 2^32 + 64 wraps to 64
        {"BigMapMusicVolume(-4294967295)", 0, &big_map_music_volume},  // wraps to 1
        {"BigMapSoundVolume(99999999999999999999)", 127, &big_map_sound_volume},
        {"BigMapSoundVolume(0000000000000000000064)", 64, &big_map_sound_volume}, // long, yet small
    };
    for (const Case& c : cases) {
        ConfigDir d;
        d.load(lines({"SoundSettings {", c.line, "}"}));
        EXPECT_EQ(*c.value, c.want) << c.line;
        // Only the number with leading zeros is within range, so it is the one case that must not
        // be logged. A limit on the count of digits would wrongly reject it.
        EXPECT_EQ(d.dir.read("TARNVALE.ERR").find(c.line) != std::string::npos, c.want != 64) << c.line;
    }
    struct Other {
        const char* line;
        int32_t want_gamma, want_tutorials;
    } others[] = {
        {"GammaCorrection(4294967301)", 20, 0}, // 2^32 + 5 wraps to 5: level 15
        {"GammaCorrection(-4294967291)", 10, 0},
        {"TutorialsDone(4294967301)", 10, INT32_MAX}, // wraps to 5: tutorials 1 and 3
        {"TutorialsDone(-1)", 10, 0},                 // bit 31 is no tutorial's
        {"TutorialsDone(2147483647)", 10, INT32_MAX},
    };
    for (const Other& o : others) {
        ConfigDir d;
        d.load(lines({"OtherSettings {", o.line, "}"}));
        EXPECT_EQ(gamma_level, o.want_gamma) << o.line;
        EXPECT_EQ(tutorials_done, o.want_tutorials) << o.line;
        // INT32_MAX is the largest accepted mask, so that line alone leaves no log entry.
        EXPECT_EQ(d.dir.read("TARNVALE.ERR").find(o.line) != std::string::npos,
                  std::string(o.line) != "TutorialsDone(2147483647)")
            << o.line;
    }
}

TEST(Config, ALinkedFileIsNeitherReadNorWrittenThrough) {
    ConfigDir c;
    tvtest::TempDir outside;
    outside.write("SETTINGS.CFG", DEFAULT_FILE + "WarMapMusicVolume(3)");
    ::chmod(outside.file("SETTINGS.CFG").c_str(), 0444);
    ASSERT_EQ(::symlink(outside.file("SETTINGS.CFG").c_str(), c.dir.file("TARNVALE.CFG").c_str()), 0);
    tutorials_done = 0;
    config_init();
    EXPECT_EQ(war_map_music_volume, 64) << "the defaults, as without a file";
    EXPECT_EQ(config_write(), -1) << "the link is not replaced";
    struct stat st;
    ASSERT_EQ(::stat(outside.file("SETTINGS.CFG").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u) << "the outside file stays read-only";
    EXPECT_EQ(outside.read("SETTINGS.CFG"), DEFAULT_FILE + "WarMapMusicVolume(3)");
    EXPECT_FALSE(c.dir.exists("TARNVALE.NEW"));
}

// Every setting gets a value other than its default, and the four volumes differ from one another,
// so a key that is lost or swapped shows up. Gamma level 17 passes through the file as 7.
TEST(Config, RoundTrip) {
    ConfigDir c;
    config_init();
    quick_help_on = 0;
    war_map_music_volume = 3;
    war_map_sound_volume = 4;
    big_map_music_volume = 5;
    big_map_sound_volume = 6;
    war_map_resolution = 0x103;
    movement_type_alliance = 2;
    movement_type_other_side = 0;
    gamma_level = 17;
    tutorials_done = 0x2A;
    ASSERT_EQ(config_write(), 0);
    // Cleared so that the 0x2A checked below has to come from the file.
    tutorials_done = 0;
    config_init();
    EXPECT_EQ(quick_help_on, 0);
    EXPECT_EQ(war_map_music_volume, 3);
    EXPECT_EQ(war_map_sound_volume, 4);
    EXPECT_EQ(big_map_music_volume, 5);
    EXPECT_EQ(big_map_sound_volume, 6);
    EXPECT_EQ(war_map_resolution, 0x103);
    EXPECT_EQ(movement_type_alliance, 2);
    EXPECT_EQ(movement_type_other_side, 0);
    EXPECT_EQ(gamma_level, 17);
    EXPECT_EQ(tutorials_done, 0x2A);
    EXPECT_EQ(c.dir.read("TARNVALE.ERR"), "");
}

TEST(Config, FileCutInHalfStillStarts) {
    for (size_t cut = 0; cut <= DEFAULT_FILE.size(); cut += 7) {
        ConfigDir c;
        // Half a file followed by a growing piece of a second copy gives repeated headers and
        // lines broken at many places.
        c.load(DEFAULT_FILE.substr(0, DEFAULT_FILE.size() / 2) + std::string(DEFAULT_FILE, 0, cut));
        EXPECT_EQ(war_map_sound_volume, 127);
        EXPECT_GE(gamma_level, 10);
        EXPECT_LE(gamma_level, 20);
    }
    ConfigDir half;
    // "BigMapMusicVolume(" is 18 characters, so 19 keeps just the first digit. The section has no
    // closing brace, yet its lines still count.
    half.load(DEFAULT_FILE.substr(0, DEFAULT_FILE.find("BigMapMusic") + 19));
    EXPECT_EQ(big_map_music_volume, 6); // "BigMapMusicVolume(6" of "(64)"
    EXPECT_EQ(big_map_sound_volume, 127);
    EXPECT_EQ(war_map_resolution, 0x101);
    ConfigDir binary;
    // The explicit length 7 is needed because the literal begins with a zero byte, which would
    // otherwise end it at once. The 40000 letters overrun the 16 KB buffer.
    binary.load(std::string("\0\xff{(}\r\n", 7) + std::string(40000, 'x'));
    EXPECT_EQ(war_map_music_volume, 64);
}

TEST(Config, ReadOnlyFileIsReplaced) {
    ConfigDir c;
    c.dir.write("TARNVALE.CFG", "old");
    ::chmod(c.dir.file("TARNVALE.CFG").c_str(), 0444);
    tutorials_done = 0;
    config_init();
    EXPECT_EQ(config_write(), 0);
    // "old" holds no section, so the defaults were in force and are what gets written.
    EXPECT_EQ(c.dir.read("TARNVALE.CFG"), DEFAULT_FILE);
}

TEST(Config, UnwritableDirectoryFailsAndKeepsTheOldFile) {
    ConfigDir c;
    c.dir.write("TARNVALE.CFG", "previous");
    config_init();
    ::chmod(c.dir.path().c_str(), 0555);
    // Mode 0555 refuses new directory entries. It is lifted again straight after, since the mkdir
    // below needs to create one.
    EXPECT_EQ(config_write(), -1);
    ::chmod(c.dir.path().c_str(), 0755);
    EXPECT_EQ(c.dir.read("TARNVALE.CFG"), "previous");
    EXPECT_FALSE(c.dir.exists("TARNVALE.NEW"));

    // A directory in the way of the new file: the write fails, the old file stays.
    ::mkdir(c.dir.file("TARNVALE.NEW").c_str(), 0755);
    EXPECT_EQ(config_write(), -1);
    EXPECT_EQ(c.dir.read("TARNVALE.CFG"), "previous");
}

TEST(Config, FileExistsAndPutLine) {
    ConfigDir c;
    c.dir.write("SAVE/WORKDIR/BIG_MAP.SAV", "x");
    // Paths are given with backslashes and must still find the file written with forward slashes.
    EXPECT_EQ(file_exists("SAVE\\WORKDIR\\BIG_MAP.SAV"), 1);
    EXPECT_EQ(file_exists("SAVE\\WORKDIR\\NONE.SAV"), 0);
    char buf[64];
    char* e = config_put_line(buf, "");
    // An empty string adds nothing, not even a line end, so the returned end pointer has not
    // moved.
    EXPECT_EQ(e, buf);
    const char* values[] = {"1", "two"};
    e = config_put_key(buf, "Key", 2, values);
    // The string is built from the returned end pointer, so the check covers the exact bytes and
    // does not depend on a terminating zero.
    EXPECT_EQ(std::string(buf, e), "    Key(1,two)\r\n");
}

} // namespace

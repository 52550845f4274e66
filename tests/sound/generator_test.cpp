// The data kit's sound generator on the repository's parameters.
#include "gamedata/parser/defparse.h"
#include "host/audio.h"
#include "tests/support/test_host.h"
#include "tests/support/require.h"
#include "tests/support/game_binary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// Runs the tvkit binary's sound generator through the shell and judges it by its exit status and
// by what it leaves on disk. One test generates from the repository's parameters into a temporary
// directory, measures the samples, and looks up there each name in the definition lists and each
// song's track. It then opens that same output through the host's audio calls, so its later steps
// rest on the generation having succeeded. The other test feeds in one bad parameter text at a
// time and expects a refusal without the output files.
const std::string TVKIT = tvtest::TVKIT_BINARY;

// Returns the raw status of std::system, not the exit code: 0 is success, and a caller that wants
// the code itself shifts it right by 8. The shell splits args, so a path in them must hold no
// spaces.
int run(const std::string& args) {
    std::string cmd = TVKIT + " gen sound " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str());
}
} // namespace

TEST(SoundGenerator, BundledSoundsKeepTheirLimits) {
    TV_REQUIRE(fs::exists(TVKIT), "tvkit");
    tvtest::TempDir out;
    ASSERT_EQ(run("--params " TV_SOURCE_DIR "/datakit/sound/sounds.txt --out " + out.path() + " --no-espeak"),
              0);
    uintmax_t menu = 0;
    int effects = 0;
    for (const auto& e : fs::directory_iterator(out.path() + "/fs/SAMPLES")) {
        std::string name = e.path().filename().string();
        uintmax_t size = e.file_size();
        std::ifstream f(e.path(), std::ios::binary);
        // Zeroed, so a file shorter than four bytes compares as no RIFF file instead of reading
        // leftovers.
        char head[4] = {};
        f.read(head, 4);
        if (name == "MAINM0" || name == "MAINM1") {
            EXPECT_EQ(size % 4, 0u) << name << " is 16-bit stereo";
            menu += size;
        } else if (std::string(head, 4) == "RIFF") {
            // A spoken event text, streamed as the talking heads' speech is.
            EXPECT_LE(size, 400000u) << name;
            EXPECT_LE(name.size(), 8u) << name;
        } else {
            EXPECT_LE(size, 50000u) << name;
            EXPECT_LE(name.size(), 8u) << name;
            ++effects;
        }
    }
    // The limits in the loop hold for an empty directory too; these counts make sure there was
    // something to measure.
    EXPECT_GT(effects, 40);
    EXPECT_GT(menu, 0u);
    EXPECT_LE(menu, 1267400u);
    // fs::file_size throws when the file is missing, so an absent engine sample fails the test and
    // does not count as 0 bytes.
    auto sz = [&](const char* n) { return fs::file_size(out.path() + "/fs/SAMPLES/" + n); };
    EXPECT_LE(sz("8TRK_ST") + sz("8TRK_MV"), 34000u);

    // Every sample the definition lists name, and a track for every song.
    const std::string common = TV_SOURCE_DIR "/datakit/content/fs/COMMON/";
    for (const char* list : {"SAMPLES.DEF", "M_SOUNDS.DEF", "A_SOUNDS.DEF", "Z_SOUNDS.DEF", "S_SOUNDS.DEF",
                             "O_SOUNDS.DEF", "H_SOUNDS.DEF"}) {
        std::ifstream f(common + list, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty()) << list;
        char line[512];
        int names = 0;
        // Each call fills line and returns where the next one goes on, null at the end; text must
        // stay unchanged meanwhile, since p points into it.
        for (const char* p = text.c_str(); (p = def_next_line(line, sizeof line, p));) {
            if (std::string(line) == "#") continue;
            ++names;
            EXPECT_TRUE(fs::exists(out.path() + "/fs/SAMPLES/" + line)) << list << ": " << line;
        }
        EXPECT_GT(names, 0) << list;
    }
    std::ifstream m(common + "MUSIC.DEF");
    std::string music((std::istreambuf_iterator<char>(m)), std::istreambuf_iterator<char>());
    int songs = 0;
    for (size_t at = 0; (at = music.find("AddMusic(", at)) != std::string::npos; ++at) {
        // A call counts only when nothing but blanks stands before it on its line: "  AddMusic("
        // has its first other character at the call itself, while "// AddMusic(" has it two
        // slashes earlier and is skipped.
        size_t line = music.rfind('\n', at);
        line = line == std::string::npos ? 0 : line + 1;
        if (music.find_first_not_of(" \t", line) != at) continue; // a comment's example
        size_t comma = music.find(',', at);
        // The number after the first comma is the track; atoi skips blanks, so ", 5" gives
        // TRACK05.WAV.
        int track = std::atoi(music.c_str() + comma + 1);
        char file[32];
        std::snprintf(file, sizeof file, "/cd/CDAUDIO/TRACK%02d.WAV", track);
        EXPECT_TRUE(fs::exists(out.path() + file)) << "track " << track;
        ++songs;
    }
    EXPECT_GT(songs, 0);

    // The speech and the CD tracks open as the game opens them.
    tvtest::TempDir game;
    game.write("DRIVERS/DIG.INI", "driver=silent\n");
    tvtest::start_headless(game.path(), out.path() + "/cd");
    host_audio_set_driver_dir("C:\\DRIVERS");
    ASSERT_EQ(host_audio_install_digital(), HOST_DRIVER_OK);
    fs::copy_file(out.path() + "/fs/SPEAKER/S_OVER.DP2", game.path() + "/S_OVER.DP2");
    int s = host_stream_open("C:\\S_OVER.DP2", 0x20000);
    EXPECT_EQ(s, 1);
    host_stream_close(s);
    int cd = host_cd_open(0);
    for (int track : {2, 3, 4, 5, 6, 7}) {
        uint32_t start = 0, end = 0;
        EXPECT_TRUE(host_cd_track_range(cd, track, &start, &end)) << track;
        // Both ends start at 0, so a failed range query fails here as well.
        EXPECT_GT(end - start, 10000u) << "track " << track << " lasts over ten seconds";
    }
    host_stop();
}

TEST(SoundGenerator, BadParametersWriteNothing) {
    TV_REQUIRE(fs::exists(TVKIT), "tvkit");
    struct Case {
        const char* text;
    };
    const Case cases[] = {
        {"sound 8BIG len=5\n  layer noise\n"},                  // 55125 bytes, over 50000
        {"sound toolongname len=1\n  layer noise\n"},           // not an 8.3 entry name
        {"sound 8A len=1\n  layer wobble\n"},                   // no such wave
        {"sound 8A len=1\n  layer noise\nengine 8A 8NONE -\n"}, // an engine sample never made
        {"music M bpm=90 beats=4\n  part sine notes=\"H4:1\"\n"},
        {"speech S.DP2 text=\"rm -rf $HOME\"\n"}, // not plain text
    };
    for (const Case& c : cases) {
        tvtest::TempDir dir;
        dir.write("p.txt", c.text);
        // The shift leaves the exit code. Exactly 1 is wanted, so a crash or the shell's 127 for a
        // command not found does not pass as a refusal.
        EXPECT_EQ(run("--params " + dir.file("p.txt") + " --out " + dir.file("out") + " --no-espeak") >> 8, 1)
            << c.text;
        // These are the files the first and the last case would have made.
        EXPECT_FALSE(fs::exists(dir.file("out/fs/SAMPLES/8BIG"))) << c.text;
        EXPECT_FALSE(fs::exists(dir.file("out/fs/SPEAKER/S.DP2"))) << c.text;
    }
}

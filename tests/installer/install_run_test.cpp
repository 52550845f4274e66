// The installer program end to end: headless runs on the virtual clock with input
// scripts, from the bundled CD or from a small CD tree of the installer's own files,
// checked by exit code, printed text, the files left behind and pictures of the
// screen against the reviewed references in tests/installer/reference/
// (TV_UPDATE_REFERENCE=1 rewrites them).
#include "tests/support/require.h"
#include "tests/support/game_binary.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using tvtest::TempDir;

// Runs the built installer, the sound set-up and the kit's checker as separate processes and
// judges them from outside. An InstallerRun writes an input script, builds the command line around
// a temporary disk and a CD directory, and returns the exit code with the printed text; the tests
// then look at the files left on that disk. Pictures taken by the script are decoded and compared
// pixel by pixel with stored references. Most runs use a small CD built from the bundled one, so
// that their pictures and sizes stay the same when the game's data changes.
const std::string INSTALL = tvtest::INSTALL_BINARY;
const std::string SETSOUND = tvtest::SETSOUND_BINARY;
const std::string GAME = tvtest::GAME_BINARY;
const std::string CD = tvtest::BUNDLED_CD;
const std::string REFERENCE = std::string(TV_SOURCE_DIR) + "/tests/installer/reference/";

// Checks the archive as well as the program, since the small CD copies that archive from the
// bundled one.
#define REQUIRE_BUILT()                                                                                      \
    TV_REQUIRE(fs::exists(INSTALL) && fs::exists(CD + "/DATA/INSTALL.FS"), "the installer or the bundled "   \
                                                                           "CD")

// The code starts at -1, so a result that was not filled in cannot pass for a successful exit.
struct Result {
    int code = -1;
    std::string out;
};

// One run of the installer: C: is `disk`, D: the CD tree; the script lives aside.
struct InstallerRun {
    // Script and pictures go to `aside`, so that tree() shows nothing on the disk but what the
    // installer or the test put there.
    TempDir disk, aside;
    std::string cd = CD;
    std::string script;
    // `args` comes last on the command line, so it may end with "--" and arguments for the
    // installer itself. Error output is joined to the printed text, so that the tests can search
    // both in one string.
    Result run(const std::string& args = "") const {
        aside.write("script.txt", script);
        std::string cmd = INSTALL + " --headless --seed 1 --game-dir " + disk.path() + " --cd-dir " + cd +
                          " --script " + aside.file("script.txt") + " --picture-dir " + aside.path() + " " +
                          args + " 2>&1";
        tvtest::CommandResult c = tvtest::run_command(cmd);
        return Result{c.code, c.out};
    }
    // Every path below the disk, relative, '/' separated.
    std::vector<std::string> tree() const {
        std::vector<std::string> out;
        for (auto& e : fs::recursive_directory_iterator(disk.path()))
            out.push_back(fs::relative(e.path(), disk.path()).generic_string());
        // A directory iterator gives no fixed order, so the paths are sorted; lists to compare
        // with must be sorted too.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Gives a press and a release as script lines, ready to be joined with waits and other input.
std::string key(const char* name) {
    return std::string("key down ") + name + "\nkey up " + name + "\n";
}

// getline cuts at the line feed and leaves the carriage return, which is required and then
// removed. A line without one is reported as a failure but still returned, so the caller's counts
// stay right.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        EXPECT_FALSE(l.empty() || l.back() != '\r') << "DOS line ends: " << l;
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

// The RGB bytes of a PNG the host wrote (filter 0 rows).
bool read_rgb(const std::string& path, std::vector<uint8_t>& rgb, int& w, int& h) {
    // A file that cannot be opened gives an empty buffer; the loop below then does not run, w
    // stays 0 in the callers here, and the result is false.
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> z;
    auto be32 = [&](size_t at) {
        return uint32_t(in[at]) << 24 | uint32_t(in[at + 1]) << 16 | uint32_t(in[at + 2]) << 8 | in[at + 3];
    };
    // Chunks start after the 8-byte signature. Each has 4 bytes of length, 4 of type, n of data
    // and 4 of checksum, so the step is 12 + n: an IHDR of 13 bytes at 8 puts the next chunk at
    // 33. The checksum is not verified.
    for (size_t at = 8; at + 12 <= in.size();) {
        uint32_t n = be32(at);
        // The length comes from the file, so it is checked before any of the chunk's data is read.
        if (at + 12 + n > in.size()) return false;
        std::string t(in.begin() + long(at + 4), in.begin() + long(at + 8));
        if (t == "IHDR") w = int(be32(at + 8)), h = int(be32(at + 12));
        // The compressed stream may be split over several IDAT chunks, so the pieces are joined
        // before unpacking.
        if (t == "IDAT") z.insert(z.end(), in.begin() + long(at + 8), in.begin() + long(at + 8 + n));
        at += 12 + n;
    }
    if (w <= 0 || h <= 0) return false;
    // Each row is one filter byte and 3 bytes a pixel; 640 x 480 makes 1921 x 480 = 922080 bytes.
    std::vector<uint8_t> raw(size_t(w * 3 + 1) * size_t(h));
    uLongf len = uLongf(raw.size());
    // The unpacked size must match exactly, which also turns away pictures with another number of
    // bytes per pixel.
    if (uncompress(raw.data(), &len, z.data(), uLong(z.size())) != Z_OK || len != raw.size()) return false;
    rgb.clear();
    for (int y = 0; y < h; ++y) {
        // Rows are taken over as they are, which is right for filter 0 alone; with another filter
        // the bytes would be differences and not colours.
        if (raw[size_t(y) * size_t(w * 3 + 1)] != 0) return false;
        auto row = raw.begin() + long(size_t(y) * size_t(w * 3 + 1) + 1);
        rgb.insert(rgb.end(), row, row + w * 3);
    }
    return true;
}

// Compares a picture with its reference, or makes it the reference in update mode, where nothing
// is compared. The ASSERTs leave this helper and not the test, so a second picture is still
// checked after a first one has failed.
void expect_like_reference(const std::string& picture, const std::string& name) {
    std::string reference = REFERENCE + name + ".png";
    const char* update = std::getenv("TV_UPDATE_REFERENCE");
    if (update && std::string(update) == "1") {
        fs::create_directories(REFERENCE);
        fs::copy_file(picture, reference, fs::copy_options::overwrite_existing);
        return;
    }
    std::vector<uint8_t> want, got;
    int ww = 0, wh = 0, gw = 0, gh = 0;
    ASSERT_TRUE(read_rgb(reference, want, ww, wh)) << reference << ": run with TV_UPDATE_REFERENCE=1";
    ASSERT_TRUE(read_rgb(picture, got, gw, gh)) << picture;
    // Equal sizes are required first, because the loop below runs over `want` and indexes `got`
    // with the same positions.
    ASSERT_EQ(gw, ww);
    ASSERT_EQ(gh, wh);
    size_t differ = 0;
    // The three channels are joined with ||, so a pixel counts once however many of them differ.
    for (size_t i = 0; i < want.size(); i += 3)
        differ += want[i] != got[i] || want[i + 1] != got[i + 1] || want[i + 2] != got[i + 2];
    EXPECT_EQ(differ, 0u) << picture << " differs from " << reference << " in " << differ << " pixels";
}

// A small CD of the installer's own files, two slides and 2 MB to copy, so that the
// pictures do not change with the game's data.
void small_cd(const TempDir& cd) {
    // Parent directories are made on the way, because copy_file does not create them.
    for (const char* f : {"INSTALL.PCX", "INSTALL.EXE", "DATA/INSTALL.FS", "DATA/SLIDE/DEFAULT.PCX",
                          "DATA/SLIDE/SLIDE1.PCX", "DATA/SLIDE/SLIDE2.PCX", "DRIVERS/SETSOUND.EXE"}) {
        fs::create_directories(fs::path(cd.file(f)).parent_path());
        fs::copy_file(CD + "/" + f, cd.file(f));
    }
    // The second slide is due at 40 percent, so both are reached during a full copy.
    cd.write("DATA/SLIDE/SLIDE.DEF",
             "SlideShow {\r\n  AddPicture(0,SLIDE1.PCX)\r\n  AddPicture(40,SLIDE2.PCX)\r\n}\r\n");
    cd.write("DATA/PART1.DAT", std::string(1 << 20, '1'));
    cd.write("DATA/PART2.DAT", std::string(1 << 20, '2'));
    // With settings already on the CD, the sound set-up has a file to keep and need not write its
    // own.
    cd.write("DRIVERS/DIG.INI", "driver=silent\r\n");
}

// The free space is given a fixed value for the picture tests, so that the drives picture does not
// depend on the machine's disk.
const std::string PINNED_FREE = " --disk-free C=123456789";

TEST(InstallRun, TheScreenAndACancelledCopyLeaveNothingBehind) {
    REQUIRE_BUILT();
    TempDir cd;
    small_cd(cd);
    InstallerRun r;
    r.cd = cd.path();
    // The pointer first moves to 600, 460, the same place in every picture. Enter starts the copy,
    // Esc at 2200 interrupts it and Y confirms after the picture at 4000. The second Esc and Y
    // then leave the installer, as a cancelled copy does not end the program.
    r.script = "at 100\nmove 600 460\nat 1500\npicture drives\n" + key("ENTER") + "at 2200\n" + key("ESC") +
               "at 4000\npicture cancel\n" + key("Y") + "at 6000\n" + key("ESC") + "at 7000\n" + key("Y") +
               "wait 1000\n";
    Result res = r.run(PINNED_FREE);
    EXPECT_EQ(res.code, 0) << res.out;
    EXPECT_EQ(r.tree(), std::vector<std::string>{}) << "everything this run made is gone";
    EXPECT_EQ(res.out.find("installed"), std::string::npos) << res.out;
    expect_like_reference(r.aside.file("drives.png"), "drives");
    expect_like_reference(r.aside.file("cancel.png"), "cancel");
}

TEST(InstallRun, QuittingBeforeTheCopyWritesNothing) {
    REQUIRE_BUILT();
    TempDir cd;
    small_cd(cd);
    InstallerRun r;
    r.cd = cd.path();
    // N to the first question must keep the installer running, so the second Esc still finds it
    // there and Y ends it.
    r.script = "at 1500\n" + key("ESC") + "wait 300\n" + key("N") + "wait 300\n" + key("ESC") + "wait 300\n" +
               key("Y") + "wait 2000\n";
    Result res = r.run();
    EXPECT_EQ(res.code, 0) << res.out;
    EXPECT_EQ(r.tree(), std::vector<std::string>{});
}

TEST(InstallRun, ADriveWithTooLittleRoomRefusesEnter) {
    REQUIRE_BUILT();
    TempDir cd;
    small_cd(cd);
    InstallerRun r;
    r.cd = cd.path();
    // 2 MB and the installer's files to copy, 1000 bytes free.
    r.script =
        "at 1500\n" + key("ENTER") + "wait 2000\n" + key("ESC") + "wait 300\n" + key("Y") + "wait 2000\n";
    Result res = r.run("--disk-free C=1000");
    EXPECT_EQ(res.code, 0) << res.out;
    EXPECT_EQ(r.tree(), std::vector<std::string>{}) << "nothing was made";
}

TEST(InstallRun, InstallsTheBundledCdAndTheGameStartsFromIt) {
    REQUIRE_BUILT();
    InstallerRun r;
    r.script = "at 1500\n" + key("ENTER") + "wait 30000\n";
    Result res = r.run();
    // An ASSERT, since all that follows reads files of the finished installation.
    ASSERT_EQ(res.code, 0) << res.out;
    EXPECT_NE(res.out.find("Tarnvale is installed."), std::string::npos) << "MSG0006 without an answer file";
    std::string dir = r.disk.file("GAMES/TARNV");
    // The file holds the letter of the CD's drive, which the run mounts as D:.
    EXPECT_EQ(r.disk.read("GAMES/TARNV/TARNVALE.CD"), "D");
    // The file list names every file copied, in the order of the scan, as absolute DOS paths.
    std::vector<std::string> files = lines_of(r.disk.read("GAMES/TARNV/DATA/FILES.LST"));
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files.front(), "C:\\GAMES\\TARNV\\INSTALL.EXE");
    size_t on_cd = 0;
    // Files whose names begin with a dot are left out of the count, so the list is expected to
    // lack them as well.
    for (auto& e : fs::recursive_directory_iterator(CD))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.') ++on_cd;
    EXPECT_EQ(files.size(), on_cd);
    for (const std::string& f : files) {
        std::string rel = f.substr(std::string("C:\\").size());
        std::replace(rel.begin(), rel.end(), '\\', '/');
        EXPECT_TRUE(r.disk.exists(rel)) << f;
    }
    // The directory list: the newest first, the ones the path needed last.
    std::vector<std::string> dirs = lines_of(r.disk.read("GAMES/TARNV/DATA/DIRS.LST"));
    // With the newest first, a reader going down the list meets each directory before its parent.
    // At least three are needed for the checks of the first and the last two.
    ASSERT_GE(dirs.size(), 3u);
    EXPECT_EQ(dirs[dirs.size() - 1], "C:\\GAMES");
    EXPECT_EQ(dirs[dirs.size() - 2], "C:\\GAMES\\TARNV");
    EXPECT_EQ(dirs[0], "C:\\GAMES\\TARNV\\DATA\\SLIDE");
    EXPECT_EQ(r.disk.read("GAMES/TARNV/DRIVERS/DIG.INI"), r.disk.read("GAMES/TARNV/DRIVERS/DIG.INI"));
    std::ifstream cd_dig(CD + "/DRIVERS/DIG.INI", std::ios::binary);
    std::string bundled((std::istreambuf_iterator<char>(cd_dig)), std::istreambuf_iterator<char>());
    EXPECT_EQ(r.disk.read("GAMES/TARNV/DRIVERS/DIG.INI"), bundled)
        << "the sound set-up keeps the CD's settings";

    // Asked for here and not at the top, so that the installer's own checks are done first.
    REQUIRE_GAME();
    TempDir aside;
    aside.write("script.txt", "wait 20000\n");
    // The game runs from the installed directory and not from the CD's copy, with a script that
    // only waits. A start without errors leaves no TARNVALE.ERR and writes TARNVALE.CFG.
    tvtest::CommandResult game =
        tvtest::run_command(GAME + " --headless --seed 1 --game-dir " + dir + " --cd-dir " + CD +
                            " --script " + aside.file("script.txt") + " 2>&1");
    EXPECT_EQ(game.code, 0) << game.out;
    EXPECT_FALSE(r.disk.exists("GAMES/TARNV/TARNVALE.ERR")) << r.disk.read("GAMES/TARNV/TARNVALE.ERR");
    EXPECT_TRUE(r.disk.exists("GAMES/TARNV/TARNVALE.CFG"));
}

TEST(InstallRun, AnAnswerFileOnlyWithOneArgumentAndTheFinalTextOnlyWithout) {
    REQUIRE_BUILT();
    TempDir cd;
    small_cd(cd);
    InstallerRun r;
    r.cd = cd.path();
    r.script = "at 1500\n" + key("ENTER") + "wait 8000\n";
    // Started by the launcher: the answer file holds the target without its '\', nothing is printed.
    Result res = r.run("--program 'd:\\INSTALL.EXE' -- 'C:\\$$INST$$.TMP'");
    ASSERT_EQ(res.code, 0) << res.out;
    EXPECT_EQ(r.disk.read("$$INST$$.TMP"), "C:\\GAMES\\TARNV\r\n");
    EXPECT_EQ(res.out.find("installed"), std::string::npos) << res.out;
    EXPECT_EQ(r.disk.read("GAMES/TARNV/TARNVALE.CD"), "D") << "the drive letter upper case";

    InstallerRun two;
    two.cd = cd.path();
    two.script = r.script;
    // With two arguments neither is taken as an answer file, so the final text is printed as in a
    // run without any.
    res = two.run("-- 'C:\\ONE.TMP' 'C:\\TWO.TMP'");
    ASSERT_EQ(res.code, 0) << res.out;
    EXPECT_FALSE(two.disk.exists("ONE.TMP"));
    EXPECT_NE(res.out.find("Tarnvale is installed."), std::string::npos) << res.out;
}

TEST(InstallRun, RecordsThatCannotBeWrittenUndoTheInstallation) {
    REQUIRE_BUILT();
    TempDir cd;
    small_cd(cd);
    struct Case {
        const char* what;
        void (*spoil)(const TempDir& disk);
        const char* args;
        // Sorted like tree(), and equal to what `spoil` put on the disk: the run must remove all
        // it made and leave these alone.
        std::vector<std::string> left; // what stays on the disk
    } cases[] = {
        {"the answer file's directory is read-only",
         [](const TempDir& disk) {
             fs::create_directories(disk.file("RO"));
             ::chmod(disk.file("RO").c_str(), 0555);
         },
         "-- 'C:\\RO\\ANSWER.TMP'",
         {"RO"}},
        {"a read-only TARNVALE.CD is in the way",
         [](const TempDir& disk) {
             disk.write("GAMES/TARNV/TARNVALE.CD", "Q");
             ::chmod(disk.file("GAMES/TARNV/TARNVALE.CD").c_str(), 0444);
         },
         "",
         {"GAMES", "GAMES/TARNV", "GAMES/TARNV/TARNVALE.CD"}},
    };
    for (const Case& c : cases) {
        InstallerRun r;
        r.cd = cd.path();
        // Spoiled before the run, as the obstacle must already be there when the records are
        // written, after the copy.
        c.spoil(r.disk);
        r.script = "at 1500\n" + key("ENTER") + "wait 8000\n";
        Result res = r.run(c.args);
        // The copy itself succeeds in both cases, so code 4 and its text belong to the records,
        // and the empty remainder shows that the copied files were undone too.
        EXPECT_EQ(res.code, 4) << c.what << "\n" << res.out;
        EXPECT_NE(res.out.find("Error writing the installation records"), std::string::npos) << c.what;
        EXPECT_EQ(r.tree(), c.left) << c.what;
    }
}

TEST(InstallRun, StartUpFailuresEndWithTheirCodesAndTexts) {
    REQUIRE_BUILT();
    TempDir no_picture, empty;
    // A complete small CD without its background picture, so that this one file is the cause of
    // the failure.
    small_cd(no_picture);
    fs::remove(no_picture.file("INSTALL.PCX"));
    // The missing mouse and the missing picture both end with code 3, so the printed text is
    // needed to tell them apart.
    struct Case {
        const char* args;
        std::string cd;
        int code;
        const char* text;
    } cases[] = {
        {"--no-keyboard", CD, 1, "Error initializing keyboard !!!!"},
        {"--no-vesa", CD, 2, "Error initializing video mode !!!!"},
        {"--no-mouse", CD, 3, "Error initializing mouse driver !!!!"},
        {"", no_picture.path(), 3, "Cannot find file \"INSTALL.PCX\" !!!!"},
        {"", empty.path(), 6, "Error reading demo files !!!!"},
    };
    for (const Case& c : cases) {
        InstallerRun r;
        r.cd = c.cd;
        r.script = "wait 3000\n";
        Result res = r.run(c.args);
        EXPECT_EQ(res.code, c.code) << c.text;
        EXPECT_NE(res.out.find(c.text), std::string::npos) << res.out;
        EXPECT_EQ(r.tree(), std::vector<std::string>{}) << c.text;
    }
}

TEST(SoundSetUp, WritesTheDriverSettingsItFindsMissingAndKeepsTheRest) {
    TV_REQUIRE(fs::exists(SETSOUND), "the sound set-up program");
    TempDir dir;
    tvtest::CommandResult r =
        tvtest::run_command("cd " + dir.path() + " && " + SETSOUND + " --headless -- 2>&1");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(dir.read("DIG.INI").find("driver=silent"), std::string::npos) << "no sound device headless";
    EXPECT_NE(dir.read("MDI.INI").find("driver=none"), std::string::npos);
    dir.write("dig.ini", "driver=sdl\n");
    std::remove(dir.file("DIG.INI").c_str());
    std::remove(dir.file("MDI.INI").c_str());
    dir.write("dig.ini", "driver=sdl\n");
    // The directory now has dig.ini in small letters and no MDI.INI, so this run has one file to
    // keep and one to make. On a file system that tells case apart, the first is found by a search
    // that ignores case.
    r = tvtest::run_command("cd " + dir.path() + " && " + SETSOUND + " --headless 2>&1");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(dir.read("dig.ini"), "driver=sdl\n") << "DIG.INI in any case is kept";
    EXPECT_FALSE(dir.exists("DIG.INI") && dir.read("DIG.INI") != "driver=sdl\n");
    EXPECT_TRUE(dir.exists("MDI.INI"));
}

} // namespace

namespace {

TEST(InstallerData, TheKitsCheckFindsWhatTheInstallerWouldMiss) {
    REQUIRE_BUILT();
    TV_REQUIRE(fs::exists(tvtest::TVKIT_BINARY), "tvkit");
    // Returns the checker's exit code and text for one CD directory: 0 for a complete CD and 1
    // when something is wrong.
    auto check = [](const std::string& cd) {
        return tvtest::run_command(tvtest::TVKIT_BINARY + " installer check --cd " + cd + " 2>&1");
    };
    tvtest::CommandResult ok = check(CD);
    EXPECT_EQ(ok.code, 0) << ok.out;
    struct Case {
        const char* what;
        void (*spoil)(const TempDir& cd);
        const char* fault;
    } cases[] = {
        {"a slide gone", [](const TempDir& cd) { fs::remove(cd.file("DATA/SLIDE/SLIDE2.PCX")); },
         "SLIDE2.PCX"},
        {"a background of another size",
         [](const TempDir& cd) {
             // A slide takes the background's place: it is a readable picture, so the complaint
             // must be about its size.
             fs::copy_file(cd.file("DATA/SLIDE/SLIDE1.PCX"), cd.file("INSTALL.PCX"),
                           fs::copy_options::overwrite_existing);
         },
         "not 640 x 480"},
        {"a name too long for a slide",
         [](const TempDir& cd) {
             // LONGERNAME1.PCX has 15 characters, three more than the 12 of an 8.3 name with its
             // dot.
             cd.write("DATA/SLIDE/SLIDE.DEF", "SlideShow {\nAddPicture(0,LONGERNAME1.PCX)\n}\n");
         },
         "longer than 12"},
        {"no sound set-up stand-in", [](const TempDir& cd) { fs::remove(cd.file("DRIVERS/SETSOUND.EXE")); },
         "SETSOUND.EXE"},
    };
    for (const Case& c : cases) {
        TempDir cd;
        small_cd(cd);
        // The checker wants these two files as well, and small_cd does not copy them.
        for (const char* f : {"TARNVALE.EXE", "TARNVALE.ICO"}) fs::copy_file(CD + "/" + f, cd.file(f));
        // The CD must pass before it is spoiled, so that the fault found afterwards can come from
        // the one change alone.
        tvtest::CommandResult before = check(cd.path());
        EXPECT_EQ(before.code, 0) << before.out;
        c.spoil(cd);
        tvtest::CommandResult r = check(cd.path());
        EXPECT_EQ(r.code, 1) << c.what;
        // The exit code is 1 for each of these faults, so the text has to name the one that was
        // made.
        EXPECT_NE(r.out.find(c.fault), std::string::npos) << c.what << ": " << r.out;
    }
}

} // namespace

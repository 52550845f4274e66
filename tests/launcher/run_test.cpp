// The launcher program end to end, headless with a script: its pictures before
// and after INSTALL compared with the reviewed references in tests/launcher/
// reference/ (TV_UPDATE_REFERENCE=1 rewrites them when the look changes on
// purpose), and the programs it starts in their order.
#include "host/win_window.h"
#include "launcher_fixture.h"
#include "tests/support/require.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Drives the launcher as a separate process through scripts of mouse and key input, then judges it
// by its exit code, its pictures and what it leaves on disk. Two tests use LauncherProcess, which
// puts fakes in place of the started programs and lets their log show the order of starts; another
// runs the real installer and game and accounts for the files below the C: directory. The script
// text comes from click, and expect_like_reference decodes a picture and compares it byte by byte.
// A last test checks the message and exit code without a display.
const std::string LAUNCHER = TV_LAUNCHER_BINARY;
const std::string INSTALLER = TV_INSTALL_BINARY;
const std::string REFERENCE = std::string(TV_SOURCE_DIR) + "/tests/launcher/reference/";

// The window's origin on the headless desktop, and a click on a button there.
constexpr int ORIGIN_X = (int(HOST_DIALOG_DESKTOP_W) - int(LAUNCHER_WINDOW_W)) / 2;
// Scripts move the pointer in desktop coordinates, so the origin is added to each point taken from
// the window. It holds only while the window is centred on the headless desktop.
constexpr int ORIGIN_Y = (int(HOST_DIALOG_DESKTOP_H) - int(LAUNCHER_WINDOW_H)) / 2;
// Turns a button's x into script lines for one left click. INSTALL, with x 30, is hit at window
// point (67, 207) before the origin is added. The waits separate move, press and release, and the
// text ends in a newline so that clicks and other commands can be joined with +.
std::string click(int button_x) {
    std::string at = std::to_string(ORIGIN_X + button_x + 37) + " " + std::to_string(ORIGIN_Y + 191 + 16);
    return "move " + at + "\nwait 10\nbutton down left\nwait 10\nbutton up left\nwait 10\n";
}
const int INSTALL = 30, SETUP = 126, RUN = 221, UNINSTALL = 317, EXIT = 414;

// An RGB picture as the host writes it (8-bit RGB, filter 0 on every row).
bool read_rgb_png(const std::string& path, std::vector<uint8_t>& rgb, int& w, int& h) {
    // A file that cannot be opened gives an empty buffer: the chunk loop never runs, and w and h
    // keep the caller's values. Callers must therefore pass both as 0 for the size check below to
    // reject it.
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto be32 = [&](size_t at) {
        return uint32_t(in[at]) << 24 | uint32_t(in[at + 1]) << 16 | uint32_t(in[at + 2]) << 8 | in[at + 3];
    };
    std::vector<uint8_t> z;
    // The walk starts after the 8-byte PNG signature. Each chunk has 12 bytes around its data:
    // length, type and CRC, 4 each. An IHDR of 13 data bytes at 8 thus puts the next chunk at 33.
    // The CRC is passed over, not checked.
    for (size_t at = 8; at + 12 <= in.size();) {
        uint32_t n = be32(at);
        // A length that runs past the end of the file means a truncated picture; without this the
        // copies below would read beyond the buffer.
        if (at + 12 + n > in.size()) return false;
        std::string type(in.begin() + long(at + 4), in.begin() + long(at + 8));
        if (type == "IHDR") w = int(be32(at + 8)), h = int(be32(at + 12));
        // PNG may split one zlib stream over several IDAT chunks, so their data is joined before
        // it is inflated.
        if (type == "IDAT") z.insert(z.end(), in.begin() + long(at + 8), in.begin() + long(at + 8 + n));
        at += 12 + n;
    }
    if (w <= 0 || h <= 0) return false;
    // Each row is one filter byte and three bytes a pixel: a picture 2 wide and 3 high needs (2 *
    // 3 + 1) * 3 = 21 bytes.
    std::vector<uint8_t> raw((size_t(w) * 3 + 1) * size_t(h));
    uLongf len = uLongf(raw.size());
    // uncompress takes the room in len and returns the bytes written there. A longer stream fails
    // for lack of room, and a shorter one is caught by comparing len.
    if (uncompress(raw.data(), &len, z.data(), uLong(z.size())) != Z_OK || len != raw.size()) return false;
    rgb.clear();
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = &raw[size_t(y) * (size_t(w) * 3 + 1)];
        // With any other filter the row would hold differences from neighbouring bytes instead of
        // colours, so it is refused rather than decoded wrongly.
        if (row[0] != 0) return false;
        rgb.insert(rgb.end(), row + 1, row + 1 + size_t(w) * 3);
    }
    return true;
}

// Checks one picture against the reference of the given name. A failed ASSERT here returns from
// this function only, so the calling test goes on to its next picture.
void expect_like_reference(const std::string& picture, const std::string& name) {
    std::vector<uint8_t> got, want;
    int w = 0, h = 0, rw = 0, rh = 0;
    ASSERT_TRUE(read_rgb_png(picture, got, w, h)) << picture;
    EXPECT_EQ(w, LAUNCHER_WINDOW_W);
    EXPECT_EQ(h, LAUNCHER_WINDOW_H);
    const char* update = std::getenv("TV_UPDATE_REFERENCE");
    // In update mode the new picture becomes the reference and nothing is compared. Only a value
    // beginning with 1 turns it on; it comes after the decoding so that an unreadable picture
    // never replaces a reference.
    if (update && *update == '1') {
        fs::create_directories(REFERENCE);
        fs::copy_file(picture, REFERENCE + name, fs::copy_options::overwrite_existing);
        return;
    }
    ASSERT_TRUE(read_rgb_png(REFERENCE + name, want, rw, rh))
        << "no reference; run with TV_UPDATE_REFERENCE=1";
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
    size_t differ = 0;
    // Counts differing colour bytes, not pixels: one pixel can add up to 3. The equal sizes
    // asserted above keep the index within both buffers.
    for (size_t i = 0; i < want.size(); ++i) differ += want[i] != got[i];
    EXPECT_EQ(differ, 0u) << name << " no longer matches its reference";
}

// Runs the launcher in the directories of an Env that the caller owns and must keep alive. Several
// calls to go share that Env and one picture directory, so an installation made by one run is
// there for the next.
struct LauncherProcess {
    explicit LauncherProcess(ltest::Env& e) : env(e) {}
    ltest::Env& env;
    tvtest::TempDir pictures;
    // Goes onto the command line directly after the store path, so any text put here has to begin
    // with a space.
    std::string extra;
    tvtest::CommandResult go(const std::string& script) {
        env.root.write("script.txt", script);
        // The XDG variables point the desktop, data and configuration directories into the test's
        // own, away from those of the user running it. The paths stand unquoted in a shell command
        // and so must hold no blanks.
        std::string cmd = "cd " + env.root.path() + " && XDG_DESKTOP_DIR=" + env.desktop +
                          " XDG_DATA_HOME=" + env.data + " XDG_CONFIG_HOME=" + env.root.file("config") +
                          " TV_FAKE_LOG=" + env.log + " " + LAUNCHER + " --headless --script " +
                          env.root.file("script.txt") + " --picture-dir " + pictures.path() + " --cd-dir " +
                          env.cd + " --c-dir " + env.c + " --store " + env.store + extra;
        // Each program name is mapped to the same fake, which is told by --fake-role which part to
        // play; that role is the first field of the start lines checked below.
        for (const char* name : {"INSTALL.EXE", "TARNVALE.EXE", "SETSOUND.EXE"}) {
            std::string n = name;
            std::string role = n == "INSTALL.EXE" ? "install" : n == "TARNVALE.EXE" ? "game" : "setup";
            cmd += " --program " + n + "=" + ltest::FAKE + " --program-options " + n + "=--fake-role=" + role;
        }
        return tvtest::run_command(cmd + " 2>&1");
    }
};

TEST(LauncherRun, InstallSetupUninstallAndRunFromTheWindow) {
    ltest::Env env;
    LauncherProcess run(env);
    // One script covers the whole cycle. The second INSTALL is needed because UNINSTALL has
    // removed what RUN would start.
    tvtest::CommandResult r =
        run.go("picture not_installed\n" + click(INSTALL) + "picture installed\n" + click(SETUP) +
               click(UNINSTALL) + "picture uninstalled\n" + click(INSTALL) + click(RUN) + "wait 100\n");
    ASSERT_EQ(r.code, 0) << r.out;
    expect_like_reference(run.pictures.file("not_installed.png"), "not_installed.png");
    expect_like_reference(run.pictures.file("installed.png"), "installed.png");
    // After UNINSTALL: INSTALL and EXIT again, the focus passed from UNINSTALL to EXIT.
    expect_like_reference(run.pictures.file("uninstalled.png"), "uninstalled.png");
    std::vector<std::string> starts = env.starts();
    ASSERT_EQ(starts.size(), 4u) << r.out;
    // Four starts for five clicks: UNINSTALL starts no program. Each entry is a prefix, as rfind
    // with position 0 matches only at the beginning, so whatever follows the directory in a log
    // line is left open.
    const std::string want[4] = {"install|D:\\|", "setup|C:\\GAMES\\TARNV\\DRIVERS|", "install|D:\\|",
                                 "game|C:\\GAMES\\TARNV|"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(starts[size_t(i)].rfind(want[i], 0), 0u) << starts[size_t(i)];
    // RUN ended the launcher after the game: the installation is still there.
    EXPECT_TRUE(env.root.exists("c/GAMES/TARNV/TARNVALE.CD"));
    EXPECT_TRUE(fs::exists(env.desktop + "/Tarnvale - Demo.desktop"));
}

TEST(LauncherRun, EscOrTheEndOfTheScriptEndsItAndRunDoesNothingUninstalled) {
    ltest::Env env;
    LauncherProcess run(env);
    for (const std::string& script : {std::string("key down ESC\nwait 10\nkey up ESC\n"),
                                      std::string("wait 10\n"), click(RUN) + "wait 10\nquit\n"}) {
        tvtest::CommandResult r = run.go(script);
        EXPECT_EQ(r.code, 0) << r.out;
    }
    // One Env serves all three runs, so an empty log shows that none of them started a program,
    // the click on RUN included.
    EXPECT_TRUE(env.starts().empty());
}

// Every file below dir, as a path relative to it.
std::set<std::string> files_below(const std::string& dir) {
    std::set<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir).string());
    return out;
}

TEST(LauncherRun, TheRealInstallerTheGameAndUninstallLeaveOnlyWhatThePlayerMade) {
    REQUIRE_GAME();
    REQUIRE_BUNDLED_DATA();
    TV_REQUIRE(fs::exists(INSTALLER), "the installer program");
    ltest::Env env;
    tvtest::TempDir pictures;
    // The installer takes Enter (Install) once its screen stands; the game goes to
    // its menu and out (its script has ended: the menu leaves).
    env.root.write("install.txt", "at 1500\nkey down ENTER\nkey up ENTER\nwait 30000\n");
    env.root.write("game.txt", "wait 20000\n");
    // Unlike LauncherProcess, this names no replacement programs and no CD directory, so the
    // launcher uses its defaults. The option values contain blanks and are put in single quotes to
    // stay one argument each.
    auto launch = [&](const std::string& script) {
        env.root.write("script.txt", script);
        std::string cmd =
            "cd " + env.root.path() + " && SDL_AUDIODRIVER=dummy XDG_DESKTOP_DIR=" + env.desktop +
            " XDG_DATA_HOME=" + env.data + " XDG_CONFIG_HOME=" + env.root.file("config") + " " + LAUNCHER +
            " --headless --script " + env.root.file("script.txt") + " --picture-dir " + pictures.path() +
            " --c-dir " + env.c + " --store " + env.store + " --program-options 'INSTALL.EXE=--script " +
            env.root.file("install.txt") + "' --program-options 'TARNVALE.EXE=--seed 1 --script " +
            env.root.file("game.txt") + "' 2>&1";
        return tvtest::run_command(cmd);
    };
    // The bundled CD, the build's installer, sound set-up and game: INSTALL, then RUN.
    tvtest::CommandResult r =
        launch("picture not_installed\n" + click(INSTALL) + "picture installed\n" + click(RUN) + "wait 10\n");
    ASSERT_EQ(r.code, 0) << r.out;
    expect_like_reference(pictures.file("not_installed.png"), "not_installed.png");
    expect_like_reference(pictures.file("installed.png"), "installed.png");
    // The length is given because the stored text includes its closing zero: 14 characters and 1
    // make 15. Built from the literal alone, the string would stop before the zero.
    EXPECT_EQ(env.stored(), std::string("C:\\GAMES\\TARNV\0", 15));
    EXPECT_FALSE(env.root.exists("c/$$INST$$.TMP"));
    for (const std::string& f : {env.desktop + "/Tarnvale - Demo.desktop",
                                 env.menu() + "/Tarnvale - Demo.desktop", env.menu() + "/Setup.desktop"})
        EXPECT_TRUE(fs::exists(f)) << f;
    const std::string game = env.c + "/GAMES/TARNV";
    EXPECT_TRUE(fs::exists(game + "/DRIVERS/DIG.INI")) << "the installer ran the sound set-up";
    EXPECT_TRUE(fs::exists(game + "/TARNVALE.CFG")) << "the game ran in its installed directory\n" << r.out;
    EXPECT_FALSE(fs::exists(game + "/TARNVALE.ERR")) << env.root.read("c/GAMES/TARNV/TARNVALE.ERR");

    // What the installer and the launcher made, and what the game wrote.
    std::set<std::string> made = {"GAMES/TARNV/TARNVALE.CD", "GAMES/TARNV/DATA/FILES.LST",
                                  "GAMES/TARNV/DATA/DIRS.LST", "GAMES/TARNV/TARNVALE.PNG"};
    std::istringstream list(env.root.read("c/GAMES/TARNV/DATA/FILES.LST"));
    for (std::string line; std::getline(list, line);) {
        // The lists have Windows line ends, and getline removes only the newline.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ASSERT_EQ(line.rfind("C:\\GAMES\\TARNV\\", 0), 0u) << line;
        // Drops the drive so that the name compares with those from files_below:
        // C:\GAMES\TARNV\DATA\DIRS.LST becomes GAMES/TARNV/DATA/DIRS.LST.
        std::string rel = line.substr(3);
        for (char& c : rel)
            if (c == '\\') c = '/';
        made.insert(rel);
    }
    std::vector<std::string> made_dirs;
    std::istringstream dirs(env.root.read("c/GAMES/TARNV/DATA/DIRS.LST"));
    for (std::string line; std::getline(dirs, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string rel = line.substr(3);
        for (char& c : rel)
            if (c == '\\') c = '/';
        made_dirs.push_back(env.c + "/" + rel);
    }
    EXPECT_EQ(made_dirs.back(), env.c + "/GAMES") << "the parent the installer made on its way";
    // Taken after the game has run and before UNINSTALL. Whatever is not in made was written by
    // the game and has to survive.
    std::set<std::string> before = files_below(env.c), players;
    for (const std::string& f : before)
        if (!made.count(f)) players.insert(f);
    // Four names were put in by hand, so more than 20 means that at least 17 came from the
    // installer's list. An empty or cut list would fail here.
    EXPECT_GT(made.size(), 20u);

    r = launch(click(UNINSTALL) + "picture uninstalled\n" + click(EXIT));
    ASSERT_EQ(r.code, 0) << r.out;
    expect_like_reference(pictures.file("uninstalled.png"), "uninstalled.png");
    // Comparing whole sets catches both errors: an installed file left behind and a game file
    // wrongly deleted.
    EXPECT_EQ(files_below(env.c), players) << "only the game's own files stay";
    // A directory the installer made stays only while it holds the game's files.
    for (const std::string& dir : made_dirs)
        EXPECT_TRUE(!fs::exists(dir) || !fs::is_empty(dir)) << dir << " was made and left empty";
    EXPECT_FALSE(env.key_exists(LAUNCHER_KEY));
    EXPECT_TRUE(env.key_exists(LAUNCHER_MAKER_KEY));
    EXPECT_FALSE(fs::exists(env.desktop + "/Tarnvale - Demo.desktop"));
    EXPECT_FALSE(fs::exists(env.data + "/applications/Demos"));
}

TEST(LauncherRun, WithoutADisplayItSaysSoAndStops) {
    tvtest::TempDir runtime, config;
    // The runtime directory is a new one because a Wayland client without WAYLAND_DISPLAY still
    // tries the default socket there. The timeout ends a launcher that opened a window after all
    // and would wait for input.
    std::string cmd =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=" + runtime.path() +
        " XDG_CONFIG_HOME=" + config.path() + " timeout 10 " + LAUNCHER + " --c-dir " + config.file("c") +
        " 2>&1";
    tvtest::CommandResult r = tvtest::run_command(cmd);
    EXPECT_EQ(r.code, HOST_EXIT_NO_DISPLAY) << r.out;
    EXPECT_EQ(r.out, std::string("autorun: ") + HOST_NO_DISPLAY + "\n");
    // launcher.sh says so before it builds anything.
    r = tvtest::run_command("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER TARNVALE_SKIP_BUILD=1 " +
                            std::string(TV_SOURCE_DIR) + "/launcher.sh 2>&1");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_EQ(r.out, "launcher.sh: no display: run it in a desktop session, or over ssh -X from one\n");
}

} // namespace

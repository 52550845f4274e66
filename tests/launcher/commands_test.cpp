// The install state and the commands: INSTALL, SETUP, RUN and UNINSTALL with the
// fake program standing in for the installer, the sound set-up and the game.
#include "launcher/core/commands.h"
#include "launcher/core/files.h"
#include "launcher/core/programs.h"
#include "launcher_fixture.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// env is declared before dlg, so the drives, the settings store and the launcher's options are in
// place before SetUp initialises the dialog, and they outlive it. Drive C: starts empty, so a test
// that needs a game calls install() first.
struct Commands : ::testing::Test {
    ltest::Env env;
    LauncherDialog dlg;
    void SetUp() override { ASSERT_TRUE(launcher_dlg_on_init_dialog(dlg)); }
    std::string game_dir() const { return env.c + "/GAMES/TARNV"; }
    // Runs the real INSTALL command against the fake installer. The string lists INSTALL, SETUP,
    // RUN, UNINSTALL, EXIT, so "01111" means that only INSTALL is disabled. A failed ASSERT here
    // leaves just this helper, and the calling test goes on.
    void install() {
        launcher_on_install(dlg);
        ASSERT_EQ(ltest::enabled(dlg), "01111");
    }
};

TEST_F(Commands, TheGameCountsAsInstalledOnlyWithTheValueAndBothFiles) {
    struct Case {
        const char* name;
        uint32_t type;
        std::string value;
        bool marker, list, installed;
    } cases[] = {
        {"all there", HOST_REG_SZ, "C:\\GAMES\\TARNV", true, true, true},
        {"the value ends in a backslash", HOST_REG_SZ, "C:\\GAMES\\TARNV\\", true, true, true},
        {"not REG_SZ", HOST_REG_EXPAND_SZ, "C:\\GAMES\\TARNV", true, true, false},
        {"no TARNVALE.CD", HOST_REG_SZ, "C:\\GAMES\\TARNV", false, true, false},
        {"no DATA\\FILES.LST", HOST_REG_SZ, "C:\\GAMES\\TARNV", true, false, false},
        {"another directory", HOST_REG_SZ, "C:\\GAMES", true, true, false},
        // The longest value the 1024 bytes hold, and one longer: no path overflows.
        {"1023 characters", HOST_REG_SZ, "C:\\" + std::string(1020, 'A'), true, true, false},
        {"more than the room", HOST_REG_SZ, "C:\\" + std::string(1100, 'A'), true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tree is cleared for each case, otherwise the marker or list of the case before would
        // still be found. The two files are then written under GAMES\TARNV whatever the value
        // says, which is why the value C:\GAMES finds neither.
        fs::remove_all(env.c + "/GAMES");
        if (c.marker) env.root.write("c/GAMES/TARNV/TARNVALE.CD", "D");
        if (c.list) env.root.write("c/GAMES/TARNV/DATA/FILES.LST", "");
        HostRegKey k = 0;
        ASSERT_EQ(host_reg_create_key(HOST_HKEY_LOCAL_MACHINE, LAUNCHER_KEY, &k), HOST_ERROR_SUCCESS);
        // The terminating zero is stored as part of the value, so 1023 characters make exactly
        // 1024 bytes.
        std::string bytes = c.value + '\0';
        host_reg_set_value(k, "dir", c.type, reinterpret_cast<const uint8_t*>(bytes.data()),
                           uint32_t(bytes.size()));
        host_reg_close_key(k);
        std::string dir;
        EXPECT_EQ(launcher_installed(&dir), c.installed);
        if (c.installed) {
            // Both spellings of the value, with and without the final backslash, must come out
            // with exactly one.
            EXPECT_EQ(dir, "C:\\GAMES\\TARNV\\");
        }
        // A new dialog is initialised for each case, because the buttons take their state from the
        // install state at that point.
        LauncherDialog d;
        ASSERT_TRUE(launcher_dlg_on_init_dialog(d));
        EXPECT_EQ(ltest::enabled(d), c.installed ? "01111" : "10001");
    }
    HostRegKey maker = 0;
    ASSERT_EQ(host_reg_open_key(HOST_HKEY_LOCAL_MACHINE, LAUNCHER_MAKER_KEY, &maker), HOST_ERROR_SUCCESS);
    // The key is deleted by name through its parent, so the maker's key is opened first and stays
    // in place.
    host_reg_delete_key(maker, LAUNCHER_SUBKEY);
    host_reg_close_key(maker);
    EXPECT_FALSE(launcher_installed());
}

TEST_F(Commands, InstallRunsTheInstallerFromTheCdAndRecordsWhereItInstalled) {
    install();
    std::vector<std::string> starts = env.starts();
    // This must be an ASSERT, as starts[0] is read next.
    ASSERT_EQ(starts.size(), 1u);
    // From the launcher's directory, the CD's root, with the answer file as its one argument.
    EXPECT_EQ(starts[0], "install|D:\\|" + env.cd + "|headless|c:\\$$inst$$.tmp");
    uint32_t type = 0, size = 0;
    // The explicit length of 15 keeps the terminating zero in the comparison: 14 characters of
    // path and the zero. The fake installer's answer has no final backslash, and the value is
    // stored the same way.
    EXPECT_EQ(env.stored(&type, &size), std::string("C:\\GAMES\\TARNV\0", 15));
    EXPECT_EQ(type, HOST_REG_SZ);
    EXPECT_EQ(size, 15u);
    EXPECT_FALSE(env.root.exists("c/$$INST$$.TMP"));
    for (const std::string& f : {env.desktop + "/Tarnvale - Demo.desktop",
                                 env.menu() + "/Tarnvale - Demo.desktop", env.menu() + "/Setup.desktop"})
        EXPECT_TRUE(fs::exists(f)) << f;
    // The CD holds only TARNVALE.ICO, so the PNG is not one of the files the installer copied; the
    // launcher has to make it.
    EXPECT_TRUE(fs::exists(game_dir() + "/TARNVALE.PNG")) << "the shortcuts' icon";
    EXPECT_EQ(launcher_current_directory(), "D:\\");
}

TEST_F(Commands, TheShortcutsStartTheGameAndTheSoundSetupOfTheInstalledTree) {
    install();
    std::string game = env.root.read("desktop/Tarnvale - Demo.desktop");
    // The line breaks on both sides make the search match a whole line, not part of a longer one.
    EXPECT_NE(game.find("\nName=Tarnvale\n"), std::string::npos) << game;
    EXPECT_NE(game.find("\nPath=" + game_dir() + "\n"), std::string::npos) << game;
    EXPECT_NE(game.find("\nIcon=" + game_dir() + "/TARNVALE.PNG\n"), std::string::npos) << game;
    // The fake program started in the install directory, its backslashes escaped
    // once for the quoted argument and once for the file's string.
    EXPECT_NE(
        game.find("\nExec=" + ltest::FAKE + " --drive C=" + env.c + " --drive D=" + env.cd +
                  " --cd-letter D --start-dir \"C:\\\\\\\\GAMES\\\\\\\\TARNV\" --program "
                  "\"C:\\\\\\\\GAMES\\\\\\\\TARNV\\\\\\\\tarnvale.exe\" --headless --fake-role=game --\n"),
        std::string::npos)
        << game;
    // The menu entry must have the same text as the desktop one, so the checks above hold for
    // both.
    EXPECT_EQ(env.root.read("data/applications/Demos/Tarnvale/Tarnvale - Demo.desktop"), game);
    std::string setup = env.root.read("data/applications/Demos/Tarnvale/Setup.desktop");
    EXPECT_NE(setup.find("\nName=Tarnvale sound setup\n"), std::string::npos) << setup;
    // The sound set-up runs in the DRIVERS subdirectory, not in the game's own directory.
    EXPECT_NE(setup.find("\nPath=" + game_dir() + "/DRIVERS\n"), std::string::npos) << setup;
    EXPECT_NE(
        setup.find(
            R"(--start-dir "C:\\\\GAMES\\\\TARNV\\\\DRIVERS" --program "C:\\\\GAMES\\\\TARNV\\\\drivers\\\\setsound.exe" --headless --fake-role=setup)"),
        std::string::npos)
        << setup;
}

TEST_F(Commands, QuittingTheInstallerChangesNothingAndAStaleAnswerIsNeverRead) {
    env.configure("quit");
    // An answer left by an earlier run that stopped before reading it.
    env.root.write("c/$$INST$$.TMP", "C:\\OLD\r\n");
    // In this role the fake installer writes its log line and no answer. If the old file were
    // still there afterwards, C:\OLD would be taken for the new install directory.
    launcher_on_install(dlg);
    // The one start shows that the installer did run, so the unchanged state below comes from the
    // missing answer.
    EXPECT_EQ(env.starts().size(), 1u);
    EXPECT_EQ(env.stored(), "");
    EXPECT_FALSE(env.key_exists(LAUNCHER_KEY));
    EXPECT_EQ(ltest::enabled(dlg), "10001");
    EXPECT_FALSE(env.root.exists("c/$$INST$$.TMP"));
    EXPECT_FALSE(fs::exists(env.desktop + "/Tarnvale - Demo.desktop"));
}

TEST_F(Commands, AfterInstallTheButtonsFollowWhatIsInstalledNotTheAnswer) {
    // An installer that answers without having installed anything there.
    env.configure("answer");
    launcher_on_install(dlg);
    // The answer is recorded as given, but the buttons also depend on TARNVALE.CD and
    // DATA\FILES.LST, which this role does not write.
    EXPECT_EQ(env.stored(), std::string("C:\\GAMES\\TARNV\0", 15));
    EXPECT_EQ(ltest::enabled(dlg), "10001");
    EXPECT_FALSE(fs::exists(env.desktop + "/Tarnvale - Demo.desktop"))
        << "no shortcuts to a game that is not there";
    EXPECT_FALSE(env.root.exists("c/$$INST$$.TMP"));
}

TEST_F(Commands, SetupAndRunStartTheirProgramsInTheirDirectories) {
    install();
    launcher_on_sound_setup(dlg);
    EXPECT_EQ(launcher_current_directory(), "D:\\") << "back in the launcher's directory";
    launcher_run_game();
    std::vector<std::string> starts = env.starts();
    // The first start is the installer's from install(), so the two commands are entries 1 and 2.
    // Each entry gives the role, the DOS directory, the host directory and the window mode.
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[1], "setup|C:\\GAMES\\TARNV\\DRIVERS|" + game_dir() + "/DRIVERS|headless");
    EXPECT_EQ(starts[2], "game|C:\\GAMES\\TARNV|" + game_dir() + "|headless");
}

TEST_F(Commands, SetupRunAndUninstallDoNothingWithoutAnInstalledGame) {
    // A file where the game would be, but with no stored value: UNINSTALL must not fall back on
    // the usual directory and clear it.
    env.root.write("c/GAMES/TARNV/KEEP.TXT", "x");
    launcher_on_sound_setup(dlg);
    launcher_run_game();
    launcher_on_uninstall(dlg);
    EXPECT_TRUE(env.starts().empty());
    EXPECT_TRUE(env.root.exists("c/GAMES/TARNV/KEEP.TXT"));
}

TEST_F(Commands, UninstallRemovesWhatTheInstallerAndTheLauncherMade) {
    env.root.write("data/applications/Demos/Other.desktop", "another program's entry");
    install();
    launcher_on_uninstall(dlg);
    // The fake installer lists the directories it made in reverse order, so TARNV comes before
    // GAMES and each is empty when its turn comes.
    EXPECT_FALSE(fs::exists(env.c + "/GAMES")) << "the tree and the parent the installer made";
    EXPECT_TRUE(fs::exists(env.c));
    EXPECT_FALSE(env.key_exists(LAUNCHER_KEY));
    // Only the launcher's own key goes; the maker's key above it stays.
    EXPECT_TRUE(env.key_exists(LAUNCHER_MAKER_KEY));
    EXPECT_EQ(ltest::enabled(dlg), "10001");
    EXPECT_FALSE(fs::exists(env.desktop + "/Tarnvale - Demo.desktop"));
    EXPECT_FALSE(fs::exists(env.menu()));
    EXPECT_TRUE(fs::exists(env.data + "/applications/Demos/Other.desktop")) << "the menu folder keeps others";
}

TEST_F(Commands, UninstallActsOnlyOnWholeLinesInsideTheInstallDirectory) {
    install();
    // Files the list names besides the installer's: outside the tree (as they
    // stand and after "..") and inside it with a blank in the name; a file the
    // Part's cut at the blank would have named instead; 150 made directories.
    env.root.write("c/OUTSIDE.TXT", "keep");
    env.root.write("c/GAMES/OTHER/KEEP.TXT", "keep");
    env.root.write("c/GAMES/TARNV/MY FILE.TXT", "listed");
    env.root.write("c/GAMES/TARNV/MY", "not listed");
    std::string files = env.root.read("c/GAMES/TARNV/DATA/FILES.LST");
    // The second line begins with the install directory, in lower case, yet leads to
    // C:\GAMES\OTHER\KEEP.TXT. Comparing only the start of the text would delete that file.
    files += "C:\\OUTSIDE.TXT\r\nc:\\games\\tarnv\\..\\other\\keep.txt\r\nC:\\GAMES\\TARNV\\MY FILE.TXT\r\n";
    env.root.write("c/GAMES/TARNV/DATA/FILES.LST", files);
    std::string dirs;
    for (int i = 149; i >= 0; --i) {
        std::string name = "D" + std::to_string(i);
        fs::create_directories(game_dir() + "/DEEP/" + name);
        dirs += "C:\\GAMES\\TARNV\\DEEP\\" + name + "\r\n";
    }
    // The new lines go in front of the installer's own: DEEP follows its 150 children and precedes
    // TARNV, since a directory can be removed only when it is empty.
    dirs += "C:\\GAMES\\TARNV\\DEEP\r\nC:\\GAMES\\OTHER\r\n" + env.root.read("c/GAMES/TARNV/DATA/DIRS.LST");
    env.root.write("c/GAMES/TARNV/DATA/DIRS.LST", dirs);
    launcher_on_uninstall(dlg);
    EXPECT_TRUE(env.root.exists("c/OUTSIDE.TXT"));
    EXPECT_TRUE(env.root.exists("c/GAMES/OTHER/KEEP.TXT"));
    EXPECT_FALSE(env.root.exists("c/GAMES/TARNV/MY FILE.TXT"));
    // MY is in no list, so it must survive, and it also keeps TARNV from being removed.
    EXPECT_TRUE(env.root.exists("c/GAMES/TARNV/MY"));
    EXPECT_FALSE(fs::exists(game_dir() + "/DEEP")) << "all 150 listed directories and their parent";
    // FILES.LST names only what was copied from the CD. TARNVALE.CD, TARNVALE.PNG and the two
    // lists are not in it, so UNINSTALL has to remove them itself, and DATA cannot go before its
    // lists do.
    for (const char* gone :
         {"TARNVALE.EXE", "TARNVALE.CD", "TARNVALE.ICO", "TARNVALE.PNG", "DATA", "DRIVERS"})
        EXPECT_FALSE(fs::exists(game_dir() + "/" + gone)) << gone;
    // What is not empty stays: the tree (MY), and above it GAMES (OTHER).
    EXPECT_TRUE(fs::is_directory(game_dir()));
    // The key is removed even though part of the tree remains, so the game no longer counts as
    // installed.
    EXPECT_FALSE(env.key_exists(LAUNCHER_KEY));
}

} // namespace

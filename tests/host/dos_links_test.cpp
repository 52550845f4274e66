// Symbolic links below a drive: every DOS call that meets one fails, and nothing
// outside the drive's host directory is read, written, changed or deleted.
#include "host/dos.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using tvtest::TempDir;

namespace {

// Filled by remember(), which the host calls through a plain function pointer and which therefore
// needs a global. It is emptied before each test and before each refused call that is checked.
std::vector<std::string> g_logged;
void remember(const char* line) {
    g_logged.push_back(line);
}

// Every entry under a directory with its kind, permission bits and contents.
std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> seen;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        // lstat describes a link itself and not its target, so an entry replaced by a link would
        // show as a change of kind. The mode number holds both the kind and the permission bits.
        struct stat st;
        ::lstat(e.path().c_str(), &st);
        std::string what = std::to_string(st.st_mode);
        if (S_ISREG(st.st_mode)) {
            std::ifstream f(e.path(), std::ios::binary);
            what += ":" + std::string(std::istreambuf_iterator<char>(f), {});
        }
        // The key is the path below the root, so two snapshots of one directory can be compared
        // entry by entry. Times are not recorded: a file that was merely read compares as equal.
        seen[e.path().string().substr(root.size())] = what;
    }
    return seen;
}

// C: is the game directory, and the links in it lead to a second directory outside the drive, to a
// name there that does not exist, and to a file on the same drive. A test makes its DOS calls and
// then compares the outside with the snapshot taken in SetUp.
class DosLinks : public ::testing::Test {
  protected:
    void SetUp() override {
        outside.write("VICTIM/KEEP.TXT", "keep");
        outside.write("VICTIM/SUB/DEEP.TXT", "deep");
        // Made read-only just below, so that a call which made it writable through a link would
        // change its permission bits and show in the snapshot.
        outside.write("TARGET.TXT", "target");
        ::chmod(outside.file("TARGET.TXT").c_str(), 0444);
        game.write("SAVE/WORKDIR/REAL.SAV", "real");
        game.write("DATA/COMMON.FS", "common");
        link("SAVE/SAVE0000.NEW", outside.file("VICTIM"));
        link("SAVE/WORKDIR/MISSION.$$$", outside.file("TARGET.TXT"));
        link("TARNVALE.CFG", outside.file("TARGET.TXT"));
        link("TARNVALE.ERR", outside.file("NEWFILE.TXT")); // leads nowhere yet
        // This target lies on the drive itself, which checks that links are refused as such and
        // not for where they lead.
        link("SAVE/WORKDIR/INSIDE.SAV", game.file("SAVE/WORKDIR/REAL.SAV"));
        tvtest::start_headless(game.path());
        dos_set_refusal_log(remember);
        // Cleared after the start, so that a test which expects an empty log sees its own calls
        // alone.
        g_logged.clear();
        before = snapshot(outside.path());
    }
    void TearDown() override {
        // The callback is taken away before the host stops, so no later test logs into this list.
        dos_set_refusal_log(nullptr);
        host_stop();
    }
    void link(const std::string& rel, const std::string& to) {
        // symlink() does not create missing directories, so the parent is made first.
        std::filesystem::create_directories(std::filesystem::path(game.file(rel)).parent_path());
        ASSERT_EQ(::symlink(to.c_str(), game.file(rel).c_str()), 0) << rel;
    }
    TempDir game, outside;
    std::map<std::string, std::string> before;
};

// The result tells whether the open succeeded; that of the write is ignored. The byte is there so
// that an open which got through a link for writing would leave a mark outside, where the snapshot
// finds it.
int open_close(const char* path, int mode) {
    int h = dos_open(path, mode);
    if (h < 0) return -1;
    dos_write(h, "x", 1);
    dos_close(h);
    return 0;
}

// A search that fails at once and one that finds nothing both give 0.
int list_count(const char* pattern) {
    DosFind f{};
    int n = 0;
    for (int r = dos_find_first(pattern, &f); r == 0; r = dos_find_next(&f)) ++n;
    dos_find_close(&f);
    return n;
}

TEST_F(DosLinks, EveryCallThroughALinkFailsAndTheOutsideStaysAsItWas) {
    struct Case {
        const char* what;
        // Wrapped in a function so that the DOS call runs inside the loop, between clearing the
        // log and comparing the snapshot. The listing case turns its count into this form: any
        // entry found counts as success.
        std::function<int()> call; // 0 when the DOS call succeeded
    } cases[] = {
        {"read a file below a linked directory",
         [] { return open_close("C:\\SAVE\\SAVE0000.NEW\\KEEP.TXT", DOS_OPEN_READ); }},
        {"overwrite a file below a linked directory",
         [] { return open_close("C:\\SAVE\\SAVE0000.NEW\\KEEP.TXT", DOS_OPEN_WRITE); }},
        {"create a file below a linked directory",
         [] { return open_close("C:\\SAVE\\SAVE0000.NEW\\NEW.TXT", DOS_OPEN_WRITE); }},
        {"delete a file below a linked directory",
         [] { return dos_unlink("C:\\SAVE\\SAVE0000.NEW\\KEEP.TXT"); }},
        {"list a linked directory", [] { return list_count("C:\\SAVE\\SAVE0000.NEW\\*.*") ? 0 : -1; }},
        {"make a directory below a linked one", [] { return dos_mkdir("C:\\SAVE\\SAVE0000.NEW\\NEW"); }},
        {"remove a directory below a linked one", [] { return dos_rmdir("C:\\SAVE\\SAVE0000.NEW\\SUB"); }},
        {"remove a linked directory", [] { return dos_rmdir("C:\\SAVE\\SAVE0000.NEW"); }},
        {"enter a linked directory", [] { return dos_chdir("C:\\SAVE\\SAVE0000.NEW"); }},
        {"rename a file out of a linked directory",
         [] { return dos_rename("C:\\SAVE\\SAVE0000.NEW\\KEEP.TXT", "C:\\SAVE\\KEEP.TXT"); }},
        {"rename a file into a linked directory",
         [] { return dos_rename("C:\\SAVE\\WORKDIR\\REAL.SAV", "C:\\SAVE\\SAVE0000.NEW\\KEEP.TXT"); }},
        {"overwrite a linked file",
         [] { return open_close("C:\\SAVE\\WORKDIR\\MISSION.$$$", DOS_OPEN_WRITE); }},
        {"append to a linked file", [] { return open_close("C:\\TARNVALE.CFG", DOS_OPEN_APPEND); }},
        {"open a linked file for reading and writing",
         [] { return open_close("C:\\TARNVALE.CFG", DOS_OPEN_READWRITE); }},
        {"read a linked file", [] { return open_close("C:\\TARNVALE.CFG", DOS_OPEN_READ); }},
        {"create a file through a link that leads nowhere",
         [] { return open_close("C:\\TARNVALE.ERR", DOS_OPEN_APPEND); }},
        {"make a linked file writable", [] { return dos_chmod("C:\\TARNVALE.CFG", false); }},
        {"make a linked file read-only", [] { return dos_chmod("C:\\SAVE\\WORKDIR\\MISSION.$$$", true); }},
        {"look at a linked file", [] { return dos_stat("C:\\TARNVALE.CFG", nullptr); }},
        {"rename over a linked file",
         [] { return dos_rename("C:\\SAVE\\WORKDIR\\REAL.SAV", "C:\\TARNVALE.CFG"); }},
        {"rename a linked file", [] { return dos_rename("C:\\TARNVALE.CFG", "C:\\SETTINGS.CFG"); }},
        {"delete a linked file", [] { return dos_unlink("C:\\SAVE\\WORKDIR\\MISSION.$$$"); }},
        {"read a link that stays inside the drive",
         [] { return open_close("C:\\SAVE\\WORKDIR\\INSIDE.SAV", DOS_OPEN_READ); }},
    };
    for (const Case& c : cases) {
        g_logged.clear();
        EXPECT_NE(c.call(), 0) << c.what;
        EXPECT_EQ(snapshot(outside.path()), before) << c.what;
        // One refusal gives exactly one line, also for a rename, which has two paths. This has to
        // be an ASSERT because the next line reads the first entry, which an empty log does not
        // have.
        ASSERT_EQ(g_logged.size(), 1u) << c.what;
        EXPECT_NE(g_logged[0].find("symbolic link"), std::string::npos) << g_logged[0];
    }
    // Opening the dangling link for appending would have created this file at the link's target.
    EXPECT_FALSE(outside.exists("NEWFILE.TXT"));
    // The refused chdir must leave the current directory where it was.
    EXPECT_EQ(dos_getcwd(), "C:\\");
    // REAL.SAV is the source of two refused renames and the target of the inner link, so it must
    // still be in place with its contents.
    EXPECT_EQ(game.read("SAVE/WORKDIR/REAL.SAV"), "real");
}

TEST_F(DosLinks, ListingsNeverShowALink) {
    std::vector<std::string> names;
    DosFind f{};
    for (int r = dos_find_first("C:\\SAVE\\WORKDIR\\*.*", &f); r == 0; r = dos_find_next(&f))
        names.push_back(f.name);
    dos_find_close(&f);
    // The directory also holds the links MISSION.$$$ and INSIDE.SAV, and neither may appear, not
    // even the one whose target is on the drive.
    EXPECT_EQ(names, std::vector<std::string>{"REAL.SAV"});
    std::vector<std::string> dos_names;
    // The search block is used again, which is why the first search was closed above. With
    // directories asked for, SAVE0000.NEW would appear here if the listing followed its link.
    for (int r = dos_find_first_attr("C:\\SAVE\\*.*", DOS_ATTR_DIRECTORY, &f); r == 0; r = dos_find_next(&f))
        dos_names.push_back(f.name);
    dos_find_close(&f);
    EXPECT_EQ(dos_names, (std::vector<std::string>{".", "..", "WORKDIR"}));
    EXPECT_TRUE(g_logged.empty()) << "a listing skips a link without a word";
}

TEST_F(DosLinks, TheHostPathOfALinkIsNotGiven) {
    std::string host, why;
    // The reason is optional: the call for TARNVALE.ERR below passes none.
    EXPECT_FALSE(dos_resolve("C:\\SAVE\\SAVE0000.NEW\\KEEP.TXT", false, host, &why));
    EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
    EXPECT_FALSE(dos_resolve("C:\\TARNVALE.ERR", true, host));
    ASSERT_TRUE(dos_resolve("C:\\DATA\\COMMON.FS", false, host));
    EXPECT_EQ(host, game.file("DATA/COMMON.FS"));
}

// The counterpart to the refusals: in a directory that also holds links, creating, renaming,
// changing, entering and deleting must succeed and log nothing. The steps build on each other,
// each using the file as the last one left it.
TEST_F(DosLinks, PlainFilesBesideTheLinksWorkAsBefore) {
    EXPECT_EQ(open_close("C:\\SAVE\\WORKDIR\\NEW.SAV", DOS_OPEN_WRITE), 0);
    EXPECT_EQ(dos_rename("C:\\SAVE\\WORKDIR\\NEW.SAV", "C:\\SAVE\\WORKDIR\\OTHER.SAV"), 0);
    EXPECT_EQ(dos_chmod("C:\\SAVE\\WORKDIR\\OTHER.SAV", true), 0);
    DosStat st{};
    ASSERT_EQ(dos_stat("C:\\SAVE\\WORKDIR\\OTHER.SAV", &st), 0);
    EXPECT_NE(st.attrib & DOS_ATTR_READONLY, 0);
    // DOS does not delete a read-only file, so the attribute is taken off before the unlink.
    EXPECT_EQ(dos_chmod("C:\\SAVE\\WORKDIR\\OTHER.SAV", false), 0);
    EXPECT_EQ(dos_unlink("C:\\SAVE\\WORKDIR\\OTHER.SAV"), 0);
    EXPECT_EQ(dos_chdir("C:\\SAVE\\WORKDIR"), 0);
    // REAL.SAV is what remains: the new file is deleted again and the two links are not listed.
    // The bare pattern relies on the chdir just before.
    EXPECT_EQ(list_count("*.*"), 1);
    EXPECT_TRUE(g_logged.empty());
}

TEST_F(DosLinks, ADeviceOrPipeBelowADriveIsNoFile) {
    // Opening a pipe normally waits until the other end is opened too, and nobody does that here.
    // A host that passed the open on would therefore hang the test instead of failing it, for
    // reading as well as for writing.
    ASSERT_EQ(::mkfifo(game.file("SAVE/WORKDIR/PIPE.SAV").c_str(), 0644), 0);
    EXPECT_EQ(dos_open("C:\\SAVE\\WORKDIR\\PIPE.SAV", DOS_OPEN_READ), -1) << "it would block for ever";
    EXPECT_EQ(dos_open("C:\\SAVE\\WORKDIR\\PIPE.SAV", DOS_OPEN_WRITE), -1);
}

} // namespace

// The DOS services a DOS program sees beyond files: listings with attribute masks,
// drives by number, disk space, the system timer's interrupt and child programs.
#include "host/dos.h"
#include "host/dpmi.h"
#include "host/host.h"
#include "host/pit.h"
#include "host/process.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

using tvtest::TempDir;

namespace {

// Each test gets its own two temporary directories, one mapped as C: and one as the CD in D:, with
// a host already running on them. The options stay in a member, so a test can change them and call
// start() again.
class DosMachine : public ::testing::Test {
  protected:
    void SetUp() override {
        cd.write("INSTALL.PCX", "p");
        // Listings are expected to give this mixed-case name back as INSTALL.FS.
        cd.write("DATA/Install.fs", "abc");
        cd.write("DATA/SLIDE/SLIDE.DEF", "x");
        // This name and the two below have no 8.3 form: one begins with a dot, one has spaces, and
        // TOOLONGNAME has eleven characters where eight fit. The listing test counts on their
        // being left out.
        cd.write(".stamp", "");
        cd.write("a long name.txt", "");
        cd.write("DATA/TOOLONGNAME.FS", "");
        game.write("keep", "");
        o = tvtest::headless_options(game.path(), cd.path());
        start();
    }
    // Stopping first lets the same helper serve SetUp and a restart in the middle of a test. A
    // failed ASSERT returns from this helper alone, so a test body that calls it would run on.
    void start() {
        host_stop();
        std::string error;
        ASSERT_TRUE(host_start(o, error)) << error;
    }
    void TearDown() override { host_stop(); }
    // name and whether it is a directory, in listing order
    std::vector<std::pair<std::string, bool>> list(const char* pattern, uint8_t mask) {
        std::vector<std::pair<std::string, bool>> seen;
        DosFind f{};
        // The search fills the same block again on every step, so the name is copied into a string
        // before the next call. A first result other than 0 gives an empty list.
        for (int r = dos_find_first_attr(pattern, mask, &f); r == 0; r = dos_find_next(&f))
            seen.push_back({f.name, (f.attrib & DOS_ATTR_DIRECTORY) != 0});
        dos_find_close(&f);
        return seen;
    }
    TempDir game, cd;
    HostOptions o;
};

using Entries = std::vector<std::pair<std::string, bool>>;
// Plain files need no bit of their own: a mask of 0 still lists INSTALL.PCX.
constexpr uint8_t ALL = DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY;

TEST_F(DosMachine, ListingsShowDosNamesAndDirectoriesOnlyWhenAsked) {
    struct Case {
        const char* pattern;
        uint8_t mask;
        Entries want;
    } cases[] = {
        // The root has no "." entries; host names that no DOS directory holds are not seen.
        {"D:\\*.*", ALL, {{"DATA", true}, {"INSTALL.PCX", false}}},
        {"D:\\*.*", 0, {{"INSTALL.PCX", false}}},
        {"D:\\DATA\\*.*", ALL, {{".", true}, {"..", true}, {"INSTALL.FS", false}, {"SLIDE", true}}},
        {"D:\\DATA\\*.*", DOS_ATTR_HIDDEN, {{"INSTALL.FS", false}}},
        {"D:\\DATA\\*.FS", ALL, {{"INSTALL.FS", false}}},
    };
    // The vectors are compared in order, so the listing order is part of what is checked. With the
    // hidden bit alone, D:\DATA loses ".", ".." and SLIDE and keeps INSTALL.FS.
    for (const Case& c : cases) EXPECT_EQ(list(c.pattern, c.mask), c.want) << c.pattern << " " << int(c.mask);
    DosFind f{};
    EXPECT_EQ(dos_find_first_attr("D:\\NONE\\*.*", ALL, &f), -1);
    // The relative form lists the current directory of the current drive.
    ASSERT_EQ(dos_set_drive('D'), 0);
    // Selecting the drive and changing its directory are separate steps, and a bare "*.*" depends
    // on both.
    ASSERT_EQ(dos_chdir("D:\\DATA\\SLIDE"), 0);
    EXPECT_EQ(list("*.*", ALL), (Entries{{".", true}, {"..", true}, {"SLIDE.DEF", false}}));
}

TEST_F(DosMachine, DrivesBySelectingAndReadingBack) {
    // Drive numbers count from 1 for A:, so C: is 3 and D: is 4.
    EXPECT_EQ(dos_current_drive(), 3); // C:
    struct Case {
        int number;
        int current_after;
    } cases[] = {{4, 4}, {5, 4}, {3, 3}, {27, 3}, {0, 3}, {1, 3}};
    // The cases build on each other, so their order matters: 4 moves to D:, the unmapped 5 leaves
    // it there, 3 goes back to C:, and 27, 0 and 1 change nothing. The return value is the same
    // for good and bad numbers, so reading the drive back is the one way to see whether a
    // selection worked.
    for (const Case& c : cases) {
        EXPECT_EQ(dos_select_drive(c.number), DOS_DRIVE_LETTERS);
        EXPECT_EQ(dos_current_drive(), c.current_after) << c.number;
    }
}

TEST_F(DosMachine, DiskSpaceOfHardDisksCdAndSimulatedDrives) {
    DosDiskSpace c{}, d{};
    ASSERT_EQ(dos_disk_space(3, &c), 0);
    EXPECT_GT(c.free_bytes, 0u);
    EXPECT_GE(c.total_bytes, c.free_bytes);
    ASSERT_EQ(dos_disk_space(4, &d), 0);
    EXPECT_EQ(d.free_bytes, 0u) << "a CD has no room";
    EXPECT_GT(d.total_bytes, 0u);
    EXPECT_EQ(dos_disk_space(5, &d), -1) << "E: is not mapped";
    EXPECT_EQ(dos_disk_space(0, &d), 0) << "the current drive";

    // The free space is given as an option, so the host has to be started again to take it up. The
    // 1000 bytes must come back exactly, not rounded to a cluster size. One call takes a drive
    // number, the other a letter in either case.
    o.disk_free.push_back({'C', 1000});
    start();
    ASSERT_EQ(dos_disk_space(3, &c), 0);
    EXPECT_EQ(c.free_bytes, 1000u);
    EXPECT_EQ(dos_free_space('c'), 1000u);
    EXPECT_EQ(dos_free_space('D'), 0u);
}

TEST_F(DosMachine, TheCdTakesNoWrites) {
    int h = dos_open("D:\\INSTALL.PCX", DOS_OPEN_READ);
    EXPECT_GE(h, 0);
    dos_close(h);
    EXPECT_EQ(dos_open("D:\\INSTALL.PCX", DOS_OPEN_WRITE), -1);
    EXPECT_EQ(dos_open("D:\\INSTALL.PCX", DOS_OPEN_READWRITE), -1);
    EXPECT_EQ(dos_open("D:\\NEW.TXT", DOS_OPEN_APPEND), -1);
    EXPECT_EQ(dos_open("D:\\TARNVALE.ERR", DOS_OPEN_WRITE), -1);
    EXPECT_EQ(dos_mkdir("D:\\NEW"), -1);
    EXPECT_EQ(dos_unlink("D:\\INSTALL.PCX"), -1);
    EXPECT_EQ(dos_rmdir("D:\\DATA\\SLIDE"), -1);
    EXPECT_EQ(dos_rename("D:\\INSTALL.PCX", "D:\\OTHER.PCX"), -1);
    EXPECT_EQ(dos_chmod("D:\\INSTALL.PCX", true), -1);
    EXPECT_EQ(dos_rename("D:\\INSTALL.PCX", "C:\\INSTALL.PCX"), -1) << "a move out of the CD deletes there";
    EXPECT_EQ(dos_rename("C:\\KEEP", "D:\\KEEP"), -1);
    EXPECT_EQ(dos_open("D:\\DATA\\SLIDE\\NEW.DEF", DOS_OPEN_WRITE), -1);
    // The return values alone would not show a call that failed after doing half its work, so the
    // host directories are looked at too: the refused renames must leave their source and make no
    // copy.
    EXPECT_TRUE(game.exists("keep"));
    EXPECT_FALSE(game.exists("INSTALL.PCX"));
    EXPECT_FALSE(cd.exists("TARNVALE.ERR"));
    EXPECT_TRUE(cd.exists("INSTALL.PCX"));
    // Without this a host that refused every write would pass the test.
    h = dos_open("C:\\NEW.TXT", DOS_OPEN_WRITE);
    EXPECT_GE(h, 0) << "the hard disk does";
    dos_close(h);
}

// A global, because the interrupt handler is a plain function without arguments.
uint32_t g_timer_calls = 0;
void count_timer() {
    ++g_timer_calls;
    // On a PC, writing 0x20 to port 0x20 tells the interrupt controller that the handler is done.
    // The host counts these writes, and the test compares that count with the number of calls.
    host_pit_write_port20(0x20);
}

TEST_F(DosMachine, TheSystemTimerCallsItsHandlerAtTheBiosRate) {
    host_yield();
    uint64_t before = host_pit_periods();
    g_timer_calls = 0;
    host_set_prot_vector(HOST_PIT_VECTOR, count_timer);
    // 1193182 / 65536 periods a second: 18 in the first second, 182 in ten.
    struct Case {
        uint64_t ms;
        uint32_t calls;
    } cases[] = {{54, 0}, {55, 1}, {1000, 18}, {10000, 182}};
    // The times are absolute, counted from the start of the host, and the counter is not reset
    // between cases. One period lasts 65536 / 1193182 s, about 54.93 ms, so 54 ms sees no call and
    // 55 ms sees the first.
    for (const Case& c : cases) {
        host_yield_until_ns(c.ms * 1000000ull);
        EXPECT_EQ(g_timer_calls, c.calls) << c.ms << " ms";
    }
    EXPECT_EQ(before, 0u);
    EXPECT_EQ(host_pit_eoi_count(), 182u);
    host_set_prot_vector(HOST_PIT_VECTOR, nullptr);
    // The timer runs on without a handler: 11 s hold 200 whole periods, 18 more than the 182 that
    // were delivered.
    host_yield_until_ns(11000000000ull);
    EXPECT_EQ(g_timer_calls, 182u) << "an unhooked timer calls nobody";
    EXPECT_EQ(host_pit_periods(), 200u);
}

TEST_F(DosMachine, AChildRunsInTheCurrentDirectoryOnTheSameMachine) {
    // The file x is there so that the directory exists.
    game.write("GAMES/TARNV/DRIVERS/x", "");
    // The script stands in for the child program: it records its arguments one to a line and its
    // working directory, then exits with 3, which dos_spawn_wait() has to hand back.
    game.write("child.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > args.txt\npwd > pwd.txt\nexit 3\n");
    ::chmod(game.file("child.sh").c_str(), 0755);
    host_program_map("SETSOUND.EXE", game.file("child.sh"), {"--script", "S.TXT"});
    ASSERT_EQ(dos_chdir("C:\\GAMES\\TARNV\\DRIVERS"), 0);
    EXPECT_EQ(dos_spawn_wait("SETSOUND.EXE", {"one", "two words"}), 3);
    host_program_clear();
    std::string dir = game.file("GAMES/TARNV/DRIVERS");
    EXPECT_EQ(game.read("GAMES/TARNV/DRIVERS/pwd.txt"), dir + "\n");
    // The expected order is the machine's own options, the start directory and program in DOS
    // form, the arguments given with the mapping, and after "--" those of the caller. "two words"
    // on a single line shows that an argument with a space is not split.
    std::string want = "--drive\nC=" + game.path() + "\n--drive\nD=" + cd.path() +
                       "\n--cd-letter\nD\n--headless\n--clock\nvirtual\n--seed\n12345\n--start-dir\n"
                       "C:\\GAMES\\TARNV\\DRIVERS\n--program\nC:\\GAMES\\TARNV\\DRIVERS\\SETSOUND.EXE\n"
                       "--script\nS.TXT\n--\none\ntwo words\n";
    EXPECT_EQ(game.read("GAMES/TARNV/DRIVERS/args.txt"), want);

    // The child's own host takes that line back as the same machine.
    std::vector<std::string> line = {"child"};
    for (const std::string& a : host_machine_args()) line.push_back(a);
    std::vector<char*> argv;
    // The pointers lead into the strings of line, so this loop may run only after the last
    // push_back, which could move them.
    for (std::string& a : line) argv.push_back(a.data());
    HostOptions child;
    std::vector<std::string> rest;
    std::string error;
    ASSERT_TRUE(host_parse_options(int(argv.size()), argv.data(), child, rest, error)) << error;
    ASSERT_TRUE(host_start(child, error)) << error;
    // The directory, the CD's root and its lack of free space show that these settings survived
    // the trip through the command line.
    EXPECT_EQ(dos_getcwd(), "C:\\GAMES\\TARNV\\DRIVERS");
    EXPECT_EQ(dos_drive_root('D'), cd.path());
    EXPECT_EQ(dos_free_space('D'), 0u);
    EXPECT_TRUE(host_clock_is_virtual());
}

} // namespace

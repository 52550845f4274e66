/*
 * Exercises the host's startup and services: command line parsing, drive setup, timers, DOS memory
 * blocks, program starts and the DOS clock. Options are parsed into a HostOptions value, which
 * host_start then accepts or refuses with an error text. The host's state is global, so tests that
 * get it running stop it again, and the memory and program tests clear their tables before and
 * after. Time comes from the virtual clock or is passed in as a number, which makes the tick
 * counts exact.
 */
#include "host/dos.h"
#include "host/dpmi.h"
#include "host/host.h"
#include "host/process.h"
#include "host/timer.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

namespace {
// Global because the timer callback gets no pointer of the test's own; the timer tests set it to 0
// before they register.
int g_calls = 0;
void count_call(uint32_t) {
    ++g_calls;
}

// Builds an argc and argv pair the way main would receive it. The pointers lead into args, which
// is taken by value and so lives until the parser has returned. The game's arguments, the error
// text and the success flag come back through the references.
HostOptions parse(std::vector<std::string> args, std::vector<std::string>& game, std::string& err, bool& ok) {
    std::vector<char*> argv;
    static std::string prog = "tarnvale";
    // The program name takes place 0, so the options start at index 1.
    argv.push_back(prog.data());
    for (std::string& a : args) argv.push_back(a.data());
    HostOptions o;
    ok = host_parse_options(int(argv.size()), argv.data(), o, game, err);
    return o;
}
} // namespace

TEST(HostOptions, GameArgumentsPassThroughInOrder) {
    std::vector<std::string> game;
    std::string err;
    bool ok;
    // The host takes --headless and --seed with its value; -S3 and /s3 are left for the game. The
    // bare -- is dropped, and what follows it goes to the game even though it starts with two
    // dashes.
    HostOptions o = parse({"--headless", "-S3", "--seed", "77", "/s3", "--", "--not-host"}, game, err, ok);
    ASSERT_TRUE(ok) << err;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.virtual_clock); // headless defaults to the virtual clock
    EXPECT_EQ(o.seed, 77u);
    EXPECT_EQ(game, (std::vector<std::string>{"-S3", "/s3", "--not-host"}));
}

TEST(HostOptions, BadValuesAreClearErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* needle;
    } cases[] = {
        {{"--clock", "fast"}, "--clock"},      {{"--seed", "-1"}, "--seed"},
        {{"--seed"}, "needs a value"},         {{"--drive", "CC=/tmp"}, "--drive"},
        {{"--cd-letter", "7"}, "--cd-letter"}, {{"--video-memory", "12"}, "--video-memory"},
        {{"--frobnicate"}, "unknown option"},
    };
    // The error has to name the option or the reason. A seed of -1 is refused instead of wrapping
    // to a large unsigned number, and CC fails because a drive is a single letter.
    for (auto& c : cases) {
        std::vector<std::string> game;
        std::string err;
        bool ok;
        parse(c.args, game, err, ok);
        EXPECT_FALSE(ok) << c.args[0];
        EXPECT_NE(err.find(c.needle), std::string::npos) << err;
    }
}

TEST(HostStart, MissingDriveDirectoryIsAnError) {
    HostOptions o = tvtest::headless_options("/nonexistent/tarnvale-dir");
    std::string err;
    EXPECT_FALSE(host_start(o, err));
    EXPECT_NE(err.find("drive C:"), std::string::npos);
}

TEST(HostStart, ACdLetterOnAnotherDriveIsRefused) {
    tvtest::TempDir game, cd, other;
    // Four ways to collide: the CD put on C with a directory, the CD letter c without one, E
    // mapped by both --drive and the CD, and D mapped by --drive while the CD falls on D by
    // default. The lower-case c shows that letters are compared without case.
    struct Case {
        std::vector<std::string> args;
        const char* needle;
    } cases[] = {
        {{"--game-dir", game.path(), "--cd-letter", "C", "--cd-dir", cd.path()}, "is given twice"},
        {{"--game-dir", game.path(), "--cd-letter", "c"}, "the game's own drive"},
        {{"--game-dir", game.path(), "--drive", "E=" + other.path(), "--cd-letter", "E", "--cd-dir",
          cd.path()},
         "is given twice"},
        {{"--drive", "D=" + other.path(), "--game-dir", game.path(), "--cd-dir", cd.path()}, "drive D:"},
    };
    for (auto& c : cases) {
        std::vector<std::string> game_args;
        std::string err;
        bool ok;
        HostOptions o = parse(c.args, game_args, err, ok);
        // Parsing accepts each of these, because a clash shows only once all drives are known;
        // host_start is the one to refuse.
        ASSERT_TRUE(ok) << err;
        // The argument lists don't include --headless, so it is set here.
        o.headless = true;
        EXPECT_FALSE(host_start(o, err)) << c.needle;
        EXPECT_NE(err.find(c.needle), std::string::npos) << err;
        host_stop();
    }
    // The counterpart: a CD letter that no other drive uses is accepted, and only that drive
    // counts as a CD.
    std::vector<std::string> game_args;
    std::string err;
    bool ok;
    HostOptions o =
        parse({"--headless", "--game-dir", game.path(), "--cd-letter", "E", "--cd-dir", cd.path()}, game_args,
              err, ok);
    ASSERT_TRUE(host_start(o, err)) << err;
    EXPECT_TRUE(dos_drive_is_cd('E'));
    EXPECT_FALSE(dos_drive_is_cd('C'));
    host_stop();
}

TEST(HostTimer, VirtualClockRunsOneTickPerYield) {
    tvtest::TempDir dir;
    tvtest::start_headless(dir.path());
    g_calls = 0;
    int h = host_timer_register(count_call);
    ASSERT_GE(h, 0);
    // 600 calls a second, one about every 1.667 ms.
    host_timer_set_frequency(h, 600);
    host_timer_start(h);
    host_yield(); // the first period starts here
    for (int i = 0; i < 600; ++i) host_yield();
    EXPECT_EQ(g_calls, 600);
    uint64_t t = host_time_ns();
    // The wait is 14,285,714 ns and a tick 1,666,667 ns, so 8.57 ticks fit and 8 are run: 600 + 8
    // = 608.
    host_yield_until_ns(t + 1000000000ull / 70); // one retrace period
    EXPECT_EQ(g_calls, 608);                     // 14.3 ms hold 8 whole ticks
    host_timer_stop(h);
    // A stopped timer gets no call from this yield, though it is still registered.
    host_yield();
    EXPECT_EQ(g_calls, 608);
    host_timer_release(h);
    host_stop();
}

TEST(HostTimer, StallIsNotReplayedAsBurst) {
    g_calls = 0;
    HostOptions o;
    o.virtual_clock = true;
    // The host isn't started here; the test calls host_timer_run_due itself and chooses the time
    // it sees.
    host_reset_for_tests(o);
    int h = host_timer_register(count_call);
    host_timer_set_frequency(h, 600);
    host_timer_start(h);
    // The first run only sets the starting point, as the first yield does in the test above.
    host_timer_run_due(0);
    // 6000 calls are owed by now; at most HOST_TIMER_MAX_BURST of them may be made and the rest
    // are dropped.
    host_timer_run_due(10ull * 1000000000ull); // ten seconds late
    EXPECT_LE(g_calls, HOST_TIMER_MAX_BURST);
    host_timer_release_all();
}

TEST(HostDpmi, BlocksAndLimit) {
    host_dpmi_reset();
    uint16_t seg = 0, sel = 0, seg2 = 0, sel2 = 0;
    // Sizes are in paragraphs of 16 bytes: 1 + 2 paragraphs make the 48 bytes checked below.
    ASSERT_EQ(host_dpmi_alloc_dos(1, &seg, &sel), 1);
    ASSERT_EQ(host_dpmi_alloc_dos(2, &seg2, &sel2), 1);
    EXPECT_EQ(seg2, seg + 1); // blocks lie back to back
    EXPECT_EQ(host_dpmi_allocated_bytes(), 48u);
    // With 48 bytes in use, another 32 would make 80, over the limit of 64, so the next call
    // returns 0.
    host_dpmi_set_limit(64);
    EXPECT_EQ(host_dpmi_alloc_dos(2, &seg, &sel), 0);
    host_dpmi_reset();
}

TEST(HostProcess, UnknownOrMissingProgramsDoNotStart) {
    host_program_clear();
    EXPECT_EQ(dos_spawn_wait("D:\\DRIVERS\\SETSOUND.EXE", {}), -1);
    // The name is known now, but the host file behind it doesn't exist, so the start still fails.
    host_program_map("INSTALL.EXE", "/nonexistent/install");
    EXPECT_EQ(dos_spawn_wait("INSTALL.EXE", {}), -1);
    host_program_clear();
}

TEST(HostOptions, LocalTimeTakesOnlyDatesThatExist) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"2026-03-05T09:07", true},  {"2024-02-29T23:59", true},  {"2026-02-29T10:00", false},
        {"2026-13-01T10:00", false}, {"2026-04-31T10:00", false}, {"2026-03-05T24:00", false},
        {"2026-03-05T09:60", false}, {"2026-03-05 09:07", false}, {"2026-3-5T9:07", false},
        {"1979-12-31T23:59", false},
    };
    for (const Case& c : cases) {
        int64_t t = 0;
        EXPECT_EQ(host_parse_local_time(c.text, t), c.ok) << c.text;
        if (c.ok) {
            // An accepted text must come back unchanged, which shows that no field was shifted on
            // the way.
            EXPECT_EQ(host_local_time_text(t), c.text);
        }
    }
    std::vector<std::string> game;
    std::string err;
    bool ok;
    // The same check has to be reached from the command line, and the error must name the option.
    parse({"--local-time", "2026-02-30T00:00"}, game, err, ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(err.find("--local-time"), std::string::npos) << err;
}

// The DOS clock of a headless run: the given start (2000-01-01T00:00 without one),
// moved on by the virtual clock, over a day's and a year's end too.
TEST(HostClock, AHeadlessRunsDateAndTimeStartWhereToldAndFollowTheVirtualClock) {
    // The fourth number of a date is the weekday counted from Sunday as 0, so Saturday 2000-01-01
    // has 6.
    struct Case {
        const char* start; // null: the default
        uint64_t after_s;
        DosDate date;
        DosTime time;
    } cases[] = {
        {nullptr, 0, {2000, 1, 1, 6}, {0, 0, 0, 0}},
        {"2026-03-05T09:07", 0, {2026, 3, 5, 4}, {9, 7, 0, 0}},
        {"2026-03-05T09:07", 61, {2026, 3, 5, 4}, {9, 8, 1, 0}},
        {"2026-12-31T23:59", 60, {2027, 1, 1, 5}, {0, 0, 0, 0}},
    };
    tvtest::TempDir dir;
    for (const Case& c : cases) {
        HostOptions o = tvtest::headless_options(dir.path());
        if (c.start) {
            ASSERT_TRUE(host_parse_local_time(c.start, o.local_time));
            o.local_time_given = true;
        }
        std::string err;
        ASSERT_TRUE(host_start(o, err)) << err;
        // The target is absolute, and it equals the seconds since the start because the virtual
        // clock begins at 0 in each run. From 09:07, 61 seconds give 09:08:01; from 23:59 on 31
        // December, 60 seconds give midnight in the new year.
        host_yield_until_ns(c.after_s * 1000000000ull);
        DosDate d{};
        DosTime t{};
        dos_get_date(&d);
        dos_get_time(&t);
        const char* what = c.start ? c.start : "default";
        EXPECT_EQ(d.year, c.date.year) << what;
        EXPECT_EQ(d.month, c.date.month) << what;
        EXPECT_EQ(d.day, c.date.day) << what;
        EXPECT_EQ(d.weekday, c.date.weekday) << what;
        EXPECT_EQ(t.hour, c.time.hour) << what;
        EXPECT_EQ(t.minute, c.time.minute) << what;
        EXPECT_EQ(t.second, c.time.second) << what;
        host_stop();
    }
}

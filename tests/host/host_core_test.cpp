#include "host/dpmi.h"
#include "host/host.h"
#include "host/process.h"
#include "host/timer.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

namespace {
int g_calls = 0;
void count_call(uint32_t) {
    ++g_calls;
}

HostOptions parse(std::vector<std::string> args, std::vector<std::string>& game, std::string& err, bool& ok) {
    std::vector<char*> argv;
    static std::string prog = "tarnvale";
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
        ASSERT_TRUE(ok) << err;
        o.headless = true;
        EXPECT_FALSE(host_start(o, err)) << c.needle;
        EXPECT_NE(err.find(c.needle), std::string::npos) << err;
        host_stop();
    }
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
    host_timer_set_frequency(h, 600);
    host_timer_start(h);
    host_yield(); // the first period starts here
    for (int i = 0; i < 600; ++i) host_yield();
    EXPECT_EQ(g_calls, 600);
    uint64_t t = host_time_ns();
    host_yield_until_ns(t + 1000000000ull / 70); // one retrace period
    EXPECT_EQ(g_calls, 608);                     // 14.3 ms hold 8 whole ticks
    host_timer_stop(h);
    host_yield();
    EXPECT_EQ(g_calls, 608);
    host_timer_release(h);
    host_stop();
}

TEST(HostTimer, StallIsNotReplayedAsBurst) {
    g_calls = 0;
    HostOptions o;
    o.virtual_clock = true;
    host_reset_for_tests(o);
    int h = host_timer_register(count_call);
    host_timer_set_frequency(h, 600);
    host_timer_start(h);
    host_timer_run_due(0);
    host_timer_run_due(10ull * 1000000000ull); // ten seconds late
    EXPECT_LE(g_calls, HOST_TIMER_MAX_BURST);
    host_timer_release_all();
}

TEST(HostDpmi, BlocksAndLimit) {
    host_dpmi_reset();
    uint16_t seg = 0, sel = 0, seg2 = 0, sel2 = 0;
    ASSERT_EQ(host_dpmi_alloc_dos(1, &seg, &sel), 1);
    ASSERT_EQ(host_dpmi_alloc_dos(2, &seg2, &sel2), 1);
    EXPECT_EQ(seg2, seg + 1); // blocks lie back to back
    EXPECT_EQ(host_dpmi_allocated_bytes(), 48u);
    host_dpmi_set_limit(64);
    EXPECT_EQ(host_dpmi_alloc_dos(2, &seg, &sel), 0);
    host_dpmi_reset();
}

TEST(HostProcess, UnknownOrMissingProgramsDoNotStart) {
    host_program_clear();
    EXPECT_EQ(dos_spawn_wait("D:\\DRIVERS\\SETSOUND.EXE", {}), -1);
    host_program_map("INSTALL.EXE", "/nonexistent/install");
    EXPECT_EQ(dos_spawn_wait("INSTALL.EXE", {}), -1);
    host_program_clear();
}

/*
 * Checks a switch that makes chosen DOS calls fail on purpose, so that error paths can be
 * exercised. A test builds a small C: drive, opens its handles, arms the switch with a DosFaults,
 * makes its calls and compares results, counters and the files left on the host. The order
 * matters: handles are opened before arming, so that they are not counted, and counters are read
 * before the switch is disarmed for cleaning up. The last two tests cover the text form of the
 * settings and its way from the command line into a started host.
 */
#include "host/dos.h"
#include "host/dos_faults.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using tvtest::TempDir;

namespace {

// A game directory with a file to read, one to rename, one to delete and an empty
// folder, mapped as C:; the switch is disarmed when it goes.
struct Scene {
    TempDir game;
    Scene() {
        game.write("READ.TXT", "abcdefgh");
        game.write("REN.TXT", "r");
        game.write("DEL.TXT", "d");
        std::filesystem::create_directories(game.file("EMPTY"));
        tvtest::start_headless(game.path());
    }
    // The switch and the host go first; the temporary directory is a member and is deleted after
    // this body has run, when nothing uses it any more.
    ~Scene() {
        dos_faults_disarm();
        host_stop();
    }
};

// Nine calls of every watched kind, each independent of the others' results.
struct Calls {
    // The close under test gets a handle of its own, so that its success does not take the writer
    // away from the write.
    int reader = -1, writer = -1, closed = -1, opened = -1;
    // Must run before the switch is armed, or these three opens would use up the first call
    // numbers.
    void open_handles() {
        reader = dos_open("READ.TXT", DOS_OPEN_READ);
        writer = dos_open("OUT.TXT", DOS_OPEN_WRITE);
        closed = dos_open("CLOSE.TXT", DOS_OPEN_WRITE);
    }
    std::vector<bool> run() {
        char buffer[4];
        opened = dos_open("READ.TXT", DOS_OPEN_READ);
        // A braced list is evaluated from left to right, so the position in this vector equals the
        // number of the call: 0 is the open above, 2 the write, 8 the chmod. The tests index the
        // results by that number, so a new call also shifts the indices they use.
        std::vector<bool> ok = {
            opened >= 0,
            dos_read(reader, buffer, 4) == 4,
            dos_write(writer, "wxyz", 4) == 4,
            dos_close(closed) == 0,
            dos_rename("REN.TXT", "RENAMED.TXT") == 0,
            dos_unlink("DEL.TXT") == 0,
            dos_mkdir("NEWDIR") == 0,
            dos_rmdir("EMPTY") == 0,
            dos_chmod("OUT.TXT", true) == 0,
        };
        return ok;
    }
    // Disarming comes first so that the cleanup cannot be made to fail. The handle named closed is
    // left out, because run() has already released it, even where its close reported failure.
    void close_handles() {
        dos_faults_disarm();
        dos_close(reader);
        dos_close(writer);
        if (opened >= 0) dos_close(opened);
    }
};

TEST(DosFaults, TheNthCallFailsAloneOrWithEveryLaterOne) {
    const int count = 9;
    for (bool crash : {false, true})
        for (int n = 0; n < count; ++n) {
            // A fresh scene for each of the 18 rounds, since the calls rename, delete and create
            // files that the next round needs in their first state.
            Scene scene;
            TempDir& game = scene.game;
            Calls c;
            c.open_handles();
            DosFaults f;
            f.fail_call = n;
            f.crash = crash;
            dos_faults_arm(f);
            std::vector<bool> ok = c.run();
            // Failed calls are counted as well: with a crash at call 0 all nine fail and the count
            // is still 9.
            EXPECT_EQ(dos_faults_calls(), count) << n << crash;
            EXPECT_TRUE(dos_faults_struck()) << n << crash;
            c.close_handles();
            // For n = 2 without a crash only call 2 fails; with a crash calls 0 and 1 pass and 2
            // to 8 fail.
            for (int k = 0; k < count; ++k) EXPECT_EQ(ok[k], crash ? k < n : k != n) << n << crash << k;
            // A failed call leaves its file or folder as it was.
            EXPECT_EQ(game.exists("REN.TXT"), !ok[4]) << n << crash;
            EXPECT_EQ(game.exists("DEL.TXT"), !ok[5]) << n << crash;
            EXPECT_EQ(game.exists("NEWDIR"), ok[6]) << n << crash;
            EXPECT_EQ(game.exists("EMPTY"), !ok[7]) << n << crash;
            // The failing write is cut short; after a crash nothing is written.
            EXPECT_EQ(game.read("OUT.TXT"), ok[2] ? "wxyz" : n == 2 ? "wx" : "") << n << crash;
            // A failed close released its handle all the same.
            EXPECT_EQ(dos_close(c.closed), -1) << n << crash;
        }
}

TEST(DosFaults, WritesFailByNumberOrPastAByteLimit) {
    Scene scene;
    struct Case {
        const char* what;
        DosFaults faults;
        std::vector<int> results; // of three writes of 10 bytes
    };
    // Write numbers count from 0, the limit is a total over all writes, and -1 turns either of
    // them off.
    auto faults = [](int32_t write, int64_t limit, bool crash, uint32_t watched = DOS_CALLS_ALL) {
        DosFaults f;
        f.fail_write = write;
        f.write_limit = limit;
        f.crash = crash;
        f.watched = watched;
        return f;
    };
    // A write chosen by number puts down half its bytes, 5 of 10. The limit lets through what is
    // left of it: with 15, the first write takes 10, the second 5, the third nothing. Where both
    // apply the smaller wins, so a limit of 3 gives 3 rather than 5.
    const Case cases[] = {
        {"the second write cut in half", faults(1, -1, false), {10, 5, 10}},
        {"the second write, then the program stops", faults(1, -1, true), {10, 5, 0}},
        {"15 bytes: the second write cut at the limit", faults(-1, 15, false), {10, 5, 0}},
        {"20 bytes: the third write has no room", faults(-1, 20, false), {10, 10, 0}},
        {"no byte may be written", faults(-1, 0, false), {0, 0, 0}},
        {"a write limit and the first write", faults(0, 3, false), {3, 0, 0}},
        {"writes not watched pass the call count", faults(-1, -1, false, DOS_CALL_OPEN), {10, 10, 10}},
    };
    for (const Case& c : cases) {
        int h = dos_open("W.TXT", DOS_OPEN_WRITE);
        ASSERT_GE(h, 0);
        DosFaults f = c.faults;
        // The first watched call is set to fail, but only opens are watched and none follows, so
        // the writes must neither fail nor use up that number.
        if (f.watched == DOS_CALL_OPEN) f.fail_call = 0;
        dos_faults_arm(f);
        std::vector<int> got;
        for (int i = 0; i < 3; ++i) got.push_back(dos_write(h, "0123456789", 10));
        // Every write attempt counts here, including those that put down nothing and those that
        // are not watched.
        EXPECT_EQ(dos_faults_writes(), 3) << c.what;
        dos_faults_disarm();
        dos_close(h);
        EXPECT_EQ(got, c.results) << c.what;
        // The file must hold exactly the bytes the calls reported, 25 in the first case. This also
        // relies on opening for writing to empty the file left by the case before.
        int total = 0;
        for (int r : c.results) total += r;
        EXPECT_EQ(scene.game.read("W.TXT").size(), size_t(total)) << c.what;
    }
}

TEST(DosFaults, DisarmedOrArmedWithNothingEveryCallPasses) {
    for (bool armed : {false, true}) {
        Scene scene;
        Calls c;
        c.open_handles();
        // A default DosFaults selects no call, yet the calls are counted, which tells this state
        // from a disarmed switch.
        if (armed) dos_faults_arm(DosFaults{});
        std::vector<bool> ok = c.run();
        EXPECT_EQ(dos_faults_calls(), armed ? 9 : 0);
        EXPECT_FALSE(dos_faults_struck());
        c.close_handles();
        EXPECT_EQ(ok, std::vector<bool>(9, true)) << armed;
    }
}

TEST(DosFaultsOption, ParsesItsSettings) {
    struct Case {
        const char* text;
        bool ok;
        int32_t call, write;
        int64_t bytes;
        bool crash;
    };
    // The numbers in the refused cases are fillers and are not compared. A setting that is not
    // named keeps its default of -1; "write=-1" is refused, so leaving a setting out is how it
    // stays off.
    const Case cases[] = {
        {"write=3", true, -1, 3, -1, false},
        {"call=0,crash", true, 0, -1, -1, true},
        {"bytes=100", true, -1, -1, 100, false},
        {"crash,write=0,bytes=7", true, -1, 0, 7, true},
        {"", false, 0, 0, 0, false},
        {"write=", false, 0, 0, 0, false},
        {"write=-1", false, 0, 0, 0, false},
        {"call=1,,crash", false, 0, 0, 0, false},
        {"slow", false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        DosFaults f;
        std::string error;
        ASSERT_EQ(dos_faults_parse(c.text, f, error), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_NE(error.find("--dos-faults"), std::string::npos) << c.text;
            continue;
        }
        EXPECT_EQ(f.fail_call, c.call) << c.text;
        EXPECT_EQ(f.fail_write, c.write) << c.text;
        EXPECT_EQ(f.write_limit, c.bytes) << c.text;
        EXPECT_EQ(f.crash, c.crash) << c.text;
        // None of these texts touches the set of watched calls, so it must stay at all of them.
        EXPECT_EQ(f.watched, uint32_t(DOS_CALLS_ALL)) << c.text;
    }
}

TEST(DosFaultsOption, TheHostArmsItAtStartAndDisarmsItWithout) {
    TempDir game;
    std::string dir = game.path();
    const char* argv[] = {"game", "--headless", "--game-dir", dir.c_str(), "--dos-faults", "write=1"};
    HostOptions o;
    std::vector<std::string> args;
    std::string error;
    ASSERT_TRUE(host_parse_options(6, const_cast<char**>(argv), o, args, error)) << error;
    ASSERT_TRUE(host_start(o, error)) << error;
    int h = dos_open("C:\\W.TXT", DOS_OPEN_WRITE);
    EXPECT_EQ(dos_write(h, "0123", 4), 4);
    // Write 1 is the second one, as numbers count from 0, and half of its 4 bytes is 2.
    EXPECT_EQ(dos_write(h, "0123", 4), 2);
    dos_close(h);
    // If the switch outlived the restart, the four full bytes expected from both writes below
    // could not be relied on.
    tvtest::start_headless(dir); // no --dos-faults
    h = dos_open("C:\\W.TXT", DOS_OPEN_WRITE);
    EXPECT_EQ(dos_write(h, "0123", 4), 4);
    EXPECT_EQ(dos_write(h, "0123", 4), 4);
    dos_close(h);
    host_stop();
}

} // namespace

/*
 * Exercises the random generator, the tick counters, the logs and the DOS services, comparing
 * results with worked numbers. Tests that touch files, vectors or DOS memory make a TempDir, start
 * the headless host on it and end with host_stop; the others work on global state and set it
 * first. For the shutdown tests, install_everything puts seven things in place and still_installed
 * reports on them in the order of sys_shutdown_steps. A whole vector can then be compared after a
 * step, which shows both what was undone and what was left.
 */
#include "host/audio.h"
#include "host/dpmi.h"
#include "host/mouse_driver.h"
#include "host/timer.h"
#include "host/vesa.h"
#include "platform/keyboard.h"
#include "platform/log.h"
#include "platform/pointer.h"
#include "platform/rng.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/sys.h"
#include "platform/tick.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

using tvtest::TempDir;

TEST(Rng, WorkedExamples) {
    rng_set_state(0);
    // From state 0 the step gives 0 * 129 + 0x361962E9. The result fits the upper 16 bits of the
    // new state reduced modulo the bound: 0x3619 is 13849, and 13849 % 100 is 49.
    EXPECT_EQ(rng_below(100), 49u);
    EXPECT_EQ(rng_get_state(), 0x361962E9u);

    // Bound 1 steps the state; bound 0 leaves it alone.
    rng_set_state(5);
    EXPECT_EQ(rng_below(1), 0u);
    EXPECT_EQ(rng_get_state(), 5u * 129u + 0x361962E9u);
    uint32_t before = rng_get_state();
    EXPECT_EQ(rng_below(0), 0u);
    EXPECT_EQ(rng_get_state(), before);

    // A skipped zero draw does not change the sequence.
    rng_set_state(99);
    uint32_t a1 = rng_below(1000), a2 = rng_below(7);
    rng_set_state(99);
    uint32_t b1 = rng_below(1000);
    rng_below(0);
    uint32_t b2 = rng_below(7);
    EXPECT_EQ(a1, b1);
    EXPECT_EQ(a2, b2);
}

TEST(Rng, LargeBoundsDoNotFault) {
    rng_set_state(0);
    // Both bounds exceed the 16-bit value drawn, so 0x3619 comes back unreduced. 65536 is the
    // telling one: cut to 16 bits it would be 0, and dividing by it would fault.
    EXPECT_EQ(rng_below(65536), 0x3619u);
    rng_set_state(0);
    EXPECT_EQ(rng_below(0xFFFFFFFFu), 0x3619u);
}

TEST(Ticks, SevenCallsAreOneGameTick) {
    tick_reset();
    for (int i = 0; i < SLOW_COUNTDOWNS; ++i) slow_countdowns[i] = 10;
    slow_countdowns[3] = 0;
    fast_countdowns[0] = 10;
    fast_countdowns[1] = 3;
    // Seven calls starting anywhere in the cycle hold exactly one game tick.
    for (int start = 0; start < 7; ++start) {
        // Counting from a reset, calls 0 and 7 are game ticks. With start = 0 the seven calls are
        // 0 to 6 and catch call 0; with start = 3 they are 3 to 9 and catch call 7.
        tick_reset();
        for (int k = 0; k < start; ++k) tick_callback(0);
        // Refilled after the lead-in calls, which may already have lowered the countdowns. Slot 3
        // stays at 0 to show that a finished slow countdown does not go below it.
        for (int i = 0; i < SLOW_COUNTDOWNS; ++i) slow_countdowns[i] = (i == 3) ? 0 : 10;
        fast_countdowns[0] = 10;
        fast_countdowns[1] = 3;
        uint32_t idle = idle_ticks, fast = fast_ticks;
        for (int k = 0; k < 7; ++k) tick_callback(0);
        for (int i = 0; i < SLOW_COUNTDOWNS; ++i)
            EXPECT_EQ(slow_countdowns[i], i == 3 ? 0 : 9) << "start " << start << " slot " << i;
        EXPECT_EQ(fast_countdowns[0], 3) << start;
        EXPECT_EQ(fast_countdowns[1], 0) << start; // stops at 0
        EXPECT_EQ(idle_ticks, idle + 1);
        EXPECT_EQ(fast_ticks, fast + 7);
    }
    // The very first call is a game tick.
    tick_reset();
    slow_countdowns[0] = 2;
    tick_callback(0);
    EXPECT_EQ(slow_countdowns[0], 1);
    // The divider now holds the number of calls that pass before the next game tick.
    EXPECT_EQ(tick_divider, 6);
}

TEST(Ticks, WaitCountsGameTicksOnTheVirtualClock) {
    TempDir dir;
    tvtest::start_headless(dir.path());
    tick_reset();
    int h = host_timer_register(tick_callback);
    host_timer_set_frequency(h, 600);
    host_timer_start(h);
    host_yield();

    // A value that neither call below would store: a negative count must return before the store,
    // while 0 is stored and then ends the wait at once.
    wait_countdown = 5;
    tick_wait(-1);
    EXPECT_EQ(wait_countdown, 5); // untouched
    uint64_t t0 = host_time_ns();
    tick_wait(0);
    EXPECT_EQ(host_time_ns(), t0);
    EXPECT_EQ(wait_countdown, 0) << "n = 0 is stored, then there is nothing to wait for";

    uint32_t idle0 = idle_ticks;
    tick_wait(86);
    uint32_t game_ticks = idle_ticks - idle0;
    EXPECT_EQ(game_ticks, 86u);
    double secs = double(host_time_ns() - t0) / 1e9;
    // 86 game ticks of 7 callbacks at 600 per second take 602 / 600, about 1.003 seconds. One game
    // tick of tolerance covers a wait that begins partway through a divider cycle.
    EXPECT_NEAR(secs, 86.0 * 7 / 600, 7.0 / 600);
    host_stop();
}

TEST(Ticks, FailedAllocationLeavesNullAreasAndLogs) {
    TempDir dir;
    tvtest::start_headless(dir.path());
    // The single refused allocation falls on the song area, and the effects area must still be
    // obtained afterwards. Its slots lie 50000 bytes apart, so slot 4 starts 200000 bytes in.
    host_sound_mem_fail_next(1);
    tick_lock_and_alloc();
    EXPECT_EQ(sound_song_area, nullptr);
    ASSERT_NE(sound_effects_area, nullptr);
    EXPECT_EQ(sound_effect_slots[4], sound_effects_area + 4 * 50000);
    EXPECT_NE(dir.read("TARNVALE.ERR").find("58000"), std::string::npos);
    tick_unlock_and_free();
    EXPECT_EQ(sound_effects_area, nullptr);
    host_stop();
}

TEST(Logs, AppendOneLinePerCallLiterally) {
    TempDir dir;
    tvtest::start_headless(dir.path());
    log_error("Error opening file FONT_001.FNT !!!!\n");
    // The percent sign would be read as a conversion if the text were used as a format string. The
    // message before it brings its own line feed, which becomes CR LF and is followed by the CR LF
    // of the call, hence the blank line expected.
    log_error("100% done");
    EXPECT_EQ(dir.read("TARNVALE.ERR"), "Error opening file FONT_001.FNT !!!!\r\n\r\n100% done\r\n");
    // A second run appends to the same file.
    tvtest::start_headless(dir.path());
    log_error("again");
    EXPECT_EQ(dir.read("TARNVALE.ERR"), "Error opening file FONT_001.FNT !!!!\r\n\r\n100% done\r\nagain\r\n");
    // No "log" directory: nothing is written and nothing fails.
    log_general("x");
    log_action("y");
    EXPECT_FALSE(dir.exists("log"));
    // Writing a file below LOG creates the folder. The y logged before that is lost, so the log
    // read next holds a single line.
    dir.write("LOG/.keep", "");
    log_action("y");
    EXPECT_EQ(dir.read("LOG/ACTION.LOG"), "y\r\n");
    host_stop();
}

TEST(Logs, ReadOnlyOrMissingPlaceLosesTheLineQuietly) {
    TempDir dir;
    tvtest::start_headless(dir.path());
    ::chmod(dir.path().c_str(), 0555);
    log_error("lost");
    EXPECT_FALSE(dir.exists("TARNVALE.ERR"));
    ::chmod(dir.path().c_str(), 0755);
    // The directory has to be writable again for this setup. From here on the file's own mode, not
    // the directory's, stops the write.
    dir.write("TARNVALE.ERR", "old\r\n");
    ::chmod(dir.file("TARNVALE.ERR").c_str(), 0444);
    log_error("lost too");
    EXPECT_EQ(dir.read("TARNVALE.ERR"), "old\r\n");
    host_stop();
    log_error("no drive at all"); // nothing mapped: still returns
}

TEST(DosGlue, BlocksAreWholeParagraphs) {
    TempDir dir;
    tvtest::start_headless(dir.path());
    struct Case {
        uint32_t size, bytes;
    };
    // Sizes round up to a multiple of 16 and exact multiples stay as they are: 17 bytes take 2
    // paragraphs, or 32 bytes, and 1000 take 63, or 1008.
    const Case cases[] = {{1, 16},  {15, 16}, {16, 16},   {17, 32},
                          {32, 32}, {33, 48}, {128, 128}, {1000, 1008}};
    for (const Case& c : cases) {
        uint32_t before = host_dpmi_allocated_bytes();
        DosBlock b{};
        ASSERT_NE(sys_alloc_dos_memory(&b, c.size), 0u) << c.size;
        EXPECT_EQ(host_dpmi_allocated_bytes() - before, c.bytes) << c.size;
        sys_free_dos_memory(&b);
        EXPECT_EQ(host_dpmi_allocated_bytes(), before) << c.size;
    }
    host_stop();
}

// Serves by its address: tests put it in a vector and later compare the vector with it to see
// whose handler stands there.
void test_vector_handler() {}
int g_mouse_events = 0;
void test_mouse_handler(uint16_t) {
    ++g_mouse_events;
}

TEST(DosGlue, ShutdownLeavesWhatWasNeverInstalledAlone) {
    TempDir dir;
    tvtest::start_headless(dir.path());
    // Another program's handlers stand in the vectors and the mouse driver.
    host_set_prot_vector(9, test_vector_handler);
    host_set_prot_vector(0x24, test_vector_handler);
    host_set_real_vector(0x24, HostRealVector{0x1234, 0x0010});
    host_set_real_vector(0x66, HostRealVector{0x4321, 0x0020});
    host_mouse_set_handler(MOUSE_MOVED, test_mouse_handler);
    // Gives the shutdown something of the game's own to undo, while the vectors and the mouse
    // handler set above must be left to their owner.
    tick_lock_and_alloc();
    sys_shutdown();
    EXPECT_EQ(host_get_prot_vector(9), test_vector_handler) << "keyboard";
    EXPECT_EQ(host_get_prot_vector(0x24), test_vector_handler) << "critical error";
    EXPECT_EQ(host_get_real_vector(0x24).segment, 0x1234);
    EXPECT_EQ(host_get_real_vector(0x66).segment, 0x4321);
    g_mouse_events = 0;
    host_mouse_add_motion(3, 0);
    host_mouse_deliver();
    EXPECT_EQ(g_mouse_events, 1) << "the mouse driver still calls the handler it had";
    host_stop();
}

// Whether each thing the shutdown undoes is still in place, in the shutdown's order.
std::vector<bool> still_installed() {
    // The pointer is probed by sending a mouse motion and watching pointer_x. The motion goes
    // right below 300 and left otherwise, so a pointer resting at a screen edge is not taken for
    // removed. The keyboard entry below means something only once vector 9 has been set to
    // test_vector_handler.
    uint16_t x = pointer_x;
    host_mouse_add_motion(x < 300 ? 1 : -1, 0);
    host_mouse_deliver();
    return {sys_int66_wrapper_installed(),
            host_get_prot_vector(9) != test_vector_handler,
            pointer_x != x,
            host_vesa_mode() != 3,
            sound_song_area != nullptr,
            host_audio_digital_kind() != HOST_DIGITAL_NONE,
            sys_critical_handler_installed()};
}

void install_everything() {
    // Set before key_install, so that the restored vector can be recognised later. The installs
    // run in the reverse of the shutdown order. A failing ASSERT ends this helper, not the test
    // that called it.
    host_set_prot_vector(9, test_vector_handler);
    ASSERT_EQ(sys_install_critical_handler(), 1);
    testing::internal::CaptureStdout();
    sound_init();
    testing::internal::GetCapturedStdout();
    tick_lock_and_alloc();
    ASSERT_EQ(screen_detect_vesa(), 0);
    ASSERT_TRUE(screen_set_mode(0x101));
    ASSERT_EQ(pointer_init(), 1);
    ASSERT_EQ(key_install(), 1);
    ASSERT_EQ(sys_install_int66_wrapper(), 1);
    ASSERT_EQ(still_installed(), std::vector<bool>(SYS_SHUTDOWN_STEP_COUNT, true));
}

TEST(DosGlue, ShutdownUndoesTheStartUpInItsOrder) {
    TempDir dir;
    // Has to exist before sound_init runs, because the sound entry of still_installed expects a
    // digital kind other than HOST_DIGITAL_NONE.
    dir.write("DRIVERS/DIG.INI", "driver=silent\n");
    tvtest::start_headless(dir.path());
    install_everything();
    // The wrapper, the keyboard, the pointer, text mode, the tick lock and areas, the sound
    // system, the critical-error handler: step i undoes the i-th and nothing after it.
    for (int i = 0; i < SYS_SHUTDOWN_STEP_COUNT; ++i) {
        sys_shutdown_steps[i].run();
        std::vector<bool> want(SYS_SHUTDOWN_STEP_COUNT);
        // After step i = 2 this gives three times false, then four times true: an entry cleared
        // too early fails the comparison as much as one left behind.
        for (int j = 0; j < SYS_SHUTDOWN_STEP_COUNT; ++j) want[size_t(j)] = j > i;
        EXPECT_EQ(still_installed(), want) << "after step " << i << ", " << sys_shutdown_steps[i].what;
    }
    // Installing again after the single steps also shows that they left nothing behind that blocks
    // a second start-up.
    install_everything();
    sys_shutdown();
    EXPECT_EQ(still_installed(), std::vector<bool>(SYS_SHUTDOWN_STEP_COUNT, false));
    host_stop();
}

TEST(DosGlue, MemoryBlocksHandlersAndShutdown) {
    TempDir dir;
    tvtest::start_headless(dir.path());
    DosBlock b{};
    uint32_t lin = sys_alloc_dos_memory(&b, 1);
    ASSERT_NE(lin, 0u);
    EXPECT_EQ(host_dpmi_allocated_bytes(), 16u); // one paragraph
    EXPECT_EQ(lin, uint32_t(b.segment) * 16);
    sys_free_dos_memory(&b);

    HostRealVector old24 = host_get_real_vector(0x24);
    HostRealVector old66 = host_get_real_vector(0x66);
    ASSERT_EQ(sys_install_critical_handler(), 1);
    HostRealVector v = host_get_real_vector(0x24);
    // A real-mode address is segment * 16 + offset, used here as an index into the host's DOS
    // memory.
    const uint8_t* stub = host_dos_memory() + v.segment * 16 + v.offset;
    EXPECT_EQ(stub[0], 0xB0);
    EXPECT_EQ(stub[1], 0x03);
    EXPECT_EQ(stub[2], 0xCF);

    ASSERT_EQ(sys_install_int66_wrapper(), 1);
    uint32_t r = sys_int66_routine_address();
    EXPECT_EQ(r % 256, 0u);
    v = host_get_real_vector(0x66);
    // The vector enters the routine 14 bytes in, because data stands at its start: the previous
    // vector with its offset at 0 and its segment at 2, low byte first, and the busy word at 8.
    EXPECT_EQ(uint32_t(v.segment) * 16 + v.offset, r + 14);
    const uint8_t* rt = host_dos_memory() + r;
    EXPECT_EQ(rt[0] | rt[1] << 8, old66.offset);
    EXPECT_EQ(rt[2] | rt[3] << 8, old66.segment);
    EXPECT_EQ(rt[8] | rt[9] << 8, 0); // not busy
    for (int i = 104; i < 128; ++i) EXPECT_EQ(rt[i], 0) << i;

    tick_lock_and_alloc();
    sys_shutdown();
    EXPECT_FALSE(sys_int66_wrapper_installed());
    EXPECT_FALSE(sys_critical_handler_installed());
    EXPECT_EQ(host_get_real_vector(0x24).segment, old24.segment);
    EXPECT_EQ(host_get_real_vector(0x66).offset, old66.offset);
    sys_shutdown(); // again: nothing left to remove

    // Without DOS memory the installers report 0 and change nothing.
    host_dpmi_set_limit(0);
    EXPECT_EQ(sys_install_int66_wrapper(), 0);
    EXPECT_EQ(sys_install_critical_handler(), 0);
    EXPECT_EQ(host_get_real_vector(0x66).offset, old66.offset);
    host_stop();
}

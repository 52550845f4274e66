/*
 * Feeds raw scan bytes into the host's emulated keyboard and checks what the interrupt handler
 * makes of them: code bytes in a ring, plus a held state and a pressed latch for each key number.
 * Bytes travel from host_kbd_send through the handler installed by key_install into the ring,
 * where the readers join them into 16-bit codes. The handler, ring, mode and state table are
 * global, so each fixture test starts from a reset and a new install. A last test checks the code
 * tables by themselves, without a host.
 */
#include "host/dpmi.h"
#include "host/keyboard_port.h"
#include "platform/keyboard.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tvtest::TempDir;
using Bytes = std::vector<uint8_t>;

namespace {

// Gives each test a running headless host with the keyboard handler newly installed.
class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override {
        tvtest::start_headless(dir.path());
        // The reset has to come before the install: key_install answers 0 while a handler is
        // already in place, and the assertion wants 1.
        key_reset_for_tests();
        ASSERT_EQ(key_install(), 1);
    }
    void TearDown() override { key_reset_for_tests(); }

    // The bytes the keyboard sends, each one interrupt.
    static void feed(const Bytes& bytes) {
        // All bytes are queued at the host first and then delivered in order, so a prefix and the
        // byte after it still reach the handler as separate interrupts.
        for (uint8_t b : bytes) host_kbd_send(b);
        host_kbd_deliver();
    }
    // Empties the ring, oldest byte first. The count is checked before each pop because
    // key_queue_pop waits for a key when the ring is empty.
    static Bytes drain() {
        Bytes out;
        while (key_queue_count() > 0) out.push_back(uint8_t(key_queue_pop()));
        return out;
    }
    static std::string hex(const Bytes& b) {
        std::string s;
        // Exactly large enough for two digits, the space and the terminating zero.
        char buf[4];
        for (uint8_t v : b) {
            std::snprintf(buf, sizeof buf, "%02X ", v);
            s += buf;
        }
        return s;
    }
    TempDir dir;
};

// Runs each scan sequence from a fresh state and compares the raw ring bytes. A release is the
// make byte with bit 7 set, 1Eh to 9Eh, and adds nothing to the ring. Two-byte codes lie in the
// ring with their prefix 00h, E0h or F0h first.
TEST_F(Keyboard, KeysQueueTheirCodesByModeAndModifiers) {
    struct Case {
        const char* what;
        int mode;
        Bytes scan; // from the keyboard, releases included
        Bytes ring;
    };
    // In these rows mode 1 lets modifiers change a key's code, mode 2 queues codes for the
    // modifier keys themselves, and mode 3 does both. So Alt, Ctrl, 2Ch in mode 3 gives F0 05, F0
    // 01 and then the Alt code 00 2C. FAh has bit 7 set and counts as a release, so the 39h after
    // it still gives a plain space.
    const Case cases[] = {
        {"A", 0, {0x1E, 0x9E}, {0x61}},
        {"Shift+A in mode 0", 0, {0x2A, 0x1E, 0x9E, 0xAA}, {0x61}},
        {"Shift+A in mode 1", 1, {0x2A, 0x1E, 0x9E, 0xAA}, {0x41}},
        {"F1", 0, {0x3B, 0xBB}, {0x00, 0x3B}},
        {"grey Up", 0, {0xE0, 0x48, 0xE0, 0xC8}, {0xE0, 0x48}},
        {"keypad 8", 0, {0x48, 0xC8}, {0x00, 0x48}},
        {"keypad 8 with Shift", 1, {0x2A, 0x48}, {0x38}},
        {"Ctrl in mode 0", 0, {0x1D}, {}},
        {"Ctrl in mode 2", 2, {0x1D}, {0xF0, 0x01}},
        {"right Ctrl in mode 2", 2, {0xE0, 0x1D}, {0xF0, 0x02}},
        {"keypad minus in mode 0", 0, {0x4A}, {0xF0, 0x0A}},
        {"keypad plus with Shift", 1, {0x2A, 0x4E}, {0x2B}},
        {"E0 2A around a grey key", 0, {0xE0, 0x2A, 0xE0, 0x48}, {0xE0, 0x48}},
        {"right Alt counts as Alt", 1, {0xE0, 0x38, 0x1E}, {0x00, 0x1E}},
        {"Alt wins over Ctrl", 3, {0x38, 0x1D, 0x2C}, {0xF0, 0x05, 0xF0, 0x01, 0x00, 0x2C}},
        {"Ctrl+A", 1, {0x1D, 0x1E}, {0x01}},
        {"Ctrl+2", 1, {0x1D, 0x03}, {0x00, 0x03}},
        {"Shift+Tab", 1, {0x2A, 0x0F}, {0x00, 0x0F}},
        {"Alt+Tab", 1, {0x38, 0x0F}, {0x00, 0xA5}},
        {"F11", 0, {0x57}, {0xE0, 0x85}},
        {"E0 57 lands on F11", 0, {0xE0, 0x57}, {0xE0, 0x85}},
        {"Alt+F12", 1, {0x38, 0x58}, {0xE0, 0x8C}},
        {"keypad Enter", 0, {0xE0, 0x1C}, {0xE0, 0x0D}},
        {"Ctrl+keypad slash", 1, {0x1D, 0xE0, 0x35}, {0xE0, 0x95}},
        {"Ctrl+grey Home", 1, {0xE0, 0x1D, 0xE0, 0x47}, {0xE0, 0x77}},
        {"Shift+F10", 1, {0x36, 0x44}, {0x00, 0x5D}},
        {"keypad 5 with Ctrl queues nothing", 1, {0x1D, 0x4C}, {}},
        {"controller answer FA is a release", 0, {0xFA, 0x39}, {0x20}},
    };
    for (const Case& c : cases) {
        // Several rows leave a modifier held, such as 2Ah without AAh. Without the reset that
        // Shift would change the codes of the next row.
        key_reset_for_tests();
        ASSERT_EQ(key_install(), 1);
        // Set after the install, since a newly installed keyboard starts in mode 1.
        key_set_mode(c.mode);
        feed(c.scan);
        EXPECT_EQ(hex(drain()), hex(c.ring)) << c.what;
    }
}

// Separates the two facts kept for each key: whether it is down now, which the release ends, and
// whether it was pressed, which stays until it is cleared.
TEST_F(Keyboard, StateBitsFollowMakeAndBreak) {
    key_set_mode(0);
    feed({0x1D});
    EXPECT_EQ(key_is_down(0x1D), 1);
    EXPECT_EQ(key_was_pressed(0x1D), 1);
    EXPECT_EQ(key_queue_count(), 0);
    feed({0x9D});
    EXPECT_EQ(key_is_down(0x1D), 0);
    EXPECT_EQ(key_was_pressed(0x1D), 1) << "only key_clear_pressed clears the latch";
    key_clear_pressed(0x1D);
    EXPECT_EQ(key_was_pressed(0x1D), 0);

    // Left and right Alt are separate key numbers.
    feed({0xE0, 0x38});
    EXPECT_EQ(key_is_down(KEYN_RALT), 1);
    EXPECT_EQ(key_is_down(KEYN_ALT), 0);
    feed({0xE0, 0xB8});
    EXPECT_EQ(key_is_down(KEYN_RALT), 0);

    // An E0 byte before a key outside the E0 list changes nothing, and the
    // byte after it is taken normally again.
    Bytes before(key_state, key_state + 256);
    int count = key_queue_count();
    feed({0xE0, 0x2A});
    EXPECT_EQ(Bytes(key_state, key_state + 256), before);
    EXPECT_EQ(key_queue_count(), count);
    feed({0x1E});
    EXPECT_EQ(hex(drain()), hex({0x61}));

    // A held key's typematic repeat sets its latch again and queues again.
    feed({0x20});
    // Clears the latch while the key is still held, so only the second make byte can have set it
    // again. Both makes stay in the ring, hence two 64h bytes.
    key_clear_pressed(0x20);
    feed({0x20});
    EXPECT_EQ(key_was_pressed(0x20), 1);
    EXPECT_EQ(hex(drain()), hex({0x64, 0x64}));
}

// Fills the ring to its edge with codes of one and two bytes. With 254 bytes queued, F1 would need
// 256 and is dropped whole, the one-byte A brings the count to 255, and after that neither a key
// nor a direct push gets in.
TEST_F(Keyboard, RingHoldsAtMost255AndNeverSplitsACode) {
    key_set_mode(0);
    for (int i = 0; i < 254; ++i) ASSERT_EQ(key_queue_push(uint8_t(i)), 0);
    feed({0x3B}); // F1, two bytes: does not fit
    EXPECT_EQ(key_queue_count(), 254);
    EXPECT_EQ(key_was_pressed(0x3B), 1) << "the state bits are set even when the code is dropped";
    feed({0x1E}); // one byte still fits
    EXPECT_EQ(key_queue_count(), 255);
    feed({0x30});
    EXPECT_EQ(key_queue_count(), 255);
    EXPECT_EQ(key_queue_push(0x99), -1);
    // Reading everything back in order shows that no half of the dropped F1 code was left between
    // the pushed bytes and the 61h.
    for (int i = 0; i < 254; ++i) ASSERT_EQ(key_queue_pop(), i);
    EXPECT_EQ(key_queue_pop(), 0x61);

    // Wrapping indices: the ring keeps working past index 255.
    for (int i = 0; i < 300; ++i) {
        feed({0x3B});
        ASSERT_EQ(key_read_code(), 0x3B00) << i;
    }
    key_queue_clear();
    EXPECT_EQ(key_queue_count(), 0);
    EXPECT_EQ(key_read_code(), 0) << "an empty ring reads as no code";
}

// Queues all codes before reading any, so each read must take exactly its own bytes. A 00h prefix
// puts the next byte high with a zero low byte (00 3B reads as 3B00h), E0h and F0h stay as the low
// byte (E0 48 reads as 48E0h), and a plain byte stands alone.
TEST_F(Keyboard, ReadersFormSixteenBitCodes) {
    key_set_mode(1);
    feed({0x3B, 0xBB, 0x1E, 0xE0, 0x48, 0x4A, 0x2A, 0x0F});
    EXPECT_EQ(key_read_code(), 0x3B00);
    EXPECT_EQ(key_read_code(), 0x0061);
    EXPECT_EQ(key_read_code(), 0x48E0);
    EXPECT_EQ(key_read_code(), 0x0AF0);
    EXPECT_EQ(key_read_code(), 0x0F00);
    EXPECT_EQ(key_read_code(), 0);
}

TEST_F(Keyboard, ScreenReaderJoinsPrefixesAndUpperCasesLetters) {
    struct Case {
        Bytes queued; // bytes as they lie in the ring
        KeyCode want;
        const char* why;
    };
    const Case cases[] = {
        {{0x00, 0x3C}, 0x3C00, "a leading 0 makes the next byte the high byte (F2)"},
        {{0xE0, 0x48}, 0x48E0, "E0 is kept as the low byte under the next byte (grey up)"},
        {{0xF0, 0x0A}, 0x0AF0, "F0 is kept as the low byte as well"},
        {{'x'}, 'X', "a small letter reads as its capital"},
        {{'a'}, 'A', "the first letter"},
        {{'z'}, 'Z', "the last letter"},
        {{'X'}, 'X', "a capital stays"},
        {{'1'}, '1', "a digit stays"},
        {{'{'}, '{', "the byte after z is no letter"},
        {{'`'}, '`', "the byte before a is no letter"},
        {{27}, 27, "Esc stays"},
    };
    key_set_mode(0);
    for (const Case& c : cases) {
        // Pushes straight into the ring, past the handler, so the reader alone is tested on any
        // byte. Capitals lie 20h below small letters: 78h reads as 58h, while 60h and 7Bh, just
        // outside a to z, must stay.
        for (uint8_t b : c.queued) ASSERT_EQ(key_queue_push(b), 0);
        EXPECT_EQ(key_read_upper(), c.want) << c.why;
        EXPECT_EQ(key_queue_count(), 0) << c.why << ": the whole code is taken";
    }
    EXPECT_EQ(key_read_upper(), 0) << "an empty ring reads as no code";
}

// The scan byte is sent but not delivered, so the ring is still empty when the pop begins. The pop
// has to give the host time to run the interrupt, and the advanced host clock shows that it did.
TEST_F(Keyboard, PopOnAnEmptyRingYieldsUntilAKeyArrives) {
    key_set_mode(0);
    host_kbd_send(0x1E); // delivered by the host's yield, not by the test
    uint64_t before = host_time_ns();
    EXPECT_EQ(key_queue_pop(), 0x61);
    EXPECT_GT(host_time_ns(), before);
}

// Covers the handler's life: a refused second install, removal, and a host without a keyboard.
// Interrupt vector 9 belongs to the keyboard and tells whether the handler is in place.
TEST_F(Keyboard, InstallRemoveAndMissingKeyboard) {
    EXPECT_EQ(key_install(), 0) << "a second install changes nothing";
    EXPECT_EQ(host_get_prot_vector(9), key_interrupt_handler);
    EXPECT_EQ(key_get_mode(), 1) << "the start value";
    // A mode above the range is accepted but reads back as 3.
    key_set_mode(7);
    EXPECT_EQ(key_get_mode(), 3);
    key_remove();
    EXPECT_EQ(host_get_prot_vector(9), nullptr);
    host_kbd_send(0x1E);
    host_kbd_deliver();
    EXPECT_EQ(key_state[0x1E], 0) << "nothing reaches a removed handler";

    HostOptions o = tvtest::headless_options(dir.path());
    o.no_keyboard = true;
    // SetUp left a host running, so it is stopped before one without a keyboard is started.
    host_stop();
    std::string error;
    ASSERT_TRUE(host_start(o, error));
    EXPECT_EQ(key_install(), 0);
    EXPECT_EQ(host_get_prot_vector(9), nullptr);
}

// The interrupt controller holds back further keyboard interrupts until it gets an end of
// interrupt. The eight bytes include prefixes, releases and the ignored E0 2A, so the paths that
// queue nothing must send it too.
TEST_F(Keyboard, EveryInterruptEndsWithEoi) {
    uint32_t before = host_kbd_eoi_count();
    feed({0xE0, 0x48, 0xE0, 0xC8, 0x1E, 0x9E, 0xE0, 0x2A});
    EXPECT_EQ(host_kbd_eoi_count() - before, 8u);
}

// The delay is (value + 1) x 250 ms, so 3 gives 1000. The rate value holds a step in its low three
// bits and a power of two above them: 31 is step 7, power 3, so (8 + 7) x 8 x 4170 us.
TEST_F(Keyboard, TypematicCommandReachesTheKeyboard) {
    key_set_typematic(0, 0);
    EXPECT_EQ(host_kbd_typematic_delay_ms(), 250u);
    EXPECT_EQ(host_kbd_typematic_period_us(), 8u * 4170u);
    key_set_typematic(3, 31);
    EXPECT_EQ(host_kbd_typematic_delay_ms(), 1000u);
    EXPECT_EQ(host_kbd_typematic_period_us(), 15u * 8u * 4170u);
}

// Checks the tables by rule: table 0 is plain, 1 Alt, 2 Ctrl and 3 Shift. For Q, key 10h, they
// hold 71h, 1000h, 11h and 51h.
TEST(KeyTables, RulesHoldAcrossTheTables) {
    const char* top = "qwertyuiop";
    for (int i = 0; i < 10; ++i) {
        int n = 0x10 + i;
        EXPECT_EQ(key_tables[0][n], uint16_t(top[i]));
        EXPECT_EQ(key_tables[3][n], uint16_t(top[i] - 32));
        EXPECT_EQ(key_tables[2][n], uint16_t(top[i] & 0x1F));
        EXPECT_EQ(key_tables[1][n], uint16_t(n << 8));
    }
    // Each modifier gives F1 to F10 its own run of ten high bytes. F10 is 3Bh + 9 = 44h, and with
    // Shift 54h + 9 = 5Dh.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(key_tables[0][0x3B + i], uint16_t((0x3B + i) << 8));
        EXPECT_EQ(key_tables[3][0x3B + i], uint16_t((0x54 + i) << 8));
        EXPECT_EQ(key_tables[2][0x3B + i], uint16_t((0x5E + i) << 8));
        EXPECT_EQ(key_tables[1][0x3B + i], uint16_t((0x68 + i) << 8));
    }
    // The grey block's Ctrl and Alt codes are the keypad's behind E0.
    const uint8_t keypad[10] = {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(key_tables[0][0x5D + i], uint16_t(0xE0 | keypad[i] << 8));
        // Only the high bytes are compared, because the grey keys carry E0h in the low byte.
        EXPECT_EQ(key_tables[2][0x5D + i] >> 8, key_tables[2][keypad[i]] >> 8);
        EXPECT_EQ(key_tables[1][0x5D + i] >> 8, key_tables[1][keypad[i]] >> 8);
        // The E0 list, the table rows from 5Dh on and keypad[] must keep the same order, or a grey
        // key would get its neighbour's code.
        EXPECT_EQ(key_e0_list[6 + i], keypad[i]);
    }
    for (int t = 0; t < 4; ++t)
        for (int n : {0x00, 0x54, 0x55, 0x56}) EXPECT_EQ(key_tables[t][n], 0) << t << " " << n;
}

} // namespace

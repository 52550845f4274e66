/*
 * Follows input from the host side to the game side: simulated keys, window events, pointer moves
 * and script commands go in, and scan codes, the key ring, key states and click latches are read
 * back. Input reaches the game while the host yields, so tests queue events, yield for some
 * virtual milliseconds and then look. The fixture restarts the host and installs the keyboard and
 * pointer code on it. The script tests at the end also check parsing, file loading and the errors
 * that stop a start.
 */
#include "host/input.h"
#include "host/input_keys.h"
#include "host/input_script.h"
#include "host/keyboard_port.h"
#include "host/mouse_driver.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/test_host.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <string>
#include <vector>

using tvtest::TempDir;
using Bytes = std::vector<uint8_t>;

namespace {

int key(const char* name) {
    return host_key_by_name(name, int(std::strlen(name)));
}

// Copies the log of scan code bytes handed to the keyboard code. Reading takes nothing out, so the
// result covers everything logged so far.
Bytes delivered() {
    Bytes b;
    for (size_t i = 0; i < host_kbd_delivered_count(); ++i) b.push_back(host_kbd_delivered_byte(i));
    return b;
}

// Empties the game's key ring. A key without a character takes two entries, a prefix and then its
// scan code.
Bytes drain_ring() {
    Bytes out;
    while (key_queue_count() > 0) out.push_back(uint8_t(key_queue_pop()));
    return out;
}

// Moves on from the present time, so calls add up.
void yield_ms(uint64_t ms) {
    host_yield_until_ns(host_time_ns() + ms * 1000000);
}

// Stands in for the cursor file: width 16, height 20, then 320 pixels of colour 7, together 322
// bytes. When the buffer is too small it writes nothing and returns the size needed.
int cursor16(const char*, uint8_t* dst, int capacity) {
    const int n = 2 + 16 * 20;
    if (n > capacity) return n;
    dst[0] = 16;
    dst[1] = 20;
    std::memset(dst + 2, 7, 16 * 20);
    return n;
}

class HostInput : public ::testing::Test {
  protected:
    // Called by each test instead of from SetUp, because the script has to be in the options
    // before the host starts. Stopping first lets one test start several times.
    void start(const std::string& script = "") {
        HostOptions o = tvtest::headless_options(dir.path());
        o.script = script;
        host_stop();
        std::string error;
        ASSERT_TRUE(host_start(o, error)) << error;
        // Clears what an earlier start left in the keyboard and pointer code before both are set
        // up again.
        key_reset_for_tests();
        pointer_reset_for_tests();
        ASSERT_EQ(key_install(), 1);
        // The reader has to be in place before the cursors are loaded, so that they come from
        // cursor16.
        pointer_set_cursor_reader(cursor16);
        pointer_load_cursors();
        ASSERT_EQ(pointer_init(), 1);
    }
    void TearDown() override {
        key_reset_for_tests();
        pointer_reset_for_tests();
        host_stop();
    }
    TempDir dir;
};

TEST_F(HostInput, HeldKeysRepeatAndGreyKeysCarryTheirPrefix) {
    start();
    key_set_mode(1);
    host_input_key(key("LSHIFT"), true);
    host_input_key(key("A"), true);
    // The repeats fall at 500, 591.74 and 683.48 ms; the next would be at 775.22, after the
    // release.
    yield_ms(700); // 500 ms delay, then every 91.74 ms: three repeats
    host_input_key(key("A"), false);
    host_input_key(key("LSHIFT"), false);
    host_input_key(key("UP"), true);
    host_input_key(key("UP"), false);
    host_input_key(key("PAUSE"), true);
    host_input_key(key("PAUSE"), false);
    host_input_key(key("PRINTSCREEN"), true);
    host_input_key(key("PRINTSCREEN"), false);
    yield_ms(600); // nothing still held: no more repeats
    // A break code is the make code plus 0x80, so A sends 1E and then 9E. Up has the E0 prefix on
    // both. Pause sends its six bytes on the press and nothing on the release, and Print Screen
    // wraps its code 37 in a false shift, E0 2A and E0 AA.
    const Bytes want = {0x2A, 0x1E, 0x1E, 0x1E, 0x1E, 0x9E, 0xAA, 0xE0, 0x48, 0xE0, 0xC8, 0xE1, 0x1D,
                        0x45, 0xE1, 0x9D, 0xC5, 0xE0, 0x2A, 0xE0, 0x37, 0xE0, 0xB7, 0xE0, 0xAA};
    EXPECT_EQ(delivered(), want);
    // The first press and three repeats give four capital A, as Shift is held. Up gives the pair
    // E0 48 in this mode; Pause and Print Screen put nothing in the ring.
    EXPECT_EQ(drain_ring(), (Bytes{0x41, 0x41, 0x41, 0x41, 0xE0, 0x48}));
    EXPECT_EQ(key_is_down(0x1D), 0) << "the Pause sequence leaves no key held";
    EXPECT_EQ(key_is_down(0x45), 0);
}

TEST_F(HostInput, AltWithPrintScreenIsTheSysRqKey) {
    start();
    key_set_mode(0);
    host_input_key(key("LALT"), true);
    host_input_key(key("PRINTSCREEN"), true);
    host_input_key(key("PRINTSCREEN"), false);
    host_input_key(key("LALT"), false);
    host_input_key(key("RALT"), true);
    host_input_key(key("PRINTSCREEN"), true);
    // The release must send D4, the break of the 54 sent on the press. Choosing by the Alt state
    // at release time would send the Print Screen break and leave 54 held.
    host_input_key(key("RALT"), false); // Alt let go first: the key still breaks as it was made
    host_input_key(key("PRINTSCREEN"), false);
    yield_ms(10);
    const Bytes want = {0x38, 0x54, 0xD4, 0xB8, 0xE0, 0x38, 0x54, 0xE0, 0xB8, 0xD4};
    EXPECT_EQ(delivered(), want);
    // The latch outlasts the release, while the held state on the next line is gone.
    EXPECT_EQ(key_was_pressed(0x54), 1) << "the screenshot key's latch";
    EXPECT_EQ(key_is_down(0x54), 0);
}

TEST_F(HostInput, CtrlWithPauseIsBreakAndLeavesCtrlHeld) {
    start();
    key_set_mode(0);
    host_input_key(key("RCTRL"), true);
    host_input_key(key("PAUSE"), true);
    host_input_key(key("PAUSE"), false);
    yield_ms(10);
    // With Ctrl held, Pause sends E0 46 and E0 C6 in place of its E1 sequence, both on the press.
    // That sequence contains the Ctrl code 1D and its break 9D.
    EXPECT_EQ(delivered(), (Bytes{0xE0, 0x1D, 0xE0, 0x46, 0xE0, 0xC6}));
    EXPECT_EQ(key_is_down(0x5A), 1) << "right Ctrl is still held";
    host_input_key(key("RCTRL"), false);
}

TEST_F(HostInput, OnlyTheLastKeyPressedRepeats) {
    start();
    key_set_mode(0);
    host_input_key(key("A"), true);
    yield_ms(520); // one repeat of A
    host_input_key(key("S"), true);
    // S was pressed at 520 ms, so its own delay ends at 1020 and the yield at 1040, before a
    // second repeat at about 1112.
    yield_ms(520); // one repeat of S
    host_input_key(key("S"), false);
    // Releasing S doesn't hand the repeating back to A, so these 600 ms add nothing to the ring.
    yield_ms(600); // A is still held but no longer repeats
    host_input_key(key("A"), false);
    yield_ms(10);
    EXPECT_EQ(drain_ring(), (Bytes{0x61, 0x61, 0x73, 0x73}));
    EXPECT_EQ(delivered().back(), 0x9E);
}

TEST_F(HostInput, WindowKeysFollowTheLayoutAndAltEnterStaysWithTheHost) {
    start();
    key_set_mode(0);
    // Builds an SDL key event and hands it over as the window's event loop would.
    auto key_event = [](Uint32 type, SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.type = type;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        host_input_on_window_event(e);
    };
    // The key where a US keyboard has Q types 'a' on this layout.
    key_event(SDL_KEYDOWN, SDL_SCANCODE_Q, 'a');
    key_event(SDL_KEYUP, SDL_SCANCODE_Q, 'a');
    // A key whose character has no US key of its own sends its position.
    key_event(SDL_KEYDOWN, SDL_SCANCODE_1, '&');
    key_event(SDL_KEYUP, SDL_SCANCODE_1, '&');
    // The keypad 8 sends 48 without the E0 prefix that the grey Up key has.
    key_event(SDL_KEYDOWN, SDL_SCANCODE_KP_8, SDLK_KP_8);
    key_event(SDL_KEYUP, SDL_SCANCODE_KP_8, SDLK_KP_8);
    // Neither the press nor the release of Enter reaches the game, although the release comes
    // without the Alt flag: a lone break code would be one the game never saw pressed.
    key_event(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    key_event(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN);
    yield_ms(5);
    EXPECT_EQ(delivered(), (Bytes{0x1E, 0x9E, 0x02, 0x82, 0x48, 0xC8}));
    // The letter a, the digit 1, and the pair 00 48 for the keypad key.
    EXPECT_EQ(drain_ring(), (Bytes{0x61, 0x31, 0x00, 0x48}));

    // Losing the focus lets go of everything held.
    key_event(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, SDLK_RCTRL);
    yield_ms(5);
    EXPECT_EQ(key_is_down(KEYN_RCTRL), 1);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    host_input_on_window_event(focus);
    // Letting go is queued like other input, so the state changes only after a yield.
    yield_ms(5);
    EXPECT_EQ(key_is_down(KEYN_RCTRL), 0);

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_FALSE(host_quit_requested());
    // Closing the window sets the quit request at once, with no yield in between.
    host_input_on_window_event(close);
    EXPECT_TRUE(host_quit_requested());
}

TEST_F(HostInput, PointerGoesWhereTheHostPointerIs) {
    start();
    host_input_pointer_to(300, 200);
    yield_ms(2);
    EXPECT_EQ(pointer_x, 300);
    EXPECT_EQ(pointer_y, 200);
    // Two moves and a press in one yield: the press latches at the second.
    host_input_pointer_to(10, 10);
    host_input_pointer_to(20, 30);
    // Queued between the second and third move. Events are applied in order, so the click keeps
    // 20, 30 while the pointer goes on to 40, 40.
    host_input_button(MOUSE_BUTTON_LEFT, true);
    host_input_pointer_to(40, 40);
    yield_ms(2);
    EXPECT_EQ(left_click.latched, 1);
    EXPECT_EQ(left_click.x, 20);
    EXPECT_EQ(left_click.y, 30);
    EXPECT_EQ(pointer_x, 40);
    // A clamp: the game stops at its limit and the next move starts from there.
    host_input_pointer_to(1000, 1000);
    yield_ms(2);
    EXPECT_EQ(pointer_x, 624);
    EXPECT_EQ(pointer_y, 476);
    // The movement has to be counted from 624, where the game stopped. Counted from the requested
    // 1000 it would be -400 and end at 224.
    host_input_pointer_to(600, 470);
    yield_ms(2);
    EXPECT_EQ(pointer_x, 600);
    EXPECT_EQ(pointer_y, 470);
}

TEST_F(HostInput, ScriptedRunMovesClicksTypesAndEnds) {
    dir.write("run.txt", "# a short session\n"
                         "wait 100\n"
                         "move 100 50\n"
                         "button down left\n"
                         "wait 20\n"
                         "button up left\n"
                         "move 700 500   # past the corner\n"
                         "button down right\n"
                         "button up right\n"
                         "at 1000\n"
                         "key down A\n"
                         "wait 600\n"
                         "key up A\n"
                         "wait 50\n");
    std::vector<Bytes> runs;
    // The second start resets host, keyboard and pointer, so both runs begin alike and on the
    // virtual clock must send the same bytes.
    for (int run = 0; run < 2; ++run) {
        start(dir.file("run.txt"));
        key_set_mode(0);
        while (host_input_script_running()) host_yield();
        yield_ms(5);
        EXPECT_EQ(left_click.latched, 1);
        // The latch keeps the place of the press, though the pointer has since moved to the
        // corner.
        EXPECT_EQ(left_click.x, 100);
        EXPECT_EQ(left_click.y, 50);
        EXPECT_EQ(right_click.latched, 1);
        EXPECT_EQ(right_click.x, 624);
        EXPECT_EQ(right_click.y, 476);
        EXPECT_EQ(pointer_buttons[0], 0);
        // A goes down at 1000 ms and up at 1600: the press and the repeats at 1500 and 1591.74
        // make three.
        EXPECT_EQ(drain_ring(), (Bytes{0x61, 0x61, 0x61}));
        EXPECT_TRUE(host_quit_requested()) << "the end of the script ends the run";
        runs.push_back(delivered());
    }
    EXPECT_EQ(runs[0], runs[1]) << "the same script gives the same run";
}

TEST(InputScript, PictureCommandSavesTheScreenAsPng) {
    TempDir dir;
    dir.write("pic.txt", "wait 10\npicture shot\n");
    HostOptions o = tvtest::headless_options(dir.path());
    o.script = dir.file("pic.txt");
    o.picture_dir = dir.path();
    host_stop();
    std::string error;
    ASSERT_TRUE(host_start(o, error)) << error;
    // Set before the first yield, so there is a screen when the script takes its picture at 10 ms.
    ASSERT_TRUE(tvtest::enter_mode(SCREEN_MODE_640));
    while (host_input_script_running()) host_yield();
    std::string png = dir.read("shot.png");
    ASSERT_GE(png.size(), 8u);
    // A PNG file starts with an 8-byte signature whose bytes 1 to 3 are these letters.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    host_stop();
}

TEST(InputScript, ParsesCommandsAndReportsTheFirstBadLine) {
    std::vector<ScriptEvent> ev;
    std::string error;
    // Key names work in lower case, a line may end in a carriage return, and the last one needs no
    // newline.
    ASSERT_TRUE(host_script_parse(
        "wait 10\nkey down f1\nat 50\npicture title\nmove 1 2\r\nbutton up middle\nquit", ev, error))
        << error;
    // The wait and at lines only move the script's time and make no event. That leaves key,
    // picture, move, button and quit, plus a quit added at the end.
    ASSERT_EQ(ev.size(), 6u);
    EXPECT_EQ(ev[0].time_ms, 10u);
    EXPECT_EQ(ev[0].key, key("F1"));
    EXPECT_EQ(ev[1].time_ms, 50u);
    EXPECT_EQ(ev[1].name, "title.png");
    EXPECT_EQ(ev[2].x, 1);
    EXPECT_EQ(ev[3].button, 2);
    EXPECT_EQ(ev[4].kind, SCRIPT_QUIT);
    EXPECT_EQ(ev[5].kind, SCRIPT_QUIT) << "the end of the script";
    EXPECT_EQ(ev[5].time_ms, 50u);

    struct Bad {
        const char* text;
        const char* error;
    };
    // Each message gives the line number, counted from 1. In the last case either wait alone is
    // within the bound, but the sum of 199999998 ms is not.
    const Bad bad[] = {
        {"wait 10\nkey down NOSUCH\n", "line 2: no key is named 'NOSUCH'"},
        {"at 100\nat 50\n", "line 2: at 50 lies before the script's time 100"},
        {"wait -1\n", "line 1: wait wants one number of milliseconds up to 100000000"},
        {"picture ../etc/x\n", "line 1: picture wants one file name of letters, digits, '.', '_' and '-'"},
        {"move 10\n", "line 1: move wants two pixel coordinates from 0 to 32767"},
        {"button down up\n", "line 1: button wants down or up and left, right or middle"},
        {"jump\n", "line 1: unknown command 'jump'"},
        {"wait 99999999\nwait 99999999\n", "line 2: the script runs past 100000000 ms"},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(host_script_parse(b.text, ev, error)) << b.text;
        EXPECT_EQ(error, b.error);
        // The list still held six events from the good script, so a failed parse must clear it.
        EXPECT_TRUE(ev.empty());
    }
}

TEST(InputScript, AScriptThatCannotBeParsedStopsTheStart) {
    TempDir dir;
    dir.write("bad.txt", "key down\n");
    HostOptions o = tvtest::headless_options(dir.path());
    o.script = dir.file("bad.txt");
    host_stop();
    std::string error;
    EXPECT_FALSE(host_start(o, error));
    EXPECT_NE(host_input_script_error().find("line 1"), std::string::npos);
    o.script = dir.file("missing.txt");
    EXPECT_FALSE(host_start(o, error));
    // After two refused starts, the same options without a script must work, so a failure leaves
    // nothing behind that blocks the next start.
    o.script.clear();
    EXPECT_TRUE(host_start(o, error));
    host_stop();
}

TEST(InputScript, OnlyARegularFileWithinTheBoundIsAScript) {
    TempDir dir;
    dir.write("ok.txt", "wait 5\nquit\n");
    // Written only so that the directory sub exists.
    dir.write("sub/x", "");
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
    // 2001 bytes with the newline, over the bound of 1000 used for it.
    dir.write("long.txt", std::string(2000, '#') + "\n");
    struct Case {
        std::string path;
        uint32_t bound;
        const char* why; // nullptr: loads
    } cases[] = {
        {dir.file("ok.txt"), SCRIPT_MAX_BYTES, nullptr},
        {dir.file("ok.txt"), 12, nullptr}, // exactly its 12 bytes
        {dir.file("ok.txt"), 11, "is larger than 11 bytes"},
        {dir.file("long.txt"), 1000, "is larger than 1000 bytes"},
        {dir.file("missing.txt"), SCRIPT_MAX_BYTES, "cannot be read"},
        {dir.file("sub"), SCRIPT_MAX_BYTES, "is not a regular file"},
        {dir.file("pipe"), SCRIPT_MAX_BYTES, "is not a regular file"}, // a read would wait for a writer
        {"/dev/zero", SCRIPT_MAX_BYTES, "is not a regular file"},      // a read would never end
    };
    for (const Case& c : cases) {
        std::vector<ScriptEvent> ev;
        std::string error;
        // The type of file has to be settled before anything is read, or the pipe and /dev/zero
        // cases would hang here instead of failing.
        bool ok = host_script_load(c.path, ev, error, c.bound);
        EXPECT_EQ(ok, c.why == nullptr) << c.path << " " << c.bound << ": " << error;
        if (c.why) {
            // The message must name both the file and the reason.
            EXPECT_NE(error.find(c.path), std::string::npos) << error;
            EXPECT_NE(error.find(c.why), std::string::npos) << error;
            EXPECT_TRUE(ev.empty());
        } else {
            EXPECT_EQ(ev.size(), 2u) << "the quit and the end's quit";
        }
    }
    EXPECT_EQ(SCRIPT_MAX_BYTES, 1048576);
}

} // namespace

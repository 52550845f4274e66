// The machine the game runs on: start-up options, the clock, and the yield that
// stands in for everything DOS did at interrupt time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/dos_faults.h"

struct HostDrive {
    char letter;          // 'A'..'Z'
    std::string host_dir; // host directory that is the drive's root
};

struct HostOptions {
    std::vector<HostDrive> drives; // from --drive X=DIR, --game-dir, --cd-dir
    char game_drive = 'C';         // the drive of --game-dir
    char cd_letter = 'D';
    bool headless = false;      // no window, no audio device
    bool virtual_clock = false; // each yield advances one 1/600 s step
    bool seed_given = false;
    uint32_t seed = 0;             // BIOS tick count seen by the game in tests
    std::string script;            // scripted input file (headless runs)
    std::string picture_dir;       // where scripted "picture" commands write PNGs
    bool no_mouse = false;         // the mouse driver reports no mouse
    bool no_keyboard = false;      // the keyboard handler cannot be installed
    bool no_vesa = false;          // VESA detection fails
    bool no_display_start = false; // VBE 4F07h is refused
    uint32_t video_memory_kb = 2048;
    uint32_t dos_memory_limit = 0xFFFFFFFFu; // bytes of DOS memory the DPMI host can give
    int scale = 0;                           // initial window scale, 0 = automatic
    bool fullscreen = false;
    std::string audio_driver;                         // SDL audio driver name, empty = default
    std::vector<std::pair<char, uint32_t>> disk_free; // --disk-free X=BYTES: simulated free space
    std::string start_dir;         // --start-dir X:\DIR: the current drive and directory at the start
    std::string program;           // --program X:\NAME.EXE: the DOS path the program was started as
    std::string video_driver;      // SDL video driver name, empty = SDL's own choice
    bool dos_faults_given = false; // --dos-faults SPEC: faults injected into the DOS file calls (tests)
    DosFaults dos_faults;
    // --local-time YYYY-MM-DDTHH:MM: the DOS clock of a headless run at its start, as
    // seconds since 1970-01-01T00:00 counted without time zones (2000-01-01T00:00).
    bool local_time_given = false;
    int64_t local_time = 946684800;
};

// Parses the host's own options (those starting with "--"; "--" ends them) and
// leaves every other argument, in order, for the game's main. Returns false and
// sets error for a bad value.
bool host_parse_options(int argc, char** argv, HostOptions& out, std::vector<std::string>& game_args,
                        std::string& error);
const char* host_usage();
// A plain decimal number of at most max (no sign, no blanks): the host's own
// options and input scripts.
bool host_parse_decimal(const std::string& text, uint64_t max, uint64_t& out);

// "YYYY-MM-DDTHH:MM" as seconds since 1970-01-01T00:00 without time zones; false
// for another form or a date that does not exist.
bool host_parse_local_time(const std::string& text, int64_t& out);
// The same seconds back as "YYYY-MM-DDTHH:MM".
std::string host_local_time_text(int64_t seconds);

// Starts the host with the options (drive table, clock, video, input, audio backends).
// A window asked for where no display can show one fails with HOST_NO_DISPLAY as
// the error; the program then ends with HOST_EXIT_NO_DISPLAY.
bool host_start(const HostOptions& options, std::string& error);
inline constexpr const char* HOST_NO_DISPLAY =
    "no display: set DISPLAY or WAYLAND_DISPLAY, or run with --headless";
inline constexpr int HOST_EXIT_NO_DISPLAY = 1;
void host_stop();
const HostOptions& host_options();

// Everything the interrupt handlers did: window events into the game's handlers,
// the registered 600 Hz timer for the time that passed, presenting the screen.
// Every wait or poll loop of the game calls it.
void host_yield();
// Yields until the host clock has reached t.
void host_yield_until_ns(uint64_t t_ns);

// Nanoseconds since host_start, on the real or the virtual clock.
uint64_t host_time_ns();
bool host_clock_is_virtual();

// The double word at 0040:006C: the BIOS tick count the random seed is taken from.
uint32_t host_bios_tick_count();

// A request to end the program (window closed, script ended). The game's main
// registers what an ordered end does; without a handler the request is only noted.
void host_set_quit_handler(void (*handler)());
void host_request_quit();
bool host_quit_requested();

// Text written to the DOS text screen: code page 437 bytes, shown as UTF-8.
void host_text_write(const char* text);

// The options that give a program started from this one the same machine: the drive
// table with the CD and simulated sizes, the display and clock kind, the seed, and
// the current drive and directory it inherits. The program table adds the rest.
std::vector<std::string> host_machine_args();

// Test support: resets the clock and the quit state without a full restart.
void host_reset_for_tests(const HostOptions& options);

/*
 * Turns the command line into HostOptions, builds the emulated machine from them and drives its
 * clock. host_parse_options just fills the options; host_start hands them to the DOS, DPMI, PIT,
 * video, input and audio layers, and host_stop takes the backends down. In between, the program
 * has to keep calling host_yield or host_yield_until_ns, which advance time, serve input, video,
 * timers and audio, and deliver a quit request. The state sits in file-level variables that
 * host_apply sets back.
 */
#include "host/host.h"

#include "host/audio.h"
#include "host/dos.h"
#include "host/dpmi.h"
#include "host/input.h"
#include "host/pit.h"
#include "host/timer.h"
#include "host/video.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

namespace {

HostOptions g_options;
bool g_started = false;
// Time of the virtual clock since host_apply. It stands still between yields, however long the
// program computes.
uint64_t g_virtual_ns = 0;
std::chrono::steady_clock::time_point g_real_start;
void (*g_quit_handler)() = nullptr;
bool g_quit_requested = false;
// Set before the quit handler is called, so that a yield inside the handler does not call it
// again.
bool g_in_quit = false;
constexpr uint64_t NS_PER_TICK600 = 1000000000ull / 600; // 1666666 ns; timer math uses exact counts

// Takes "c", "C" or "C:" and gives the upper-case letter; out is left alone on failure.
bool parse_letter(const std::string& s, char& out) {
    if (s.size() != 1 && !(s.size() == 2 && s[1] == ':')) return false;
    char c = s[0];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return false;
    out = c;
    return true;
}

} // namespace

// Accepts plain digits only: an empty string, a sign or a space fails, and out is then unchanged.
// Twenty digits are enough for the largest 64-bit value.
bool host_parse_decimal(const std::string& s, uint64_t max, uint64_t& out) {
    if (s.empty() || s.size() > 20) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        uint64_t d = uint64_t(c - '0');
        // Tests before multiplying, so v can neither pass max nor overflow. With max 65536 and v
        // 6553, a digit 6 is accepted, while 7 fails because (65536 - 7) / 10 is 6552. The first
        // test keeps max - d from going below zero.
        if (d > max || v > (max - d) / 10) return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}

const char* host_usage() {
    return "host options (before the game's own arguments):\n"
           "  --game-dir DIR      host directory that is the game's directory (the root of drive C:)\n"
           "  --cd-dir DIR        host directory that is the CD\n"
           "  --cd-letter X       drive letter of the CD (default D)\n"
           "  --drive X=DIR       map another drive letter to a host directory\n"
           "  --headless          no window and no audio device\n"
           "  --window            a real window (default)\n"
           "  --clock real|virtual  the clock that drives ticks (virtual: one tick per yield)\n"
           "  --seed N            the BIOS tick count the random generator is seeded from\n"
           "  --script FILE       scripted input (headless runs)\n"
           "  --picture-dir DIR   where the script's picture commands write PNG files\n"
           "  --video-memory KB   size of the emulated video memory (default 2048)\n"
           "  --dos-memory BYTES  DOS memory the DPMI host can give\n"
           "  --no-mouse --no-keyboard --no-vesa --no-display-start   simulate missing hardware\n"
           "  --scale N --fullscreen --audio-driver NAME\n"
           "  --disk-free X=BYTES  drive X: reports that many free bytes\n"
           "  --start-dir X:\\DIR  the current drive and directory at the start\n"
           "  --program X:\\NAME   the DOS path the program was started as\n"
           "  --video-driver NAME SDL video driver, also one that shows nothing (offscreen, dummy)\n"
           "  --dos-faults SPEC   fail DOS file calls (tests): call=N, write=N, bytes=N, crash\n"
           "  --local-time YYYY-MM-DDTHH:MM  the DOS date and time of a headless run at its start\n"
           "  --                  end of host options\n";
}

// Both outputs are emptied first. When false is returned, error holds the reason and out may be
// partly filled, so it should not be used.
bool host_parse_options(int argc, char** argv, HostOptions& out, std::vector<std::string>& game_args,
                        std::string& error) {
    out = HostOptions{};
    game_args.clear();
    bool clock_given = false;
    std::string game_dir, cd_dir;
    bool host_opts = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Arguments without a leading "--" go to the game even between host options. After a bare
        // "--" the rest goes there too, whatever it looks like.
        if (!host_opts || a.rfind("--", 0) != 0) {
            game_args.push_back(a);
            continue;
        }
        if (a == "--") {
            host_opts = false;
            continue;
        }
        // Captures i by reference and moves it on, so the loop does not read the value again as an
        // option. The value is taken as it stands, even if it begins with "--".
        auto need = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = "option " + a + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        uint64_t n = 0;
        if (a == "--game-dir") {
            if (!need(game_dir)) return false;
        } else if (a == "--cd-dir") {
            if (!need(cd_dir)) return false;
        } else if (a == "--cd-letter") {
            if (!need(v)) return false;
            if (!parse_letter(v, out.cd_letter)) {
                error = "--cd-letter wants a drive letter, not '" + v + "'";
                return false;
            }
        } else if (a == "--drive") {
            if (!need(v)) return false;
            char letter = 0;
            auto eq = v.find('=');
            // Splits at the first '=', so the directory may itself contain one; an empty directory
            // is refused.
            if (eq == std::string::npos || !parse_letter(v.substr(0, eq), letter) || eq + 1 >= v.size()) {
                error = "--drive wants X=DIR, not '" + v + "'";
                return false;
            }
            out.drives.push_back({letter, v.substr(eq + 1)});
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--window") {
            out.headless = false;
        } else if (a == "--clock") {
            if (!need(v)) return false;
            if (v == "real")
                out.virtual_clock = false;
            else if (v == "virtual")
                out.virtual_clock = true;
            else {
                error = "--clock wants real or virtual, not '" + v + "'";
                return false;
            }
            clock_given = true;
        } else if (a == "--seed") {
            if (!need(v)) return false;
            if (!host_parse_decimal(v, 0xFFFFFFFFull, n)) {
                error = "--seed wants a number from 0 to 4294967295, not '" + v + "'";
                return false;
            }
            out.seed = uint32_t(n);
            out.seed_given = true;
        } else if (a == "--script") {
            if (!need(out.script)) return false;
        } else if (a == "--picture-dir") {
            if (!need(out.picture_dir)) return false;
        } else if (a == "--video-memory") {
            if (!need(v)) return false;
            // The parser enforces the upper bound and the second test the lower one, so n is read
            // only after a successful parse.
            if (!host_parse_decimal(v, 65536, n) || n < 256) {
                error = "--video-memory wants kilobytes from 256 to 65536, not '" + v + "'";
                return false;
            }
            out.video_memory_kb = uint32_t(n);
        } else if (a == "--dos-memory") {
            if (!need(v)) return false;
            if (!host_parse_decimal(v, 0xFFFFFFFFull, n)) {
                error = "--dos-memory wants a byte count, not '" + v + "'";
                return false;
            }
            out.dos_memory_limit = uint32_t(n);
        } else if (a == "--no-mouse") {
            out.no_mouse = true;
        } else if (a == "--no-keyboard") {
            out.no_keyboard = true;
        } else if (a == "--no-vesa") {
            out.no_vesa = true;
        } else if (a == "--no-display-start") {
            out.no_display_start = true;
        } else if (a == "--scale") {
            if (!need(v)) return false;
            if (!host_parse_decimal(v, 16, n)) {
                error = "--scale wants 0 to 16, not '" + v + "'";
                return false;
            }
            out.scale = int(n);
        } else if (a == "--fullscreen") {
            out.fullscreen = true;
        } else if (a == "--audio-driver") {
            if (!need(out.audio_driver)) return false;
        } else if (a == "--disk-free") {
            if (!need(v)) return false;
            char letter = 0;
            auto eq = v.find('=');
            if (eq == std::string::npos || !parse_letter(v.substr(0, eq), letter) ||
                !host_parse_decimal(v.substr(eq + 1), 0xFFFFFFFFull, n)) {
                error = "--disk-free wants X=BYTES, not '" + v + "'";
                return false;
            }
            out.disk_free.push_back({letter, uint32_t(n)});
        } else if (a == "--start-dir" || a == "--program") {
            std::string& dst = a == "--start-dir" ? out.start_dir : out.program;
            if (!need(dst)) return false;
            char letter = 0;
            // The length is tested first so that dst[2] exists, and with two characters
            // parse_letter insists on the colon. Whether the drive is mapped is found out later,
            // in host_start.
            if (dst.size() < 3 || !parse_letter(dst.substr(0, 2), letter) || dst[2] != '\\') {
                error = a + " wants a DOS path X:\\..., not '" + dst + "'";
                return false;
            }
        } else if (a == "--video-driver") {
            if (!need(out.video_driver)) return false;
        } else if (a == "--dos-faults") {
            // The message comes from whichever step failed, so none is set here.
            if (!need(v) || !dos_faults_parse(v, out.dos_faults, error)) return false;
            out.dos_faults_given = true;
        } else if (a == "--local-time") {
            if (!need(v) || !host_parse_local_time(v, out.local_time)) {
                error = "--local-time wants YYYY-MM-DDTHH:MM, not '" + v + "'";
                return false;
            }
            out.local_time_given = true;
        } else if (a == "--help") {
            // Help is reported as a failure with the bare word "help" as its error, not as a
            // sentence like the others.
            error = "help";
            return false;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    // Settled after the loop, so the order of --clock, --headless and --window does not matter:
    // without --clock, a headless run gets the virtual clock and a windowed one the real clock.
    if (!clock_given) out.virtual_clock = out.headless;
    if (!game_dir.empty()) out.drives.push_back({'C', game_dir});
    // Added last because --cd-letter may follow --cd-dir. A letter already used by --drive is not
    // noticed here but in host_check_drives.
    if (!cd_dir.empty()) out.drives.push_back({out.cd_letter, cd_dir});
    return true;
}

// The part shared by host_start and host_reset_for_tests. It takes a copy of the options and
// starts both clocks again from zero.
static void host_apply(const HostOptions& options) {
    g_options = options;
    g_virtual_ns = 0;
    g_real_start = std::chrono::steady_clock::now();
    g_quit_requested = false;
    g_in_quit = false;
    host_dpmi_reset();
    // Has to follow the reset, which sets the limit back to its maximum.
    host_dpmi_set_limit(options.dos_memory_limit);
    host_pit_reset();
}

// Each letter names one host directory, and the CD is a drive of its own: a CD
// letter on the game's drive would make the game directory read-only, or put the
// settings and the saves into the CD tree.
static bool host_check_drives(const HostOptions& options, std::string& error) {
    for (size_t i = 0; i < options.drives.size(); ++i) {
        // Compares each drive with those before it, so each pair is tested once and the message
        // names the earlier directory first.
        for (size_t j = 0; j < i; ++j) {
            if (options.drives[i].letter != options.drives[j].letter) continue;
            error = std::string("drive ") + options.drives[i].letter + ": is given twice ('" +
                    options.drives[j].host_dir + "' and '" + options.drives[i].host_dir +
                    "'); the CD's letter (--cd-letter) must differ from every other drive's";
            return false;
        }
    }
    // Catches what the duplicate test cannot: with --game-dir and --cd-letter C but no --cd-dir, C
    // is listed once, yet host_start would mark it as the CD.
    bool game_mapped = false;
    for (const HostDrive& d : options.drives) game_mapped |= d.letter == options.game_drive;
    if (game_mapped && options.cd_letter == options.game_drive) {
        error = std::string("the CD's letter ") + options.cd_letter +
                ": is the game's own drive; give the CD another letter with --cd-letter";
        return false;
    }
    return true;
}

// Order matters here: drives are mapped before sizes, the CD mark and the current directory are
// set on them, and the backends start last. g_started becomes true only when all of it succeeded.
bool host_start(const HostOptions& options, std::string& error) {
    host_apply(options);
    // Drives of an earlier start would otherwise stay mapped beside the new ones.
    dos_unmap_all();
    if (!host_check_drives(options, error)) return false;
    for (const HostDrive& d : options.drives) {
        if (!dos_map_drive(d.letter, d.host_dir)) {
            error = std::string("drive ") + d.letter + ": cannot be mapped to '" + d.host_dir +
                    "' (no such directory)";
            return false;
        }
    }
    // Clears what an earlier start left, so it has to come before the CD mark and the simulated
    // sizes are set.
    dos_clear_drive_sizes();
    if (dos_drive_mapped(options.cd_letter)) dos_set_drive_cd(options.cd_letter);
    for (const auto& [letter, bytes] : options.disk_free) dos_simulate_free_space(letter, bytes);
    // Either branch resets the counts, so faults from an earlier start do not carry over.
    if (options.dos_faults_given)
        dos_faults_arm(options.dos_faults);
    else
        dos_faults_disarm();
    // The default place is the root of the game's drive; --start-dir, handled next, overrides it.
    if (dos_drive_mapped(options.game_drive)) {
        dos_set_drive(options.game_drive);
        dos_chdir("\\");
    }
    if (!options.start_dir.empty()) {
        // The drive is selected first, and if that fails the directory is not tried.
        if (dos_set_drive(options.start_dir[0]) != 0 || dos_chdir(options.start_dir.c_str()) != 0) {
            error = "--start-dir " + options.start_dir + " is not a directory of a mapped drive";
            return false;
        }
    }
    switch (host_video_start(options)) {
    case HOST_VIDEO_STARTED: break;
    case HOST_VIDEO_NO_DISPLAY: error = HOST_NO_DISPLAY; return false;
    case HOST_VIDEO_FAILED: error = "the video backend could not start"; return false;
    }
    if (!host_input_start(options)) {
        // An error in the input script is more precise than the general message, so it is
        // preferred when there is one.
        error = host_input_script_error().empty() ? "the input backend could not start"
                                                  : host_input_script_error();
        return false;
    }
    if (!host_audio_start(options)) {
        error = "the audio backend could not start";
        return false;
    }
    g_started = true;
    return true;
}

// Does nothing unless host_start succeeded, so a second call is harmless. The backends stop in the
// reverse of the order they were started in.
void host_stop() {
    if (!g_started) return;
    host_audio_stop();
    host_input_stop();
    host_video_stop();
    host_timer_release_all();
    g_started = false;
}

// Sets options, clocks, DPMI state and PIT back and releases the timers, but leaves the drive
// table, the armed faults and the backends as they are.
void host_reset_for_tests(const HostOptions& options) {
    host_apply(options);
    host_timer_release_all();
}

const HostOptions& host_options() {
    return g_options;
}

bool host_clock_is_virtual() {
    return g_options.virtual_clock;
}

// Nanoseconds since host_apply on either clock. The steady clock is used for real time, so a
// change of the system's date does not make it jump.
uint64_t host_time_ns() {
    if (g_options.virtual_clock) return g_virtual_ns;
    auto d = std::chrono::steady_clock::now() - g_real_start;
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

// All services get the same time. Input and video come first, so they have been served before
// timers that are due run.
static void host_service(uint64_t now) {
    host_input_on_yield(now);
    host_video_on_yield(now);
    host_timer_run_due(now);
    host_pit_on_yield(now);
    host_audio_on_yield(now);
}

void host_yield() {
    if (g_options.virtual_clock) {
        // One 1/600 s step per yield; exact tick boundaries come from the count.
        uint64_t step = g_virtual_ns / NS_PER_TICK600 + 1;
        // Rounds up, so the new time is never short of the tick boundary. From 0 the steps give
        // 1666667, 3333334 and then 5000000, where the division leaves no remainder.
        g_virtual_ns = step * 1000000000ull / 600 + (step * 1000000000ull % 600 ? 1 : 0);
        host_service(g_virtual_ns);
    } else {
        // Sleeps until the next timer is due, at most 2 ms, or 1 ms when no timer is set. A timer
        // already due means no sleep at all.
        uint64_t now = host_time_ns();
        uint64_t due = host_timer_next_due_ns();
        if (due != UINT64_MAX && due > now) {
            uint64_t wait = due - now;
            if (wait > 2000000) wait = 2000000; // keep the window responsive
            std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
        } else if (due == UINT64_MAX) {
            std::this_thread::sleep_for(std::chrono::microseconds(1000));
        }
        // The clock is read again because the sleep may have taken longer than asked.
        host_service(host_time_ns());
    }
    // Comes after the services, so a quit requested during this yield is delivered at its end.
    // Without a handler the request just stays set for host_quit_requested.
    if (g_quit_requested && g_quit_handler && !g_in_quit) {
        g_in_quit = true;
        g_quit_handler();
    }
}

// Returns at once, without serving anything, when the time has already come. On the real clock it
// may overshoot by the length of one yield.
void host_yield_until_ns(uint64_t t_ns) {
    while (host_time_ns() < t_ns) {
        if (g_options.virtual_clock) {
            // Boundary of the next step, rounded down. From 0 with a target of 1000000 ns it is
            // 1666666, so time goes straight to 1000000; the next host_yield then goes to 1666667,
            // back on the tick grid.
            uint64_t next = (g_virtual_ns / NS_PER_TICK600 + 1) * 1000000000ull / 600;
            if (next > t_ns) {
                // The target lies inside one tick period: reach it without a tick.
                g_virtual_ns = t_ns;
                host_service(g_virtual_ns);
                // This way out does not pass through host_yield, so a quit request waits for the
                // next yield.
                break;
            }
        }
        host_yield();
    }
}

// Writes the present machine as options host_parse_options can read. Drives, including C and the
// CD, come from the live table as --drive, so --game-dir and --cd-dir are not needed. The script
// and the DOS faults are not carried over.
std::vector<std::string> host_machine_args() {
    std::vector<std::string> a;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (dos_drive_mapped(letter))
            a.insert(a.end(), {"--drive", std::string(1, letter) + "=" + dos_drive_root(letter)});
    a.insert(a.end(), {"--cd-letter", std::string(1, g_options.cd_letter)});
    for (const auto& [letter, bytes] : g_options.disk_free)
        a.insert(a.end(), {"--disk-free", std::string(1, letter) + "=" + std::to_string(bytes)});
    a.push_back(g_options.headless ? "--headless" : "--window");
    // Spelled out each time, because the default clock depends on --headless and the user may have
    // chosen otherwise.
    a.insert(a.end(), {"--clock", g_options.virtual_clock ? "virtual" : "real"});
    if (g_options.seed_given) a.insert(a.end(), {"--seed", std::to_string(g_options.seed)});
    if (g_options.local_time_given)
        a.insert(a.end(), {"--local-time", host_local_time_text(g_options.local_time)});
    if (!g_options.audio_driver.empty()) a.insert(a.end(), {"--audio-driver", g_options.audio_driver});
    if (!g_options.video_driver.empty()) a.insert(a.end(), {"--video-driver", g_options.video_driver});
    // Gives the directory current at the time of the call, not the one the run began in.
    if (dos_drive_mapped(dos_get_drive())) a.insert(a.end(), {"--start-dir", dos_getcwd()});
    return a;
}

// With --seed each call returns the same number, so a generator seeded from it repeats its
// sequence.
uint32_t host_bios_tick_count() {
    if (g_options.seed_given) return g_options.seed;
    // 18.2 ticks a second since midnight, as the BIOS counts them.
    std::time_t t = std::time(nullptr);
    std::tm lt{};
    localtime_r(&t, &lt);
    uint64_t secs = uint64_t(lt.tm_hour) * 3600 + uint64_t(lt.tm_min) * 60 + uint64_t(lt.tm_sec);
    auto ns = std::chrono::steady_clock::now().time_since_epoch().count();
    // Multiplied before dividing to keep the fraction: noon, 43200 seconds, gives 786521 ticks.
    // The low bits of the steady clock are mixed in so that two starts within the same second can
    // still differ.
    return uint32_t(secs * 1193182 / 65536) ^ uint32_t(ns & 0xFFFF);
}

void host_set_quit_handler(void (*handler)()) {
    g_quit_handler = handler;
}
// Just sets a flag, so the handler runs later, from host_yield, and not inside the caller.
void host_request_quit() {
    g_quit_requested = true;
}
bool host_quit_requested() {
    return g_quit_requested;
}

void host_text_write(const char* text) {
    // Code page 437 upper half as UTF-8; only the characters the game prints need
    // to look right, the rest become their Unicode block equivalents.
    static const char* const high[128] = {
        "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å", "É", "æ", "Æ",
        "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ", "á", "í", "ó", "ú", "ñ", "Ñ",
        "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»", "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕",
        "╣", "║", "╗", "╝", "╜", "╛", "┐", "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦",
        "╠", "═", "╬", "╧", "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐",
        "▀", "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩", "≡", "±",
        "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " "};
    std::string out;
    // Read as unsigned because a plain char may be negative, which would put the index outside the
    // table. Byte 0x80 takes the first entry; bytes below it are the same in UTF-8 and pass
    // unchanged.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x80)
            out.push_back(char(*p));
        else
            out += high[*p - 0x80];
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Flushed at once, so the text is not held back in the buffer while the program goes on.
    std::fflush(stdout);
}

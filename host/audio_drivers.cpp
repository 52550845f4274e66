// The drivers of the sound library's stand-in: DIG.INI and MDI.INI, the SDL
// device or the silent driver, and the MIDI side, which has no synthesizer.
#include "host/audio.h"
#include "host/audio_mix.h"

#include "host/dos.h"
#include "host/host.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace host_audio {
// AudioLock locks the device named here, so with the silent driver or none (device 0) it does
// nothing.
DigitalDriver digital;
} // namespace host_audio

using namespace host_audio;

namespace {

std::string g_driver_dir = "C:\\DRIVERS";
bool g_headless = false;
std::string g_sdl_driver;
// Stands in for a missing rate in DIG.INI with the silent driver; the SDL driver falls back to
// HOST_DEFAULT_DEVICE_RATE instead.
int g_pref_rate = 11025;
int g_midi_type = -1;
// Stays true when the digital driver is removed, so a later install reuses the subsystem;
// host_audio_stop shuts it down.
bool g_sdl_audio_inited = false;

// The silent driver's clock: a base time and the frames mixed since then. Counting from a fixed
// base keeps rounding errors from adding up over many yields.
uint64_t g_silent_base_ns = 0;
uint64_t g_silent_frames = 0;
bool g_silent_based = false;

// Also drops the carriage return that DOS line ends leave before the newline. The cast matters
// because isspace is undefined for negative chars.
std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(uint8_t(s[a]))) ++a;
    while (b > a && std::isspace(uint8_t(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

// key=value lines; ';' and '#' start comments. False when the file is missing.
bool ini_read(const char* file, std::string& driver, std::string& device, int& rate) {
    // Keys the file does not name leave the caller's values as they were, and a repeated key takes
    // its last value.
    std::string text;
    std::string path = g_driver_dir + "\\" + file;
    if (!dos_read_whole(path.c_str(), text)) return false;
    size_t p = 0;
    while (p < text.size()) {
        size_t e = text.find('\n', p);
        if (e == std::string::npos) e = text.size();
        std::string line = text.substr(p, e - p);
        p = e + 1;
        // Comments are cut before the '=' is looked for, so a value cannot contain ';' or '#'.
        size_t c = line.find_first_of(";#");
        if (c != std::string::npos) line.resize(c);
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = lower(trim(line.substr(0, eq)));
        std::string value = trim(line.substr(eq + 1));
        if (key == "driver")
            driver = lower(value);
        else if (key == "device")
            device = value;
        else if (key == "rate") {
            int r = 0;
            for (char ch : value) {
                // A sign, letter or overlong number gives -1, which host_audio_install_digital
                // refuses. The size test comes before the multiplication, so r cannot overflow. An
                // empty value gives 0, the same as no rate line.
                if (ch < '0' || ch > '9' || r > 1000000) {
                    r = -1;
                    break;
                }
                r = r * 10 + (ch - '0');
            }
            rate = r;
        }
    }
    return true;
}

void sdl_callback(void*, Uint8* stream, int len) {
    // SDL holds the device lock while it calls back.
    render_unlocked(reinterpret_cast<int16_t*>(stream), len / 4);
}

} // namespace

// ---- start and stop ----

bool host_audio_start(const HostOptions& options) {
    g_headless = options.headless;
    g_sdl_driver = options.audio_driver;
    g_silent_based = false;
    return true;
}

void host_audio_stop() {
    host_audio_remove_digital();
    host_audio_remove_midi();
    if (g_sdl_audio_inited) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_sdl_audio_inited = false;
    }
}

void host_audio_on_yield(uint64_t now_ns) {
    if (digital.kind != HOST_DIGITAL_SILENT) return;
    // The first yield after an install, or a clock that went back, sets the base and mixes
    // nothing.
    if (!g_silent_based || now_ns < g_silent_base_ns) {
        g_silent_base_ns = now_ns;
        g_silent_frames = 0;
        g_silent_based = true;
        return;
    }
    // At 11025 Hz a yield 20 ms after the base has 220 frames due; one at 40 ms has 441 due and
    // mixes the remaining 221.
    uint64_t due = (now_ns - g_silent_base_ns) * uint64_t(digital.device_rate) / 1000000000ull;
    if (due <= g_silent_frames) return;
    uint64_t n = due - g_silent_frames;
    if (n > uint64_t(digital.device_rate)) {
        // A stall of more than a second is skipped, not mixed in one burst.
        g_silent_base_ns = now_ns;
        g_silent_frames = 0;
        n = uint64_t(digital.device_rate) / 10;
    } else {
        g_silent_frames = due;
    }
    std::vector<int16_t> out(size_t(n) * 2);
    render_unlocked(out.data(), int(n));
    capture_append(out.data(), int(n));
}

// ---- drivers ----

void host_audio_set_driver_dir(const char* dos_dir) {
    g_driver_dir = dos_dir ? dos_dir : "";
}

// The stereo and 16-bit wishes are ignored, as the mixer's output is 16-bit stereo in any case. A
// rate outside 4000..192000 keeps the earlier one.
void host_audio_set_preferences(int voices, bool, bool, int rate) {
    digital.voices = std::clamp(voices, 1, int(HOST_VOICES));
    if (rate >= 4000 && rate <= 192000) g_pref_rate = rate;
}

int host_audio_install_digital() {
    // Removing first means that a failed install leaves no driver, and that voices, streams and
    // the master volume start afresh.
    host_audio_remove_digital();
    std::string driver, device;
    int rate = 0;
    if (!ini_read("DIG.INI", driver, device, rate) || driver.empty() || driver == "none")
        return HOST_DRIVER_NOT_SPECIFIED;
    if (rate < 0 || (rate != 0 && (rate < 4000 || rate > 192000))) return HOST_DRIVER_FAILED;
    // Headless runs take the silent driver in place of the device, so they follow
    // the same branches as runs with sound.
    if (driver == "silent" || (driver == "sdl" && g_headless)) {
        digital.kind = HOST_DIGITAL_SILENT;
        digital.device_rate = rate ? rate : g_pref_rate;
        // The clock restarts at the next yield, so time from before the install is not mixed.
        g_silent_based = false;
        capture_clear();
        return HOST_DRIVER_OK;
    }
    if (driver != "sdl") return HOST_DRIVER_FAILED;
    if (!g_sdl_audio_inited) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return HOST_DRIVER_FAILED;
        g_sdl_audio_inited = true;
        if (!g_sdl_driver.empty()) {
            // SDL_InitSubSystem has already started a driver of SDL's choice, which must be shut
            // down before the named one starts.
            SDL_AudioQuit();
            if (SDL_AudioInit(g_sdl_driver.c_str()) != 0) return HOST_DRIVER_FAILED;
        }
    }
    SDL_AudioSpec want{}, have{};
    want.freq = rate ? rate : HOST_DEFAULT_DEVICE_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = sdl_callback;
    // Allowing no changes (the last 0) makes SDL convert to the hardware's format itself, so the
    // callback can rely on 16-bit stereo.
    SDL_AudioDeviceID dev =
        SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 0, &want, &have, 0);
    if (dev == 0) return HOST_DRIVER_FAILED;
    digital.device_rate = have.freq;
    digital.kind = HOST_DIGITAL_SDL;
    digital.device = dev;
    // The device opens paused, so the callback first runs when the rate and kind above are set.
    SDL_PauseAudioDevice(dev, 0);
    return HOST_DRIVER_OK;
}

void host_audio_remove_digital() {
    // Closing the device comes first: once it returns no callback is running, and the unlocked
    // clean-up below cannot collide with the mixer. With no driver installed this is a harmless
    // reset.
    if (digital.device) {
        SDL_CloseAudioDevice(digital.device);
        digital.device = 0;
    }
    stream_close_unlocked();
    movie_sound_stop_unlocked();
    voices_clear();
    digital.kind = HOST_DIGITAL_NONE;
    digital.device_rate = 0;
    digital.master = 127;
}

int host_audio_digital_kind() {
    return digital.kind;
}
int host_audio_device_rate() {
    return digital.device_rate;
}
void host_audio_set_output_rate(int rate) {
    if (rate >= 4000 && rate <= 192000) g_pref_rate = rate;
}

int host_audio_install_midi() {
    host_audio_remove_midi();
    std::string driver, device;
    int rate = 0;
    if (!ini_read("MDI.INI", driver, device, rate) || driver.empty() || driver == "none")
        return HOST_DRIVER_NOT_SPECIFIED;
    // Any name other than "none" ends here, so g_midi_type stays -1.
    return HOST_DRIVER_FAILED; // there is no MIDI synthesizer
}
int host_audio_midi_type() {
    return g_midi_type;
}
void host_audio_remove_midi() {
    g_midi_type = -1;
}

// ---- MIDI sequences ----

int host_sequence_allocate() {
    // Without a handle the game has no sequence to play, so the calls below ignore their
    // arguments; host_sequence_init's 0 means failure.
    return -1;
}
void host_sequence_release(int) {}
int host_sequence_init(int, const void*, uint32_t) {
    return 0;
}
void host_sequence_set_loop_count(int, int) {}
void host_sequence_set_volume(int, int, int) {}
void host_sequence_start(int) {}
void host_sequence_end(int) {}
void host_midi_set_master_volume(int) {}

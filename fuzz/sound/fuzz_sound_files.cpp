// The outside files the sound side reads: a CD track and a speech stream (RIFF
// WAVE), the driver file DIG.INI and an archive directory, all from one input.
#include "host/audio.h"
#include "host/dos.h"
#include "host/host.h"
#include "platform/sound_entries.h"
#include "tests/support/test_host.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// Writes the same input in turn as a driver file, a CD track, a speech stream and an archive, and
// lets the sound side open each. The first run makes the directories and starts a headless host
// with C and D both on one temporary directory; g_dir is empty until then, which is how later runs
// know to skip the set-up. The input's own DIG.INI is tried first and then replaced by a fixed
// one, so the rendering does not depend on the driver the input names.
std::string g_dir;

void write(const std::string& rel, const uint8_t* data, size_t size) {
    std::ofstream(g_dir + "/" + rel, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void setup() {
    g_dir = tvtest::run_temp_dir();
    std::string cmd = "mkdir -p " + g_dir + "/CDAUDIO " + g_dir + "/DRIVERS " + g_dir + "/DATA";
    if (std::system(cmd.c_str()) != 0) std::abort();
    HostOptions o;
    o.headless = true;
    o.virtual_clock = true;
    o.drives.push_back({'C', g_dir});
    o.drives.push_back({'D', g_dir});
    std::string error;
    if (!host_start(o, error)) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_dir.empty()) setup();
    std::vector<int16_t> out(2 * 512);

    write("DRIVERS/DIG.INI", data, size);
    host_audio_set_driver_dir("C:\\DRIVERS");
    host_audio_install_digital();
    host_audio_remove_digital();

    // The rest on the silent driver.
    const char ini[] = "driver=silent\nrate=11025\n";
    // sizeof counts the closing NUL, which must not go into the file.
    write("DRIVERS/DIG.INI", reinterpret_cast<const uint8_t*>(ini), sizeof ini - 1);
    host_audio_install_digital();

    write("CDAUDIO/TRACK02.WAV", data, size);
    int cd = host_cd_open(0);
    uint32_t start = 0, end = 0;
    // A track is played only when its range was found; the drive is closed either way.
    if (host_cd_track_range(cd, 2, &start, &end)) {
        host_cd_play(cd, start, end);
        host_audio_render(out.data(), 512);
    }
    host_cd_close(cd);

    write("SPEECH.WAV", data, size);
    int s = host_stream_open("C:\\SPEECH.WAV", 4096);
    if (s) {
        host_stream_start(s);
        for (int i = 0; i < 4; ++i) {
            host_stream_service(s);
            host_audio_render(out.data(), 512);
        }
        host_stream_close(s);
    }

    write("DATA/SAMPLES.FS", data, size);
    static uint8_t buf[4096];
    for (const char* name : {"A", "MAINM0", "8BOOM1"}) {
        sound_entry_size("SAMPLES", name);
        sound_entry_read("SAMPLES", name, buf, sizeof buf);
        uint32_t n = 0;
        int h = sound_entry_open_reader("SAMPLES", name, &n);
        // Readers that did open are closed, so that repeated runs do not pile up handles.
        if (h >= 0) dos_close(h);
    }
    host_audio_remove_digital();
    return 0;
}

// The sound set-up program DRIVERS\SETSOUND.EXE of this machine: it writes the
// sound drivers' settings DIG.INI and MDI.INI into the directory it runs in, with
// the SDL device as the digital driver when one opens (the silent driver when not,
// and in headless runs), and no MIDI driver. Files that are there already are kept.
#include "host/audio_probe.h"
#include "host/host.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// DOS names ignore case: "dig.ini" is DIG.INI.
bool present(const std::string& name) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(".", ec)) {
        std::string n = e.path().filename().string();
        for (char& c : n)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
        if (n == name) return true;
    }
    return false;
}

bool write_new(const std::string& name, const std::string& text) {
    if (present(name)) return true;
    std::ofstream f(name, std::ios::binary);
    f << text;
    return bool(f);
}

} // namespace

int main(int argc, char** argv) {
    HostOptions options;
    std::vector<std::string> rest;
    std::string error;
    if (!host_parse_options(argc, argv, options, rest, error)) {
        std::fprintf(stderr, "setsound: %s\n", error.c_str());
        return 64;
    }
    bool device = !options.headless && host_audio_device_opens(options.audio_driver);
    std::string dig =
        device ? "; The digital sound driver: the sound device.\r\ndriver=sdl\r\nrate=44100\r\n"
               : "; The digital sound driver: no sound device opened, so silent.\r\ndriver=silent\r\n";
    bool ok = write_new("DIG.INI", dig);
    ok = write_new("MDI.INI", "; The MIDI driver: there is no synthesizer.\r\ndriver=none\r\n") && ok;
    return ok ? 0 : 1;
}

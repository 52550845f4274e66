// The campaign and battle state readers and the plain file reader on any file in
// the work directory of a headless game directory, and a slot's load on the same
// bytes as its BIG_MAP.SAV.
#include "gamedata/loaders.h"
#include "gamedata/saves/saves.h"
#include "host/host.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
std::string workdir_file;
std::string slot_file;
std::string game_dir;

void remove_game_dir() {
    std::error_code ec;
    std::filesystem::remove_all(game_dir, ec);
}

void start_once() {
    if (!workdir_file.empty()) return;
    char tmpl[] = "/tmp/tvfuzz-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir) std::abort();
    game_dir = dir;
    std::atexit(remove_game_dir);
    HostOptions o;
    o.headless = true;
    o.virtual_clock = true;
    o.drives.push_back({'C', dir});
    std::string error;
    if (!host_start(o, error)) std::abort();
    save_create_directories();
    workdir_file = std::string(dir) + "/SAVE/WORKDIR/FUZZ.SAV";
    slot_file = std::string(dir) + "/SAVE/SAVE0000/BIG_MAP.SAV";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_once();
    std::ofstream(workdir_file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    save_read_campaign("FUZZ.SAV");
    int32_t a, b, c;
    save_read_battle("FUZZ.SAV", &a, &b, &c);
    static uint8_t buffer[4096];
    save_read_file("FUZZ.SAV", buffer, sizeof buffer);
    std::ofstream(slot_file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    save_restore_slot(0);
    return 0;
}

// A headless game directory for the map fuzz targets: drive C: in a private
// temporary folder, removed at exit, with the save directories.
#pragma once
#include "gamedata/loaders.h"
#include "host/host.h"
#include "platform/archive.h"
#include "tests/support/game_dir.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fuzzmap {

inline std::string& game_dir() {
    static std::string dir;
    return dir;
}

inline void start_once() {
    if (!game_dir().empty()) return;
    game_dir() = tvtest::run_temp_dir();
    std::filesystem::create_directories(game_dir() + "/DATA");
    HostOptions o;
    o.headless = true;
    o.virtual_clock = true;
    o.drives.push_back({'C', game_dir()});
    std::string error;
    if (!host_start(o, error)) std::abort();
    save_create_directories();
}

// An archive file DATA\<name>.FS from entries.
inline void write_archive(const std::string& name, const std::map<std::string, std::string>& entries) {
    std::ofstream(game_dir() + "/DATA/" + name + ".FS", std::ios::binary | std::ios::trunc)
        << tvtest::build_fs(entries);
    archive_close_current();
}

} // namespace fuzzmap

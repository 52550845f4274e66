// A headless game directory for the map fuzz targets: drive C: in a private
// temporary folder, removed at exit, with the save directories.
#pragma once
#include "gamedata/loaders.h"
#include "host/host.h"
#include "platform/archive.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace fuzzmap {

inline std::string& game_dir() {
    static std::string dir;
    return dir;
}

inline void remove_game_dir() {
    std::error_code ec;
    std::filesystem::remove_all(game_dir(), ec);
}

inline void start_once() {
    if (!game_dir().empty()) return;
    char tmpl[] = "/tmp/tvfuzz-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir) std::abort();
    game_dir() = dir;
    std::atexit(remove_game_dir);
    std::filesystem::create_directories(game_dir() + "/DATA");
    HostOptions o;
    o.headless = true;
    o.virtual_clock = true;
    o.drives.push_back({'C', dir});
    std::string error;
    if (!host_start(o, error)) std::abort();
    save_create_directories();
}

// An archive file DATA\<name>.FS from entries.
inline void write_archive(const std::string& name, const std::map<std::string, std::string>& entries) {
    std::string dir, data;
    auto put32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
    };
    put32(dir, uint32_t(entries.size()));
    uint32_t offset = 4 + 21 * uint32_t(entries.size());
    for (const auto& [n, content] : entries) {
        char rec[13] = {};
        std::strncpy(rec, n.c_str(), 12);
        dir.append(rec, 13);
        put32(dir, offset + uint32_t(data.size()));
        put32(dir, uint32_t(content.size()));
        data += content;
    }
    std::ofstream(game_dir() + "/DATA/" + name + ".FS", std::ios::binary | std::ios::trunc) << dir << data;
    archive_close_current();
}

} // namespace fuzzmap

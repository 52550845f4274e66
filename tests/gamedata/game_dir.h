// A game directory with a COMMON archive built from entries given in the test,
// mapped as drive C: on the headless host.
#pragma once
#include "tests/support/test_host.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace tvtest {

// The archive format: entry count, 21-byte records sorted by name, then data.
inline std::string build_fs(const std::map<std::string, std::string>& entries) {
    std::string dir, data;
    auto put32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put32(dir, static_cast<uint32_t>(entries.size()));
    uint32_t offset = 4 + 21 * static_cast<uint32_t>(entries.size());
    for (const auto& [name, content] : entries) {
        char rec[13] = {};
        std::strncpy(rec, name.c_str(), 12);
        dir.append(rec, 13);
        put32(dir, offset + static_cast<uint32_t>(data.size()));
        put32(dir, static_cast<uint32_t>(content.size()));
        data += content;
    }
    return dir + data;
}

class GameDir {
  public:
    std::map<std::string, std::string> common;
    void start() {
        dir.write("DATA/COMMON.FS", build_fs(common));
        start_headless(dir.path());
    }
    std::string error_log() const { return dir.read("TARNVALE.ERR"); }
    TempDir dir;
};

// Lines joined with CR LF.
inline std::string lines(std::initializer_list<std::string> ls) {
    std::string s;
    for (const auto& l : ls) s += l + "\r\n";
    return s;
}

} // namespace tvtest

// The one builder of the game's archive files for tests and fuzz targets: .FS
// archives (an entry count, 21-byte directory records, the data), .FSU unit
// libraries, LZW-packed blocks, and the little-endian numbers they are made of.
#pragma once
#include "platform/lzw.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tvtest {

using FsFiles = std::vector<std::pair<std::string, std::string>>;

inline void put_u32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
}
inline void put_u16(std::string& s, uint16_t v) {
    s += char(v);
    s += char(v >> 8);
}

// An archive of the entries in the order given (the tests sort them where they
// should be sorted).
inline std::string fs_image(const FsFiles& files) {
    std::string dir, data;
    put_u32(dir, uint32_t(files.size()));
    uint32_t offset = 4 + 21 * uint32_t(files.size());
    for (const auto& [name, bytes] : files) {
        char rec[13] = {};
        std::strncpy(rec, name.c_str(), 12);
        dir.append(rec, 13);
        put_u32(dir, offset + uint32_t(data.size()));
        put_u32(dir, uint32_t(bytes.size()));
        data += bytes;
    }
    return dir + data;
}

// An LZW block of the bytes; empty should the packer refuse them.
inline std::string packed(const std::string& plain) {
    std::string out(lzw_pack_bound(uint32_t(plain.size())), '\0');
    int32_t n = lzw_pack(plain.data(), out.data(), uint32_t(plain.size()), uint32_t(out.size()));
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

// The entries of an archive image by name; a short image gives what it holds.
inline std::map<std::string, std::string> fs_entries(const std::string& fs) {
    auto get32 = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, fs.data() + at, 4);
        return v;
    };
    std::map<std::string, std::string> entries;
    const uint32_t n = fs.size() >= 4 ? get32(0) : 0;
    for (uint32_t i = 0; i < n && 4 + 21 * (i + 1) <= fs.size(); ++i) {
        const size_t at = 4 + 21 * size_t(i);
        entries[std::string(fs.data() + at, strnlen(fs.data() + at, 13))] =
            fs.substr(get32(at + 13), get32(at + 17));
    }
    return entries;
}

struct UnitRecordSource {
    std::string key; // 8 characters
    std::string data;
};

// A library with its groups and items in key order (the caller gives them sorted).
inline std::string fsu_image(const std::vector<UnitRecordSource>& records) {
    std::vector<std::string> groups;
    for (const auto& r : records)
        if (groups.empty() || groups.back() != r.key.substr(0, 5)) groups.push_back(r.key.substr(0, 5));
    uint32_t length = 8 + 9 * uint32_t(groups.size());
    std::vector<uint32_t> list_at;
    for (const auto& g : groups) {
        list_at.push_back(length);
        uint32_t m = 0;
        for (const auto& r : records) m += r.key.compare(0, 5, g) == 0;
        length += 2 + 9 * m;
    }
    std::string dir, data;
    put_u32(dir, length);
    put_u32(dir, uint32_t(groups.size()));
    for (size_t i = 0; i < groups.size(); ++i) {
        dir += groups[i];
        put_u32(dir, list_at[i]);
    }
    for (const auto& g : groups) {
        uint16_t m = 0;
        for (const auto& r : records) m += r.key.compare(0, 5, g) == 0;
        put_u16(dir, m);
        for (const auto& r : records) {
            if (r.key.compare(0, 5, g) != 0) continue;
            dir += r.key.substr(5, 3);
            put_u32(dir, length + uint32_t(data.size()));
            put_u16(dir, uint16_t(r.data.size()));
            data += r.data;
        }
    }
    return dir + data;
}

// An archive of the entries sorted by name, as the game's archives are.
inline std::string build_fs(const std::map<std::string, std::string>& entries) {
    return fs_image(FsFiles(entries.begin(), entries.end()));
}

} // namespace tvtest

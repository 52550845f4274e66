// Stand-in until the archive layer's loaders land: a small reader of the .FS
// directory (entry count, then 21-byte entries) on the hard disk, then the CD.
// Replace the bodies with archive_find_entry / archive_read_entry and the
// archive layer's bounded entry reader.
#include "platform/sound_entries.h"

#include "host/dos.h"
#include "host/host.h"

#include <cstring>
#include <string>

namespace {
struct Found {
    int handle = -1;
    uint32_t offset = 0;
    uint32_t size = 0;
};

std::string upper(const char* s) {
    std::string r = s ? s : "";
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return r;
}

// Opens the archive and finds the entry; the handle stays open on success.
bool find(const char* archive, const char* name, Found& out) {
    std::string a = upper(archive), n = upper(name);
    if (a.empty() || n.empty() || n.size() > 12) return false;
    std::string hd = "DATA\\" + a + ".FS";
    std::string cd = std::string(1, host_options().cd_letter) + ":\\DATA\\" + a + ".FS";
    int h = dos_open(hd.c_str(), DOS_OPEN_READ);
    if (h < 0) h = dos_open(cd.c_str(), DOS_OPEN_READ);
    if (h < 0) return false;
    int32_t file_len = dos_file_length(h);
    uint32_t count = 0;
    if (file_len < 4 || dos_read(h, &count, 4) != 4 || count >= 2600) {
        dos_close(h);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t e[21];
        if (dos_read(h, e, 21) != 21) break;
        char en[14] = {};
        std::memcpy(en, e, 13);
        if (n != en) continue;
        uint32_t off, size;
        std::memcpy(&off, e + 13, 4);
        std::memcpy(&size, e + 17, 4);
        // An entry that points past the file's end is broken: never read beyond it.
        if (uint64_t(off) + size > uint64_t(file_len)) break;
        out.handle = h;
        out.offset = off;
        out.size = size;
        return true;
    }
    dos_close(h);
    return false;
}
} // namespace

int32_t sound_entry_size(const char* archive, const char* name) {
    Found f;
    if (!find(archive, name, f)) return -1;
    dos_close(f.handle);
    return f.size > 0x7FFFFFFFu ? -1 : int32_t(f.size);
}

int32_t sound_entry_read(const char* archive, const char* name, void* dst, uint32_t capacity) {
    Found f;
    if (!dst || !find(archive, name, f)) return -1;
    int32_t got = -1;
    if (f.size <= capacity && dos_seek(f.handle, int32_t(f.offset), DOS_SEEK_SET) == int32_t(f.offset))
        got = f.size ? dos_read(f.handle, dst, f.size) : 0;
    dos_close(f.handle);
    return got;
}

int sound_entry_open_reader(const char* archive, const char* name, uint32_t* size) {
    Found f;
    if (!find(archive, name, f)) return -1;
    if (dos_seek(f.handle, int32_t(f.offset), DOS_SEEK_SET) != int32_t(f.offset)) {
        dos_close(f.handle);
        return -1;
    }
    if (size) *size = f.size;
    return f.handle;
}

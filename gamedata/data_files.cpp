#include "gamedata/data_files.h"

#include "host/dos.h"

#include <cstring>
#include <string>

char def_text[DEF_TEXT_CAPACITY];

const char* data_load_def_text(const char* name) {
    return data_load_def(name, def_text, DEF_TEXT_CAPACITY) >= 0 ? def_text : nullptr;
}

// Stand-in until the archive layer lands: reads DATA\COMMON.FS directly (raw
// entries only; packed ".LZ" entries count as missing).
namespace {

struct StandinEntry {
    uint32_t offset;
    uint32_t size;
};

bool standin_find(const char* raw_name, int& handle, StandinEntry& entry) {
    char name[13] = {};
    for (size_t i = 0; i < 12 && raw_name[i]; ++i)
        name[i] =
            static_cast<char>(raw_name[i] >= 'a' && raw_name[i] <= 'z' ? raw_name[i] - 32 : raw_name[i]);
    handle = dos_open("DATA\\COMMON.FS", DOS_OPEN_READ);
    if (handle < 0) return false;
    uint32_t count = 0;
    if (dos_read(handle, &count, 4) != 4 || count >= 2600) {
        dos_close(handle);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        unsigned char rec[21];
        if (dos_read(handle, rec, 21) != 21) break;
        char entry_name[13];
        std::memcpy(entry_name, rec, 13);
        entry_name[12] = 0;
        if (std::strcmp(entry_name, name) == 0) {
            std::memcpy(&entry.offset, rec + 13, 4);
            std::memcpy(&entry.size, rec + 17, 4);
            return true;
        }
    }
    dos_close(handle);
    return false;
}

bool ends_with_lz(const char* name) {
    size_t n = std::strlen(name);
    return n >= 3 && (name[n - 3] == '.') && (name[n - 2] == 'L' || name[n - 2] == 'l') &&
           (name[n - 1] == 'Z' || name[n - 1] == 'z');
}

int32_t standin_read(const char* name, void* dst, uint32_t capacity, bool add_nul) {
    if (ends_with_lz(name)) return DATA_MISSING;
    int handle;
    StandinEntry e;
    if (!standin_find(name, handle, e)) return DATA_MISSING;
    uint32_t need = e.size + (add_nul ? 1u : 0u);
    if (need > capacity || e.size > 0x7FFFFFF0u) {
        dos_close(handle);
        return DATA_TOO_LARGE;
    }
    int32_t got = -1;
    if (dos_seek(handle, static_cast<int32_t>(e.offset), DOS_SEEK_SET) >= 0)
        got = dos_read(handle, dst, e.size);
    dos_close(handle);
    if (got < 0) return DATA_MISSING;
    if (add_nul) static_cast<char*>(dst)[got] = 0;
    return got;
}

} // namespace

int32_t data_load_def(const char* name, char* dst, uint32_t capacity) {
    return standin_read(name, dst, capacity, true);
}

int32_t data_load_common(const char* name, uint8_t* dst, uint32_t capacity) {
    return standin_read(name, dst, capacity, false);
}

/*
 * Finds, reads and opens archive entries for the sound code. Each call upper-cases both names and
 * answers -1 if one is empty or the entry name is too long. The size query works on the archive it
 * has just opened; the other two pass the archive's name along.
 */
#include "platform/sound_entries.h"

#include "host/dos.h"
#include "platform/archive.h"

#include <string>

namespace {
// A null pointer becomes an empty string, which the callers refuse with -1.
std::string upper(const char* s) {
    std::string r = s ? s : "";
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return r;
}
} // namespace

int32_t sound_entry_size(const char* archive, const char* name) {
    std::string a = upper(archive), n = upper(name);
    if (a.empty() || n.empty() || n.size() > ARCHIVE_ENTRY_NAME_MAX) return -1;
    archive_open(a.c_str());
    const FsEntry* e = archive_find_entry(n.c_str());
    // A larger size would turn negative as int32_t and pass for a failure.
    if (!e || e->size > 0x7FFFFFFFu) return -1;
    return int32_t(e->size);
}

int32_t sound_entry_read(const char* archive, const char* name, void* dst, uint32_t capacity) {
    std::string a = upper(archive), n = upper(name);
    if (!dst || a.empty() || n.empty() || n.size() > ARCHIVE_ENTRY_NAME_MAX) return -1;
    return archive_read_entry(a.c_str(), n.c_str(), dst, capacity);
}

int sound_entry_open_reader(const char* archive, const char* name, uint32_t* size) {
    std::string a = upper(archive), n = upper(name);
    if (a.empty() || n.empty() || n.size() > ARCHIVE_ENTRY_NAME_MAX) return -1;
    ArchiveEntryReader reader{};
    if (archive_reader_open(&reader, a.c_str(), n.c_str()) < 0) return -1;
    // The reader's own handle, at the entry's first byte: it stays valid when
    // another archive is made current.
    if (dos_seek(reader.handle, int32_t(reader.start), DOS_SEEK_SET) != int32_t(reader.start)) {
        // The caller gets no handle on this path, so the reader is closed here.
        archive_reader_close(&reader);
        return -1;
    }
    if (size) *size = reader.size;
    return reader.handle;
}

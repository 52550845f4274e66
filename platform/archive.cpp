/*
 * Finds named entries in the .FS archives and delivers them raw, unpacked, word-wrapped or in
 * pieces. archive_open keeps one archive current: it opens the file, and read_directory loads and
 * checks the directory that archive_find_entry then searches. The loaders go through find_in, so a
 * call for another archive switches the current one, ends the stream and makes earlier entry
 * pointers stale. Packed entries and wrapped texts pass through the shared scratch_buffer, whose
 * former content is lost. An ArchiveEntryReader has its own handle and outlives a switch.
 */
#include "platform/archive.h"

#include "host/dos.h"
#include "platform/buffers.h"
#include "platform/font.h"
#include "platform/log.h"
#include "platform/lzw.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

char archive_current[ARCHIVE_NAME_MAX + 1];
// Exactly full at the longest name: 8 characters of "X:\DATA\", 8 of name, 3 of ".FS" and the NUL
// make 20.
char archive_cd_path[20] = "X:\\DATA\\";
uint32_t archive_directory_reads;
uint8_t cd_letter;

namespace {

int archive_handle = -1;
uint32_t archive_count;
// archive_find_entry hands out pointers into this one table, so they hold only until archive_open
// reads another directory over it.
FsEntry archive_directory[ARCHIVE_MAX_ENTRIES];
char archive_disk_path[18];
const char* archive_open_path; // the path that opened, nullptr when none

uint32_t archive_entry_limit = ARCHIVE_MAX_ENTRIES;
bool archive_try_cd = true;

// Why the current archive's directory was refused ("" when it was read), and the
// archives reported so far, so that a damaged archive is logged once, not at
// every switch back to it.
char damage_note[ARCHIVE_DAMAGE_NOTE_SIZE];
enum { REPORTED_MAX = 8 };
char reported[REPORTED_MAX][20];
uint32_t reported_count;

const FsEntry* stream_entry;
uint32_t stream_position;

// Upper-cased copy of a name; false when it does not fit (no entry can have such a name).
bool upper_copy(const char* name, char* out, size_t room) {
    if (!name) return false;
    size_t n = std::strlen(name);
    if (n >= room) return false;
    for (size_t i = 0; i <= n; ++i) {
        char c = name[i];
        out[i] = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    }
    return true;
}

// Orders by unsigned byte value, the order the directory must be sorted in. Names that agree in
// all 13 bytes count as equal, so neither is read past the field's width.
int compare_entry_name(const char* name, const char* entry) {
    for (int i = 0; i < 13; ++i) {
        uint8_t a = uint8_t(name[i]), b = uint8_t(entry[i]);
        if (a != b) return a < b ? -1 : 1;
        if (a == 0) return 0;
    }
    return 0;
}

bool ends_with_lz(const char* name) {
    size_t n = std::strlen(name);
    return n >= 3 && std::strcmp(name + n - 3, ".LZ") == 0;
}

// The archive is refused whole: one entry that cannot be trusted would make the
// next one suspect too. The refusal names the archive once in the error log.
void refuse_directory(const char* why) {
    std::snprintf(damage_note, sizeof damage_note, "%s is damaged: %s", archive_open_path, why);
    for (uint32_t i = 0; i < reported_count; ++i)
        if (std::strcmp(reported[i], archive_open_path) == 0) return;
    if (reported_count < REPORTED_MAX)
        std::snprintf(reported[reported_count++], sizeof reported[0], "%s", archive_open_path);
    log_errorf("Archive %s; none of its entries is read", damage_note);
}

void read_directory() {
    uint32_t n = 0;
    char why[80];
    if (dos_read(archive_handle, &n, 4) != 4) return refuse_directory("it is too short for a directory");
    ++archive_directory_reads;
    // Checked before the multiplication and the read: 2599 entries take 2599 x 21 = 54579 bytes,
    // which is all the table holds.
    if (n > archive_entry_limit) {
        std::snprintf(why, sizeof why, "its directory claims %u entries, more than %u", n,
                      archive_entry_limit);
        return refuse_directory(why);
    }
    uint32_t bytes = n * uint32_t(sizeof(FsEntry));
    if (dos_read(archive_handle, archive_directory, bytes) != int(bytes))
        return refuse_directory("the file ends inside its directory");
    // An entry beyond the end of the file would hand out bytes that are not there.
    int32_t length = dos_file_length(archive_handle);
    if (length < 0) return refuse_directory("its length cannot be read");
    for (uint32_t i = 0; i < n; ++i) {
        const FsEntry& e = archive_directory[i];
        // Summed in 64 bits, since an offset of 4294967295 and a size of 2 would wrap to 1 in 32
        // bits and pass. As length is an int32_t, the check also keeps offsets and sizes within
        // that type, on which the later casts for seeks and return values rely.
        if (uint64_t(e.offset) + e.size > uint64_t(length)) {
            std::snprintf(why, sizeof why, "entry %u (%.12s) runs past the end of the file", i, e.name);
            return refuse_directory(why);
        }
    }
    // Set last: archive_open has zeroed the count, so a refusal at an earlier step leaves the
    // archive empty and no half-checked entry can be found.
    archive_count = n;
}

// Reads the whole entry into buffer; -1 when it is larger or not read whole.
int32_t read_entry_data(const FsEntry* e, void* buffer, uint32_t capacity) {
    if (e->size > capacity) return -1;
    if (dos_seek(archive_handle, int32_t(e->offset), DOS_SEEK_SET) != int32_t(e->offset)) return -1;
    if (e->size == 0) return 0;
    int r = dos_read(archive_handle, buffer, e->size);
    // A part-read entry would pass for a whole one.
    if (r != int(e->size)) return -1;
    return r;
}

// A null archive leaves the current one in place, and the name is looked up there. An archive that
// fails to open has no entries and gives nullptr.
const FsEntry* find_in(const char* archive, const char* name) {
    archive_open(archive);
    return archive_find_entry(name);
}

bool overlaps_scratch(const void* p, uint32_t size) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return b < scratch_buffer + SCRATCH_BUFFER_SIZE && b + size > scratch_buffer;
}

// Reads a packed entry into the scratch area and unpacks it into dst.
int32_t load_packed(const FsEntry* e, void* dst, uint32_t capacity) {
    // A packed entry must fit the scratch area it passes through.
    if (e->size > SCRATCH_BUFFER_SIZE) return -1;
    // Unpacking over its own input would corrupt both.
    if (overlaps_scratch(dst, capacity)) return -1;
    int32_t n = read_entry_data(e, scratch_buffer, SCRATCH_BUFFER_SIZE);
    if (n < 0) return -1;
    int32_t r = lzw_unpack(scratch_buffer, uint32_t(n), dst, capacity);
    return r < 0 ? -1 : r;
}

// Word-wraps the NUL-terminated text at scratch_buffer[0..size] into dst, through
// the rest of the scratch area.
int32_t wrap_from_scratch(uint32_t size, char* dst, uint32_t capacity, int width) {
    // The text and its NUL stay in front and the wrapped copy goes behind them: with size 1000 the
    // stage starts at byte 1001 and has 394000 - 1001 = 392999 bytes of room.
    char* stage = reinterpret_cast<char*>(scratch_buffer) + size + 1;
    uint32_t room = SCRATCH_BUFFER_SIZE - (size + 1);
    int32_t n = text_word_wrap_bounded(reinterpret_cast<const char*>(scratch_buffer), stage, width,
                                       int32_t(room < INT32_MAX ? room : INT32_MAX));
    // A result that filled the room may have been cut short: refused like one too long for dst.
    if (n < 0 || uint32_t(n) + 1 >= room || uint32_t(n) >= capacity) return -1;
    std::memcpy(dst, stage, size_t(n));
    dst[n] = 0;
    return n;
}

} // namespace

void archive_open(const char* name) {
    if (!name) return;
    // This holds for a missing or refused archive too: its name stays in archive_current, so it is
    // not tried again until another name is opened or archive_close_current is called.
    if (std::strcmp(name, archive_current) == 0) return;
    // The stream's entry points into the table about to be replaced, and its offset belongs to the
    // old file, so the stream ends before the switch.
    stream_entry = nullptr;
    stream_position = 0;
    if (archive_handle >= 0) dos_close(archive_handle);
    archive_handle = -1;
    archive_open_path = nullptr;
    archive_count = 0;
    damage_note[0] = 0;
    size_t n = std::strlen(name);
    // A longer name would overrun the name and path buffers: no archive has it.
    if (n > ARCHIVE_NAME_MAX) {
        archive_current[0] = 0;
        return;
    }
    std::memcpy(archive_current, name, n + 1);
    std::memcpy(archive_disk_path, "DATA\\", 5);
    std::memcpy(archive_disk_path + 5, name, n);
    std::memcpy(archive_disk_path + 5 + n, ".FS", 4);
    // Copying starts behind the drive letter and colon, so the letter from archive_set_cd_letter
    // survives each switch.
    std::memcpy(archive_cd_path + 2, "\\DATA\\", 6);
    std::memcpy(archive_cd_path + 8, name, n);
    std::memcpy(archive_cd_path + 8 + n, ".FS", 4);
    if (n == 0) return;
    archive_handle = dos_open(archive_disk_path, DOS_OPEN_READ);
    archive_open_path = archive_disk_path;
    if (archive_handle < 0 && archive_try_cd) {
        archive_handle = dos_open(archive_cd_path, DOS_OPEN_READ);
        archive_open_path = archive_cd_path;
    }
    if (archive_handle < 0) {
        archive_open_path = nullptr;
        return;
    }
    read_directory();
}

// An archive that is already current keeps its directory, because archive_open returns early for
// its name; it must be closed first for new settings to reach it.
void archive_configure(uint32_t max_entries, bool try_cd) {
    // The directory table holds ARCHIVE_MAX_ENTRIES records.
    archive_entry_limit = max_entries < ARCHIVE_MAX_ENTRIES ? max_entries : uint32_t(ARCHIVE_MAX_ENTRIES);
    archive_try_cd = try_cd;
}

void archive_close_current() {
    stream_entry = nullptr;
    stream_position = 0;
    if (archive_handle >= 0) dos_close(archive_handle);
    archive_handle = -1;
    archive_open_path = nullptr;
    archive_count = 0;
    archive_current[0] = 0;
    damage_note[0] = 0;
    reported_count = 0;
}

const char* archive_damage() {
    return damage_note;
}

uint32_t archive_entry_count() {
    return archive_count;
}

const FsEntry* archive_find_entry(const char* name) {
    if (!name || archive_count == 0) return nullptr;
    // Binary search over names in ascending byte order. Reaching the bound on the wanted side
    // means the name is missing. That test must come before hi = mid - 1: with mid 0 the unsigned
    // subtraction would wrap to 4294967295.
    uint32_t lo = 0, hi = archive_count - 1;
    for (;;) {
        uint32_t mid = lo + (hi - lo) / 2;
        int c = compare_entry_name(name, archive_directory[mid].name);
        if (c == 0) return &archive_directory[mid];
        if (c < 0) {
            if (mid == lo) return nullptr;
            hi = mid - 1;
        } else {
            if (mid == hi) return nullptr;
            lo = mid + 1;
        }
    }
}

int32_t archive_read_entry(const char* archive, const char* name, void* buffer, uint32_t capacity) {
    const FsEntry* e = find_in(archive, name);
    if (!e) return -1;
    return read_entry_data(e, buffer, capacity);
}

// The handle shares its file position with the entry reads and the stream, so the caller must use
// it before the next such call, and must not close it.
int archive_seek_entry(const char* archive, const char* name) {
    const FsEntry* e = find_in(archive, name);
    if (!e) return -1;
    if (dos_seek(archive_handle, int32_t(e->offset), DOS_SEEK_SET) < 0) return -1;
    return archive_handle;
}

int32_t archive_entry_offset(const char* archive, const char* name) {
    const FsEntry* e = find_in(archive, name);
    return e ? int32_t(e->offset) : -1;
}

static bool has_prefix(const FsEntry& e, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= sizeof e.name || e.name[i] != prefix[i]) return false;
    return true;
}

int32_t archive_find_prefix(const char* archive, const char* prefix) {
    archive_open(archive);
    if (!prefix) return -1;
    // The iterator is the record's byte position in the file, behind the 4-byte count: entry 2
    // gives 4 + 21 x 2 = 46.
    for (uint32_t i = 0; i < archive_count; ++i)
        if (has_prefix(archive_directory[i], prefix)) return int32_t(4 + 21 * i);
    return -1;
}

// Works on the current archive without opening one, so archive_find_prefix comes first and no
// other archive may be opened between the calls. The walk ends at the first name without the
// prefix, which relies on matching names standing together in the directory. A failed read leaves
// the iterator where it was.
int32_t archive_next_with_prefix(const char* prefix, void* buffer, uint32_t capacity, int32_t* iterator,
                                 char* name_out) {
    if (!prefix || !iterator) return -1;
    int32_t it = *iterator;
    // An iterator from another directory would index past this one.
    if (it < 4 || (it - 4) % 21 != 0) return -1;
    uint32_t index = uint32_t(it - 4) / 21;
    if (index >= archive_count) return -1;
    const FsEntry& e = archive_directory[index];
    if (!has_prefix(e, prefix)) return -1;
    int32_t n = read_entry_data(&e, buffer, capacity);
    if (n < 0) return -1;
    *iterator = it + 21;
    if (name_out) {
        size_t len = strnlen(e.name, ARCHIVE_ENTRY_NAME_MAX);
        std::memcpy(name_out, e.name, len);
        name_out[len] = 0;
    }
    return n;
}

int32_t archive_stream_open(const char* archive, const char* name) {
    const FsEntry* e = find_in(archive, name);
    stream_entry = e;
    stream_position = 0;
    return e ? int32_t(e->size) : -1;
}

void archive_stream_close() {
    stream_entry = nullptr;
    stream_position = 0;
}

int32_t archive_stream_read(void* buffer, uint32_t count) {
    if (!stream_entry) return -1;
    // Does not wrap below zero: a read advances by no more than what is left, and seek_within caps
    // the position at the size.
    uint32_t left = stream_entry->size - stream_position;
    uint32_t n = count < left ? count : left;
    if (n == 0) return 0;
    uint32_t at = stream_entry->offset + stream_position;
    // Sought afresh at every read, since other entry reads move the same handle.
    if (dos_seek(archive_handle, int32_t(at), DOS_SEEK_SET) != int32_t(at)) return -1;
    int r = dos_read(archive_handle, buffer, n);
    if (r < 0) return -1;
    stream_position += uint32_t(r);
    return r;
}

// Whence 0 counts from the start, 1 from the position, anything else from the end: with size 100,
// whence 2 and offset -30 give 70. From position 10, whence 1 and offset -20 wrap to 4294967286
// and land at 100.
static uint32_t seek_within(uint32_t size, uint32_t position, int whence, int32_t offset) {
    uint32_t p;
    switch (whence) {
    case 0: p = uint32_t(offset); break;
    case 1: p = position + uint32_t(offset); break;
    default: p = size + uint32_t(offset); break;
    }
    return p > size ? size : p; // unsigned: a position before the start also lands at the size
}

int32_t archive_stream_seek(int whence, int32_t offset) {
    if (!stream_entry) return -1;
    stream_position = seek_within(stream_entry->size, stream_position, whence, offset);
    return int32_t(stream_position);
}

int sys_read_handle(int handle, void* buffer, uint32_t count) {
    return dos_read(handle, buffer, count);
}
int32_t sys_seek_handle(int handle, int32_t offset, int whence) {
    return dos_seek(handle, offset, whence);
}

void archive_set_cd_letter(char letter) {
    cd_letter = uint8_t(letter);
    // Clearing bit 5 turns 'd' (0x64) into 'D' (0x44), while cd_letter keeps the letter as given.
    // An archive already open stays open; the new letter counts at the next open from the CD.
    archive_cd_path[0] = char(uint8_t(letter) & 0xDF);
}
char archive_get_cd_letter() {
    return archive_cd_path[0];
}

int32_t archive_load_entry(const char* archive, const char* name, void* dst, uint32_t capacity) {
    char arch[ARCHIVE_NAME_MAX + 1], entry[64];
    if (!upper_copy(archive, arch, sizeof arch) || !upper_copy(name, entry, sizeof entry)) return -1;
    const FsEntry* e = find_in(arch, entry);
    if (!e) return -1;
    if (ends_with_lz(entry)) return load_packed(e, dst, capacity);
    return read_entry_data(e, dst, capacity);
}

int32_t archive_load_common(const char* name, void* dst, uint32_t capacity) {
    return archive_load_entry("COMMON", name, dst, capacity);
}

int32_t archive_load_def(const char* name, char* dst, uint32_t capacity) {
    char entry[64];
    if (!upper_copy(name, entry, sizeof entry)) return -1;
    const FsEntry* e = find_in("COMMON", entry);
    // The NUL behind the text needs a byte of its own.
    if (!e || capacity == 0 || e->size > capacity - 1) return -1;
    int32_t n = read_entry_data(e, dst, capacity - 1);
    if (n < 0) return -1;
    dst[n] = 0;
    return n;
}

int32_t archive_load_text(const char* name, char* dst, uint32_t capacity, int width) {
    if (!dst || capacity == 0) return -1;
    dst[0] = 0;
    char entry[64];
    if (!upper_copy(name, entry, sizeof entry)) return -1;
    const FsEntry* e = find_in("TEXTS", entry);
    if (!e) return -1;
    if (width > 0) {
        int32_t n = read_entry_data(e, scratch_buffer, SCRATCH_BUFFER_SIZE - 1);
        if (n < 0) return -1;
        scratch_buffer[n] = 0;
        return wrap_from_scratch(uint32_t(n), dst, capacity, width);
    }
    int32_t n = read_entry_data(e, dst, capacity - 1);
    if (n < 0) {
        dst[0] = 0;
        return -1;
    }
    dst[n] = 0;
    if (width < 0) return n;
    // For "AB", CR, LF the length is 4 and last goes 3, 2, 1: both end bytes are cleared and 1 is
    // returned. Index 0 is not cleared, and an empty text also returns 0, so 0 does not tell empty
    // from one character.
    int32_t last = n - 1;
    while (last > 0 && uint8_t(dst[last]) <= 32) dst[last--] = 0;
    return last < 0 ? 0 : last;
}

int32_t archive_load_music(const char* name, void* dst, uint32_t capacity) {
    if (!name) return -1;
    // 24 characters, ".LZ" and the NUL fill these 28 bytes; a longer name is cut at 24, not
    // refused.
    char entry[MUSIC_NAME_MAX + 4];
    size_t n = strnlen(name, MUSIC_NAME_MAX);
    std::memcpy(entry, name, n);
    entry[n] = 0;
    upper_copy(entry, entry, sizeof entry);
    std::memcpy(entry + n, ".LZ", 4);
    const FsEntry* e = find_in("MUSIC", entry);
    if (!e) return -1;
    return load_packed(e, dst, capacity);
}

int32_t archive_load_research_text(const char* name, char* dst, uint32_t capacity, int width) {
    if (width == -1) return archive_load_entry("RESEARCH", name, dst, capacity);
    // A ".LZ" name fails on this path, since load_packed refuses to unpack into the scratch area
    // it reads from; packed texts load with width -1 only.
    int32_t n = archive_load_entry("RESEARCH", name, scratch_buffer, SCRATCH_BUFFER_SIZE - 1);
    if (n < 0) return -1;
    scratch_buffer[n] = 0;
    return wrap_from_scratch(uint32_t(n), dst, capacity, width);
}

int32_t archive_reader_open(ArchiveEntryReader* reader, const char* archive, const char* name) {
    if (!reader) return -1;
    // Set before a check can fail, so a failed open leaves a closed reader. A handle still held is
    // overwritten, not closed: a reader in use needs archive_reader_close first.
    reader->handle = -1;
    reader->start = reader->size = reader->position = 0;
    const FsEntry* e = find_in(archive, name);
    if (!e || !archive_open_path) return -1;
    // Reusing the path that opened makes the second handle read the same copy, hard disk or CD,
    // that the directory came from.
    int h = dos_open(archive_open_path, DOS_OPEN_READ);
    if (h < 0) return -1;
    reader->handle = h;
    reader->start = e->offset;
    reader->size = e->size;
    return int32_t(e->size);
}

int32_t archive_reader_read(ArchiveEntryReader* reader, void* buffer, uint32_t count) {
    if (!reader || reader->handle < 0) return -1;
    uint32_t left = reader->size - reader->position;
    uint32_t n = count < left ? count : left;
    if (n == 0) return 0;
    uint32_t at = reader->start + reader->position;
    if (dos_seek(reader->handle, int32_t(at), DOS_SEEK_SET) != int32_t(at)) return -1;
    int r = dos_read(reader->handle, buffer, n);
    if (r < 0) return -1;
    reader->position += uint32_t(r);
    return r;
}

int32_t archive_reader_seek(ArchiveEntryReader* reader, int whence, int32_t offset) {
    if (!reader || reader->handle < 0) return -1;
    reader->position = seek_within(reader->size, reader->position, whence, offset);
    return int32_t(reader->position);
}

void archive_reader_close(ArchiveEntryReader* reader) {
    if (!reader) return;
    if (reader->handle >= 0) dos_close(reader->handle);
    reader->handle = -1;
    reader->start = reader->size = reader->position = 0;
}

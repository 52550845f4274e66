// Data archives DATA\<name>.FS (hard disk first, then the CD) and the unit
// sprite library DATA\UNITS.FSU. One archive is current at a time; switching
// rereads its directory. Every read takes the capacity of its destination.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct FsEntry {
    char name[13];   // upper-case 8.3 name, NUL-terminated; bytes behind the NUL are ignored
    uint32_t offset; // of the entry's data, from the first byte of the file
    uint32_t size;
};
struct UnitLibraryGroup {
    char key[5];    // exactly 5 characters, no terminator
    uint32_t items; // position of the group's item list in the file
};
struct UnitLibraryItem {
    char key[3];     // exactly 3 characters
    uint32_t offset; // of the record's data in the file
    uint16_t length; // at most 4096
};
#pragma pack(pop)
static_assert(sizeof(FsEntry) == 21);
static_assert(offsetof(FsEntry, offset) == 13 && offsetof(FsEntry, size) == 17);
static_assert(sizeof(UnitLibraryGroup) == 9 && offsetof(UnitLibraryGroup, items) == 5);
static_assert(sizeof(UnitLibraryItem) == 9 && offsetof(UnitLibraryItem, length) == 7);
static_assert(std::endian::native == std::endian::little); // records are read as they lie in the file

enum : uint32_t {
    ARCHIVE_MAX_ENTRIES = 2599, // a count of 2600 or more makes the archive empty
    ARCHIVE_NAME_MAX = 8,
    ARCHIVE_ENTRY_NAME_MAX = 12,
    UNIT_LIBRARY_DIRECTORY_MAX = 220000, // the directory length must stay below this
    UNIT_LIBRARY_HEADER = 8,
    UNIT_RECORD_MAX = 4096,
    MUSIC_NAME_MAX = 24,
};

extern char archive_current[ARCHIVE_NAME_MAX + 1];
extern char archive_cd_path[20]; // "X:\DATA\<name>.FS"; the first character is the CD letter

// Counters for diagnostics and tests: directory reads at archive switches, and
// unit records read from the disk (not from the cache).
extern uint32_t archive_directory_reads;
extern uint32_t unit_library_disk_reads;

// Low level. The archive named first is made current.
void archive_open(const char* name);
// How archive_open looks: the game tries DATA\<name>.FS in the current directory,
// then on the CD, and takes up to ARCHIVE_MAX_ENTRIES entries; the installer's reader
// looks in the current directory only and takes fewer. Takes effect at the next open.
void archive_configure(uint32_t max_entries, bool try_cd);
// Closes the current archive (at the program's end, and between tests); none is current after it.
// The damaged archives already logged are forgotten too.
void archive_close_current();
// An archive whose directory cannot be trusted (too short, too many entries, an
// entry past the file's end) counts as empty, and the error log names it once.
// Why the current archive was refused ("DATA\COMMON.FS is damaged: ..."), or "".
enum { ARCHIVE_DAMAGE_NOTE_SIZE = 120 };
const char* archive_damage();
uint32_t archive_entry_count();                      // of the current archive
const FsEntry* archive_find_entry(const char* name); // in the current archive; nullptr when missing
// Bytes read, -1 when the entry is missing, larger than capacity, or not read whole.
int32_t archive_read_entry(const char* archive, const char* name, void* buffer, uint32_t capacity);
// The archive's own handle at the entry's first byte; valid until another archive is made current.
int archive_seek_entry(const char* archive, const char* name);
int32_t archive_entry_offset(const char* archive, const char* name);
// Iterator of the first entry whose name begins with prefix (4 + 21 x its index), -1 when none.
int32_t archive_find_prefix(const char* archive, const char* prefix);
// Reads the entry at the iterator when it begins with prefix: advances the iterator,
// copies the name into name_out (13 bytes) and returns the bytes read; else -1.
int32_t archive_next_with_prefix(const char* prefix, void* buffer, uint32_t capacity, int32_t* iterator,
                                 char* name_out);

// The stream: one entry of the current archive read in pieces.
int32_t archive_stream_open(const char* archive, const char* name); // the entry's size, -1 when missing
void archive_stream_close();
int32_t archive_stream_read(void* buffer, uint32_t count); // bytes read, 0 at the end, -1 no stream
int32_t archive_stream_seek(int whence, int32_t offset);   // new position, -1 no stream

int sys_read_handle(int handle, void* buffer, uint32_t count);
int32_t sys_seek_handle(int handle, int32_t offset, int whence);

// The CD drive letter as TARNVALE.CD holds it; archive_set_cd_letter sets it.
extern uint8_t cd_letter;
void archive_set_cd_letter(char letter);
char archive_get_cd_letter();

// Entry loaders: names are upper-cased before the lookup; an entry name ending
// in ".LZ" is read into the scratch area and unpacked into dst.
int32_t archive_load_entry(const char* archive, const char* name, void* dst, uint32_t capacity);
int32_t archive_load_common(const char* name, void* dst, uint32_t capacity);
// A COMMON entry read raw with a NUL behind it (needs size + 1 bytes); dst is untouched on failure.
int32_t archive_load_def(const char* name, char* dst, uint32_t capacity);
// A TEXTS entry. dst starts as an empty string and stays one on failure. width > 0: word-wrapped
// to that many pixels, the wrapped length; width < 0: raw, the length; width 0: trailing bytes of
// 32 or less cleared, the index of the last character kept.
int32_t archive_load_text(const char* name, char* dst, uint32_t capacity, int width);
// The MUSIC entry name + ".LZ", unpacked.
int32_t archive_load_music(const char* name, void* dst, uint32_t capacity);
// A RESEARCH entry: width -1 raw (no NUL), any other width word-wrapped.
int32_t archive_load_research_text(const char* name, char* dst, uint32_t capacity, int width);

// An entry read through a handle of its own, bounded to the entry: it stays valid
// when another archive is made current (speech streams, movies).
struct ArchiveEntryReader {
    int handle;     // -1 when closed
    uint32_t start; // the entry's offset in the archive file
    uint32_t size;
    uint32_t position; // within the entry
};
int32_t archive_reader_open(ArchiveEntryReader* reader, const char* archive, const char* name); // size or -1
int32_t archive_reader_read(ArchiveEntryReader* reader, void* buffer, uint32_t count); // bytes, 0 at the end
int32_t archive_reader_seek(ArchiveEntryReader* reader, int whence,
                            int32_t offset); // new position, -1 closed
void archive_reader_close(ArchiveEntryReader* reader);

// The unit sprite library, read from the hard disk only.
int archive_open_unit_library(); // 1 opened; 0 open already or failed
void archive_close_unit_library();
bool archive_unit_library_open();
// Copies the record of the 8-character key into dst; its length, 0 when missing or refused.
uint32_t archive_read_unit_record(const char* key, void* dst, uint32_t capacity);
// Empties the two-slot record cache (a different library file in tests).
void archive_clear_unit_cache();
// Checks a directory block (the file's first length bytes): header, groups and item lists inside it.
bool archive_check_unit_directory(const uint8_t* block, uint32_t length);

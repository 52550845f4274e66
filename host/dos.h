// DOS files and directories on host directories: drive letters map to host
// folders, path components match case-insensitively, new names are upper case.
// Nothing below a drive leaves its host directory: paths are walked from the
// drive's root one directory handle at a time, and a symbolic link anywhere on the
// way, or as the file itself, is never followed, listed, changed or deleted; the
// call fails as DOS fails on a missing file, and the refusal is logged.
#pragma once
#include <cstdint>
#include <string>

enum DosOpenMode {
    DOS_OPEN_READ = 0,      // read only, untranslated
    DOS_OPEN_WRITE = 1,     // create or truncate, write only
    DOS_OPEN_APPEND = 2,    // create if missing, writes go to the end
    DOS_OPEN_READWRITE = 3, // existing file, read and write
};
enum { DOS_SEEK_SET = 0, DOS_SEEK_CUR = 1, DOS_SEEK_END = 2 };
enum {
    DOS_ATTR_READONLY = 0x01,
    DOS_ATTR_HIDDEN = 0x02,
    DOS_ATTR_SYSTEM = 0x04,
    DOS_ATTR_DIRECTORY = 0x10,
    DOS_ATTR_ARCHIVE = 0x20,
};
enum { DOS_MAX_HANDLES = 64, DOS_PATH_MAX = 260 };

// Drive table.
bool dos_map_drive(char letter, const std::string& host_dir);
void dos_unmap_all();
bool dos_drive_mapped(char letter);
std::string dos_drive_root(char letter);

// Current drive and directory (one current directory per drive).
int dos_set_drive(char letter); // 0 ok, -1 not mapped
char dos_get_drive();
int dos_chdir(const char* path); // 0 ok, -1 no such directory
std::string dos_getcwd();        // "C:\TARNVALE"

// Every refusal of a link is printed on stderr and handed to this log as one line
// (the game gives its error log); null hands it to no one.
using DosRefusalLog = void (*)(const char* line);
void dos_set_refusal_log(DosRefusalLog log);

// Maps a DOS path to a host path. With for_create the last component may be
// missing and is then given in upper case. Fails (false, with a reason) for an
// unmapped drive, an escape above the drive root, a missing directory on the
// way, a symbolic link on the way or as the last component, or a component that
// matches two host names.
bool dos_resolve(const char* path, bool for_create, std::string& host_path, std::string* why = nullptr);

int dos_open(const char* path, int mode);                     // handle >= 0, or -1
int dos_read(int handle, void* buffer, uint32_t size);        // bytes read, -1 on error
int dos_write(int handle, const void* buffer, uint32_t size); // bytes written, -1 on error
int32_t dos_seek(int handle, int32_t offset, int origin);     // new position, -1 on error
int32_t dos_file_length(int handle);
int dos_close(int handle);

struct DosStat {
    uint32_t size;
    uint8_t attrib;
    uint32_t mtime; // seconds since 1970
};
int dos_stat(const char* path, DosStat* out); // 0 ok, -1 missing
int dos_chmod(const char* path, bool read_only);
int dos_unlink(const char* path);                 // refuses a read-only file, as DOS does
int dos_rename(const char* from, const char* to); // replaces an existing target
int dos_mkdir(const char* path);
int dos_rmdir(const char* path);

// Directory listing with a DOS wildcard pattern ("*.*", "*.DEF", "LEVEL_??.DEF").
struct DosFind {
    char name[256];
    uint8_t attrib;
    uint32_t size;
    // internal
    void* state;
};
int dos_find_first(const char* pattern, DosFind* find); // 0 ok, -1 nothing found
// DOS find first as a DOS program calls it (function 4Eh with an attribute mask):
// plain files always, hidden, system and directory entries only when the mask asks
// for them; only names a DOS directory can hold (8.3), upper case; a subdirectory
// lists "." and ".." first. dos_find_next goes on with the same mask.
int dos_find_first_attr(const char* pattern, uint8_t attributes, DosFind* find);
int dos_find_next(DosFind* find);
void dos_find_close(DosFind* find);
bool dos_wildcard_match(const char* pattern, const char* name);

// Free bytes on a drive, saturated to 32 bits.
uint32_t dos_free_space(char letter);

// Drives by number, as DOS functions 0Eh and 19h count them (1 = A:). Selecting an
// unmapped drive leaves the current one; it returns the number of drive letters.
enum { DOS_DRIVE_LETTERS = 26 };
int dos_select_drive(int number);
int dos_current_drive();
// DOS function 36h for drive number (0 = the current drive): free and total bytes,
// each saturated to 32 bits as the DOS query is. -1 for a drive that is not mapped.
struct DosDiskSpace {
    uint32_t free_bytes;
    uint32_t total_bytes;
};
int dos_disk_space(int number, DosDiskSpace* out);
// A CD has no free space and takes no writes; a simulated free size stands in for
// the host's (tests, small drives). Both are cleared by dos_clear_drive_sizes.
void dos_set_drive_cd(char letter);
bool dos_drive_is_cd(char letter);
void dos_simulate_free_space(char letter, uint32_t free_bytes);
void dos_clear_drive_sizes();

// The DOS date and time (functions 2Ah and 2Ch): the system's local time in a window;
// in a headless run the --local-time start (2000-01-01T00:00 by default) advanced by
// the host's clock, so that runs repeat.
struct DosDate {
    uint16_t year;
    uint8_t month;   // 1-12
    uint8_t day;     // 1-31
    uint8_t weekday; // 0 Sunday
};
struct DosTime {
    uint8_t hour, minute, second, hundredths;
};
void dos_get_date(DosDate* out);
void dos_get_time(DosTime* out);

// Reads a whole file into a string (tests and tools). False when it cannot be read.
bool dos_read_whole(const char* path, std::string& out);

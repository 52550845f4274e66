// The installer's tables: the source tree found by the scan, what the copy made,
// and the drives a target can go to. Fixed tables with their counts, as every
// table of the program; every append checks its room first.
#pragma once
#include <cstdint>

enum {
    INSTALL_MAX_FILES = 4000,
    INSTALL_MAX_DIRS = 100,
    INSTALL_MAX_MADE_FILES = 4000,
    INSTALL_MAX_MADE_DIRS = 1000,
    INSTALL_MAX_DRIVES = 36,
    INSTALL_PATH_SIZE = 128, // every path: at most 127 characters and the NUL
    INSTALL_NAME_SIZE = 13,  // an 8.3 name and the NUL
    INSTALL_TARGET_MAX_CHARS = 66,
};

// One file of the source tree.
struct SourceFileEntry {
    char name[INSTALL_NAME_SIZE]; // as the directory listing gives it
    int32_t directory;            // index into source_dirs, -1 the top directory
    uint32_t size;
};

// One drive a target can be on.
struct DriveEntry {
    uint8_t letter;      // upper case, 'C' onward
    uint32_t free_bytes; // saturated to 32 bits, as DOS reports it
    uint32_t total_bytes;
};

extern SourceFileEntry source_files[INSTALL_MAX_FILES];
extern int32_t source_file_count;
// Relative paths ("DATA", "DATA\SLIDE"), breadth first: every directory after its parent.
extern char source_dirs[INSTALL_MAX_DIRS][INSTALL_PATH_SIZE];
extern int32_t source_dir_count;
// Set by the scan when the tree does not fit the tables; such a tree is never copied.
extern bool install_tree_too_large;

// Absolute paths of every file and directory this run made, in the order made.
extern char made_files[INSTALL_MAX_MADE_FILES][INSTALL_PATH_SIZE];
// The file was in the target before the copy: it is overwritten, and listed, but a
// roll-back leaves it where it was.
extern bool made_file_existed[INSTALL_MAX_MADE_FILES];
extern int32_t made_file_count;
extern char made_dirs[INSTALL_MAX_MADE_DIRS][INSTALL_PATH_SIZE];
extern int32_t made_dir_count;

extern DriveEntry drive_entries[INSTALL_MAX_DRIVES];
extern int32_t install_drive_count;

extern uint32_t install_total_bytes;   // the sum of the source files' sizes
extern int32_t install_selected_drive; // index into drive_entries
extern int32_t install_first_visible;  // the drive in the list's first row
// The installer's own directory: argv[0] up to its last '\' ("D:\").
extern char install_source_path[INSTALL_PATH_SIZE];

// Appends to the made lists; false (nothing written) when the table or the path
// does not fit.
bool install_note_made_file(const char* path, bool existed);
bool install_note_made_dir(const char* path);
// Copies src into a table path; false when it is longer than INSTALL_PATH_SIZE - 1.
bool install_path_copy(char* dst, const char* src);
// Appends src to a table path; false (dst unchanged) when the result would not fit.
bool install_path_append(char* dst, const char* src);
// Empties every table and the flow's selection (a test, or the start of the program).
void install_clear_tables();

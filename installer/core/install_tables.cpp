/*
 * Holds the state the installer's steps share, as global arrays with counts, and the bounded path
 * helpers that fill them. Entries below a table's count are the valid ones. The note functions
 * raise the count last, after the path has been stored, so a refused entry leaves the list as it
 * was.
 */
#include "installer/core/install_tables.h"

#include <cstring>

SourceFileEntry source_files[INSTALL_MAX_FILES];
int32_t source_file_count;
char source_dirs[INSTALL_MAX_DIRS][INSTALL_PATH_SIZE];
int32_t source_dir_count;
bool install_tree_too_large;
char made_files[INSTALL_MAX_MADE_FILES][INSTALL_PATH_SIZE];
bool made_file_existed[INSTALL_MAX_MADE_FILES];
int32_t made_file_count;
char made_dirs[INSTALL_MAX_MADE_DIRS][INSTALL_PATH_SIZE];
int32_t made_dir_count;
DriveEntry drive_entries[INSTALL_MAX_DRIVES];
int32_t install_drive_count;
uint32_t install_total_bytes;
int32_t install_selected_drive;
int32_t install_first_visible;
char install_source_path[INSTALL_PATH_SIZE];

bool install_path_copy(char* dst, const char* src) {
    size_t n = std::strlen(src);
    // The NUL needs a place too: 127 characters fit, 128 are refused before dst is touched.
    if (n >= INSTALL_PATH_SIZE) return false;
    std::memcpy(dst, src, n + 1);
    return true;
}

bool install_path_append(char* dst, const char* src) {
    size_t have = std::strlen(dst), n = std::strlen(src);
    if (have + n >= INSTALL_PATH_SIZE) return false;
    std::memcpy(dst + have, src, n + 1);
    return true;
}

bool install_note_made_file(const char* path, bool existed) {
    if (made_file_count >= INSTALL_MAX_MADE_FILES) return false;
    if (!install_path_copy(made_files[made_file_count], path)) return false;
    // Runs parallel to made_files, so both are written at the same index before the count moves
    // on.
    made_file_existed[made_file_count] = existed;
    ++made_file_count;
    return true;
}

bool install_note_made_dir(const char* path) {
    if (made_dir_count >= INSTALL_MAX_MADE_DIRS) return false;
    if (!install_path_copy(made_dirs[made_dir_count], path)) return false;
    ++made_dir_count;
    return true;
}

// Resetting the counts is enough; old array contents stay behind but are no longer counted.
// install_source_path keeps its value. Selection 0 names a real drive only once
// install_drive_count is above 0.
void install_clear_tables() {
    source_file_count = 0;
    source_dir_count = 0;
    install_tree_too_large = false;
    made_file_count = 0;
    made_dir_count = 0;
    install_drive_count = 0;
    install_total_bytes = 0;
    install_selected_drive = 0;
    install_first_visible = 0;
}

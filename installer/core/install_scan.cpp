#include "installer/core/install_scan.h"

#include "host/dos.h"

#include <cstring>

enum { FIRST_HARD_DISK = 3, LISTING_ATTRIBUTES = DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY };

int32_t install_list_drives(DriveEntry* table) {
    int remembered = dos_current_drive();
    int32_t count = 0;
    for (int32_t attempt = 0; attempt < INSTALL_MAX_DRIVES; ++attempt) {
        int number = FIRST_HARD_DISK + attempt;
        dos_select_drive(number);
        DosDiskSpace space{};
        if (dos_current_drive() != number || dos_disk_space(number, &space) != 0) continue;
        table[count++] = DriveEntry{uint8_t('C' + attempt), space.free_bytes, space.total_bytes};
    }
    dos_select_drive(remembered);
    return count;
}

namespace {

// One listing's entries into the tables; `directory` is the index of the listed one.
void take_listing(DosFind& f, int32_t directory, uint64_t& total) {
    do {
        if (!(f.attrib & DOS_ATTR_DIRECTORY)) {
            // A file past the table, or a name the record cannot hold, would be lost
            // from the copy: the whole tree is refused instead.
            if (source_file_count >= INSTALL_MAX_FILES || std::strlen(f.name) >= INSTALL_NAME_SIZE) {
                install_tree_too_large = true;
                continue;
            }
            SourceFileEntry& e = source_files[source_file_count++];
            std::memcpy(e.name, f.name, std::strlen(f.name) + 1);
            e.directory = directory;
            e.size = f.size;
            total += f.size;
            continue;
        }
        if (f.name[0] == '.') continue;
        if (source_dir_count >= INSTALL_MAX_DIRS) {
            install_tree_too_large = true;
            continue;
        }
        char* path = source_dirs[source_dir_count];
        path[0] = 0;
        bool fits = directory < 0 ||
                    (install_path_copy(path, source_dirs[directory]) && install_path_append(path, "\\"));
        if (!fits || !install_path_append(path, f.name)) {
            install_tree_too_large = true;
            continue;
        }
        ++source_dir_count;
    } while (dos_find_next(&f) == 0);
    dos_find_close(&f);
}

} // namespace

int64_t install_scan_source_tree() {
    source_file_count = 0;
    source_dir_count = 0;
    install_tree_too_large = false;
    uint64_t total = 0;
    DosFind f{};
    if (dos_find_first_attr("*.*", LISTING_ATTRIBUTES, &f) != 0) return -1;
    take_listing(f, -1, total);
    for (int32_t current = 0; current < source_dir_count; ++current) {
        char pattern[INSTALL_PATH_SIZE + 4];
        std::strcpy(pattern, source_dirs[current]);
        std::strcat(pattern, "\\*.*");
        if (dos_find_first_attr(pattern, LISTING_ATTRIBUTES, &f) != 0) continue;
        take_listing(f, current, total);
    }
    // A total past 32 bits would wrap into a small one: the bar and the space test would lie.
    if (total > 0xFFFFFFFFull) {
        install_tree_too_large = true;
        total = 0xFFFFFFFFull;
    }
    return int64_t(total);
}

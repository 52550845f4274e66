// What there is to install and where it can go: the drive probe and the
// breadth-first scan of the source tree.
#pragma once
#include "installer/core/install_tables.h"

#include <cstdint>

// DOS drive numbers 3 to 38 (C: onward), each selected and read back; a drive
// counts when it became current and its disk space can be read. The current drive
// is selected again at the end. Returns the number of entries written (at most
// INSTALL_MAX_DRIVES).
int32_t install_list_drives(DriveEntry* table);

// Scans the current directory and everything below it into source_files and
// source_dirs: the top directory's files first, then each directory's files in
// the order the directories were found. Returns the total size, or -1 when the top
// directory cannot be listed. A tree that does not fit the tables (or whose total
// passes 32 bits) sets install_tree_too_large; what fits is kept.
int64_t install_scan_source_tree();

#include "platform/archive.h"

#include <cstdint>

// A cursor file from the COMMON archive. Its size is looked up first so that a
// file too big for what is left of the cursor area is told apart from a missing one.
int pointer_read_cursor_file(const char* name, uint8_t* dst, int capacity) {
    archive_open("COMMON");
    const FsEntry* e = archive_find_entry(name);
    if (!e) return -1;
    if (e->size > uint32_t(capacity)) return e->size > 0x7FFFFFFFu ? 0x7FFFFFFF : int(e->size);
    return int(archive_load_common(name, dst, uint32_t(capacity)));
}

#include "platform/log.h"

#include <cstdint>

// Stand-in until the archive layer is on main: no COMMON archive, so every
// cursor counts as missing. Replace with a read of the COMMON entry that first
// checks the entry's size against capacity.
int pointer_read_cursor_file(const char*, uint8_t*, int) {
    return -1;
}

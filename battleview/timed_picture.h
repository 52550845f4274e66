// The timed full-screen picture: the logos at start-up and the credits.
#pragma once
#include <cstdint>

// Shows "<name>.LZ" with "<name>.PAL" from COMMON for the given game ticks (-1:
// until a key or a click); a key or a click ends the wait early. Returns the key
// (upper-cased), 27 for a click, 0 when the time ran out or the picture is missing.
int32_t picture_show_timed(const char* name, int32_t ticks);

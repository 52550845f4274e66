#include "gamedata/state_names.h"

#include "platform/log.h"

#include <cstdio>
#include <cstring>

namespace {
enum { STEM_MAX = 8 };
}

bool save_state_file_name(const char* name, const char* extension, char* out) {
    out[0] = 0;
    size_t n = std::strcspn(name, ".");
    if (n == 0) return false;
    // A stem from a level or mission file must not lead the file out of the work directory.
    if (n > STEM_MAX || std::strcspn(name, "\\/:") < n) {
        log_errorf("State file of \"%.*s\" refused: its name is no plain 8-character stem",
                   int(n > 40 ? 40 : n), name);
        return false;
    }
    std::snprintf(out, STATE_FILE_NAME_SIZE, "%.*s%s", int(n), name, extension);
    return true;
}

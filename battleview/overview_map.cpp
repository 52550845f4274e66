#include "battleview/overview_map.h"

// STAND-IN: nothing picked.
int32_t overview_run(int32_t*, int32_t*) {
    return 0;
}

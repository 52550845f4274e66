#include "battleview/goto_list.h"

// STAND-IN: nothing picked.
int32_t hud_run_goto_list() {
    return -1;
}

// STAND-IN (battle screens): see battle_screens.h.
#include "battleview/battle_screens.h"

int32_t unitinfo_run_screen(int32_t) {
    return -1;
}

void hud_run_options(int32_t*, int32_t*, int32_t*) {}

void hud_show_help() {}

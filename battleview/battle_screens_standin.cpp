// STAND-IN (battle screens): see battle_screens.h.
#include "battleview/battle_screens.h"

int32_t unitinfo_run_screen(int32_t) {
    return -1;
}

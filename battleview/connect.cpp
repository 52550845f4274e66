#include "battleview/connect.h"

#include "battle/state/view_entries.h"
#include "battleview/unit_sprites.h"

void battleview_connect() {
    battle_view.unitgfx_load = unitgfx_load;
    battle_view.unitgfx_load_named = unitgfx_load_named;
}

#include "battle/state/view_entries.h"

namespace {
void no_unitgfx_load(int, int) {}
int32_t no_cell_anim(int32_t) {
    return 0;
}
void no_radar(int32_t) {}
} // namespace

BattleViewEntries battle_view_defaults() {
    return BattleViewEntries{no_unitgfx_load, no_cell_anim, no_radar};
}

BattleViewEntries battle_view = battle_view_defaults();

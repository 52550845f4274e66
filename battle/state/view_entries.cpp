#include "battle/state/view_entries.h"

namespace {
int32_t no_unitgfx_load(int32_t, int32_t) {
    return 0;
}
int32_t no_unitgfx_load_named(int32_t, const char*, int32_t) {
    return 0;
}
int32_t no_cell_anim(int32_t) {
    return 0;
}
void no_radar(int32_t) {}
} // namespace

BattleViewEntries battle_view_defaults() {
    return BattleViewEntries{no_unitgfx_load, no_unitgfx_load_named, no_cell_anim, no_radar, nullptr};
}

BattleViewEntries battle_view = battle_view_defaults();

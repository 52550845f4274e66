#include "battle/state/ai_entries.h"

namespace {
enum : int32_t { AI_NO_SHOT_FOLLOWS = 1 };

void no_reset(int32_t) {}
void no_form_groups(int32_t) {}
void no_update_player_groups(int32_t) {}
void no_reaction_fire() {}
void no_plan() {}
void no_forget(int32_t) {}
int32_t no_group(const uint8_t*, int32_t) {
    return 0;
}
int32_t no_shooters(int32_t, uint8_t*) {
    return 0;
}
int32_t no_shot(uint8_t*, int32_t) {
    return AI_NO_SHOT_FOLLOWS;
}
int32_t no_flight(int32_t) {
    return 0;
}
} // namespace

BattleAiEntries battle_ai_defaults() {
    return BattleAiEntries{no_reset,         no_form_groups, no_update_player_groups,
                           no_reaction_fire, no_plan,        no_forget,
                           no_group,         no_shooters,    no_shot,
                           no_flight};
}

BattleAiEntries battle_ai = battle_ai_defaults();

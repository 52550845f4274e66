// PLACEHOLDER strategic screens (see screens.h).
#include "campaign/screens.h"

#include "gamedata/scripts/level.h"
#include "platform/palette.h"
#include "platform/placeholder_view.h"

#include <cstdio>

// A prepared answer from placeholder_next_answer skips the menu altogether; both ways then share
// the trace, the result and the fade at the end.
void campaign_run_screens(RetData* ret) {
    int32_t state = 0, territory = 0;
    if (!placeholder_next_answer("TARNVALE_SCREENS", &state, &territory)) {
        // The first held territory, else the first visible one.
        territory = -1;
        // The test on territory in the loop condition ends the search at the first hit, and a hit
        // here also keeps the second loop from running.
        for (int i = 0; i < TERRITORY_COUNT && territory < 0; ++i)
            if (campaign_level.territories[i].flags & TERRITORY_HELD) territory = i;
        for (int i = 0; i < TERRITORY_COUNT && territory < 0; ++i)
            if (campaign_level.territories[i].flags & TERRITORY_VISIBLE) territory = i;
        // With neither a held nor a visible territory, index 0 stands in, because -1 would index
        // before the array below.
        if (territory < 0) territory = 0;
        char subtitle[80];
        std::snprintf(subtitle, sizeof subtitle, "Level %d, turn %d (placeholder)", int(campaign_level.level),
                      int(campaign_level.turn));
        char play[64];
        std::snprintf(play, sizeof play, "Enter  Play territory %d: %.12s", territory,
                      campaign_level.territories[territory].mission);
        const PlaceholderChoice choices[] = {{play, 'P', RET_PLAY_MISSION}, {"Esc  Main menu", 27, RET_MENU}};
        state = placeholder_choose("Strategic map", subtitle, choices, 2, RET_MENU);
    }
    placeholder_trace("screens level %d: %d:%d", int(campaign_level.level), int(state), int(territory));
    ret->state = uint8_t(state);
    // Unlike the state, the territory has a meaning only for a mission, yet it is written for the
    // menu choice as well.
    ret->territory = uint16_t(territory);
    palette_fade_out(8);
}

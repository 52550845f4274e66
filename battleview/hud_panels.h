// The bar's smaller pictures: the action picture shown at the pointer while the
// player chooses an action, the radar that turns during the other side's turn, and
// the statistics panel at the end of a mission.
#pragma once
#include "battle/state/battle_state.h"

#include <cstdint>

enum {
    ACTION_ICON_MOVE = 0,
    ACTION_ICON_SELECT = 1,
    ACTION_ICON_ATTACK = 2,
    ACTION_ICON_LOWER = 3,
    ACTION_ICON_UPPER = 4,
    RADAR_FRAME_TICKS = 8,
};

// Puts the icons icon_a and icon_b (ACTION_ICON_*; another number leaves its place
// empty) on the chooser's tab in action_picture; *x and *y get where on the view the
// picture is to be drawn: beside the pointer, kept inside the view.
void panel_compose_cursor(int32_t icon_a, int32_t icon_b, int32_t* x, int32_t* y);

// One radar frame into the bar (and, with to_screen, onto the screen) each time its
// countdown (slow countdown 4, 8 game ticks) has run out; the frames go RAD00.LZ,
// RAD01.LZ ... and back to RAD00.LZ after the last one (or RAD99.LZ).
void hud_animate_radar(int32_t to_screen);

// The statistics panel of a mission at row y, centred across the screen: the player's
// losses and the other side's units destroyed, by class (the battle's battle_stats).
void hud_show_mission_stats(const BattleStats* stats, int32_t y);

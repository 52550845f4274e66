// The unit card of the bottom bar: one battle unit's portrait, badges, name,
// strength, attack and defence values, attacks left, morale, action points,
// entrenchment, rank and experience, drawn into bar_picture as the left card
// (x offset 0, the selected unit) or the right card (x offset 336, the unit under
// the pointer). A card compared with a unit of the other side marks the values that
// count in a fight between the two.
#pragma once
#include <cstdint>

enum { CARD_LEFT = 0, CARD_RIGHT = 336 };

// Draws the card of unit (-1: the placeholders "???" and "??") at x offset 0 or 336,
// compared with other (a unit, or -1). The card's part of the bar is not restored.
void panel_draw_unit_card(int32_t unit, int32_t other, int32_t x_offset);
// Restores the bar's left part and draws unit's card (or the placeholders) there.
void panel_draw_unit_strip(int32_t unit, int32_t other);

// The lengths the card's bars and lamps take, for a unit: strength (current and
// reserve parts of 112 pixels), action points (of 45 rows), morale (of 48 rows),
// experience (of 52 pixels), the attacks per turn and left, the entrenchment lamps.
struct CardMeasures {
    int32_t strength_current, strength_reserve;
    int32_t ap_rows, morale_rows, experience;
    int32_t attacks_per_turn, attacks_left;
    int32_t entrenchment;
};
CardMeasures panel_card_measures(int32_t unit);

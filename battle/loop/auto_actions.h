// What the player's units do without an order: reaction fire at a unit of the
// other side that moved into their sight, and the flight of units whose morale
// has broken. The enemy AI's entries choose the shooter and the flight cell; the
// actions then run as ordered ones (battle/loop/actions.h).
#pragma once

// While battle_phase is 1 and no attack runs: the next shot of the reaction fire,
// or its end (battle_phase 4, the player's part left). Returns true when it ran:
// the pass then ends in the frame end.
bool auto_reaction_fire_step();

// In the orders stage while not busy and no move runs: the first player unit at
// morale 20 or less with action points left flees (or, with nowhere to go, loses
// its action points). Returns true when a unit was taken: the pass then ends in
// the frame end.
bool auto_flight_step();

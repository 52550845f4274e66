// STAND-IN (battle set-up and the player's loop): the war map shown the way the set-up
// will show it, until the battle's own loop exists. Delete with the placeholder.
#pragma once

// With the mission's map loaded (map_load): the war-map screen mode, the map's
// palette and shade tables, the army's active units one to a start square beside
// the mission's units, a full redraw centred on the first start square (unshaded,
// every unit shown with its status box), then animation steps every 8 game ticks
// until a key or a click. Returns to the 640 x 480 screen.
void standin_show_war_map();

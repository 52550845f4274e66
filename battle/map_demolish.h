// Demolition of a bridge: the bridge tiles of a 3 x 3 block become their destroyed
// variants and its bridge cells become impassable water (object word 0x6000).
#pragma once

// cell: a bridge cell whose object was destroyed. The block starts at the bridge's
// end reached by walking SW, then NW, over bridge cells; it never leaves the map.
void battle_demolish_around_cell(int cell);

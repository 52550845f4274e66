// The go-to list: a modal list of the player's units in use, one card each over the
// darkened battle screen, paged by a strip of three buttons over the bar. It leaves
// the darkened screen behind; the caller redraws the battle screen.
#pragma once
#include <cstdint>

// The battle-unit slot (0-49) of the unit picked, or -1 when the list was closed
// without a pick. STAND-IN until the list is built: returns -1 at once.
int32_t hud_run_goto_list();

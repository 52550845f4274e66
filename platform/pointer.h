// The pointer: the game's own position, the drawn cursor, latched clicks.
#pragma once
#include <cstdint>

int pointer_init();
void pointer_shutdown();

// The game's keyboard handler, key states and key ring.
#pragma once
#include <cstdint>

int key_install();
void key_remove();

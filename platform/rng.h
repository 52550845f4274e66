// The game's one random generator.
#pragma once
#include <cstdint>

void rng_seed_from_clock();         // state = the BIOS tick count
uint32_t rng_below(uint32_t bound); // 0..bound-1; 0 for a bound of 0, state unchanged
// Test and replay support.
uint32_t rng_get_state();
void rng_set_state(uint32_t state);

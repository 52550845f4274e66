#include "platform/rng.h"

#include "host/host.h"

static uint32_t rng_state = 0;

void rng_seed_from_clock() {
    rng_state = host_bios_tick_count();
}

uint32_t rng_below(uint32_t bound) {
    if (bound == 0) return 0;
    rng_state = (rng_state << 7) + rng_state + (0x3619u * 65536u + 0x62E9u);
    // A 32-bit remainder: equal to the 16-bit division for every bound the game
    // passes, and no division fault for a larger one.
    return (rng_state >> 16) % bound;
}

uint32_t rng_get_state() {
    return rng_state;
}
void rng_set_state(uint32_t state) {
    rng_state = state;
}

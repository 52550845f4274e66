// Definitions of the stand-ins declared in standins.h.
#include "battle/standins.h"

#include "platform/rng.h"

int battle_vary_amount(int a) {
    int b = 3 * a / 4;
    int band = 2 * (a - b);
    return b + static_cast<int>(rng_below(band > 0 ? static_cast<uint32_t>(band) : 0));
}

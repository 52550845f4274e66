// A battle rule called from a program that links the rules' library and nothing above it.
#include "battle/combat.h"
int main() {
    return combat_calc_hit_chance(0, 1, 0) >= 0 ? 0 : 1;
}

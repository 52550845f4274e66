// The pictures of the map animations that shots start (muzzle flashes, impacts):
// each started picture keeps storage of its own until the view frees its slot, so
// a flash still running is never overwritten by the next picture.
#pragma once
#include <cstdint>

enum {
    ATTACK_PICTURE_BUFFERS = 8,
    ATTACK_PICTURE_SIZE = 32768,
    ATTACK_PROJECTILE_SIDE = 21,
    ATTACK_PROJECTILE_SIZE = ATTACK_PROJECTILE_SIDE * ATTACK_PROJECTILE_SIDE,
};

// Loads COMMON entry `name` + ".PNM" (a picture animation, checked whole) and starts
// it as a visible one-shot animation with delay 0 on the cell at the offset; the
// slot, or -1 when the name is empty, the entry is missing or broken, no storage is
// free or no slot is started.
int attack_start_picture(const char* name, int cell, int32_t offset);
// Forgets every picture (a new battle map).
void attack_clear_pictures();

// One-shot and looping picture animations that the battle starts on map cells
// (muzzle flashes, impacts, the loop's own effects) in the free slots of
// anim_slots, which the view steps, draws and frees.
#pragma once
#include <cstdint>

// Starts the animation in the first free slot (frame byte SLOT_FREE) of the 40:
// frame 0, countdown 0, the given fields. The slot number, or -1 when the player
// has not discovered the cell, every slot is busy, or no view steps the slots
// (nothing would free it, and the attack that waits for it would never end).
int battle_start_animation(int frame_count, int flags, const uint8_t* picture, int32_t offset, int cell,
                           int delay);

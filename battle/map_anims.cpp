/*
 * Claims the lowest free entry of anim_slots for a picture animation on an explored cell and sets
 * its start state. Each refusal returns -1 before a slot is changed.
 */
#include "battle/map_anims.h"

#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"

int battle_start_animation(int frame_count, int flags, const uint8_t* picture, int32_t offset, int cell,
                           int delay) {
    if (cell < 0 || cell >= map_width * map_height || cell >= MAP_CELL_CAPACITY) return -1;
    if (!(map_cells[cell].marks & CELL_EXPLORED)) return -1;
    if (!battle_view.anim_frees_slots()) return -1;
    for (int s = 0; s < ANIM_SLOTS; ++s) {
        AnimationSlot& a = anim_slots[s];
        if (a.frame != SLOT_FREE) continue;
        a.frame = 0;
        a.frame_count = static_cast<uint8_t>(frame_count);
        a.flags = static_cast<uint8_t>(flags);
        a.picture = picture;
        a.offset = offset;
        a.cell = static_cast<uint16_t>(cell);
        a.delay = static_cast<uint8_t>(delay);
        a.countdown = 0;
        // Counts the slots in use, so it rises only here, after a free slot was found and filled.
        anim_slot_count++;
        return s;
    }
    return -1;
}

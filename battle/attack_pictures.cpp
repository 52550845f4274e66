#include "battle/attack_pictures.h"

#include "battle/map_anims.h"
#include "battle/state/map_file.h"
#include "platform/archive.h"
#include "platform/log.h"
#include "platform/picture.h"

#include <cstdio>

namespace {

struct Picture {
    int slot = -1; // the animation slot showing it, -1 none
    uint8_t data[ATTACK_PICTURE_SIZE];
};
Picture pictures[ATTACK_PICTURE_BUFFERS];

// A picture is in use while the slot it was started in still shows it.
bool in_use(const Picture& p) {
    if (p.slot < 0 || p.slot >= ANIM_SLOTS) return false;
    const AnimationSlot& a = anim_slots[p.slot];
    return a.frame != SLOT_FREE && a.picture == p.data;
}

} // namespace

int attack_start_picture(const char* name, int cell, int32_t offset) {
    if (!name || !name[0]) return -1;
    Picture* free_picture = nullptr;
    for (Picture& p : pictures)
        if (!in_use(p)) {
            free_picture = &p;
            break;
        }
    if (!free_picture) return -1;
    char entry[24];
    std::snprintf(entry, sizeof entry, "%.8s.PNM", name);
    int32_t size = archive_load_common(entry, free_picture->data, sizeof free_picture->data);
    if (size < 0) return -1;
    // The frame count and offsets come from the file: a broken one would be drawn past its end.
    if (!picture_validate_animation(free_picture->data, static_cast<uint32_t>(size))) {
        log_errorf("Broken picture animation: %s", entry);
        return -1;
    }
    int slot = battle_start_animation(free_picture->data[0], SLOT_VISIBLE | SLOT_ONE_SHOT, free_picture->data,
                                      offset, cell, 0);
    free_picture->slot = slot;
    return slot;
}

void attack_clear_pictures() {
    for (Picture& p : pictures) p.slot = -1;
}

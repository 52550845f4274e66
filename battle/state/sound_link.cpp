#include "battle/state/sound_link.h"

#include "battle/state/records.h"
#include "gamedata/unit_type.h"
#include "platform/movie.h"
#include "platform/sound_world.h"

namespace {
bool unit_info(int unit, SoundUnitInfo* out) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS || !out) return false;
    const BattleUnit& u = battle_units[unit];
    // A type number outside the table has no sounds.
    if (u.type >= UNIT_TYPE_COUNT) return false;
    const UnitType& t = unit_types[u.type];
    *out = {int32_t(u.cell), u.class_bits,
            t.engine_sound,  {t.weapon_sounds[0], t.weapon_sounds[1], t.weapon_sounds[2]},
            t.sound_z,       t.sound_s,
            t.sound_h};
    return true;
}

// The sound layer reads the unit records' class bits by its own names.
static_assert(+SOUND_CLASS_FLYING == +CLASS_FLYING && +SOUND_CLASS_TARGET_0 == +CLASS_TARGET_0 &&
              +SOUND_CLASS_FLAG_FIRST_SIDE == +CLASS_FLAG_FIRST_SIDE);

bool cell_info(int32_t cell, SoundCellInfo* out) {
    if (cell < 0 || cell >= MAP_CELL_CAPACITY || !out) return false;
    *out = {map_cells[cell].seen_player, map_cells[cell].shape};
    return true;
}
} // namespace

void battle_connect_sound() {
    sound_world.unit_info = unit_info;
    sound_world.cell_info = cell_info;
    sound_world.menu_loop_area = reinterpret_cast<uint8_t*>(battle_units);
    sound_world.menu_loop_area_size = uint32_t(sizeof battle_units);
    // The talking-head clips' buffers share it.
    clip_memory.area = reinterpret_cast<uint8_t*>(battle_units);
    clip_memory.size = uint32_t(sizeof battle_units);
}

// The unit-type table: 90 records of 207 bytes, read whole from JEDNOTKY.DEF.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

enum { UNIT_TYPE_COUNT = 90, UNIT_TYPE_RECORD_SIZE = 207, UNIT_TYPE_FILE_SIZE = 18630 };

// UnitType.ability: the special ability kind. Kinds 2, 7 and 16 change the unit
// into the type in ability_param_b, and kinds 3, 8 and 17 are the changes back;
// 6 and 9 to 14 act on the units in reach.
enum : uint16_t {
    ABILITY_NONE = 0,
    ABILITY_ALT_SIGHT = 1, // the alternative form sees ability_param_b rings
    ABILITY_CHANGE_FORM = 2,
    ABILITY_CHANGE_BACK = 3,
    ABILITY_PORTAL_MOVE = 4, // moves through objects and ground units
    ABILITY_SUMMON = 5,
    ABILITY_TAKE_OFF = 7,
    ABILITY_LAND = 8,
    ABILITY_SURE_SHOT = 15, // every shot hits; the unit dives on the unit under it
    ABILITY_CHANGE_FORM_2 = 16,
    ABILITY_CHANGE_BACK_2 = 17,
};

#pragma pack(push, 1)
struct WeaponPictures {
    char muzzle[9];      // muzzle picture name
    char fire_anim[6];   // fire animation base name
    char impact[9];      // impact picture name
    uint8_t fire_frames; // frames of the fire animation
};

struct UnitType {
    char name[37];    // replaced at start-up by line n of UNITS.<lang>
    char graphics[6]; // base name in the unit picture library
    char turret_graphics[6];
    char portrait[9];
    uint8_t class_bits; // bit 0 turret, bit 2 flying, bit 4 target class 0, bit 5 target class 1
    uint8_t ap_max;
    uint8_t anim_frames;
    uint8_t ap_step;
    uint8_t strength_max;
    uint8_t attack[4]; // against target classes 0, 1, 2 (flying), 3 (map objects)
    uint8_t defence;
    uint8_t type_byte_68;
    uint8_t initiative;
    uint8_t weapon_range;
    uint8_t combat_flags;
    uint8_t combat_flags_2;
    uint8_t ap_attack;
    WeaponPictures weapons[3]; // per target class 0, 1, 2
    uint8_t projectile_flags;
    char projectile[13];
    uint16_t ability;
    char morph_anim[6];
    uint8_t morph_frames;
    uint8_t ability_ap;
    uint8_t ability_radius;
    uint8_t ability_param_a;
    uint8_t ability_param_b;
    uint8_t sight;
    uint8_t figures;
    uint8_t entrench_delay;
    char death_anim[6];
    uint8_t death_frames;
    uint8_t blast_attack;
    uint8_t blast_attack_1;
    uint16_t destruction;       // 0 removed, 1 becomes another type, 2 explodes
    uint16_t destruction_param; // the new type, or the blast radius
    uint8_t engine_sound;       // record of m_sound_names
    uint8_t weapon_sounds[3];   // records of a_sound_names by shot kind
    uint8_t sound_z;
    uint8_t sound_s;
    uint8_t sound_h;
    int32_t exp_t1;
    int32_t exp_t2;
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little); // records are read as they lie in the file
static_assert(sizeof(WeaponPictures) == 25);
static_assert(sizeof(UnitType) == UNIT_TYPE_RECORD_SIZE);
static_assert(offsetof(UnitType, graphics) == 37);
static_assert(offsetof(UnitType, turret_graphics) == 43);
static_assert(offsetof(UnitType, portrait) == 49);
static_assert(offsetof(UnitType, class_bits) == 58);
static_assert(offsetof(UnitType, strength_max) == 62);
static_assert(offsetof(UnitType, attack) == 63);
static_assert(offsetof(UnitType, defence) == 67);
static_assert(offsetof(UnitType, weapon_range) == 70);
static_assert(offsetof(UnitType, ap_attack) == 73);
static_assert(offsetof(UnitType, weapons) == 74);
static_assert(offsetof(UnitType, projectile_flags) == 149);
static_assert(offsetof(UnitType, projectile) == 150);
static_assert(offsetof(UnitType, ability) == 163);
static_assert(offsetof(UnitType, morph_anim) == 165);
static_assert(offsetof(UnitType, morph_frames) == 171);
static_assert(offsetof(UnitType, ability_ap) == 172);
static_assert(offsetof(UnitType, sight) == 176);
static_assert(offsetof(UnitType, death_anim) == 179);
static_assert(offsetof(UnitType, death_frames) == 185);
static_assert(offsetof(UnitType, destruction) == 188);
static_assert(offsetof(UnitType, destruction_param) == 190);
static_assert(offsetof(UnitType, engine_sound) == 192);
static_assert(offsetof(UnitType, weapon_sounds) == 193);
static_assert(offsetof(UnitType, sound_z) == 196);
static_assert(offsetof(UnitType, sound_h) == 198);
static_assert(offsetof(UnitType, exp_t1) == 199);
static_assert(offsetof(UnitType, exp_t2) == 203);
static_assert(sizeof(UnitType) * UNIT_TYPE_COUNT == UNIT_TYPE_FILE_SIZE);

extern UnitType unit_types[UNIT_TYPE_COUNT];

// The name field's last 9 bytes hold the type's information name (its pictures and
// description in INFO); they survive the names of UNITS.<lang> because those keep
// to 27 characters.
enum { UNIT_TYPE_NAME_CHARS = 27, UNIT_TYPE_INFO_OFFSET = 28, UNIT_TYPE_INFO_SIZE = 9 };
inline void unit_type_info_name(const UnitType& t, char (&out)[UNIT_TYPE_INFO_SIZE]) {
    const char* p = t.name + UNIT_TYPE_INFO_OFFSET;
    int n = 0;
    while (n < UNIT_TYPE_INFO_SIZE - 1 && p[n]) {
        out[n] = p[n];
        ++n;
    }
    out[n] = 0;
}

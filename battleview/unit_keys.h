// Keys of the unit picture library: a unit type's 5-character graphics base name
// and three upper-case hexadecimal digits. Position 5 is the slope digit (the shape
// class of the unit's cell - 1) or 'F' for a squad or flying unit at rest, position
// 6 an animation frame, position 7 a facing; named loads put a variant's two digits
// where their scheme says.
#pragma once
#include "gamedata/unit_type.h"

#include <cstdint>

enum {
    UNIT_KEY_LENGTH = 8,
    UNIT_BASE_LENGTH = 5,
    UNIT_FACINGS = 16,
    UNIT_SLOPES = 13,
    UNIT_KEY_SLOPE = 5,
    UNIT_KEY_FRAME = 6,
    UNIT_KEY_FACING = 7,
};

// The picture kind: the low 3 bits of the type's class byte.
enum UnitPictureKind : uint8_t {
    PICTURE_PLAIN = 0,
    PICTURE_TWO_PART = 1,
    PICTURE_SQUAD = 2,
    PICTURE_FLYING = 4,
};
inline uint8_t unit_picture_kind(const UnitType& t) {
    return t.class_bits & 7;
}

char unitgfx_digit(int32_t value); // 0-15 as '0'-'9', 'A'-'F'
// base (at most 5 characters of it) + "000", NUL-terminated in key[9].
void unitgfx_key_base(char key[UNIT_KEY_LENGTH + 1], const char* base);
// The key of a named load (variant 0-255) for a unit of the given kind: squads and
// bases beginning with 'S' put the variant's digits at 5 and 6 and the facing at 7;
// every other base the slope at 5 and the variant at 6 and 7. The whole key is
// upper-cased.
void unitgfx_named_key(char key[UNIT_KEY_LENGTH + 1], const char* base, uint8_t kind, int32_t variant,
                       int32_t slope, int32_t facing);

// Every key a unit type's pictures can be loaded under, with what each shows; the
// data kit renders and checks the library from this list.
enum UnitPictureRole : uint8_t {
    ROLE_BODY,   // the unit at rest or in motion (slope or 'F', frame, facing)
    ROLE_SECOND, // the second part of a two-part unit
    ROLE_ALT,    // the alternative look
    ROLE_MORPH,  // a frame of the transformation
    ROLE_FIRE,   // a frame of an attack against target class `weapon`
    ROLE_DEATH,  // a frame of the unit's destruction
};
// How a base name's keys are laid out; one base serves one scheme.
enum UnitKeyScheme : uint8_t {
    SCHEME_SLOPE_FACING,   // slope, '0', facing
    SCHEME_FRAME_FACING,   // 'F' or '0', frame, facing
    SCHEME_VARIANT_FACING, // variant high, variant low, facing
    SCHEME_SLOPE_VARIANT,  // slope, variant high, variant low
    SCHEME_OTHER,          // keys laid out by an alternative look of a moving kind
};
struct UnitPictureKey {
    char key[UNIT_KEY_LENGTH + 1];
    char base[UNIT_BASE_LENGTH + 1];
    UnitPictureRole role;
    UnitKeyScheme scheme;
    int8_t slope;  // shape class - 1, -1 none
    int16_t frame; // animation frame or variant, -1 at rest
    int8_t facing; // -1 none
    int8_t weapon; // target class of a fire frame, -1 otherwise
};
using UnitKeyVisitor = void (*)(const UnitPictureKey& key, void* context);
void unitgfx_list_type_keys(const UnitType& t, UnitKeyVisitor visit, void* context);

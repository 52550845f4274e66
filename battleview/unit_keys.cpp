/*
 * Builds the 8-character keys of unit pictures and lists, for one unit type, the keys its pictures
 * are loaded under. The key builders write into the caller's 9-byte buffer, starting from the base
 * name with zero digits and then overwriting single positions. The listing walks the type's body,
 * alternative look, transformation, fire and death pictures in that order and hands each key to a
 * visitor. It has to follow the same layout rules as the loading code, or the listed keys and the
 * requested ones would part.
 */
#include "battleview/unit_keys.h"

#include <cstring>

char unitgfx_digit(int32_t value) {
    // Higher bits are dropped, so a caller can pass a whole variant to get its low digit: 26
    // (0x1A) gives 'A'.
    value &= 15;
    return char(value < 10 ? '0' + value : 'A' + value - 10);
}

// A base shorter than 5 characters is followed directly by its zeros, and the cleared buffer
// supplies the terminator. At full length 5 + 3 characters fill the key and the ninth byte stays
// 0.
void unitgfx_key_base(char key[UNIT_KEY_LENGTH + 1], const char* base) {
    std::memset(key, 0, UNIT_KEY_LENGTH + 1);
    size_t n = strnlen(base, UNIT_BASE_LENGTH);
    std::memcpy(key, base, n);
    std::memcpy(key + n, "000", 3);
}

// With base "tank1", variant 26, slope 2 and facing 3, a squad gets "TANK11A3" and a plain unit
// "TANK121A". The first has no room for the slope and the second none for the facing, so that
// argument is ignored.
void unitgfx_named_key(char key[UNIT_KEY_LENGTH + 1], const char* base, uint8_t kind, int32_t variant,
                       int32_t slope, int32_t facing) {
    unitgfx_key_base(key, base);
    // This must come before the test for 'S' below, so that a base beginning with 's' takes the
    // same layout.
    for (int i = 0; i < UNIT_KEY_LENGTH; ++i)
        if (key[i] >= 'a' && key[i] <= 'z') key[i] = char(key[i] - 32);
    char high = unitgfx_digit((variant >> 4) & 15), low = unitgfx_digit(variant & 15);
    if (kind == PICTURE_SQUAD || key[0] == 'S') {
        key[UNIT_KEY_SLOPE] = high;
        key[UNIT_KEY_FRAME] = low;
        key[UNIT_KEY_FACING] = unitgfx_digit(facing);
    } else {
        key[UNIT_KEY_SLOPE] = unitgfx_digit(slope);
        key[UNIT_KEY_FRAME] = high;
        key[UNIT_KEY_FACING] = low;
    }
}

namespace {

// Carries the visitor and its context through the layouts. Each layout method builds a key in a
// local buffer and passes it to emit with the values its digits stand for.
struct Lister {
    UnitKeyVisitor visit;
    void* context;

    void emit(const char* key, const char* base, UnitPictureRole role, UnitKeyScheme scheme, int slope,
              int frame, int facing, int weapon = -1) {
        // The record is zeroed first, so key and base end in NUL although only their characters
        // are copied. It lives just for the visitor's call; a visitor that keeps it must copy it.
        UnitPictureKey k{};
        std::memcpy(k.key, key, UNIT_KEY_LENGTH);
        std::memcpy(k.base, base, strnlen(base, UNIT_BASE_LENGTH));
        k.role = role;
        k.scheme = scheme;
        k.slope = int8_t(slope);
        k.frame = int16_t(frame);
        k.facing = int8_t(facing);
        k.weapon = int8_t(weapon);
        visit(k, context);
    }

    // Slope digit and facing: plain units and both parts of two-part units.
    void slope_facing(const char* base, UnitPictureRole role) {
        // Gives 13 slopes times 16 facings, 208 keys, with the frame digit left at '0'.
        char key[UNIT_KEY_LENGTH + 1];
        for (int s = 0; s < UNIT_SLOPES; ++s)
            for (int f = 0; f < UNIT_FACINGS; ++f) {
                unitgfx_key_base(key, base);
                key[UNIT_KEY_SLOPE] = unitgfx_digit(s);
                key[UNIT_KEY_FACING] = unitgfx_digit(f);
                emit(key, base, role, SCHEME_SLOPE_FACING, s, 0, f);
            }
    }

    // At rest ('F') and every animation frame: squads and flying units.
    void frame_facing(const char* base, int frames) {
        char key[UNIT_KEY_LENGTH + 1];
        for (int f = 0; f < UNIT_FACINGS; ++f) {
            unitgfx_key_base(key, base);
            key[UNIT_KEY_SLOPE] = 'F';
            key[UNIT_KEY_FACING] = unitgfx_digit(f);
            emit(key, base, ROLE_BODY, SCHEME_FRAME_FACING, -1, -1, f);
            for (int a = 0; a < frames; ++a) {
                // Starting again from the base removes the 'F' of the rest key; a moving unit has
                // '0' at the slope position.
                unitgfx_key_base(key, base);
                key[UNIT_KEY_FRAME] = unitgfx_digit(a);
                key[UNIT_KEY_FACING] = unitgfx_digit(f);
                emit(key, base, ROLE_BODY, SCHEME_FRAME_FACING, -1, a, f);
            }
        }
    }

    void named(const char* base, uint8_t kind, int frames, UnitPictureRole role, int weapon = -1) {
        if (!base[0]) return;
        char key[UNIT_KEY_LENGTH + 1];
        char upper_first = base[0] >= 'a' && base[0] <= 'z' ? char(base[0] - 32) : base[0];
        // Repeats the layout choice of unitgfx_named_key, which looks at the upper-cased key. It
        // decides whether the 16 facings or the 13 slopes are walked; the other value does not
        // enter the key.
        bool with_facing = kind == PICTURE_SQUAD || upper_first == 'S';
        for (int v = 0; v < frames; ++v) {
            if (with_facing) {
                for (int f = 0; f < UNIT_FACINGS; ++f) {
                    unitgfx_named_key(key, base, kind, v, 0, f);
                    emit(key, base, role, SCHEME_VARIANT_FACING, -1, v, f, weapon);
                }
            } else {
                for (int s = 0; s < UNIT_SLOPES; ++s) {
                    unitgfx_named_key(key, base, kind, v, s, 0);
                    emit(key, base, role, SCHEME_SLOPE_VARIANT, s, v, -1, weapon);
                }
            }
        }
    }

    // The alternative look as unitgfx_load builds it: the base's key with the
    // digits of its last transformation frame, then the kind's own positions.
    void alternative(const UnitType& t, uint8_t kind) {
        const char* base = t.morph_anim;
        if (!base[0]) return;
        // The same byte-wide value as in unitgfx_load: 20 transformation frames give 19 (0x13), so
        // the digits '1' and '3'.
        int last = (t.morph_frames - 1) & 0xFF;
        char key[UNIT_KEY_LENGTH + 1];
        auto start = [&] {
            unitgfx_key_base(key, base);
            key[UNIT_KEY_SLOPE] = unitgfx_digit(last >> 4);
            key[UNIT_KEY_FRAME] = unitgfx_digit(last);
        };
        for (int f = 0; f < UNIT_FACINGS; ++f) {
            // A plain unit keeps both variant digits and adds the facing, so its alternative look
            // does not depend on the slope.
            if (kind == PICTURE_PLAIN) {
                start();
                key[UNIT_KEY_FACING] = unitgfx_digit(f);
                emit(key, base, ROLE_ALT, SCHEME_VARIANT_FACING, -1, last, f);
            } else if (kind == PICTURE_TWO_PART) {
                for (int s = 0; s < UNIT_SLOPES; ++s) {
                    start();
                    // The slope replaces the variant's high digit; only the low one remains, at
                    // the frame position.
                    key[UNIT_KEY_SLOPE] = unitgfx_digit(s);
                    key[UNIT_KEY_FACING] = unitgfx_digit(f);
                    emit(key, base, ROLE_ALT, SCHEME_OTHER, s, last, f);
                }
            } else if (kind == PICTURE_SQUAD || kind == PICTURE_FLYING) {
                start();
                // At rest the 'F' takes the high digit's place. In motion, below, the high digit
                // stays and the animation frame replaces the low one.
                key[UNIT_KEY_SLOPE] = 'F';
                key[UNIT_KEY_FACING] = unitgfx_digit(f);
                emit(key, base, ROLE_ALT, SCHEME_OTHER, -1, -1, f);
                for (int a = 0; a < t.anim_frames; ++a) {
                    start();
                    key[UNIT_KEY_FRAME] = unitgfx_digit(a);
                    key[UNIT_KEY_FACING] = unitgfx_digit(f);
                    emit(key, base, ROLE_ALT, SCHEME_OTHER, -1, a, f);
                }
            }
        }
    }
};

} // namespace

// Visits the keys synchronously, without removing duplicates when two animations share a base
// name.
void unitgfx_list_type_keys(const UnitType& t, UnitKeyVisitor visit, void* context) {
    Lister l{visit, context};
    uint8_t kind = unit_picture_kind(t);
    switch (kind) {
    case PICTURE_PLAIN: l.slope_facing(t.graphics, ROLE_BODY); break;
    case PICTURE_TWO_PART:
        l.slope_facing(t.graphics, ROLE_BODY);
        l.slope_facing(t.turret_graphics, ROLE_SECOND);
        break;
    case PICTURE_SQUAD:
    case PICTURE_FLYING: l.frame_facing(t.graphics, t.anim_frames); break;
    default: return; // nothing is ever loaded for another kind
    }
    // Without transformation frames there is no last frame to take the alternative look's digits
    // from.
    if (t.morph_frames > 0) {
        l.alternative(t, kind);
        l.named(t.morph_anim, kind, t.morph_frames, ROLE_MORPH);
    }
    // The weapon's index is passed on as the target class. An empty animation name lists nothing.
    for (int w = 0; w < 3; ++w) l.named(t.weapons[w].fire_anim, kind, t.weapons[w].fire_frames, ROLE_FIRE, w);
    l.named(t.death_anim, kind, t.death_frames, ROLE_DEATH);
}

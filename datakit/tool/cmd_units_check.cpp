// "units check": the unit picture library against the unit-type table. For every
// used type: its picture kind is one the loaders know, its base names have five
// characters and serve one key scheme each, every key its loads can build is in the
// library, and every record unpacks to a whole picture within its buffer (7200
// bytes, 9984 for a second part), in the unit colours, whose saved background fits
// 4800 bytes; a full squad on every cell shape and a two-part unit with its second
// part at every facing compose within 7200 bytes and save within 4800. One line a
// fault; exit code 1 when there is any.
#include "battleview/unit_keys.h"
#include "battleview/unit_sprites.h"
#include "datakit/tool/command.h"
#include "datakit/tool/kit.h"
#include "platform/lzw.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace {

// Lists the keys each used unit type can load, looks them up in the unpacked library and tests the
// records found. The order of the tests matters: size and row structure come first, because the
// pixel and background tests walk the rows with no bounds of their own. Squad and two-part
// pictures are then composed in a scratch buffer, packed and measured again. Faults gather in one
// Check that the helpers share, so the run goes on after a fault and the count decides the exit
// code.
enum { BACKGROUND_SAVE_SIZE = 4800, UNIT_COLOUR_FIRST = 128, UNIT_COLOUR_LAST = 223 };

struct Check {
    int faults = 0;
    void fault(const std::string& what) {
        std::fprintf(stderr, "%s\n", what.c_str());
        ++faults;
    }
};

// Bytes the renderer saves under a picture: the row count, then per row its skip,
// its dword count and the dwords.
uint32_t background_size(const uint8_t* frame) {
    // The row count is copied out with memcpy, since the frame is a plain byte pointer with no
    // promised alignment.
    uint16_t rows;
    std::memcpy(&rows, frame, 2);
    uint32_t size = 2;
    const uint8_t* p = frame + sizeof(UnitSpriteFrame);
    for (uint32_t r = 0; r < rows; ++r) {
        uint32_t dwords = uint32_t(p[2]) + p[3];
        // A masked dword takes 8 bytes in the picture, pixels and mask, but 4 in the saved
        // background. A row of 3 opaque and 2 masked dwords adds 4 + 4 * 5 = 24 bytes here, while
        // p moves on by 4 + 12 + 16 = 32.
        size += 4 + 4 * dwords;
        p += 4 + 4u * p[2] + 8u * p[3];
    }
    return size;
}

// The pixel values a picture stores (its opaque bytes).
bool colours_ok(const uint8_t* frame, bool composed) {
    uint16_t rows;
    std::memcpy(&rows, frame, 2);
    const uint8_t* p = frame + sizeof(UnitSpriteFrame);
    auto ok = [&](uint8_t v) {
        // The shadow value is let through before the range test, so it need not lie within the
        // unit colours.
        if (v == SHADOW_PIXEL) return true;
        // A composed picture takes 0xFF as transparent.
        if (composed && v == COMPOSITION_TRANSPARENT) return false;
        return v >= UNIT_COLOUR_FIRST && v <= UNIT_COLOUR_LAST;
    };
    for (uint32_t r = 0; r < rows; ++r) {
        uint8_t opaque = p[2], masked = p[3];
        p += 4;
        for (uint32_t i = 0; i < 4u * opaque; ++i)
            if (!ok(p[i])) return false;
        p += 4 * opaque;
        // A masked dword is four pixels followed by their four mask bytes. Mask 0 marks a drawn
        // pixel; the values behind other mask bytes are not tested.
        for (uint32_t d = 0; d < masked; ++d, p += 8)
            for (int k = 0; k < 4; ++k)
                if (p[4 + k] == 0 && !ok(p[k])) return false;
    }
    return true;
}

struct Library {
    std::map<std::string, std::string> records; // key -> unpacked picture
};

Library read_library(const std::string& path, Check& c) {
    Library lib;
    std::string image = kit::read_file(path);
    for (const kit::FsuListed& e : kit::fsu_directory(image, path)) {
        std::string packed = image.substr(e.offset, e.length);
        // The role of a record is not known yet, so each gets the larger buffer of a second part.
        // The tighter limit for other roles is applied in units_check.
        std::string plain(AUX_PICTURE_SIZE, '\0');
        int32_t n = lzw_unpack(packed.data(), uint32_t(packed.size()), plain.data(), uint32_t(plain.size()));
        // A record that fails here stays out of the map, so a type that needs it will also report
        // it as missing.
        if (n < 0) {
            c.fault("record " + e.key + ": does not unpack within 9984 bytes");
            continue;
        }
        // Cut to the unpacked length, because the later size and row tests take the string's size
        // as the picture's size.
        plain.resize(size_t(n));
        // If the directory lists a key twice, the later record replaces the earlier one.
        lib.records[e.key] = plain;
    }
    return lib;
}

struct Listed {
    std::vector<UnitPictureKey> keys;
};
// Callback for unitgfx_list_type_keys: context must be the Listed that was handed over with it.
void keep_key(const UnitPictureKey& k, void* context) {
    static_cast<Listed*>(context)->keys.push_back(k);
}

void check_composed(Check& c, const std::string& what, uint8_t* picture, int rows) {
    (void)rows;
    // Static to keep 64 KB off the stack; each call overwrites the last packed picture.
    static uint8_t packed[64 * 1024];
    int32_t size = unitgfx_pack(picture, packed, sizeof packed);
    if (size > UNIT_SPRITE_SIZE) {
        c.fault(what + ": composes to " + std::to_string(size) + " bytes, over 7200");
        return;
    }
    if (background_size(packed) > BACKGROUND_SAVE_SIZE)
        c.fault(what + ": its saved background would take " + std::to_string(background_size(packed)) +
                " bytes, over 4800");
}

// Every figure picture of a squad, five of them on every cell shape.
void check_squad(Check& c, const std::string& key, const std::string& figure) {
    static uint8_t picture[COMPOSITION_PITCH * SQUAD_COMPOSITION_ROWS];
    for (int s = 0; s < SHAPE_CLASSES; ++s) {
        // The buffer is shared by all shapes, so it is cleared each time; otherwise the figures of
        // the previous shape would stay in the picture and in its size.
        unitgfx_fill(picture, sizeof picture, COMPOSITION_TRANSPARENT);
        for (int i = 0; i < SQUAD_FIGURES_MAX; ++i) {
            // The slot order is the one for a full squad. The slot then picks the figure's place
            // on this shape, and the shape's own offset moves it down or up.
            int slot = squad_figure_slots[SQUAD_FIGURES_MAX][i];
            int x = squad_figure_positions[s][slot][0];
            int y = squad_figure_positions[s][slot][1] + squad_shape_y_offsets[s];
            unitgfx_blit_part(picture, SQUAD_COMPOSITION_ROWS,
                              reinterpret_cast<const uint8_t*>(figure.data()), uint32_t(figure.size()),
                              x + COMPOSITION_PITCH * y);
        }
        // Shapes count from 0 in the tables but from 1 in the message.
        check_composed(c, "record " + key + " as a squad of five on shape " + std::to_string(s + 1), picture,
                       SQUAD_COMPOSITION_ROWS);
    }
}

void check_two_part(Check& c, const std::string& key, const std::string& body, const std::string& second) {
    static uint8_t picture[COMPOSITION_PITCH * TWO_PART_COMPOSITION_ROWS];
    unitgfx_fill(picture, sizeof picture, COMPOSITION_TRANSPARENT);
    unitgfx_blit_part(picture, TWO_PART_COMPOSITION_ROWS, reinterpret_cast<const uint8_t*>(body.data()),
                      uint32_t(body.size()), 0);
    // Both parts start at offset 0, and the second is blitted after the body so that it lies on
    // top where they overlap.
    unitgfx_blit_part(picture, TWO_PART_COMPOSITION_ROWS, reinterpret_cast<const uint8_t*>(second.data()),
                      uint32_t(second.size()), 0);
    check_composed(c, key, picture, TWO_PART_COMPOSITION_ROWS);
}

const char* scheme_name(UnitKeyScheme s) {
    switch (s) {
    case SCHEME_SLOPE_FACING: return "slope and facing";
    case SCHEME_FRAME_FACING: return "frame and facing";
    case SCHEME_VARIANT_FACING: return "variant and facing";
    case SCHEME_SLOPE_VARIANT: return "slope and variant";
    case SCHEME_OTHER: return "an alternative look";
    }
    return "?";
}

int units_check(const TvkitArgs& args) {
    std::string table, library;
    // Arguments are read in pairs, so a value that happens to look like an option is not taken for
    // one. An unpaired last argument is ignored.
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--table") table = args[i + 1];
        if (args[i] == "--library") library = args[i + 1];
    }
    if (table.empty() || library.empty()) {
        std::fprintf(stderr, "usage: tvkit units check --table JEDNOTKY.DEF --library UNITS.FSU\n");
        return 2;
    }
    Check c;
    try {
        std::string bytes = kit::read_file(table);
        // The exact size is checked before the copy, which would otherwise read past a short file.
        // 18630 bytes are 90 records of 207.
        if (bytes.size() != UNIT_TYPE_FILE_SIZE) throw kit::Error(table + ": not 18630 bytes");
        std::vector<UnitType> types(UNIT_TYPE_COUNT);
        std::memcpy(types.data(), bytes.data(), UNIT_TYPE_FILE_SIZE);
        Library lib = read_library(library, c);

        // Gathered over the whole table and judged after the loop, since two different types may
        // use one base name with different schemes.
        std::map<std::string, std::set<UnitKeyScheme>> schemes;
        // Keys of records already tested: a record shared by several types or loads is tested and
        // reported once.
        std::set<std::string> checked;
        for (int t = 0; t < UNIT_TYPE_COUNT; ++t) {
            const UnitType& type = types[size_t(t)];
            if (!type.graphics[0]) continue; // not used
            std::string who = "unit type " + std::to_string(t);
            uint8_t kind = unit_picture_kind(type);
            if (kind != PICTURE_PLAIN && kind != PICTURE_TWO_PART && kind != PICTURE_SQUAD &&
                kind != PICTURE_FLYING)
                c.fault(who + ": picture kind " + std::to_string(kind) + " loads nothing");
            // The frame number takes one digit of the key, so its count is held to the same limit
            // as the facings.
            if ((kind == PICTURE_SQUAD || kind == PICTURE_FLYING) && type.anim_frames > UNIT_FACINGS)
                c.fault(who + ": more animation frames than one key digit can name");
            // Names that this type does not load are given as empty strings, which the loop below
            // skips: the turret unless the kind is two-part, the morph animation when it has no
            // frames.
            const char* names[] = {type.graphics,
                                   kind == PICTURE_TWO_PART ? type.turret_graphics : "",
                                   type.morph_frames ? type.morph_anim : "",
                                   type.weapons[0].fire_anim,
                                   type.weapons[1].fire_anim,
                                   type.weapons[2].fire_anim,
                                   type.death_anim};
            // Six characters are enough to tell a wrong length: a name of four gives 4, and one of
            // six or more gives 6.
            for (const char* n : names)
                if (n[0] && strnlen(n, 6) != UNIT_BASE_LENGTH)
                    c.fault(who + ": picture base name '" + n + "' has not five characters");
            Listed listed;
            unitgfx_list_type_keys(type, keep_key, &listed);
            for (const UnitPictureKey& k : listed.keys) {
                std::string key(k.key, UNIT_KEY_LENGTH);
                // Noted before the lookup, so a base name's schemes are complete even when its
                // records are missing.
                schemes[k.base].insert(k.scheme);
                auto it = lib.records.find(key);
                if (it == lib.records.end()) {
                    c.fault(who + ": record " + key + " is missing");
                    continue;
                }
                // This comes after the lookup, so a missing record is reported for each type that
                // needs it, while a present one passes here once.
                if (!checked.insert(key).second) continue;
                const std::string& pic = it->second;
                uint32_t room = k.role == ROLE_SECOND ? AUX_PICTURE_SIZE : UNIT_SPRITE_SIZE;
                const uint8_t* p = reinterpret_cast<const uint8_t*>(pic.data());
                if (pic.size() > room) {
                    c.fault("record " + key + ": unpacks to " + std::to_string(pic.size()) + " bytes, over " +
                            std::to_string(room));
                    continue;
                }
                // The rows must end exactly at the end of the record. Once that holds, colours_ok
                // and background_size can follow the row counts without leaving the buffer.
                if (unitgfx_frame_length(p, uint32_t(pic.size())) != pic.size()) {
                    c.fault("record " + key + ": its rows do not make up the record");
                    continue;
                }
                // These kinds are blitted into a buffer where one value means transparent, so
                // their pictures may not contain it as a colour.
                bool composed = kind == PICTURE_SQUAD || kind == PICTURE_TWO_PART;
                if (!colours_ok(p, composed))
                    c.fault("record " + key + ": a pixel outside the unit colours 128-223 and the shadow");
                if (background_size(p) > BACKGROUND_SAVE_SIZE)
                    c.fault("record " + key + ": its saved background would take over 4800 bytes");
                if (kind == PICTURE_SQUAD &&
                    (k.role == ROLE_BODY || k.role == ROLE_FIRE || k.role == ROLE_DEATH))
                    check_squad(c, key, pic);
                if (kind == PICTURE_TWO_PART && k.role == ROLE_BODY) {
                    // Its second part at every facing over it.
                    for (int f = 0; f < UNIT_FACINGS; ++f) {
                        char second[UNIT_KEY_LENGTH + 1];
                        unitgfx_key_base(second, type.turret_graphics);
                        // The second part takes the slope digit from the body's key, so both stand
                        // on the same ground; just the facing varies.
                        second[UNIT_KEY_SLOPE] = k.key[UNIT_KEY_SLOPE];
                        second[UNIT_KEY_FACING] = unitgfx_digit(f);
                        auto s = lib.records.find(std::string(second, UNIT_KEY_LENGTH));
                        // A second part that is not in the library is passed over here, as there
                        // is nothing to compose.
                        if (s != lib.records.end())
                            check_two_part(c, "record " + key + " with " + second, pic, s->second);
                    }
                }
            }
        }
        for (const auto& [base, used] : schemes)
            if (used.size() > 1) {
                std::string list;
                for (UnitKeyScheme s : used) list += std::string(list.empty() ? "" : ", ") + scheme_name(s);
                c.fault("picture base name " + base + " serves more than one key scheme: " + list);
            }
    } catch (const kit::Error& e) {
        // A file that cannot be read, or a table of the wrong size, ends the run but still counts
        // as a fault and gives exit code 1.
        c.fault(e.what());
    }
    if (c.faults) std::fprintf(stderr, "units check: %d fault(s)\n", c.faults);
    return c.faults ? 1 : 0;
}

} // namespace

TVKIT_COMMAND("units check", "--table JEDNOTKY.DEF --library UNITS.FSU", units_check);

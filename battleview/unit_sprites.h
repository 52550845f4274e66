// A battle unit's current picture: loaded from the unit picture library under the
// keys of its type, kind and state, and for squads and two-part units composed in a
// 100-byte-wide composition picture (scratch_buffer, 0xFF transparent) and packed
// back into the unit's 7200-byte sprite buffer.
//
// UnitSpriteFrame: a 4-byte header (16-bit row count, 1 meaning the empty picture;
// the y origin, the first row lying y origin - 127 rows below the unit's anchor row;
// a byte not used), then the rows of the masked-run encoding: 16-bit x skip from the
// cell slot's left edge, opaque dword count, masked pair count, the opaque dwords,
// the masked pairs (32-bit pixels with 0 where transparent, then a 32-bit mask with
// 0xFF over every transparent byte). Opaque 0xFD marks a shadow pixel.
//
// A picture is blitted into the composition picture with its first row at row
// y origin - 74, so composition row 53 is the anchor row; packing stores
// y origin = first non-empty row + 74 and keeps every blitted picture's anchor.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct UnitSpriteFrame {
    uint16_t rows;    // 1: the empty picture
    uint8_t y_origin; // first row at y_origin - 127 rows from the anchor row
    uint8_t unused;
};
struct SpriteRowHeader {
    uint16_t x_skip; // bytes from the slot's left edge to the first stored pixel
    uint8_t opaque;  // opaque dwords
    uint8_t masked;  // masked pairs behind them
};
#pragma pack(pop)
static_assert(std::endian::native == std::endian::little); // pictures are read as they lie
static_assert(sizeof(UnitSpriteFrame) == 4 && offsetof(UnitSpriteFrame, y_origin) == 2);
static_assert(sizeof(SpriteRowHeader) == 4 && offsetof(SpriteRowHeader, opaque) == 2);

enum {
    UNIT_SPRITE_SIZE = 7200, // a unit's sprite buffer
    AUX_PICTURE_SIZE = 9984, // the second part of a two-part unit
    SHADOW_PIXEL = 0xFD,
    COMPOSITION_PITCH = 100,
    COMPOSITION_TRANSPARENT = 0xFF,
    SQUAD_COMPOSITION_ROWS = 145,
    TWO_PART_COMPOSITION_ROWS = 125,
    PACKED_ROWS = 125, // rows 0-124 and columns 0-79 are packed
    PACKED_COLUMNS = 80,
    COMPOSITION_Y_BIAS = 74, // composition row = y origin - 74
    EMPTY_PICTURE_SIZE = 8,
    SQUAD_FIGURES_MAX = 5,
    SHAPE_CLASSES = 13,
};

extern uint8_t aux_picture_buffer[AUX_PICTURE_SIZE];

// The squad tables: the figure slots shown for n figures (n = 1-5, in drawing
// order), the slots' positions (x, y) per cell shape class 1-13, and each shape's
// rows added to y.
extern const uint8_t squad_figure_slots[SQUAD_FIGURES_MAX + 1][SQUAD_FIGURES_MAX];
extern const int8_t squad_figure_positions[SHAPE_CLASSES][SQUAD_FIGURES_MAX][2];
extern const int8_t squad_shape_y_offsets[SHAPE_CLASSES];

// Loads the unit's picture for its kind and state; animate 1 steps a squad's or
// flying unit's animation frame, 0 shows it at rest. The size of the new picture,
// -1 when a library record is missing or refused (logged; the sprite buffer keeps
// what it had), 0 for a kind that loads nothing. Clears the unit's drawn mark.
int32_t unitgfx_load(int32_t unit, int32_t animate);
// One picture of an explicit base name with a variant 0-255 (transformation frames,
// attack and destruction sequences). Size or -1 as above.
int32_t unitgfx_load_named(int32_t unit, const char* base, int32_t variant);
// Squad: the figure picture in the sprite buffer repeated by the squad's strength on
// cell shape s + 1. Two-part: the body in the sprite buffer, the second part in
// aux_picture_buffer laid over it. Both return the packed size; a picture over 7200
// bytes is logged and leaves the previous picture.
int32_t unitgfx_compose_squad(int32_t unit, int32_t s, int32_t animate);
int32_t unitgfx_compose_two_part(int32_t unit);

void unitgfx_fill(uint8_t* dst, uint32_t n, uint8_t value);
// Packs rows 0-124, columns 0-79 of a composition picture; the size, written to dst
// only when it fits capacity.
int32_t unitgfx_pack(const uint8_t* picture, uint8_t* dst, uint32_t capacity);
// Draws the picture of frame_size bytes into a composition picture of the given
// rows at offset bytes from its start; nothing lands outside its 100 x rows bytes.
void unitgfx_blit_part(uint8_t* picture, int32_t rows, const uint8_t* frame, uint32_t frame_size,
                       int32_t offset);

// The bytes a well-formed picture of at most size bytes takes, 0 when its rows run
// past size (or it has none).
uint32_t unitgfx_frame_length(const uint8_t* frame, uint32_t size);

// Battle map files (<name>.DTA, entries of the COMMON archive) and the loader that
// turns one into the cell table, the tables beside it and two picture stores.
//
// The file, little-endian, every count an unsigned 32-bit value:
//   0   4   not read
//   4   4   tile count T (at most 1024)
//   8   1   format version, 18
//   9   2   width W, 11  2  height H (rows)
//   13  13  the map's graphics archive, NUL-terminated
//   26  8T  tile names; then W x H cell words (bits 0-11 tile, 12-15 height level)
// then, each right behind the previous part:
//   objects        N, N names, W x H object words (bits 0-10 picture, 11-15 class)
//   cell anims     A, A names; only when A > 0: M and M 9-byte placements
//   free anims     P, P names; only when P > 0: Q and Q 17-byte placements
//   entry cells    R, R cells (16-bit)
//   start squares  S, S cells (16-bit)
//   env sounds     E, E NUL-terminated names; only when E > 0: U and U 3-byte sources
//   ambience       V, V NUL-terminated names; only when V > 0: X and X 3-byte sources
//   reinforcement  F, F cells (16-bit)
// Names are 8 characters, zero-padded: with ".DTA" (tiles and objects), ".ANM" or
// ".PNM" appended they are entries of the graphics archive. A tile's third letter is
// its shape (A flat, B-M slopes); "CG" tiles carry their cost class in the fourth;
// "MT" tiles are bridges with a destroyed variant (fourth letter with bit 1 set) and
// their bridge kind in the fifth (A-D). Objects "SO..." are special objects (kind in
// the digits from the sixth letter, destroyed picture with '1' as fourth letter);
// "MR..." are wall pieces (fourth letter: hex 0-3 intact, 8-B broken of wall kind 0-3).
//
// Results of map_load: 0 loaded; 1 no map file; 2 a tile or object picture missing;
// 3 not version 18; 4 a cell animation missing; 5 a free animation picture missing;
// 6 the file or a picture breaks a rule or a limit of the tables (nothing of it used).
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "battle/state/battle_state.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"

static_assert(std::endian::native == std::endian::little); // the file is read as it lies

enum {
    MAP_FILE_VERSION = 18,
    MAP_HEADER_SIZE = 26,
    MAP_NAME_LENGTH = 8,        // of every name in the file
    MAP_ARCHIVE_NAME_SIZE = 13, // the graphics archive's field
    MAP_TILE_NAMES_MAX = 1024,
    MAP_TILE_FRAMES = 2 * MAP_TILE_NAMES_MAX, // the names, then the destroyed bridge tiles
    MAP_OBJECT_PICTURES_MAX = 1024,
    MAP_WALL_PIECES_MAX = 40,
    MAP_ANIM_FILES_MAX = 200,
    CELL_ANIMS_MAX = 200,
    ANIM_SLOTS = 40,
    MAP_SLOT_PICTURES_MAX = 40, // SIPKA.PNM and 39 of the map's own
    MAP_GROUP_ENTRY_CELLS_MAX = 20,
    MAP_REINFORCEMENT_CELLS_MAX = 4,
    MAP_SAMPLE_NAME_MAX = 12,   // characters before the NUL
    ENV_SAMPLE_NAMES_MAX = 256, // a source names its sample with one byte
    MAP_HEIGHT_LEVELS = 5,      // the view draws levels 0-4
    MAP_SHAPE_COUNT = 13,
    MAP_FLAG_PICTURES = 34, // per side
    MAP_PICTURE_STORE_SIZE = 1662976,
    MAP_ANIM_STORE_SIZE = 464856,
    MASKED_ROW_WIDTH_MAX = 920, // the narrowest view's pitch
    HEIGHT_BASE = 126,          // MapCell.height of level 0
};

enum MapLoadResult {
    MAP_LOAD_OK = 0,
    MAP_LOAD_NO_FILE = 1,
    MAP_LOAD_NO_PICTURE = 2,
    MAP_LOAD_BAD_VERSION = 3,
    MAP_LOAD_NO_ANIMATION = 4,
    MAP_LOAD_NO_SLOT_PICTURE = 5,
    MAP_LOAD_MALFORMED = 6,
};

#pragma pack(push, 1)
struct MapFileHeader {
    uint32_t unused;
    uint32_t tile_count;
    uint8_t version;
    uint16_t width;
    uint16_t height;
    char graphics_archive[MAP_ARCHIVE_NAME_SIZE];
};
struct MapCellAnimPlacement { // 9 bytes
    uint8_t frame;
    uint8_t frame_count;
    uint8_t delay;
    uint16_t col;
    uint16_t row;
    uint16_t animation; // into the file's animation names
};
struct MapSlotPlacement { // 17 bytes
    uint8_t frame;
    uint8_t frame_count;
    uint8_t delay;
    uint16_t col;
    uint16_t row;
    uint16_t picture; // into the file's free animation names
    int32_t dy;       // pixel rows
    int32_t dx;       // pixels
};
struct MapSoundPlacement { // 3 bytes
    uint16_t cell;
    uint8_t number; // sample (environment) or name (ambience)
};

// A tile, cell object or cell animation frame: rows of {x skip u16, opaque count u8,
// masked count u8, opaque dwords, masked pairs of pixels and mask dwords}.
struct MaskedRunFrame {
    uint16_t rows;
    uint8_t x_offset; // of the drawn area in the 80-pixel slot (dirty rectangles)
    uint8_t width;    // of the drawn area
    int32_t y_offset; // first row, from the anchor row (negative above)
};

struct BridgeTile {
    char name[9];
    uint16_t intact_tile;
    uint16_t destroyed_tile;
};
struct MapSpecialObject {
    char name[9];
    uint16_t intact_object;
    uint16_t destroyed_object;
    uint16_t kind; // into special_object_kinds
};
struct WallPiece {
    char name[9]; // with the intact piece's fourth letter
    uint16_t intact_object;
    uint16_t broken_object; // WALL_PIECE_NONE when not loaded yet
};
#pragma pack(pop)
static_assert(sizeof(MapFileHeader) == MAP_HEADER_SIZE);
static_assert(offsetof(MapFileHeader, tile_count) == 4);
static_assert(offsetof(MapFileHeader, version) == 8);
static_assert(offsetof(MapFileHeader, width) == 9);
static_assert(offsetof(MapFileHeader, height) == 11);
static_assert(offsetof(MapFileHeader, graphics_archive) == 13);
static_assert(sizeof(MapCellAnimPlacement) == 9 && offsetof(MapCellAnimPlacement, animation) == 7);
static_assert(sizeof(MapSlotPlacement) == 17 && offsetof(MapSlotPlacement, dy) == 9);
static_assert(offsetof(MapSlotPlacement, dx) == 13);
static_assert(sizeof(MapSoundPlacement) == 3);
static_assert(sizeof(MaskedRunFrame) == 8 && offsetof(MaskedRunFrame, y_offset) == 4);
static_assert(sizeof(BridgeTile) == 13 && sizeof(MapSpecialObject) == 15 && sizeof(WallPiece) == 13);

enum : uint16_t { WALL_PIECE_NONE = 0xFFFF };

// A looping terrain animation of the map, drawn and advanced by the view.
struct CellAnimation {
    uint8_t frame;
    uint8_t frame_count;
    uint8_t delay;
    uint8_t countdown;
    uint16_t col;
    uint16_t row;
    uint16_t buffer_x; // set by the view when it collects the animation for a frame
    uint16_t buffer_y;
    const uint8_t* frames; // offset 1 of the .ANM: its frame offsets, then the frames
};

// AnimationSlot.flags
enum : uint8_t { SLOT_VISIBLE = 0x01, SLOT_ADVANCED = 0x02, SLOT_ONE_SHOT = 0x04 };
enum : uint8_t { SLOT_FREE = 0xFF };
enum { SLOT_BACKGROUND_SIZE = 4800 };

// A map animation: placed by the map or started by combat; slot 0 is the selection arrow.
struct AnimationSlot {
    uint8_t frame; // SLOT_FREE when the slot is free
    uint8_t frame_count;
    uint8_t delay;     // animation ticks between frames
    uint8_t countdown; // ticks left until the next frame
    uint16_t cell;
    int32_t offset;         // from the cell's tile address: rows x view_pitch + pixels
    uint8_t flags;          // SLOT_*
    const uint8_t* picture; // a picture animation: frame count byte, offsets, run frames
    uint8_t drawn;          // 1 while a background is saved
    uint32_t drawn_address;
    uint8_t background[SLOT_BACKGROUND_SIZE];
};

extern char map_graphics_archive[MAP_ARCHIVE_NAME_SIZE];
extern int32_t map_file_height; // the height as the file gave it (odd heights lose a row)

extern BridgeTile map_bridge_tiles[MAP_TILE_NAMES_MAX];
extern int32_t map_bridge_tile_count;
extern MapSpecialObject map_special_objects[MAP_OBJECT_PICTURES_MAX];
extern int32_t map_special_object_count;
extern WallPiece map_wall_pieces[MAP_WALL_PIECES_MAX];
extern int32_t map_wall_piece_count;

// map_flag_objects (battle_state.h): 34 pictures of the first side's flag, the
// target marker, the start marker; here the second side's flag.
static_assert(int(MAP_FLAG_TARGET) == int(MAP_FLAG_PICTURES) && int(MAP_FLAG_START) == MAP_FLAG_PICTURES + 1);
extern uint32_t map_flag_objects_l[MAP_FLAG_PICTURES];

// The environment samples the file names, in its order (handed to the sound layer).
extern char map_env_sample_names[ENV_SAMPLE_NAMES_MAX][MAP_SAMPLE_NAME_MAX + 1];
extern int32_t map_env_sample_name_count;

extern uint16_t map_group_entry_cells[MAP_GROUP_ENTRY_CELLS_MAX];
extern int32_t map_group_entry_cell_count;
extern uint16_t map_reinforcement_cells[MAP_REINFORCEMENT_CELLS_MAX];
extern int32_t map_reinforcement_cell_count;

extern CellAnimation cell_anims[CELL_ANIMS_MAX];
extern int32_t cell_anim_count;
extern AnimationSlot anim_slots[ANIM_SLOTS];
extern int32_t anim_slot_count;

// The pictures: tile n is tile_frames[n], object n (1-based) object_frames[n - 1].
extern uint8_t map_picture_store[MAP_PICTURE_STORE_SIZE];
extern uint8_t map_anim_store[MAP_ANIM_STORE_SIZE];
extern const uint8_t* tile_frames[MAP_TILE_FRAMES];
extern int32_t tile_frame_count;
extern const uint8_t* object_frames[MAP_OBJECT_PICTURES_MAX];
extern int32_t object_frame_count;
extern const uint8_t* map_anim_files[MAP_ANIM_FILES_MAX];
extern int32_t map_anim_file_count;
extern const uint8_t* map_slot_pictures[MAP_SLOT_PICTURES_MAX]; // [0] SIPKA.PNM, null when missing
extern int32_t map_slot_picture_count;

// The loader's steps over the file (map_load, battle/map_load.h, runs them with the
// per-map state and the mission between): reads map_name (with ".DTA") from COMMON,
// checks it whole, fills the cells, the tables and the stores, the lists and the
// sounds. Needs view_geometry (view_geometry.h) set. Returns a MapLoadResult; on 6 the tables are empty.
int map_read_file(const char* map_name);
// The last steps: cells explored in an earlier visit are marked so, the view buffer
// is cleared and an odd height loses its last row.
void map_finish_load();
// Width and height from a map file's header; both left unchanged when it cannot be read.
void map_read_size(const char* map_name, int32_t* width, int32_t* height);
// The line the battle logs under "\nError reading map file !!!!" for a result.
const char* map_load_error_text(int result);

// A masked-run frame of size bytes: every row inside it and none wider than
// MASKED_ROW_WIDTH_MAX; the frame's byte length through *used when it passes.
bool map_check_masked_frame(const uint8_t* data, uint32_t size, uint32_t* used);
// A cell animation (.ANM): its frame count, its offsets and every frame.
bool map_check_cell_animation(const uint8_t* data, uint32_t size);

// The loader's rules for names, for the kit's tools: a tile's shape (1-13, 0 when
// its third letter is no shape letter) and cost class (0-3, -1 for a bad digit).
int map_tile_shape(const char* name);
int map_tile_cost_class(const char* name);

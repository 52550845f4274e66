// The battle map loader: the file's layout is checked whole before anything is
// written, then the seventeen steps fill the cells, the tables and the stores.
#include "battle/state/map_file.h"

#include "gamedata/loaders.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/log.h"
#include "platform/picture.h"
#include "platform/rng.h"
#include "platform/sound_pos.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

// Copied from the file's header. The tile, object and animation loaders open this archive by name;
// only the selection arrow comes from "COMMON".
char map_graphics_archive[MAP_ARCHIVE_NAME_SIZE];
// Keeps the row count as the file gives it, while map_height loses a row in map_finish_load() when
// it is odd: 41 here goes with 40 there.
int32_t map_file_height;

BridgeTile map_bridge_tiles[MAP_TILE_NAMES_MAX];
int32_t map_bridge_tile_count;
MapSpecialObject map_special_objects[MAP_OBJECT_PICTURES_MAX];
int32_t map_special_object_count;
WallPiece map_wall_pieces[MAP_WALL_PIECES_MAX];
int32_t map_wall_piece_count;
// The numbers of the flag pictures whose second letter is L; those with K go to map_flag_objects
// at the same index.
uint32_t map_flag_objects_l[MAP_FLAG_PICTURES];
char map_env_sample_names[ENV_SAMPLE_NAMES_MAX][MAP_SAMPLE_NAME_MAX + 1];
int32_t map_env_sample_name_count;
uint16_t map_group_entry_cells[MAP_GROUP_ENTRY_CELLS_MAX];
int32_t map_group_entry_cell_count;
uint16_t map_reinforcement_cells[MAP_REINFORCEMENT_CELLS_MAX];
int32_t map_reinforcement_cell_count;
CellAnimation cell_anims[CELL_ANIMS_MAX];
int32_t cell_anim_count;
AnimationSlot anim_slots[ANIM_SLOTS];
int32_t anim_slot_count;

uint8_t map_picture_store[MAP_PICTURE_STORE_SIZE];
uint8_t map_anim_store[MAP_ANIM_STORE_SIZE];
// Indexed by tile number: the file's tiles first, then one destroyed tile per bridge tile. The
// pointers lead into map_picture_store and go stale when the next load rewinds that store.
const uint8_t* tile_frames[MAP_TILE_FRAMES];
int32_t tile_frame_count;
// Object number n has its frame at index n - 1, because the numbers start at 1 and 0 in a cell
// stands for no picture.
const uint8_t* object_frames[MAP_OBJECT_PICTURES_MAX];
int32_t object_frame_count;
const uint8_t* map_anim_files[MAP_ANIM_FILES_MAX];
int32_t map_anim_file_count;
// Entry 0 belongs to the selection arrow and is nullptr when its picture could not be loaded;
// picture p of the file is at 1 + p.
const uint8_t* map_slot_pictures[MAP_SLOT_PICTURES_MAX];
int32_t map_slot_picture_count;

namespace {

enum {
    FLAG_NAME_COUNT = MAP_FLAG_PICTURES,
    ENTRY_NAME_SIZE = 13, // 8 characters, ".DTA" and the NUL
    OBJECT_TYPE_LETTER = 2,
};

constexpr char SLOT_ARROW_NAME[] = "SIPKA.PNM";

// ---- reading the file --------------------------------------------------------------------------

// A cursor over the file that refuses to step past its end.
struct Cursor {
    // Every step keeps at <= size, so size - at is the number of bytes left and cannot wrap below
    // zero.
    const uint8_t* data;
    uint32_t size;
    uint32_t at = 0;
    bool take(uint32_t n, const uint8_t** out) {
        // Compares with what is left instead of testing at + n, which could wrap for a huge n. At
        // 10 of 100 bytes, a request for 90 passes and moves the cursor to 100; one for 91 fails
        // and moves nothing.
        if (n > size - at) return false;
        *out = data + at;
        at += n;
        return true;
    }
    bool count(uint32_t* out) {
        const uint8_t* p;
        if (!take(4, &p)) return false;
        // Copied bytewise, since the sample names vary in length and can leave the counts after
        // them at any alignment.
        std::memcpy(out, p, 4);
        return true;
    }
    // n items of `width` bytes each; the product cannot overflow for n and width below 2^16.
    bool items(uint32_t n, uint32_t width, const uint8_t** out) {
        // Dividing first bounds the product by the file size before it is formed: of 100 bytes, 12
        // items of 8 pass and 13 fail. take() then tests against the bytes really left.
        if (n > size / (width ? width : 1)) return false;
        return take(n * width, out);
    }
};

// One name of the file as a C string.
void name_at(const uint8_t* names, uint32_t i, char out[9]) {
    // A name that fills its whole field has no NUL in the file, so the ninth byte supplies one.
    std::memcpy(out, names + MAP_NAME_LENGTH * i, MAP_NAME_LENGTH);
    out[MAP_NAME_LENGTH] = 0;
}

uint16_t word_at(const uint8_t* words, uint32_t i) {
    uint16_t w;
    std::memcpy(&w, words + 2 * i, 2);
    return w;
}

// Where each part of a checked file lies.
struct MapLayout {
    uint32_t tiles, width, height, cells;
    const uint8_t *tile_names, *cell_words;
    uint32_t objects;
    const uint8_t *object_names, *object_words;
    // The file holds a placement count only when the name count before it is above 0. Otherwise
    // the parser sets the count to 0, and the placement pointer, which may then be stale, is not
    // read by any loop. The environment and ambience sources below follow the same rule.
    uint32_t anim_names_count, anim_placement_count;
    const uint8_t *anim_names, *anim_placements;
    uint32_t slot_names_count, slot_placement_count;
    const uint8_t *slot_names, *slot_placements;
    uint32_t entry_count, start_count;
    const uint8_t *entry_cells, *start_cells;
    uint32_t env_name_count, env_source_count;
    const char* env_names;
    const uint8_t* env_sources;
    uint32_t ambience_name_count, ambience_source_count;
    const char* ambience_names;
    const uint8_t* ambience_sources;
    uint32_t reinforcement_count;
    const uint8_t* reinforcement_cells;
    uint32_t object_pictures; // the file's objects and every picture the loader adds
};

// On a character that is no hex digit *value stays untouched, so callers that ignore the result
// set it to 0 first.
bool is_hex_digit(char c, int* value) {
    if (c >= '0' && c <= '9')
        *value = c - '0';
    else if (c >= 'A' && c <= 'F')
        *value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        *value = c - 'a' + 10;
    else
        return false;
    return true;
}

// The graphics archive becomes part of a DOS path: a plain name of up to 8 letters.
bool archive_name_ok(const char* name) {
    size_t n = 0;
    for (; n < MAP_ARCHIVE_NAME_SIZE && name[n]; ++n) {
        char c = name[n];
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-';
        if (!ok) return false;
    }
    return n >= 1 && n <= ARCHIVE_NAME_MAX;
}

// Rejects the names for which fill_cells() would otherwise store a shape of 0 or a cost class of
// -1 cast to a byte.
bool tile_name_ok(const char* name) {
    if (map_tile_shape(name) == 0) return false;
    if (map_tile_cost_class(name) < 0) return false;
    // The fifth letter of a bridge tile picks its bridge_kinds entry in set_object_words() as
    // name[4] - 'A', so only A to D, entries 0 to 3, may pass.
    if (name[0] == 'M' && name[1] == 'T' && !(name[4] >= 'A' && name[4] <= 'D')) return false;
    return true;
}

// Reads the digits from the sixth character on and stops at the first other character: "SO_0_012"
// gives 12, and a name without digits there gives 0. At most three characters are left, so the
// number stays below 1000.
int special_object_kind(const char* name) {
    int kind = 0;
    for (const char* p = name + 5; p < name + MAP_NAME_LENGTH && *p >= '0' && *p <= '9'; ++p)
        kind = kind * 10 + (*p - '0');
    return kind;
}

bool is_special_object(const char* name) {
    return name[0] == 'S' && name[1] == 'O';
}
bool is_wall_piece(const char* name) {
    return name[0] == 'M' && name[1] == 'R';
}

// The object pictures the loader will have: the file's N, START, CIEL, both sides'
// flags, a destroyed picture per special object and a broken picture per wall piece
// that the file leaves without one. False when a name breaks the rules.
bool count_object_pictures(const MapLayout& m, uint32_t* total) {
    // Each wall piece is listed once under its intact name, so that its intact and its broken
    // picture count as one piece.
    char seen[MAP_WALL_PIECES_MAX][9];
    bool broken[MAP_WALL_PIECES_MAX] = {};
    uint32_t pieces = 0, specials = 0;
    for (uint32_t i = 0; i < m.objects; ++i) {
        char name[9];
        name_at(m.object_names, i, name);
        if (is_special_object(name)) {
            // The kind later indexes special_object_kinds without another test, so one outside the
            // table must be refused here.
            if (special_object_kind(name) >= special_object_count) return false;
            ++specials;
        } else if (is_wall_piece(name)) {
            int digit;
            // Four wall kinds exist: 0-3 intact, 8-B broken.
            if (!is_hex_digit(name[3], &digit) || (digit & 7) >= WALL_KIND_COUNT) return false;
            // Bit 3 of the digit says broken and the low three bits give the kind. 'A' is 10, and
            // 10 & 7 is 2, so a broken "A" piece is looked up under the name that has '2' there.
            name[3] = "0123456789ABCDEF"[digit & 7];
            uint32_t k = 0;
            while (k < pieces && std::strcmp(seen[k], name) != 0) ++k;
            if (k == pieces) {
                if (pieces == MAP_WALL_PIECES_MAX) return false;
                std::memcpy(seen[pieces++], name, 9);
            }
            if (digit >= 8) broken[k] = true;
        }
    }
    // This sum must match what load_objects() really appends, because the cells' object numbers
    // are checked against it. 20 objects with two specials and one wall piece lacking a broken
    // picture give 20 + 2 (START and CIEL) + the flags of both sides + 2 + 1. A picture added
    // there needs its share here.
    uint32_t without_broken = 0;
    for (uint32_t k = 0; k < pieces; ++k) without_broken += broken[k] ? 0 : 1;
    *total = m.objects + 2 + 2 * MAP_FLAG_PICTURES + specials + without_broken;
    return *total <= MAP_OBJECT_PICTURES_MAX;
}

// Sample names: each NUL-terminated within 12 characters.
bool take_sample_names(Cursor& c, uint32_t n, const char** first) {
    *first = reinterpret_cast<const char*>(c.data + c.at);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t len = 0;
        while (c.at + len < c.size && c.data[c.at + len] != 0) ++len;
        // Fails when the file ends before a NUL or the name is too long for its table. next_name()
        // later walks these names with strlen() and relies on this test.
        if (c.at + len >= c.size || len > MAP_SAMPLE_NAME_MAX) return false;
        c.at += len + 1;
    }
    return true;
}

// Cell numbers that pass here are later used as indexes into map_cells without a further test. An
// empty list passes.
bool cells_inside(const uint8_t* cells, uint32_t n, uint32_t map_cells_count) {
    for (uint32_t i = 0; i < n; ++i)
        if (word_at(cells, i) >= map_cells_count) return false;
    return true;
}

bool sources_ok(const uint8_t* records, uint32_t n, uint32_t names, uint32_t map_cells_count) {
    for (uint32_t i = 0; i < n; ++i) {
        MapSoundPlacement s;
        // The records lie at any alignment behind the variable-length names, so each is copied out
        // before its fields are read.
        std::memcpy(&s, records + sizeof s * i, sizeof s);
        if (s.cell >= map_cells_count || s.number >= names) return false;
    }
    return true;
}

bool parse_tiles_and_cells(Cursor& c, const MapFileHeader& h, MapLayout& m) {
    m.tiles = h.tile_count;
    m.width = h.width;
    m.height = h.height;
    // Two 16-bit sizes cannot overflow this product: 65535 * 65535 still fits in 32 bits. The
    // capacity test below can therefore trust it.
    m.cells = m.width * m.height;
    if (m.tiles > MAP_TILE_NAMES_MAX || m.width < 1 || m.height < 1 || m.cells > MAP_CELL_CAPACITY)
        return false;
    if (!c.items(m.tiles, MAP_NAME_LENGTH, &m.tile_names)) return false;
    for (uint32_t i = 0; i < m.tiles; ++i) {
        char name[9];
        name_at(m.tile_names, i, name);
        if (!tile_name_ok(name)) return false;
    }
    if (!c.items(m.cells, 2, &m.cell_words)) return false;
    for (uint32_t i = 0; i < m.cells; ++i) {
        uint16_t w = word_at(m.cell_words, i);
        // A cell word holds the tile number in its low 12 bits and the height level in the top 4:
        // 0x3005 is tile 5 at level 3.
        if ((w & 0x0FFF) >= m.tiles || (w >> 12) >= MAP_HEIGHT_LEVELS) return false;
    }
    return true;
}

bool parse_objects(Cursor& c, MapLayout& m) {
    if (!c.count(&m.objects) || m.objects > MAP_OBJECT_PICTURES_MAX) return false;
    if (!c.items(m.objects, MAP_NAME_LENGTH, &m.object_names)) return false;
    // Must come before the object words are read, since a cell may name a picture that the loader
    // adds and not only one from the file. Valid numbers run from 0, no picture, up to and
    // including this total.
    if (!count_object_pictures(m, &m.object_pictures)) return false;
    if (!c.items(m.cells, 2, &m.object_words)) return false;
    for (uint32_t i = 0; i < m.cells; ++i)
        if ((word_at(m.object_words, i) & OBJECT_PICTURE_MASK) > m.object_pictures) return false;
    return true;
}

bool parse_animations(Cursor& c, MapLayout& m) {
    // Set ahead of the reads, because the file leaves out the placement part altogether when there
    // are no names for it.
    m.anim_placement_count = m.slot_placement_count = 0;
    if (!c.count(&m.anim_names_count) || m.anim_names_count > MAP_ANIM_FILES_MAX) return false;
    if (!c.items(m.anim_names_count, MAP_NAME_LENGTH, &m.anim_names)) return false;
    if (m.anim_names_count > 0) {
        if (!c.count(&m.anim_placement_count) || m.anim_placement_count > CELL_ANIMS_MAX) return false;
        if (!c.items(m.anim_placement_count, sizeof(MapCellAnimPlacement), &m.anim_placements)) return false;
        for (uint32_t i = 0; i < m.anim_placement_count; ++i) {
            MapCellAnimPlacement p;
            std::memcpy(&p, m.anim_placements + sizeof p * i, sizeof p);
            // The animation number indexes map_anim_files when the placements are copied, and the
            // column and row must lie on the map.
            if (p.animation >= m.anim_names_count || p.col >= m.width || p.row >= m.height) return false;
        }
    }
    // Slot 0 and SIPKA.PNM are the selection arrow's.
    if (!c.count(&m.slot_names_count) || m.slot_names_count > MAP_SLOT_PICTURES_MAX - 1) return false;
    if (!c.items(m.slot_names_count, MAP_NAME_LENGTH, &m.slot_names)) return false;
    if (m.slot_names_count > 0) {
        if (!c.count(&m.slot_placement_count) || m.slot_placement_count > ANIM_SLOTS - 1) return false;
        if (!c.items(m.slot_placement_count, sizeof(MapSlotPlacement), &m.slot_placements)) return false;
        for (uint32_t i = 0; i < m.slot_placement_count; ++i) {
            MapSlotPlacement p;
            std::memcpy(&p, m.slot_placements + sizeof p * i, sizeof p);
            if (p.picture >= m.slot_names_count || p.col >= m.width || p.row >= m.height) return false;
        }
    }
    return true;
}

bool parse_lists(Cursor& c, MapLayout& m) {
    // The lists are read in the order they have in the file: entry cells, start squares,
    // environment sounds, ambience sounds, reinforcement cells. The cursor only moves forward, so
    // swapping two blocks would misread everything after them.
    if (!c.count(&m.entry_count) || m.entry_count > MAP_GROUP_ENTRY_CELLS_MAX) return false;
    if (!c.items(m.entry_count, 2, &m.entry_cells) || !cells_inside(m.entry_cells, m.entry_count, m.cells))
        return false;
    if (!c.count(&m.start_count) || m.start_count > m.cells || !c.items(m.start_count, 2, &m.start_cells))
        return false;
    if (!cells_inside(m.start_cells, m.start_count, m.cells)) return false;

    m.env_source_count = m.ambience_source_count = 0;
    if (!c.count(&m.env_name_count) || m.env_name_count > ENV_SAMPLE_NAMES_MAX) return false;
    if (!take_sample_names(c, m.env_name_count, &m.env_names)) return false;
    if (m.env_name_count > 0) {
        if (!c.count(&m.env_source_count) || m.env_source_count > SOUND_SOURCES_MAX) return false;
        if (!c.items(m.env_source_count, sizeof(MapSoundPlacement), &m.env_sources)) return false;
        if (!sources_ok(m.env_sources, m.env_source_count, m.env_name_count, m.cells)) return false;
    }
    if (!c.count(&m.ambience_name_count) || m.ambience_name_count > MAP_SOUND_NAMES_MAX) return false;
    if (!take_sample_names(c, m.ambience_name_count, &m.ambience_names)) return false;
    if (m.ambience_name_count > 0) {
        if (!c.count(&m.ambience_source_count) || m.ambience_source_count > SOUND_SOURCES_MAX) return false;
        if (!c.items(m.ambience_source_count, sizeof(MapSoundPlacement), &m.ambience_sources)) return false;
        if (!sources_ok(m.ambience_sources, m.ambience_source_count, m.ambience_name_count, m.cells))
            return false;
    }
    if (!c.count(&m.reinforcement_count) || m.reinforcement_count > MAP_REINFORCEMENT_CELLS_MAX) return false;
    if (!c.items(m.reinforcement_count, 2, &m.reinforcement_cells)) return false;
    return cells_inside(m.reinforcement_cells, m.reinforcement_count, m.cells);
}

// Every part of the file, checked before the loader writes anything.
int parse_map_file(const uint8_t* data, uint32_t size, MapFileHeader* header, MapLayout* m) {
    // Only the bytes before the width are asked for at first, so a file of another version is
    // reported as a bad version even when it is too short for this header.
    if (size < offsetof(MapFileHeader, width)) return MAP_LOAD_MALFORMED;
    if (data[offsetof(MapFileHeader, version)] != MAP_FILE_VERSION) return MAP_LOAD_BAD_VERSION;
    Cursor c{data, size};
    const uint8_t* p;
    if (!c.take(sizeof *header, &p)) return MAP_LOAD_MALFORMED;
    std::memcpy(header, p, sizeof *header);
    if (std::memchr(header->graphics_archive, 0, MAP_ARCHIVE_NAME_SIZE) == nullptr ||
        !archive_name_ok(header->graphics_archive))
        return MAP_LOAD_MALFORMED;
    // The order matters: parse_tiles_and_cells() sets the cell count, width and height that the
    // three later parsers use for their sizes and limits.
    if (!parse_tiles_and_cells(c, *header, *m) || !parse_objects(c, *m) || !parse_animations(c, *m) ||
        !parse_lists(c, *m))
        return MAP_LOAD_MALFORMED;
    return MAP_LOAD_OK;
}

// ---- pictures ----------------------------------------------------------------------------------

struct Store {
    // A store is filled from the front and gives nothing back singly; used stays within size, and
    // empty_tables() rewinds the whole store. Pictures keep their place once loaded, so plain
    // pointers to them hold until then.
    uint8_t* base;
    uint32_t size;
    uint32_t used;
};
Store picture_store, anim_store;

void entry_name(char* out, const char* name, const char* extension) {
    // Eight characters, a four-character extension and the NUL just fill the 13 bytes; anything
    // longer is cut off.
    std::snprintf(out, ENTRY_NAME_SIZE, "%s%s", name, extension);
    for (char* q = out; *q; ++q)
        if (*q >= 'a' && *q <= 'z') *q = static_cast<char>(*q - 32);
}

// Chooses the format check that load_picture() runs on the loaded bytes.
enum class Picture { MASKED, CELL_ANIMATION, SLOT_ANIMATION };

// Loads an entry of the archive into the store after the pictures before it.
// MAP_LOAD_OK with *out set, `missing` when the entry does not exist, MAP_LOAD_MALFORMED
// when it would overrun the store or fails its format's check.
int load_picture(Store& store, const char* archive, const char* entry, Picture kind, int missing,
                 const uint8_t** out) {
    // Opened anew in each call, because the arrow comes from "COMMON" and the other pictures from
    // the map's own archive.
    archive_open(archive);
    if (!archive_find_entry(entry)) return missing;
    uint8_t* at = store.base + store.used;
    // The limit is the room left in the store, so an entry cannot run into memory behind it. An
    // empty entry (n of 0) counts as malformed, like a failed load.
    int32_t n = archive_load_entry(archive, entry, at, store.size - store.used);
    if (n <= 0) return MAP_LOAD_MALFORMED;
    uint32_t used = 0;
    bool ok = kind == Picture::MASKED           ? map_check_masked_frame(at, uint32_t(n), &used)
              : kind == Picture::CELL_ANIMATION ? map_check_cell_animation(at, uint32_t(n))
                                                : picture_validate_animation(at, uint32_t(n));
    if (!ok) return MAP_LOAD_MALFORMED;
    // The store advances only after the check has passed. The bytes of a refused picture are
    // therefore overwritten by the next one, as happens when the selection arrow is damaged and
    // loading goes on.
    store.used += uint32_t(n);
    *out = at;
    return MAP_LOAD_OK;
}

int load_tile(const char* name) {
    char entry[ENTRY_NAME_SIZE];
    entry_name(entry, name, ".DTA");
    const uint8_t* frame;
    int r = load_picture(picture_store, map_graphics_archive, entry, Picture::MASKED, MAP_LOAD_NO_PICTURE,
                         &frame);
    // A frame is appended only on success and a failure ends the load, so a tile's place in the
    // table stays equal to its number.
    if (r == MAP_LOAD_OK) tile_frames[tile_frame_count++] = frame;
    return r;
}

int load_object(const char* name) {
    char entry[ENTRY_NAME_SIZE];
    entry_name(entry, name, ".DTA");
    const uint8_t* frame;
    int r = load_picture(picture_store, map_graphics_archive, entry, Picture::MASKED, MAP_LOAD_NO_PICTURE,
                         &frame);
    // Appends in call order, so load_objects() must hand out its numbers in the same order as it
    // calls this.
    if (r == MAP_LOAD_OK) object_frames[object_frame_count++] = frame;
    return r;
}

// ---- the steps ---------------------------------------------------------------------------------

MapLayout layout; // the file last read: its parts lie in the view buffer until the mission set-up

void empty_tables() {
    cell_anim_count = 0;
    map_bridge_tile_count = 0;
    map_special_object_count = 0;
    map_wall_piece_count = 0;
    // Marks both halves of every piece as absent, which is how load_objects() finds the pieces
    // that still need a broken picture.
    for (WallPiece& w : map_wall_pieces) w.intact_object = w.broken_object = WALL_PIECE_NONE;
    std::memset(map_flag_objects, 0, sizeof map_flag_objects);
    std::memset(map_flag_objects_l, 0, sizeof map_flag_objects_l);
    map_group_entry_cell_count = 0;
    map_reinforcement_cell_count = 0;
    for (AnimationSlot& s : anim_slots) {
        s.frame = SLOT_FREE;
        s.drawn = 0;
        s.flags = 0;
        s.countdown = 0;
    }
    anim_slot_count = 0;
    tile_frame_count = object_frame_count = map_anim_file_count = map_slot_picture_count = 0;
    // Rewinding the stores makes every earlier frame pointer stale, so the counts of the pointer
    // tables are zeroed in the same step.
    picture_store = {map_picture_store, MAP_PICTURE_STORE_SIZE, 0};
    anim_store = {map_anim_store, MAP_ANIM_STORE_SIZE, 0};
    env_sound_source_count = ambience_source_count = map_sound_name_count = map_env_sample_name_count = 0;
}

void fill_cells(const MapLayout& m) {
    for (uint32_t i = 0; i < m.cells; ++i) {
        uint16_t w = word_at(m.cell_words, i);
        char name[9];
        name_at(m.tile_names, w & 0x0FFF, name);
        // Resets the whole cell before other steps touch it. set_object_words() and place_lists()
        // only add bits to cell_flags, so running this after them would wipe their work. The
        // object and its strength wait for set_object_words(), which needs the tables of named
        // objects.
        MapCell& c = map_cells[i];
        c.tile = w & 0x0FFF;
        c.height = uint8_t(HEIGHT_BASE + (w >> 12));
        c.shape = uint8_t(map_tile_shape(name));
        c.cost_class = uint8_t(map_tile_cost_class(name));
        c.view_offset = 0;
        c.object = 0;
        c.object_strength = 0;
        c.ground_unit = c.air_unit = 0;
        c.marks = 0;
        c.cell_flags = 0;
        c.target_flags = 0;
        c.seen_player = c.seen_player_units = c.seen_enemy = 0;
        c.seen_player_pending = 0;
    }
}

// Loads the file's tiles first so that each frame index equals the file's tile number, then
// appends the destroyed bridge tiles. With 40 tiles of which two are bridge tiles, the destroyed
// ones become tiles 40 and 41.
int load_tiles(const MapLayout& m) {
    for (uint32_t i = 0; i < m.tiles; ++i) {
        char name[9];
        name_at(m.tile_names, i, name);
        if (name[0] == 'M' && name[1] == 'T') {
            BridgeTile& b = map_bridge_tiles[map_bridge_tile_count++];
            std::memcpy(b.name, name, sizeof b.name);
            b.intact_tile = uint16_t(i);
        }
        if (int r = load_tile(name)) return r;
    }
    for (int32_t i = 0; i < map_bridge_tile_count; ++i) {
        char name[9];
        std::memcpy(name, map_bridge_tiles[i].name, sizeof name);
        name[3] = char(name[3] | 2); // "A" becomes "C"; a "C" is its own variant
        // Taken before load_tile() raises the count, so it is the index at which the destroyed
        // frame will land.
        map_bridge_tiles[i].destroyed_tile = uint16_t(tile_frame_count);
        if (int r = load_tile(name)) return r;
    }
    return MAP_LOAD_OK;
}

// Enters a special object or a wall piece in its table under the object number given; other names
// are ignored. Specials get one entry each, while the two pictures of a wall piece share one
// entry.
void add_named_object(const char* name, uint16_t number) {
    if (is_special_object(name)) {
        MapSpecialObject& s = map_special_objects[map_special_object_count++];
        std::memcpy(s.name, name, sizeof s.name);
        s.intact_object = number;
        s.kind = uint16_t(special_object_kind(name));
    } else if (is_wall_piece(name)) {
        int digit = 0;
        // The result can be ignored, because count_object_pictures() has already refused wall
        // names without a hex digit here.
        is_hex_digit(name[3], &digit);
        char intact[9];
        std::memcpy(intact, name, sizeof intact);
        // '9' has the low bits 1, so a piece with '9' is filed under the name with '1' and its
        // number goes to broken_object. The file may list the broken picture before the intact
        // one, as either creates the entry.
        intact[3] = "0123456789ABCDEF"[digit & 7];
        int32_t k = 0;
        while (k < map_wall_piece_count && std::strcmp(map_wall_pieces[k].name, intact) != 0) ++k;
        if (k == map_wall_piece_count) std::memcpy(map_wall_pieces[map_wall_piece_count++].name, intact, 9);
        (digit >= 8 ? map_wall_pieces[k].broken_object : map_wall_pieces[k].intact_object) = number;
    }
}

// "FLA_0000" to "FLA_0009", then two of each of "FLB" to "FLM"; the second letter names the side.
void flag_name(char* out, int i, char side) {
    // For i of 13 and side 'K', (13 - 10) / 2 is 1, giving the letter 'C', and (13 - 10) % 2 gives
    // the digit '1': "FKC_0001".
    char letter = i < 10 ? 'A' : char('B' + (i - 10) / 2);
    char digit = char('0' + (i < 10 ? i : (i - 10) % 2));
    const char name[9] = {'F', side, letter, '_', '0', '0', '0', digit, 0};
    std::memcpy(out, name, sizeof name);
}

// Gives out object numbers and loads the pictures in step: the file's objects from 1, then START,
// CIEL, the K flags, the L flags, destroyed specials and missing broken wall pieces. Every next++
// must be paired with one load_object(), or all later numbers would point at the wrong frame.
int load_objects(const MapLayout& m) {
    for (uint32_t i = 0; i < m.objects; ++i) {
        char name[9];
        name_at(m.object_names, i, name);
        add_named_object(name, uint16_t(i + 1));
        if (int r = load_object(name)) return r;
    }
    uint32_t next = m.objects + 1;
    map_flag_objects[MAP_FLAG_START] = next++;
    if (int r = load_object("START")) return r;
    map_flag_objects[MAP_FLAG_TARGET] = next++;
    if (int r = load_object("CIEL")) return r;
    for (char side : {'K', 'L'}) {
        for (int i = 0; i < FLAG_NAME_COUNT; ++i) {
            char name[9];
            flag_name(name, i, side);
            (side == 'K' ? map_flag_objects[i] : map_flag_objects_l[i]) = next++;
            if (int r = load_object(name)) return r;
        }
    }
    for (int32_t i = 0; i < map_special_object_count; ++i) {
        char name[9];
        std::memcpy(name, map_special_objects[i].name, sizeof name);
        // The fourth character tells the states apart: the destroyed picture has the special
        // object's own name with '1' in that place.
        name[3] = '1';
        map_special_objects[i].destroyed_object = uint16_t(next++);
        if (int r = load_object(name)) return r;
    }
    for (int32_t i = 0; i < map_wall_piece_count; ++i) {
        WallPiece& w = map_wall_pieces[i];
        // A broken picture from the file already has its number and frame; loading it again would
        // also exceed the total counted beforehand.
        if (w.broken_object != WALL_PIECE_NONE) continue;
        char name[9];
        std::memcpy(name, w.name, sizeof name);
        int digit = 0;
        is_hex_digit(name[3], &digit);
        // The stored name is the intact one, so the digit is the kind and adding 8 gives its
        // broken form: '2' becomes 'A'.
        name[3] = "0123456789ABCDEF"[digit + 8];
        w.broken_object = uint16_t(next++);
        if (int r = load_object(name)) return r;
    }
    return MAP_LOAD_OK;
}

// Gives each cell its object word and the strength of what stands there. It needs the bridge table
// from load_tiles() and the special and wall tables from load_objects(). A cell whose object
// matches no table entry keeps the strength 0 set by fill_cells().
void set_object_words(const MapLayout& m) {
    for (uint32_t i = 0; i < m.cells; ++i) {
        MapCell& c = map_cells[i];
        uint16_t w = word_at(m.object_words, i);
        c.object = w;
        uint16_t number = w & OBJECT_PICTURE_MASK;
        uint16_t cls = w & OBJECT_CLASS_MASK;
        if (cls == OBJECT_MAP_SPECIAL) {
            // The file's class for special objects is replaced by the one used in battle; the
            // picture number is kept.
            c.object = uint16_t(number | OBJECT_SPECIAL);
            for (int32_t k = 0; k < map_special_object_count; ++k) {
                if (map_special_objects[k].intact_object != number) continue;
                c.object_strength = special_object_kinds[map_special_objects[k].kind].durability;
                c.cell_flags |= CELL_ATTACKABLE;
                break;
            }
        } else if (cls == OBJECT_BRIDGE) {
            for (int32_t k = 0; k < map_bridge_tile_count; ++k) {
                // A bridge is recognised by the tile of its cell and not by its object number. The
                // letter then selects the durability: a name with 'C' in fifth place reads
                // bridge_kinds[2].
                if (map_bridge_tiles[k].intact_tile != c.tile) continue;
                c.object_strength = bridge_kinds[map_bridge_tiles[k].name[4] - 'A'].durability;
                break;
            }
        } else if (cls >= OBJECT_WALL_FIRST) {
            for (int32_t k = 0; k < map_wall_piece_count; ++k) {
                const WallPiece& piece = map_wall_pieces[k];
                int kind = 0;
                is_hex_digit(piece.name[3], &kind);
                // An intact piece gets the full durability and a broken one half of it less a
                // random draw: durability 100 and a draw of 7 give 43. Each matched broken cell
                // takes one draw from the random sequence, so the order of the cells affects the
                // outcome.
                int32_t durability = wall_kinds[kind].durability;
                if (piece.intact_object == number)
                    c.object_strength = uint8_t(durability);
                else if (piece.broken_object == number)
                    c.object_strength = uint8_t(durability / 2 - int32_t(rng_below(20)));
                else
                    continue;
                if (kind == 1) c.cell_flags |= CELL_WALL_KIND_1;
                break;
            }
        }
    }
}

int load_cell_animations(const MapLayout& m) {
    for (uint32_t i = 0; i < m.anim_names_count; ++i) {
        char name[9], entry[ENTRY_NAME_SIZE];
        name_at(m.anim_names, i, name);
        entry_name(entry, name, ".ANM");
        const uint8_t* anim;
        int r = load_picture(anim_store, map_graphics_archive, entry, Picture::CELL_ANIMATION,
                             MAP_LOAD_NO_ANIMATION, &anim);
        if (r) return r;
        map_anim_files[map_anim_file_count++] = anim;
    }
    for (uint32_t i = 0; i < m.anim_placement_count; ++i) {
        MapCellAnimPlacement p;
        std::memcpy(&p, m.anim_placements + sizeof p * i, sizeof p);
        CellAnimation& a = cell_anims[cell_anim_count++];
        // The + 1 skips the leading frame count, because the frame offsets in the file are counted
        // from the byte after it, as in map_check_cell_animation().
        a = CellAnimation{
            p.frame, p.frame_count, p.delay, 0, p.col, p.row, 0, 0, map_anim_files[p.animation] + 1};
    }
    return MAP_LOAD_OK;
}

// Slot 0: the selection arrow, never shown without its picture.
void load_selection_arrow() {
    AnimationSlot& s = anim_slots[0];
    // The slot is first set up as having no picture and no frames; that state stays if the load
    // below fails, which does not stop the map from loading.
    s.frame = 0;
    s.delay = 0;
    s.frame_count = 0;
    s.picture = nullptr;
    const uint8_t* arrow = nullptr;
    if (load_picture(anim_store, "COMMON", SLOT_ARROW_NAME, Picture::SLOT_ANIMATION, MAP_LOAD_NO_SLOT_PICTURE,
                     &arrow) != MAP_LOAD_OK) {
        log_errorf("Map: %s is missing or damaged; no selection arrow", SLOT_ARROW_NAME);
        arrow = nullptr;
    }
    // Stored even when it is nullptr, since entry 0 must be taken for the file's pictures to start
    // at 1.
    map_slot_pictures[map_slot_picture_count++] = arrow;
    if (arrow) {
        // The first byte of the picture is its frame count.
        s.frame_count = arrow[0];
        s.picture = arrow;
    }
}

int load_slot_animations(const MapLayout& m) {
    // Must run before the file's pictures are loaded, because it claims entry 0 of
    // map_slot_pictures and slot 0 of anim_slots.
    load_selection_arrow();
    for (uint32_t i = 0; i < m.slot_names_count; ++i) {
        char name[9], entry[ENTRY_NAME_SIZE];
        name_at(m.slot_names, i, name);
        entry_name(entry, name, ".PNM");
        const uint8_t* picture;
        int r = load_picture(anim_store, map_graphics_archive, entry, Picture::SLOT_ANIMATION,
                             MAP_LOAD_NO_SLOT_PICTURE, &picture);
        if (r) return r;
        map_slot_pictures[map_slot_picture_count++] = picture;
    }
    for (uint32_t i = 0; i < m.slot_placement_count; ++i) {
        MapSlotPlacement p;
        std::memcpy(&p, m.slot_placements + sizeof p * i, sizeof p);
        AnimationSlot& s = anim_slots[1 + i];
        s.frame = p.frame;
        s.frame_count = p.frame_count;
        s.delay = p.delay;
        // Cells are numbered row by row: on a map 40 wide, row 3 and column 5 give cell 125.
        s.cell = uint16_t(p.row * m.width + p.col);
        s.picture = map_slot_pictures[1 + p.picture];
        // Turns the shift into one distance in the view: with a pitch of 640, dy of 2 and dx of 5
        // give 1285. It is worked out once here, so view_geometry must be set before the map
        // loads. The product is formed in 64 bits to keep it from overflowing.
        s.offset = int32_t(int64_t(p.dy) * int32_t(view_geometry.view_pitch) + p.dx);
        s.drawn = 0;
    }
    // Includes the arrow's slot, so it is 1 for a map without slot animations.
    anim_slot_count = 1 + int32_t(m.slot_placement_count);
    return MAP_LOAD_OK;
}

void place_lists(const MapLayout& m) {
    // Copied out of the file's buffer, because map_finish_load() clears that buffer. The start
    // squares need no table of their own and live on as a flag in their cells.
    for (uint32_t i = 0; i < m.entry_count; ++i) map_group_entry_cells[i] = word_at(m.entry_cells, i);
    map_group_entry_cell_count = int32_t(m.entry_count);
    for (uint32_t i = 0; i < m.start_count; ++i)
        map_cells[word_at(m.start_cells, i)].cell_flags |= CELL_START_SQUARE;
}

const char* next_name(const char* p) {
    return p + std::strlen(p) + 1;
}

void load_sounds(const MapLayout& m) {
    sound_init_distances(int32_t(view_geometry.view_width), int32_t(view_geometry.view_height),
                         int32_t(m.width));
    const char* name = m.env_names;
    // The names follow each other without a table of offsets, so name moves on in step with i; a
    // source's number is the index of its name in this order.
    for (uint32_t i = 0; i < m.env_name_count; ++i, name = next_name(name)) {
        std::snprintf(map_env_sample_names[i], sizeof map_env_sample_names[i], "%s", name);
        sound_load_env_sample(name);
    }
    map_env_sample_name_count = int32_t(m.env_name_count);
    for (uint32_t i = 0; i < m.env_source_count; ++i) {
        MapSoundPlacement s;
        std::memcpy(&s, m.env_sources + sizeof s * i, sizeof s);
        env_sound_sources[i] = SoundSource{s.cell, s.number, 0};
    }
    env_sound_source_count = int32_t(m.env_source_count);
    name = m.ambience_names;
    for (uint32_t i = 0; i < m.ambience_name_count; ++i, name = next_name(name))
        std::snprintf(map_sound_names[i], sizeof map_sound_names[i], "%s", name);
    map_sound_name_count = int32_t(m.ambience_name_count);
    for (uint32_t i = 0; i < m.ambience_source_count; ++i) {
        MapSoundPlacement s;
        std::memcpy(&s, m.ambience_sources + sizeof s * i, sizeof s);
        ambience_sources[i] = SoundSource{s.cell, s.number, 0};
    }
    ambience_source_count = int32_t(m.ambience_source_count);
}

void place_reinforcement_cells(const MapLayout& m) {
    // The count was checked against the table's size and each cell against the map while parsing,
    // so this is a plain copy.
    for (uint32_t i = 0; i < m.reinforcement_count; ++i)
        map_reinforcement_cells[i] = word_at(m.reinforcement_cells, i);
    map_reinforcement_cell_count = int32_t(m.reinforcement_count);
}

void mark_explored_before(const MapLayout& m) {
    // Runs over the file's full cell count, including a last row that map_finish_load() is about
    // to drop from map_height.
    for (uint32_t i = 0; i < m.cells && i < MAP_CELL_CAPACITY; ++i) {
        MapCell& c = map_cells[i];
        if (!(c.cell_flags & CELL_LOAD_EXPLORED)) continue;
        // The flag is moved, not copied: its bit in cell_flags is cleared and the knowledge stays
        // in marks.
        c.cell_flags &= uint8_t(~CELL_LOAD_EXPLORED);
        c.marks |= CELL_EXPLORED_BEFORE;
    }
}

// Pictures and the map's own tables; a failure leaves nothing behind that looks loaded.
int load_map_contents(const MapLayout& m) {
    // Each step runs only when those before it returned 0. set_object_words() stands after the
    // tiles and objects because it looks up the tables that they fill.
    int r = load_tiles(m);
    if (!r) r = load_objects(m);
    if (!r) {
        set_object_words(m);
        r = load_cell_animations(m);
    }
    if (!r) r = load_slot_animations(m);
    if (r == MAP_LOAD_MALFORMED) empty_tables();
    return r;
}

} // namespace

// Reads a map from "COMMON" into work_buffer, checks it whole and only then replaces the current
// map. The parsed layout points into work_buffer, so that buffer must stay untouched until this
// returns. map_finish_load() completes the load afterwards.
int map_read_file(const char* map_name) {
    cell_anim_count = 0;
    archive_open("COMMON");
    char entry[ARCHIVE_ENTRY_NAME_MAX + 1];
    entry_name(entry, map_name, "");
    if (!archive_find_entry(entry)) return MAP_LOAD_NO_FILE;
    int32_t size = archive_load_common(entry, work_buffer, WORK_BUFFER_SIZE);
    if (size < 0) return MAP_LOAD_MALFORMED; // larger than the view buffer
    MapFileHeader header;
    // A refusal here leaves the tables, cells and stores of the map before as they were, apart
    // from the cell animation count zeroed at the top and the shared layout.
    if (int r = parse_map_file(work_buffer, uint32_t(size), &header, &layout)) return r;
    const MapLayout& m = layout;

    empty_tables();
    map_width = int32_t(m.width);
    map_height = map_file_height = int32_t(m.height);
    map_row_stride = map_width * MAP_CELL_SIZE;
    std::memcpy(map_graphics_archive, header.graphics_archive, MAP_ARCHIVE_NAME_SIZE);
    fill_cells(m);
    if (int r = load_map_contents(m)) return r;
    // These steps cannot fail, as parsing has checked their counts and cell numbers, so they come
    // after the last step that can still return an error.
    place_lists(m);
    load_sounds(m);
    place_reinforcement_cells(m);
    return MAP_LOAD_OK;
}

void map_finish_load() {
    // Relies on the cell count in layout from the last map_read_file(); the layout's pointers are
    // of no use once the buffer is cleared below.
    mark_explored_before(layout);
    std::memset(work_buffer, 0, WORK_BUFFER_SIZE);
    if (map_height & 1) --map_height; // a map with an odd number of rows loses its last row
}

void map_read_size(const char* map_name, int32_t* width, int32_t* height) {
    char entry[ARCHIVE_ENTRY_NAME_MAX + 1];
    entry_name(entry, map_name, "");
    archive_open("COMMON");
    int handle = archive_seek_entry("COMMON", entry);
    const FsEntry* e = archive_find_entry(entry);
    // On any failure *width and *height stay as they were, so the caller must give them values
    // beforehand. The size test makes sure that the entry reaches up to the archive name, which
    // covers both fields read below.
    if (handle < 0 || !e || e->size < offsetof(MapFileHeader, graphics_archive)) return;
    // Only the header: the campaign reads a map's size between battles, into no buffer of the battle's.
    uint8_t head[offsetof(MapFileHeader, graphics_archive)];
    if (sys_read_handle(handle, head, sizeof head) != int(sizeof head)) return;
    uint16_t w, h;
    std::memcpy(&w, head + offsetof(MapFileHeader, width), 2);
    std::memcpy(&h, head + offsetof(MapFileHeader, height), 2);
    *width = w;
    *height = h;
}

// MAP_LOAD_MALFORMED has no text of its own and gets the default one, as does any other value not
// listed.
const char* map_load_error_text(int result) {
    switch (result) {
    case MAP_LOAD_NO_FILE: return "-> Cannot find file with map data.\n";
    case MAP_LOAD_NO_PICTURE: return "-> Cannot find file with cell graphics.\n";
    case MAP_LOAD_BAD_VERSION: return "-> Bad version of map file.\n";
    case MAP_LOAD_NO_ANIMATION: return "-> Cannot find file with animation.\n";
    case MAP_LOAD_NO_SLOT_PICTURE: return "-> Cannot find file with panimation.\n";
    default: return "-> Generating map - unknown error.\n";
    }
}

int map_tile_shape(const char* name) {
    char c = name[2];
    // 'A' is 0x41, so the letters count from 1: 'C' gives shape 3. That leaves 0 free to mean that
    // the name has no valid shape.
    return c >= 'A' && c <= 'A' + MAP_SHAPE_COUNT - 1 ? c - 0x40 : 0;
}

int map_tile_cost_class(const char* name) {
    // Only names that begin with "CG" carry a class, in their fourth character: '2' there gives
    // class 2. All other tiles have class 1, and -1 reports a CG name with a bad digit.
    if (!(name[0] == 'C' && name[1] == 'G')) return 1;
    char c = name[3];
    return c >= '0' && c <= '3' ? c - '0' : -1;
}

// Walks the rows of a frame the way a drawing routine has to, so that no row leads outside the
// data. Bytes left over after the last row are accepted; *used tells how many belong to the frame
// and is set only on success. A frame with no rows is just its header.
bool map_check_masked_frame(const uint8_t* data, uint32_t size, uint32_t* used) {
    if (size < sizeof(MaskedRunFrame)) return false;
    MaskedRunFrame h;
    std::memcpy(&h, data, sizeof h);
    uint32_t at = sizeof h;
    for (uint32_t r = 0; r < h.rows; ++r) {
        // at never exceeds size, so the subtraction cannot wrap; the same holds for the test after
        // the row's head.
        if (size - at < 4) return false;
        uint16_t skip;
        std::memcpy(&skip, data + at, 2);
        uint32_t opaque = data[at + 2], masked = data[at + 3];
        // A row head is a 2-byte skip and two counts. An opaque group takes 4 bytes and a masked
        // one 8, yet both cover 4 pixels: 3 opaque and 2 masked groups take 28 bytes and cover 20
        // pixels after the skip.
        uint32_t bytes = 4 * opaque + 8 * masked;
        if (skip + 4 * (opaque + masked) > MASKED_ROW_WIDTH_MAX) return false;
        at += 4;
        if (size - at < bytes) return false;
        at += bytes;
    }
    *used = at;
    return true;
}

bool map_check_cell_animation(const uint8_t* data, uint32_t size) {
    if (size < 1) return false;
    uint32_t frames = data[0];
    // The file starts with one count byte and a 4-byte offset per frame, so 3 frames need at least
    // 13 bytes. Zero frames are refused.
    if (frames == 0 || 1 + 4ull * frames > size) return false;
    for (uint32_t i = 0; i < frames; ++i) {
        uint32_t off, used;
        std::memcpy(&off, data + 1 + 4 * i, 4);
        // Offsets count from the byte after the frame count. This test comes first so that size -
        // 1 - off below stays above zero.
        if (off >= size - 1) return false;
        if (!map_check_masked_frame(data + 1 + off, size - 1 - off, &used)) return false;
    }
    return true;
}

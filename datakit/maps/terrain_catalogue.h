// The terrain-set catalogue: every picture a battle map of one terrain set can name,
// with what the map tool and the loader need of it (names, object classes, kinds,
// cost classes) and the size and colour its picture is drawn in. The format is
// described in docs/battle-maps.md.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace terrain {

// Bad input of a catalogue or a map source, naming where it is.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum {
    SHAPES = 13,
    LEVEL_MAX = 4,
    LEVEL_ROWS = 18, // pixel rows per height level
    CELL_WIDTH = 80,
    CELL_HEIGHT = 48, // a flat tile's rows
};

// Rise of the N, E, S and W corners over the cell's level, for shapes 1-13. The
// level is the cell's lowest corner and every corner lies at it or one level above
// (18 rows higher on screen), as the view's tile tables draw them: flat, four edge
// ramps, and four pairs that tilt toward one corner, one shape of a pair raising
// that corner, the other lowering the opposite one. The sight test models each pair
// by one plane through the same tilt.
struct CornerRise {
    int n, e, s, w;
};
const CornerRise& shape_corners(int shape);
// The shape (1-13) and level of a cell from its corner heights; false when no shape has them.
bool shape_from_corners(int n, int e, int s, int w, int* shape, int* level);

// Colours are names of the war map's palette (datakit/gfx/warmap_palette.txt): a
// ramp that a picture shades along, or one named colour. A model or texture names
// how the picture is drawn.
struct Terrain {
    char letter; // in map sources; upper-cased in the tile names
    int cost;    // movement cost class 0-3
    std::string ramp, texture;
    std::string name;
};
struct Object {
    std::string name;
    uint16_t object_class; // bits 11-15 of the object word; bit 15 set: tall
    std::string model;     // OBJECT_MODELS
    int width, height;     // pixels the picture spans and rises above the cell
    std::string ramp, second;
};
struct Special { // a special object: intact and destroyed picture
    char look;
    int kind; // into SPECOBJ.DEF
    int width, height;
    std::string model, ramp; // SPECIAL_MODELS
    std::string name;
};
struct Wall { // six orientations, intact and broken, of one wall kind
    int kind; // into MURY.DEF
    int height;
    std::string ramp, model; // WALL_MODELS
};
struct Bridge {              // deck tiles along NE (U) and along SE (V), intact and destroyed
    int kind;                // into MOSTY.DEF
    std::string ramp, model; // BRIDGE_MODELS
};
struct Animation { // a .ANM cell animation or a .PNM free animation
    std::string name;
    int frames;
    std::string ramp;
    std::string kind; // ripple, flame (cells); smoke, banner (free)
};

extern const char* const TEXTURES[7];
extern const char* const OBJECT_MODELS[10];
extern const char* const SPECIAL_MODELS[8];
extern const char* const WALL_MODELS[4];
extern const char* const BRIDGE_MODELS[4];

struct Catalogue {
    std::string palette; // the palette file, resolved beside the catalogue
    std::string archive;
    std::vector<Terrain> terrains;
    std::vector<Object> objects;
    std::vector<Special> specials;
    std::vector<Wall> walls;
    std::vector<Bridge> bridges;
    std::vector<Animation> cell_anims, free_anims;
    std::string water_ramp;
    std::string start_colour, target_colour;
    std::string flag_ramps[2]; // the first side (K), the second (L)
    int arrow_frames = 0;
    std::string arrow_colour;

    const Terrain* terrain(char letter) const;
    const Object* object(const std::string& name) const;
    const Special* special(char look, int kind) const;
    const Wall* wall(int kind) const;
    const Bridge* bridge(int kind) const;
    const Animation* cell_anim(const std::string& name) const;
    const Animation* free_anim(const std::string& name) const;
};

// Reads and checks a catalogue; throws terrain::Error naming the line.
Catalogue read_catalogue(const std::string& path);

// Names as the loader reads them.
std::string tile_name(const Terrain& t, int shape);                 // "CG" shape cost letter
std::string bridge_tile_name(int kind, char along, bool destroyed); // "MTA" A|C kind U|V
std::string wall_name(char orientation, int kind, bool broken);     // "MR" A-F digit
std::string special_name(char look, int kind, bool destroyed);      // "SO" look 0|1 "_" kind
uint16_t wall_class(char orientation);                              // A-F: 0xA000-0xF000
std::string flag_name(int index, char side);                        // 34 per side

} // namespace terrain

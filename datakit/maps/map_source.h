// Battle map sources: the readable text a map is authored in, resolved into its
// layers (corner heights, terrain, objects, bridges and the lists), written as the
// game's .DTA map file, and printed back as canonical layers. docs/battle-maps.md
// describes the format.
#pragma once
#include "datakit/maps/terrain_catalogue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mapsrc {

enum : uint16_t {
    CLASS_WATER = 0x6000, // impassable but to class bit 3: rivers and wrecked bridges
    CLASS_BRIDGE = 0x7000,
    CLASS_FILE_SPECIAL = 0x5000,
    CLASS_SPECIAL = 0x8000, // what the loader makes of a special object
};

struct CellObject {
    uint16_t object_class = 0; // 0 none
    std::string picture;       // the picture's name, empty for none
};
struct Placement {
    std::string name;
    int cell, frame, count, delay;
    int dy = 0, dx = 0; // free animations only
};
struct Sound {
    std::string name;
    int cell;
};

struct MapLayers {
    std::string name;
    int width = 0, height = 0;
    std::string terrain_set;
    std::vector<int> corners;  // (height + 2) rows of (width + 1); -1 for the two corners no cell has
    std::vector<char> terrain; // a terrain letter per cell, '=' on a bridge
    std::vector<CellObject> objects;
    std::vector<std::string> bridge_tiles; // the intact bridge tile of a cell, or empty
    std::vector<Placement> cell_anims, free_anims;
    std::vector<int> entry, start, reinforcement;
    std::vector<Sound> env, ambience;

    int corner_index(int row, int col) const { return row * (width + 1) + col; }
};

// The corner rows and columns of a cell's N, E, S and W corners.
void cell_corners(int width, int cell, int out[4]);

// Parses and resolves a source; throws terrain::Error naming the line or the cell.
MapLayers read_source(const std::string& text, const std::string& where, const terrain::Catalogue& cat);
// The .DTA bytes of resolved layers (the cells' tiles follow from their corners).
std::string encode_map(const MapLayers& m, const terrain::Catalogue& cat);
// The canonical text of the layers: what "map dump" prints for the built file.
std::string print_layers(const MapLayers& m);

// The shape and level of every cell from its corners.
struct CellGround {
    int shape, level;
};
CellGround cell_ground(const MapLayers& m, int cell);

} // namespace mapsrc

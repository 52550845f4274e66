// The war map's palette as the data kit defines it (datakit/gfx/warmap_palette.txt):
// named ramps and colours that the terrain and unit pictures are drawn in, the four
// palette files that each hold only their own range, the six shade tables and the
// overview colours computed from the whole palette.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace kit {

struct Ramp {
    int first = 0;
    int count = 0;
    // Index of a brightness 0..1 within the ramp (0 the darkest).
    int at(double brightness) const;
};

struct WarPalette {
    std::array<uint8_t, 768> rgb{}; // 8-bit colours, the whole 256 entries
    std::array<bool, 256> defined{};
    std::map<std::string, Ramp> ramps;
    std::map<std::string, int> colours;

    const Ramp& ramp(const std::string& name) const;
    int colour(const std::string& name) const;
};

WarPalette war_palette_read(const std::string& path);

// The bytes of a palette file that holds colours first .. first + count - 1.
std::string war_palette_file(const WarPalette& p, int first, int count);

// The shade tables, by file name (DARKPAL.PAL ... DARKER.PAL): 256 bytes each,
// colour 0 kept (transparent in the pictures they shade), no cycling colour and no
// shadow marker as a result.
std::map<std::string, std::string> war_palette_shade_tables(const WarPalette& p);

// MAPCOLOR.COL: the overview map's 11 colours.
std::string war_palette_map_colours(const WarPalette& p);

} // namespace kit

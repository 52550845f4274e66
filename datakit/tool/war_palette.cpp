/*
 * Turns a text definition of named ramps and single colours into a 256-entry RGB table, then
 * derives the palette's other files from it. Reading throws Error on the first fault and hands
 * back a palette only when all 256 entries are defined. The shade tables pass each entry through a
 * colour formula and search the same palette for the closest permitted entry, so changing one
 * colour can shift results in all of them.
 */
#include "datakit/tool/war_palette.h"

#include "datakit/tool/kit.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace kit {

namespace {

enum {
    CYCLE_FIRST = 240,
    CYCLE_LAST = 249,
    SHADOW_MARKER = 0xFD, // unit sprites' shadow pixel: never produced by a shade
};

struct Rgb {
    double r, g, b;
};

Rgb colour_of(const WarPalette& p, int i) {
    return {double(p.rgb[size_t(i) * 3]), double(p.rgb[size_t(i) * 3 + 1]), double(p.rgb[size_t(i) * 3 + 2])};
}

double luminance(const Rgb& c) {
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

// The palette entry nearest to a colour, among those a shade may produce.
int nearest(const WarPalette& p, const Rgb& want) {
    int best = 1;
    double best_d = 1e30;
    for (int i = 1; i < 256; ++i) {
        if (!p.defined[size_t(i)] || (i >= CYCLE_FIRST && i <= CYCLE_LAST) || i == SHADOW_MARKER) continue;
        Rgb c = colour_of(p, i);
        double dr = c.r - want.r, dg = c.g - want.g, db = c.b - want.b;
        // Squared distance weighted by channel, without a root since only the order matters: an
        // error of 10 costs 200 in red, 400 in green and 300 in blue. On a tie the lower index
        // stays.
        double d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

double clamp255(double v) {
    return std::clamp(v, 0.0, 255.0);
}

Rgb scaled(const Rgb& c, double f) {
    return {c.r * f, c.g * f, c.b * f};
}

// A tint toward a hue: the colour's brightness carried by the tint colour.
Rgb tinted(const Rgb& c, const Rgb& tint, double keep, double strength) {
    // White under the tint {255, 40, 30} with keep 0.35 and strength 0.9 has l = 1 and gives about
    // (255, 125, 116), red being clamped from 318.75. Black stays black.
    double l = luminance(c) / 255.0;
    return {clamp255(c.r * keep + tint.r * l * strength), clamp255(c.g * keep + tint.g * l * strength),
            clamp255(c.b * keep + tint.b * l * strength)};
}

// Byte 0 keeps the zero from the fill, since the loop starts at 1. The parameter is a plain
// function pointer, so lambdas passed in cannot capture anything.
std::string table(const WarPalette& p, Rgb (*shade)(const Rgb&)) {
    std::string t(256, '\0');
    for (int i = 1; i < 256; ++i) t[size_t(i)] = char(nearest(p, shade(colour_of(p, i))));
    return t;
}

} // namespace

// Splits 0 to 1 into count equal steps. With first 16 and count 8, 0.5 gives 20; 1.0 would give
// step 8, so the cap brings it back to 7 and index 23. Needs a count of at least 1, as
// war_palette_read demands.
int Ramp::at(double brightness) const {
    int i = int(std::floor(std::clamp(brightness, 0.0, 1.0) * count));
    return first + std::min(i, count - 1);
}

const Ramp& WarPalette::ramp(const std::string& name) const {
    auto it = ramps.find(name);
    if (it == ramps.end()) throw Error("the war-map palette has no ramp '" + name + "'");
    return it->second;
}

int WarPalette::colour(const std::string& name) const {
    auto it = colours.find(name);
    if (it == colours.end()) throw Error("the war-map palette has no colour '" + name + "'");
    return it->second;
}

WarPalette war_palette_read(const std::string& path) {
    WarPalette p;
    int n = 0;
    // Always throws, so the code after a failed check is not reached.
    auto fail = [&](const std::string& why) { throw Error(path + ":" + std::to_string(n) + ": " + why); };
    // Refusing a second definition keeps ramps and single colours from overlapping.
    auto set = [&](int i, double r, double g, double b) {
        if (i < 0 || i > 255) fail("index outside 0-255");
        if (p.defined[size_t(i)]) fail("colour " + std::to_string(i) + " is defined twice");
        p.defined[size_t(i)] = true;
        p.rgb[size_t(i) * 3] = uint8_t(std::lround(clamp255(r)));
        p.rgb[size_t(i) * 3 + 1] = uint8_t(std::lround(clamp255(g)));
        p.rgb[size_t(i) * 3 + 2] = uint8_t(std::lround(clamp255(b)));
    };
    for (SourceLine& l : source_lines(read_file(path))) {
        n = l.number;
        const std::string& what = l.key;
        std::istringstream& ls = l.rest;
        std::string name;
        if (!(ls >> name)) fail("a name is missing");
        if (p.ramps.count(name) || p.colours.count(name)) fail("'" + name + "' is named twice");
        if (what == "ramp") {
            int first, count;
            double r0, g0, b0, r1, g1, b1;
            if (!(ls >> first >> count >> r0 >> g0 >> b0 >> r1 >> g1 >> b1) || count < 1)
                fail("a ramp is: ramp NAME FIRST COUNT R0 G0 B0 R1 G1 B1");
            for (int k = 0; k < count; ++k) {
                // Both end colours are hit exactly: red from 0 to 200 over 5 entries gives 0, 50,
                // 100, 150, 200. A ramp of one entry takes the first colour and avoids dividing by
                // zero.
                double t = count > 1 ? double(k) / (count - 1) : 0.0;
                set(first + k, r0 + (r1 - r0) * t, g0 + (g1 - g0) * t, b0 + (b1 - b0) * t);
            }
            p.ramps[name] = Ramp{first, count};
        } else if (what == "colour") {
            int i;
            double r, g, b;
            if (!(ls >> i >> r >> g >> b)) fail("a colour is: colour NAME INDEX R G B");
            set(i, r, g, b);
            p.colours[name] = i;
        } else {
            fail("unknown line '" + what + "'");
        }
    }
    for (int i = 0; i < 256; ++i)
        if (!p.defined[size_t(i)]) throw Error(path + ": colour " + std::to_string(i) + " is not defined");
    return p;
}

// Three bytes a colour: first 240 and count 10 copy 30 bytes from offset 720. The range must lie
// within the 256 entries.
std::string war_palette_file(const WarPalette& p, int first, int count) {
    return std::string(reinterpret_cast<const char*>(p.rgb.data()) + first * 3, size_t(count) * 3);
}

std::map<std::string, std::string> war_palette_shade_tables(const WarPalette& p) {
    std::map<std::string, std::string> out;
    // Explored but not seen now: the fog of war.
    out["DARKPAL.PAL"] = table(p, [](const Rgb& c) { return scaled(c, 0.55); });
    // Never explored: barely there.
    out["DARKPAL2.PAL"] = table(p, [](const Rgb& c) { return scaled(c, 0.2); });
    // Explored but outside the mission area.
    out["DARKER.PAL"] = table(p, [](const Rgb& c) { return scaled(c, 0.36); });
    // Target marks: red.
    out["REDPAL.PAL"] = table(p, [](const Rgb& c) { return tinted(c, {255, 40, 30}, 0.35, 0.9); });
    // Movement range from which an attack is still possible: blue.
    out["BLUEPAL.PAL"] = table(p, [](const Rgb& c) { return tinted(c, {60, 120, 255}, 0.4, 0.85); });
    // Movement range only: dark blue.
    out["DBLUEPAL.PAL"] = table(p, [](const Rgb& c) { return tinted(c, {30, 60, 190}, 0.25, 0.7); });
    return out;
}

std::string war_palette_map_colours(const WarPalette& p) {
    // Bytes 0-5: the heights from the lowest level's low shade to the highest's
    // high shade (byte 5 also the forests); 6 impassable objects; 7, 8 the sides.
    const Ramp& grass = p.ramp("grass");
    const Ramp& rock = p.ramp("rock");
    std::string b;
    // Each offset counts from its ramp's first index and is not compared with count, so the ramps
    // need enough entries: 13 in side_a, 12 in side_d, 10 in grey, 8 in grass. A byte's position
    // gives its meaning, so the order of these lines matters.
    b += char(grass.first + 2);
    b += char(grass.first + 4);
    b += char(grass.first + 7);
    b += char(rock.first + 4);
    b += char(rock.first + 6);
    b += char(p.ramp("foliage").first + 2);
    b += char(p.ramp("water").first + 4);
    b += char(p.ramp("side_d").first + 11);
    b += char(p.ramp("side_a").first + 12);
    b += char(p.ramp("grey").first + 9);
    b += char(p.ramp("roof").first + 3);
    return b;
}

} // namespace kit

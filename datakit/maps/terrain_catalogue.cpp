/*
 * Parses a line-based catalogue of terrain pictures into a Catalogue, and builds the fixed-form
 * names and class codes of tiles, bridges, walls, special objects and flags. read_catalogue strips
 * comments, takes the first word of a line as its key, and has small helpers read the fields in
 * order from one stream. A bad field throws an Error with path and line, so a partly filled
 * Catalogue is never returned. The lookups work on a finished catalogue and also give the parser
 * some of its duplicate checks. The shape functions and name builders keep no state.
 */
#include "datakit/maps/terrain_catalogue.h"

#include <filesystem>
#include <fstream>

#include <cstdio>
#include <set>
#include <sstream>

namespace terrain {

namespace {

// Shapes 1-13: every corner at the cell's level (its lowest corner) or one above it.
// The two shapes of a pair tilt toward one corner; one raises that corner, the other
// lowers the opposite one.
const CornerRise SHAPE_CORNERS[SHAPES] = {
    {0, 0, 0, 0}, // 1 flat
    {1, 1, 0, 1}, // 2 tilted to N: all but S raised
    {1, 0, 0, 0}, // 3 tilted to N: N raised
    {1, 0, 0, 1}, // 4 the NW edge raised
    {0, 0, 0, 1}, // 5 tilted to W: W raised
    {1, 0, 1, 1}, // 6 tilted to W: all but E raised
    {0, 0, 1, 1}, // 7 the SW edge raised
    {0, 0, 1, 0}, // 8 tilted to S: S raised
    {0, 1, 1, 1}, // 9 tilted to S: all but N raised
    {0, 1, 1, 0}, // 10 the SE edge raised
    {0, 1, 0, 0}, // 11 tilted to E: E raised
    {1, 1, 1, 0}, // 12 tilted to E: all but W raised
    {1, 1, 0, 0}, // 13 the NE edge raised
};

// Being noreturn, it lets one_of end in a call to it without returning a value.
[[noreturn]] void fail(const std::string& path, int line, const std::string& what) {
    throw Error(path + ":" + std::to_string(line) + ": " + what);
}

// Accepts the next word only if all of it is a decimal integer from lo to hi, both included. For
// 0-3, "2" passes, while "2x" fails because stoi stops after one character and used is 1, not 2.
int number(std::istringstream& in, const std::string& path, int line, const char* what, int lo, int hi) {
    std::string word;
    if (!(in >> word)) fail(path, line, std::string("missing ") + what);
    size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(word, &used, 10);
    } catch (const std::exception&) {
        // Not a number, or too large for int: word is not empty here, so a used of 0 cannot equal
        // its size and the check below reports it.
        used = 0;
    }
    if (used != word.size() || v < lo || v > hi)
        fail(path, line,
             std::string(what) + " " + word + " is not " + std::to_string(lo) + "-" + std::to_string(hi));
    return v;
}

// Returns the remainder of the line without leading blanks, so a name may hold spaces. It uses up
// the stream and must therefore read the last field.
std::string rest_of(std::istringstream& in) {
    std::string s;
    std::getline(in, s);
    size_t a = s.find_first_not_of(" \t");
    return a == std::string::npos ? "" : s.substr(a);
}

// The empty word left by a failed read is refused too, which is how callers notice a missing name.
bool plain_name(const std::string& s, size_t max) {
    if (s.empty() || s.size() > max) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// A palette name: lower-case letters, digits and '_'.
std::string colour_name(std::istringstream& in, const std::string& path, int line, const char* what) {
    std::string word;
    in >> word;
    // A missing word is empty and ends in the same error as a bad character. Only the spelling is
    // checked, not whether the palette has the name.
    bool ok = !word.empty();
    for (char ch : word) ok = ok && ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_');
    if (!ok) fail(path, line, std::string("missing ") + what + " (a name of the palette)");
    return word;
}

// N is deduced from the table, so both loops cover exactly its entries. A missing word stays
// empty, matches none of them and gets the error that lists the choices.
template <size_t N>
std::string one_of(std::istringstream& in, const char* const (&names)[N], const std::string& path, int line,
                   const char* what) {
    std::string word;
    in >> word;
    for (const char* n : names)
        if (word == n) return word;
    std::string all;
    for (const char* n : names) all += std::string(all.empty() ? "" : ", ") + n;
    fail(path, line, std::string(what) + " is one of " + all);
}

} // namespace

// These tables are the spellings a catalogue may use. Their sizes are repeated in the header's
// extern declarations, so both must change together.
const char* const TEXTURES[7] = {"meadow", "furrows", "track", "grain", "marsh", "water", "stone"};
const char* const OBJECT_MODELS[10] = {"oak",      "pine",      "bush",   "cottage", "hall",
                                       "boulders", "haystacks", "rubble", "reeds",   "post"};
const char* const SPECIAL_MODELS[8] = {"dump",  "store", "farmhouse", "barn",
                                       "tower", "mast",  "church",    "windmill"};
const char* const WALL_MODELS[4] = {"fence", "brick", "stone", "rampart"};
const char* const BRIDGE_MODELS[4] = {"planks", "timber", "iron", "stone"};

// The caller must pass 1 to 13, as the index is not checked.
const CornerRise& shape_corners(int shape) {
    return SHAPE_CORNERS[shape - 1];
}

// Takes each shape in turn, derives the level from the N corner and tests the other three. For N
// 2, E 2, S 1, W 2, shape 1 gives level 2 and fails at E or S, here at S; shape 2 gives 2 - 1 = 1
// and fits. Each table row has a 0 and no two are alike, so at most one shape can match.
bool shape_from_corners(int n, int e, int s, int w, int* shape, int* level) {
    for (int k = 1; k <= SHAPES; ++k) {
        const CornerRise& r = SHAPE_CORNERS[k - 1];
        int h = n - r.n; // the cell's level: its lowest corner
        if (e == h + r.e && s == h + r.s && w == h + r.w) {
            *shape = k;
            *level = h;
            return true;
        }
    }
    // Reached when corners lie more than one level apart, or when just two opposite corners are
    // raised, as in 1, 0, 1, 0. The outputs keep their former values.
    return false;
}

// Like the lookups below, returns a pointer into the catalogue's own vector, or null when nothing
// matches. Adding to that vector may move its elements and leave the pointer dangling.
const Terrain* Catalogue::terrain(char letter) const {
    for (const Terrain& t : terrains)
        if (t.letter == letter) return &t;
    return nullptr;
}
const Object* Catalogue::object(const std::string& name) const {
    for (const Object& o : objects)
        if (o.name == name) return &o;
    return nullptr;
}
// Look and kind identify a special object together, so one kind number may appear under several
// looks.
const Special* Catalogue::special(char look, int kind) const {
    for (const Special& s : specials)
        if (s.look == look && s.kind == kind) return &s;
    return nullptr;
}
const Wall* Catalogue::wall(int kind) const {
    for (const Wall& w : walls)
        if (w.kind == kind) return &w;
    return nullptr;
}
const Bridge* Catalogue::bridge(int kind) const {
    for (const Bridge& b : bridges)
        if (b.kind == kind) return &b;
    return nullptr;
}
const Animation* Catalogue::cell_anim(const std::string& name) const {
    for (const Animation& a : cell_anims)
        if (a.name == name) return &a;
    return nullptr;
}
const Animation* Catalogue::free_anim(const std::string& name) const {
    for (const Animation& a : free_anims)
        if (a.name == name) return &a;
    return nullptr;
}

// A second palette, archive, water, markers, flags or arrow line replaces the first, while a
// repeated picture entry is an error.
Catalogue read_catalogue(const std::string& path) {
    Catalogue c;
    std::ifstream in_file(path, std::ios::binary);
    if (!in_file) throw Error(path + ": cannot be read");
    std::stringstream whole;
    whole << in_file.rdbuf();
    std::istringstream file(whole.str());
    std::string text;
    std::set<std::string> names;
    // One set serves objects, special objects and animations; terrains, walls and bridges are
    // checked through their lookups instead.
    auto unique = [&](const std::string& name, int line) {
        if (!names.insert(name).second) fail(path, line, name + " is named twice");
    };
    for (int line = 1; std::getline(file, text); ++line) {
        // A '#' cuts the line wherever it stands, so no name or file path can contain one.
        if (size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        std::istringstream in(text);
        std::string key;
        if (!(in >> key)) continue;
        if (key == "archive") {
            in >> c.archive;
            if (!plain_name(c.archive, 8))
                fail(path, line, "the archive is a name of 1-8 letters and digits");
        } else if (key == "terrain") {
            Terrain t;
            std::string letter;
            in >> letter;
            if (letter.size() != 1 || letter[0] < 'a' || letter[0] > 'z')
                fail(path, line, "a terrain is one lower-case letter");
            t.letter = letter[0];
            t.cost = number(in, path, line, "cost class", 0, 3);
            t.ramp = colour_name(in, path, line, "ramp");
            t.texture = one_of(in, TEXTURES, path, line, "a texture");
            t.name = rest_of(in);
            if (c.terrain(t.letter)) fail(path, line, "terrain " + letter + " is named twice");
            c.terrains.push_back(t);
        } else if (key == "object") {
            Object o;
            in >> o.name;
            // SO, MR, MT and CG begin the names made by special_name, wall_name, bridge_tile_name
            // and tile_name, and FK and FL those of flag_name for sides K and L. Refusing them
            // keeps object names from colliding with these.
            if (!plain_name(o.name, 8) || o.name.rfind("SO", 0) == 0 || o.name.rfind("MR", 0) == 0 ||
                o.name.rfind("MT", 0) == 0 || o.name.rfind("CG", 0) == 0 || o.name.rfind("FK", 0) == 0 ||
                o.name.rfind("FL", 0) == 0 || o.name == "START" || o.name == "CIEL")
                fail(path, line, "an object is a name of up to 8 letters that no rule of the loader claims");
            unique(o.name, line);
            std::string hex;
            in >> hex;
            // Stays -1 when the word does not parse, so the class check below rejects it.
            int cls = -1;
            try {
                size_t used = 0;
                cls = std::stoi(hex, &used, 16);
                if (used != hex.size() || hex.size() != 4) cls = -1;
            } catch (const std::exception&) {
            }
            // A class occupies bits 11-15 only, hence a multiple of 0x800: "1800" is 3 x 0x800 and
            // passes, "1400" leaves 0x400 and fails. The wall classes of wall_class start at
            // 0xA000.
            if (cls <= 0 || cls % 0x800 != 0 || cls == 0x5000 || cls == 0x7000 || cls >= 0xA000)
                fail(path, line, "object class: specials, bridges and walls have lines of their own");
            o.object_class = uint16_t(cls);
            o.model = one_of(in, OBJECT_MODELS, path, line, "an object's model");
            o.width = number(in, path, line, "width", 4, terrain::CELL_WIDTH);
            o.height = number(in, path, line, "height", 4, 120);
            o.ramp = colour_name(in, path, line, "ramp");
            o.second = colour_name(in, path, line, "second ramp");
            c.objects.push_back(o);
        } else if (key == "special") {
            Special s;
            std::string look;
            in >> look;
            if (look.size() != 1 || look[0] < 'A' || look[0] > 'Z') fail(path, line, "a look is one capital");
            s.look = look[0];
            s.kind = number(in, path, line, "special object kind", 0, 39);
            s.width = number(in, path, line, "width", 4, terrain::CELL_WIDTH);
            s.height = number(in, path, line, "height", 4, 120);
            s.model = one_of(in, SPECIAL_MODELS, path, line, "a special object's model");
            s.ramp = colour_name(in, path, line, "ramp");
            s.name = rest_of(in);
            // The intact name stands for the pair of look and kind: B and 7 give "SOB0_07". Object
            // names cannot start with SO, so only another special object can clash.
            unique(special_name(s.look, s.kind, false), line);
            c.specials.push_back(s);
        } else if (key == "wall") {
            Wall w;
            w.kind = number(in, path, line, "wall kind", 0, 3);
            w.height = number(in, path, line, "height", 4, 60);
            w.ramp = colour_name(in, path, line, "ramp");
            w.model = one_of(in, WALL_MODELS, path, line, "a wall's model");
            if (c.wall(w.kind)) fail(path, line, "wall kind named twice");
            c.walls.push_back(w);
        } else if (key == "bridge") {
            Bridge b;
            b.kind = number(in, path, line, "bridge kind", 0, 3);
            b.ramp = colour_name(in, path, line, "ramp");
            b.model = one_of(in, BRIDGE_MODELS, path, line, "a bridge's model");
            if (c.bridge(b.kind)) fail(path, line, "bridge kind named twice");
            c.bridges.push_back(b);
        } else if (key == "anim" || key == "panim") {
            Animation a;
            in >> a.name;
            if (!plain_name(a.name, 8)) fail(path, line, "an animation is a name of up to 8 letters");
            // The suffix lets a cell animation and a free animation share a name.
            unique(a.name + (key == "anim" ? ".ANM" : ".PNM"), line);
            a.frames = number(in, path, line, "frames", 1, 32);
            a.ramp = colour_name(in, path, line, "ramp");
            in >> a.kind;
            bool cell = key == "anim";
            if (cell ? (a.kind != "ripple" && a.kind != "flame") : (a.kind != "smoke" && a.kind != "banner"))
                fail(path, line,
                     cell ? "a cell animation is a ripple or a flame"
                          : "a free animation is smoke or a banner");
            (cell ? c.cell_anims : c.free_anims).push_back(a);
        } else if (key == "palette") {
            std::string file = rest_of(in);
            if (file.empty()) fail(path, line, "palette names a file");
            // A relative file is taken from the catalogue's folder, not the working directory:
            // "../p.txt" in "maps/sets/c.txt" becomes "maps/p.txt". The normalising works on the
            // text alone and does not look at the disk.
            std::filesystem::path p = std::filesystem::path(path).parent_path() / file;
            c.palette = p.lexically_normal().string();
        } else if (key == "water") {
            c.water_ramp = colour_name(in, path, line, "ramp");
        } else if (key == "markers") {
            c.start_colour = colour_name(in, path, line, "start colour");
            c.target_colour = colour_name(in, path, line, "target colour");
        } else if (key == "flags") {
            c.flag_ramps[0] = colour_name(in, path, line, "first side's ramp");
            c.flag_ramps[1] = colour_name(in, path, line, "second side's ramp");
        } else if (key == "arrow") {
            c.arrow_frames = number(in, path, line, "frames", 1, 32);
            c.arrow_colour = colour_name(in, path, line, "colour");
        } else {
            fail(path, line, "unknown line \"" + key + "\"");
        }
    }
    // One field speaks for its whole line, since a line with a missing colour has already thrown.
    // Arrow frames are at least 1, so 0 means no arrow line. Objects, walls, bridges and
    // animations may be absent.
    if (c.palette.empty() || c.archive.empty() || c.terrains.empty() || c.water_ramp.empty() ||
        c.start_colour.empty() || c.flag_ramps[0].empty() || !c.arrow_frames)
        throw Error(path + ": needs palette, archive, terrain, water, markers, flags and arrow lines");
    return c;
}

// Shapes 1-13 become A-M: shape 4, cost 2 and letter m give "CGD2M". The letter must be lower-case
// for the shift to work.
std::string tile_name(const Terrain& t, int shape) {
    return std::string("CG") + char('A' + shape - 1) + char('0' + t.cost) + char(t.letter - 'a' + 'A');
}

// Kinds 0-3 become A-D, so a destroyed kind 2 along U is "MTACCU".
std::string bridge_tile_name(int kind, char along, bool destroyed) {
    return std::string("MTA") + (destroyed ? 'C' : 'A') + char('A' + kind) + along;
}

// Broken walls use the digits 8 places further on: orientation C, kind 3, broken is index 11,
// "MRCB".
std::string wall_name(char orientation, int kind, bool broken) {
    return std::string("MR") + orientation + "0123456789ABCDEF"[kind + (broken ? 8 : 0)];
}

// A kind of up to two digits makes 7 characters, which fit the buffer with the closing zero.
std::string special_name(char look, int kind, bool destroyed) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "SO%c%c_%02d", look, destroyed ? '1' : '0', kind);
    return buf;
}

// C gives 0xA000 + 2 x 0x1000 = 0xC000. Past F the sum would no longer fit 16 bits.
uint16_t wall_class(char orientation) {
    return uint16_t(0xA000 + 0x1000 * (orientation - 'A'));
}

// Indexes 0-9 number the A group; later ones go in pairs from B on. Index 33 gives 23 / 2 = 11 and
// 23 % 2 = 1, so side K gets "FKM_0001".
std::string flag_name(int index, char side) {
    char buf[16];
    if (index < 10)
        std::snprintf(buf, sizeof buf, "F%cA_%04d", side, index);
    else
        std::snprintf(buf, sizeof buf, "F%c%c_%04d", side, 'B' + (index - 10) / 2, (index - 10) % 2);
    return buf;
}

} // namespace terrain

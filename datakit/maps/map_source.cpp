/*
 * Turns a line-based map description into in-memory layers, checks them, and writes them out as
 * the binary map or as a plain text dump. read_source feeds each line to a Parser, whose
 * statements paint corners, terrain, objects and placements in the order given, so later lines see
 * and may overwrite what earlier ones left. The whole-map check runs after the last line, because
 * slopes and objects may arrive in either order. encode_map relies on that check having passed.
 * The parser and the encoder both derive a cell's shape and level from the shared corner heights
 * through cell_ground.
 */
#include "datakit/maps/map_source.h"

#include "battle/state/map_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

namespace mapsrc {

namespace {

// The playable margins are inclusive limits: on a 20 x 40 map playable() accepts columns 3 to 16
// and rows 9 to 25. A corner may stand one step above the highest cell level, which lets a cell on
// the top level still slope upward.
enum {
    PLAYABLE_FIRST_COL = 3,
    PLAYABLE_RIGHT_MARGIN = 4,
    PLAYABLE_FIRST_ROW = 9,
    PLAYABLE_BOTTOM_MARGIN = 15,
    CORNER_MAX = terrain::LEVEL_MAX + 1,
};

[[noreturn]] void fail(const std::string& where, int line, const std::string& what) {
    throw terrain::Error(where + ":" + std::to_string(line) + ": " + what);
}

// The square grid behind the staggered rows: u counts NE steps, v SE steps.
struct Square {
    // Moving by edge neighbours changes exactly one of u and v by 1, whatever the parity of the
    // row. Lines, walls and discs are therefore worked out here and not in columns and rows.
    int u, v;
};
// Odd rows sit half a cell to the left, so s counts half cells. s and row always have the same
// parity, which makes both halvings exact: column 3, row 4 gives s = 6, u = 1, v = 5, and column
// 3, row 5, its SW neighbour, gives u = 0, v = 5.
Square to_square(int col, int row) {
    int s = 2 * col - (row & 1);
    return {(s - row) / 2, (s + row) / 2};
}
void from_square(Square q, int* col, int* row) {
    *row = q.v - q.u;
    // The added 1 undoes the half-cell shift of odd rows. The negative branch rounds down, because
    // plain division would turn -1 / 2 into column 0 and a position just off the left edge would
    // pass for a cell on the map.
    int s = q.u + q.v + 1;
    *col = s >= 0 ? s / 2 : -((-s + 1) / 2);
}

// Holds the state of one reading: the layers so far, the current line for messages, and the wall
// data that a later "broken" line needs. It keeps the catalogue by reference, so the catalogue
// must outlive it.
struct Parser {
    Parser(const terrain::Catalogue& c, const std::string& w) : cat(c), where(w) {}
    const terrain::Catalogue& cat;
    std::string where;
    int line = 0;
    MapLayers m;
    std::vector<int> wall_kind; // per cell, -1 none
    std::vector<char> wall_orientation;
    std::vector<bool> wall_broken;

    [[noreturn]] void error(const std::string& what) const { fail(where, line, what); }

    int cells() const { return m.width * m.height; }
    bool sized() const { return m.width > 0; }
    void need_size() const {
        if (!sized()) error("the size comes first");
    }

    // Takes the next word as a whole number or throws. A failed or overflowing conversion leaves
    // used at 0, which never matches a non-empty word, and trailing characters fail the same test:
    // "12x" uses 2 of 3 characters.
    int integer(std::istringstream& in, const char* what) {
        std::string word;
        if (!(in >> word)) error(std::string("missing ") + what);
        size_t used = 0;
        int v = 0;
        try {
            v = std::stoi(word, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != word.size()) error(std::string(what) + " \"" + word + "\" is no number");
        return v;
    }

    // Converts COL,ROW to the row-major index used by every cell layer: on a map 20 wide "3,2"
    // becomes 43. Words are split at blanks beforehand, so "3, 2" is refused, and reading into
    // extra catches anything after the row.
    int cell_of(const std::string& word) {
        int col, row;
        char comma, extra;
        std::istringstream in(word);
        if (!(in >> col >> comma >> row) || comma != ',' || (in >> extra))
            error("\"" + word + "\" is no COL,ROW");
        if (col < 0 || col >= m.width || row < 0 || row >= m.height)
            error("cell " + word + " lies outside the " + std::to_string(m.width) + " x " +
                  std::to_string(m.height) + " map");
        return row * m.width + col;
    }

    // Consumes the rest of the line, so it has to be the last thing a statement reads. The result
    // is never empty, which line_of needs for its first point.
    std::vector<int> cells_of(std::istringstream& in) {
        std::vector<int> out;
        std::string word;
        while (in >> word) out.push_back(cell_of(word));
        if (out.empty()) error("no cells given");
        return out;
    }

    // The cells of a line through the given cells, each an edge neighbour of the last.
    std::vector<int> line_of(const std::vector<int>& points) {
        std::vector<int> out = {points[0]};
        // Each leg starts at the point already stored, so joints appear once and a point repeated
        // in succession adds nothing. Every step brings u or v one closer to the target, so the
        // walk ends.
        for (size_t i = 1; i < points.size(); ++i) {
            Square a = to_square(points[i - 1] % m.width, points[i - 1] / m.width);
            Square b = to_square(points[i] % m.width, points[i] / m.width);
            Square p = a;
            while (p.u != b.u || p.v != b.v) {
                Square step_u{p.u + (b.u > p.u ? 1 : -1), p.v}, step_v{p.u, p.v + (b.v > p.v ? 1 : -1)};
                // The cross product measures how far a candidate strays from the straight line
                // between a and b. From (0,0) to (2,1) the first step scores 1 along u and 2 along
                // v, so u is taken; the next scores 2 and 1, so v is taken. Ties go to u.
                auto off = [&](Square q) {
                    return std::abs(long(q.u - a.u) * (b.v - a.v) - long(q.v - a.v) * (b.u - a.u));
                };
                // Once one coordinate matches, the step along it would lead away from the target,
                // so these cases must come before the comparison.
                if (p.u == b.u)
                    p = step_v;
                else if (p.v == b.v)
                    p = step_u;
                else
                    p = off(step_u) <= off(step_v) ? step_u : step_v;
                int col, row;
                from_square(p, &col, &row);
                // Two cells on the map do not guarantee a path inside it. From 0,1 to 0,3 the
                // first step is a tie, goes SW and lands on column -1, row 2.
                if (col < 0 || col >= m.width || row < 0 || row >= m.height) error("a line leaves the map");
                out.push_back(row * m.width + col);
            }
        }
        return out;
    }

    char terrain_letter(std::istringstream& in) {
        std::string letter;
        in >> letter;
        if (letter.size() != 1 || !cat.terrain(letter[0]))
            error("\"" + letter + "\" is no terrain of " + cat.archive);
        return letter[0];
    }

    // The gate for placing objects: an occupied cell is an error, never an overwrite. Callers that
    // accept an occupied cell, such as rivers crossing water or bridges over it, deal with that
    // before they call.
    void put_object(int cell, uint16_t cls, const std::string& picture) {
        if (m.objects[cell].object_class != 0)
            error("cell " + std::to_string(cell % m.width) + "," + std::to_string(cell / m.width) +
                  " holds an object already");
        m.objects[cell] = {cls, picture};
    }

    // Reads the block straight from the file stream, so it has to advance the line count itself,
    // and "#" comments are not stripped inside it. The grid has height + 2 rows of width + 1
    // corners because a cell spans three corner rows.
    void read_corners(std::istringstream& file) {
        need_size();
        std::string row;
        for (int r = 0; r < m.height + 2; ++r) {
            ++line;
            if (!std::getline(file, row)) error("the corners end early");
            while (!row.empty() && (row.back() == '\r' || row.back() == ' ')) row.pop_back();
            if (int(row.size()) != m.width + 1)
                error("a corner row holds " + std::to_string(m.width + 1) + " digits");
            for (int k = 0; k <= m.width; ++k) {
                char c = row[size_t(k)];
                // No cell touches the first corner of the top row or the last corner of the bottom
                // row, given the even height. They may be written as "." or as a digit, and either
                // way -1 is stored.
                bool orphan = (r == 0 && k == 0) || (r == m.height + 1 && k == m.width);
                if (orphan && c == '.') {
                    m.corners[size_t(m.corner_index(r, k))] = -1;
                    continue;
                }
                if (c < '0' || c > '0' + CORNER_MAX) error("corner heights are 0-5");
                m.corners[size_t(m.corner_index(r, k))] = orphan ? -1 : c - '0';
            }
        }
        ++line;
        if (!std::getline(file, row) || row.rfind("end", 0) != 0) error("the corners end with \"end\"");
    }

    void area(std::istringstream& in) {
        char t = terrain_letter(in);
        std::string kind;
        in >> kind;
        if (kind == "rect") {
            int c0 = integer(in, "column"), r0 = integer(in, "row"), c1 = integer(in, "column"),
                r1 = integer(in, "row");
            // The rectangle is inclusive and clipped to the map, so it may reach over the edges;
            // one with its ends reversed paints nothing.
            for (int r = std::max(r0, 0); r <= std::min(r1, m.height - 1); ++r)
                for (int c = std::max(c0, 0); c <= std::min(c1, m.width - 1); ++c)
                    m.terrain[size_t(r * m.width + c)] = t;
        } else if (kind == "disc") {
            int col = integer(in, "column"), row = integer(in, "row"), radius = integer(in, "radius");
            Square centre = to_square(col, row);
            // Distance is the larger of the u and v differences, so radius 1 covers the centre and
            // its eight surrounding cells. Scanning the map's own cells clips the disc and lets
            // the centre lie outside.
            for (int i = 0; i < cells(); ++i) {
                Square q = to_square(i % m.width, i / m.width);
                if (std::max(std::abs(q.u - centre.u), std::abs(q.v - centre.v)) <= radius)
                    m.terrain[size_t(i)] = t;
            }
        } else {
            error("an area is a rect or a disc");
        }
    }

    // Walls: each piece joins the edges toward its neighbours on the line.
    void wall(std::istringstream& in) {
        int kind = integer(in, "wall kind");
        if (!cat.wall(kind))
            error("wall kind " + std::to_string(kind) + " has no pictures in " + cat.archive);
        std::vector<int> points = cells_of(in);
        std::vector<int> path = line_of(points);
        // A line that returns to its first cell is a ring. The repeated end is dropped, since
        // put_object would refuse the second piece, and the neighbours wrap around instead.
        bool closed = path.size() > 2 && path.front() == path.back();
        if (closed) path.pop_back();
        size_t n = path.size();
        for (size_t i = 0; i < n; ++i) {
            int prev = i > 0 ? path[i - 1] : closed ? path[n - 1] : -1;
            int next = i + 1 < n ? path[i + 1] : closed ? path[0] : -1;
            char edges[2] = {edge_toward(path[i], prev), edge_toward(path[i], next)};
            // An open end has one neighbour, so the missing edge is taken opposite and the piece
            // runs straight. A wall of a single cell has neither: the first edge becomes 'v', the
            // second then 'V', giving orientation A. The order of these two lines matters for that
            // case.
            if (!edges[0]) edges[0] = opposite(edges[1]);
            if (!edges[1]) edges[1] = opposite(edges[0]);
            char o = orientation(edges[0], edges[1]);
            // A path that doubles back has the same neighbour on both sides, so both edges are
            // equal and no orientation fits.
            if (!o) error("a wall turns back on itself");
            put_object(path[i], terrain::wall_class(o), terrain::wall_name(o, kind, false));
            wall_kind[size_t(path[i])] = kind;
            wall_orientation[size_t(path[i])] = o;
        }
    }

    // The edge of cell a that it shares with its neighbour b: 'u' NE, 'U' SW, 'v' SE, 'V' NW.
    char edge_toward(int a, int b) const {
        // Returns 0 for a missing neighbour and for cells that share no edge; wall() reads 0 as an
        // open end.
        if (b < 0) return 0;
        Square p = to_square(a % m.width, a / m.width), q = to_square(b % m.width, b / m.width);
        if (q.u == p.u + 1 && q.v == p.v) return 'u';
        if (q.u == p.u - 1 && q.v == p.v) return 'U';
        if (q.v == p.v + 1 && q.u == p.u) return 'v';
        if (q.v == p.v - 1 && q.u == p.u) return 'V';
        return 0;
    }
    // Anything other than 'u', 'U' or 'v', including 0, yields 'v'. wall() depends on this for a
    // piece without neighbours.
    static char opposite(char e) { return e == 'u' ? 'U' : e == 'U' ? 'u' : e == 'v' ? 'V' : 'v'; }
    // The order of the two edges does not matter. The six tests cover every pair of different
    // edges, so 0 is left for an edge paired with itself.
    static char orientation(char a, char b) {
        auto has = [&](char e) { return a == e || b == e; };
        bool ne = has('u'), sw = has('U'), se = has('v'), nw = has('V');
        if (nw && se) return 'A';
        if (sw && ne) return 'B';
        if (nw && ne) return 'C';
        if (nw && sw) return 'D';
        if (se && sw) return 'E';
        if (se && ne) return 'F';
        return 0;
    }

    void bridge(std::istringstream& in) {
        int kind = integer(in, "bridge kind");
        if (!cat.bridge(kind))
            error("bridge kind " + std::to_string(kind) + " has no pictures in " + cat.archive);
        std::vector<int> points = cells_of(in);
        if (points.size() != 2) error("a bridge runs between two cells");
        Square a = to_square(points[0] % m.width, points[0] / m.width);
        Square b = to_square(points[1] % m.width, points[1] / m.width);
        if (a.u != b.u && a.v != b.v) error("a bridge runs straight along NE or SE");
        // Constant v means the bridge runs along NE-SW, constant u along SE-NW. A bridge on a
        // single cell satisfies both and takes 'U'.
        char along = a.v == b.v ? 'U' : 'V';
        for (int cell : line_of(points)) {
            // Water is cleared first so that put_object accepts the cell; any other object there
            // still stops the bridge. A river therefore has to be drawn before the bridge that
            // crosses it.
            if (m.objects[size_t(cell)].object_class == CLASS_WATER) m.objects[size_t(cell)] = {};
            put_object(cell, CLASS_BRIDGE, "");
            m.bridge_tiles[size_t(cell)] = terrain::bridge_tile_name(kind, along, false);
            m.terrain[size_t(cell)] = '=';
        }
    }

    void scatter(std::istringstream& in) {
        std::string name;
        in >> name;
        const terrain::Object* o = cat.object(name);
        if (!o) error(name + " is no object of " + cat.archive);
        int percent = integer(in, "percent"), seed = integer(in, "seed");
        std::string kind;
        in >> kind;
        if (kind != "rect") error("scatter takes a rect");
        int c0 = integer(in, "column"), r0 = integer(in, "row"), c1 = integer(in, "column"),
            r1 = integer(in, "row");
        // Unsigned arithmetic wraps, so the same seed and rectangle repeat the same pattern on
        // every run and platform.
        uint32_t state = uint32_t(seed) * 2654435761u + 1;
        for (int r = std::max(r0, 0); r <= std::min(r1, m.height - 1); ++r)
            for (int c = std::max(c0, 0); c <= std::min(c1, m.width - 1); ++c) {
                // The state advances before any test can skip the cell, so an obstacle does not
                // shift the draws of the cells after it. The draw lies between 0 and 99: 30
                // percent keeps draws 0 to 29, 0 keeps none and 100 keeps all.
                state = state * 1103515245u + 12345u;
                int cell = r * m.width + c;
                if (int((state >> 16) % 100) >= percent) continue;
                char t = m.terrain[size_t(cell)];
                if (m.objects[size_t(cell)].object_class || t == 'w' || t == 'd' || t == '=') continue;
                // Flatness is judged by the corners read so far. Scattering ahead of the corners
                // block would see level ground everywhere, and check() would later reject objects
                // that ended up on slopes.
                if (cell_ground(m, cell).shape != 1) continue;
                m.objects[size_t(cell)] = {o->object_class, o->name};
            }
    }

    Placement placement(std::istringstream& in, bool free) {
        Placement p;
        in >> p.name;
        std::string at;
        in >> at;
        p.cell = cell_of(at);
        p.frame = integer(in, "frame");
        p.count = integer(in, "frame count");
        p.delay = integer(in, "delay");
        // encode_map writes these three values as single bytes, so the ranges are enforced here.
        // With the count at most 255, a frame below it fits as well.
        if (p.count < 1 || p.count > 255 || p.frame < 0 || p.frame >= p.count || p.delay < 0 || p.delay > 255)
            error("frame, frame count and delay are bytes, the frame below the count");
        if (free) {
            // The vertical offset comes before the horizontal one, here as in the binary map and
            // in the text dump.
            p.dy = integer(in, "vertical offset");
            p.dx = integer(in, "horizontal offset");
            if (std::abs(p.dx) > 400 || std::abs(p.dy) > 400) error("offsets stay within 400 pixels");
        }
        return p;
    }

    // Runs one line by its keyword. Only the name, the size and the terrain set are accepted
    // before the size, since the other statements index layers that the size allocates. The file
    // stream is passed along for the corners block, which spans several lines.
    void statement(const std::string& key, std::istringstream& in, std::istringstream& file) {
        if (key == "map") {
            in >> m.name;
        } else if (key == "size") {
            m.width = integer(in, "width");
            m.height = integer(in, "height");
            // Each side is bounded before the product is formed, so the multiplication cannot
            // overflow: 15400 x 15400 still fits an int. The even height makes the last row an odd
            // one, which the two unused corners of the grid assume.
            if (m.width < 1 || m.height < 2 || m.width > MAP_CELL_CAPACITY || m.height > MAP_CELL_CAPACITY ||
                m.height % 2 || m.width * m.height > MAP_CELL_CAPACITY)
                error("a map is at least 1 x 2, of an even height, with at most 15400 cells");
            // The map starts flat at height 0 and covered with the catalogue's first terrain, so a
            // source may leave out both corners and base.
            m.corners.assign(size_t((m.height + 2) * (m.width + 1)), 0);
            m.terrain.assign(size_t(cells()), cat.terrains[0].letter);
            m.objects.assign(size_t(cells()), {});
            m.bridge_tiles.assign(size_t(cells()), "");
            wall_kind.assign(size_t(cells()), -1);
            wall_orientation.assign(size_t(cells()), 0);
            wall_broken.assign(size_t(cells()), false);
        } else if (key == "terrain-set") {
            in >> m.terrain_set;
            if (m.terrain_set != cat.archive) error("the catalogue given is " + cat.archive);
        } else if (!sized()) {
            error("the size comes before \"" + key + "\"");
        } else if (key == "base") {
            // Repaints every cell, so roads, rivers or areas given earlier lose their terrain;
            // base belongs ahead of them.
            std::fill(m.terrain.begin(), m.terrain.end(), terrain_letter(in));
        } else if (key == "corners") {
            read_corners(file);
        } else if (key == "area") {
            area(in);
        } else if (key == "road") {
            char t = terrain_letter(in);
            for (int cell : line_of(cells_of(in))) m.terrain[size_t(cell)] = t;
        } else if (key == "river") {
            for (int cell : line_of(cells_of(in))) {
                m.terrain[size_t(cell)] = 'w';
                // Cells that are water already are passed over, which lets rivers join or cross.
                // Any other object in the way is an error.
                if (m.objects[size_t(cell)].object_class != CLASS_WATER) put_object(cell, CLASS_WATER, "");
            }
        } else if (key == "object") {
            std::string name;
            in >> name;
            const terrain::Object* o = cat.object(name);
            if (!o) error(name + " is no object of " + cat.archive);
            for (int cell : cells_of(in)) put_object(cell, o->object_class, o->name);
        } else if (key == "scatter") {
            scatter(in);
        } else if (key == "wall") {
            wall(in);
        } else if (key == "broken") {
            for (int cell : cells_of(in)) {
                // The picture name is rebuilt from the kind and orientation that wall() stored, so
                // the wall must come first. The object class stays the same, and breaking a piece
                // twice changes nothing.
                if (wall_kind[size_t(cell)] < 0) error("no wall piece on that cell to break");
                char o = wall_orientation[size_t(cell)];
                m.objects[size_t(cell)].picture = terrain::wall_name(o, wall_kind[size_t(cell)], true);
            }
        } else if (key == "special") {
            std::string look;
            in >> look;
            int kind = integer(in, "special object kind");
            if (look.size() != 1 || !cat.special(look[0], kind))
                error("no special object " + look + " " + std::to_string(kind));
            for (int cell : cells_of(in))
                put_object(cell, CLASS_SPECIAL, terrain::special_name(look[0], kind, false));
        } else if (key == "bridge") {
            bridge(in);
        } else if (key == "anim") {
            Placement p = placement(in, false);
            if (!cat.cell_anim(p.name)) error(p.name + " is no cell animation of " + cat.archive);
            m.cell_anims.push_back(p);
        } else if (key == "panim") {
            Placement p = placement(in, true);
            if (!cat.free_anim(p.name)) error(p.name + " is no free animation of " + cat.archive);
            m.free_anims.push_back(p);
        } else if (key == "entry" || key == "start" || key == "reinforcement") {
            std::vector<int>& list = key == "entry" ? m.entry : key == "start" ? m.start : m.reinforcement;
            // Cells are appended, so several lines with the same keyword add up.
            for (int cell : cells_of(in)) list.push_back(cell);
        } else if (key == "env" || key == "ambience") {
            std::string name;
            in >> name;
            if (name.empty() || name.size() > MAP_SAMPLE_NAME_MAX) error("a sample name has 1-12 characters");
            for (int cell : cells_of(in)) (key == "env" ? m.env : m.ambience).push_back({name, cell});
        } else {
            error("unknown line \"" + key + "\"");
        }
    }

    bool playable(int cell) const {
        int col = cell % m.width, row = cell / m.width;
        return col >= PLAYABLE_FIRST_COL && col <= m.width - PLAYABLE_RIGHT_MARGIN &&
               row >= PLAYABLE_FIRST_ROW && row <= m.height - PLAYABLE_BOTTOM_MARGIN;
    }

    std::string at(int cell) const {
        return std::to_string(cell % m.width) + "," + std::to_string(cell / m.width);
    }

    // Tests what holds only for the finished map and throws at the first violation. The line is
    // set to 0 because these faults belong to no single source line; most messages name the cell
    // instead.
    void check() {
        line = 0;
        if (!sized() || m.terrain_set.empty()) error("a map needs its size and terrain set");
        for (int i = 0; i < cells(); ++i) {
            CellGround g = cell_ground(m, i);
            if (!g.shape) throw terrain::Error(where + ": cell " + at(i) + ": its corners fit no shape");
            if (g.level < 0 || g.level > terrain::LEVEL_MAX)
                throw terrain::Error(where + ": cell " + at(i) + ": level " + std::to_string(g.level) +
                                     " is above 4");
            const CellObject& o = m.objects[size_t(i)];
            // Water has a class but no picture, so it may lie on a slope; anything with a picture,
            // and every bridge, needs shape 1.
            if ((!o.picture.empty() || o.object_class == CLASS_BRIDGE) && g.shape != 1)
                throw terrain::Error(where + ": cell " + at(i) + ": objects and bridges stand on flat cells");
        }
        auto limit = [&](size_t n, size_t max, const char* what) {
            if (n > max) throw terrain::Error(where + ": more than " + std::to_string(max) + " " + what);
        };
        limit(m.entry.size(), MAP_GROUP_ENTRY_CELLS_MAX, "group entry cells");
        limit(m.reinforcement.size(), MAP_REINFORCEMENT_CELLS_MAX, "reinforcement cells");
        limit(m.cell_anims.size(), CELL_ANIMS_MAX, "cell animations");
        limit(m.free_anims.size(), ANIM_SLOTS - 1, "free animations");
        limit(m.env.size(), SOUND_SOURCES_MAX_IN_FILE, "environment sound sources");
        limit(m.ambience.size(), SOUND_SOURCES_MAX_IN_FILE, "ambience sound sources");
        for (const std::vector<int>* list : {&m.entry, &m.start, &m.reinforcement})
            for (int cell : *list)
                if (!playable(cell))
                    throw terrain::Error(where + ": cell " + at(cell) + " lies outside the playable area");
        for (int cell : m.start)
            if (m.objects[size_t(cell)].object_class)
                throw terrain::Error(where + ": start square " + at(cell) + " holds an object");
        // Start squares become an ascending list without repeats, so overlapping lines do no harm.
        // unique() drops only adjacent equals, hence the sort. Entry and reinforcement cells keep
        // their order and repeats.
        std::sort(m.start.begin(), m.start.end());
        m.start.erase(std::unique(m.start.begin(), m.start.end()), m.start.end());
    }
    // Applies to each sound list separately. It also keeps the name numbers within the single byte
    // that encode_map gives them.
    static constexpr size_t SOUND_SOURCES_MAX_IN_FILE = 200;
};

} // namespace

// Gives the corner indices in the order top, right, bottom, left. Top and bottom shift by one
// column with the row's parity. For cell 43 on a map 20 wide (column 3, row 2) they are 46, 67, 88
// and 66, with 21 corners to a row.
void cell_corners(int width, int cell, int out[4]) {
    int x = cell % width, y = cell / width, odd = y & 1;
    int rows[4] = {y, y + 1, y + 2, y + 1};
    int cols[4] = {odd ? x : x + 1, x + 1, odd ? x : x + 1, x};
    for (int i = 0; i < 4; ++i) out[i] = rows[i] * (width + 1) + cols[i];
}

// Shape 0 means that the four heights form no known tile, and the level is then not to be relied
// on. check() rejects such cells, so later users need not test for them.
CellGround cell_ground(const MapLayers& m, int cell) {
    int c[4];
    cell_corners(m.width, cell, c);
    int h[4];
    for (int i = 0; i < 4; ++i) h[i] = m.corners[size_t(c[i])];
    CellGround g{0, 0};
    if (!terrain::shape_from_corners(h[0], h[1], h[2], h[3], &g.shape, &g.level)) g.shape = 0;
    return g;
}

MapLayers read_source(const std::string& text, const std::string& where, const terrain::Catalogue& cat) {
    Parser p(cat, where);
    std::istringstream file(text);
    std::string raw;
    while (std::getline(file, raw)) {
        ++p.line;
        // Comments are cut before the keyword is read, so a line holding only a comment or blanks
        // yields no key and is skipped while still being counted.
        if (size_t hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        std::istringstream in(raw);
        std::string key;
        if (in >> key) p.statement(key, in, file);
    }
    p.check();
    return p.m;
}

namespace {

// Collects the binary output in little-endian order, independent of the host: u16(0x2005) appends
// 05, then 20. name() pads with zero bytes or cuts to a fixed width, so a reader can step over
// names by size.
struct Writer {
    std::string out;
    void u8(unsigned v) { out += char(v & 0xFF); }
    void u16(unsigned v) { u8(v), u8(v >> 8); }
    void u32(uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
    void name(const std::string& s) {
        std::string n = s;
        n.resize(MAP_NAME_LENGTH, '\0');
        out += n;
    }
};

// Names in first-use order with their numbers.
struct NameTable {
    std::vector<std::string> names;
    std::map<std::string, unsigned> index;
    unsigned add(const std::string& n) {
        // emplace leaves an existing entry alone, so a repeated name returns its first number:
        // adding x, y, x gives 0, 1, 0.
        auto [it, fresh] = index.emplace(n, unsigned(names.size()));
        if (fresh) names.push_back(n);
        return it->second;
    }
};

} // namespace

// Expects layers that passed check(): it uses shape and level without testing them. Sections
// follow one another without offsets or tags, so the order of the writes is the format.
std::string encode_map(const MapLayers& m, const terrain::Catalogue& cat) {
    const int cells = m.width * m.height;
    std::vector<std::string> tiles(static_cast<size_t>(cells));
    std::vector<unsigned> levels(static_cast<size_t>(cells));
    // Sets sort the names first, so numbering depends on which names occur and not on where they
    // lie on the map.
    std::set<std::string> tile_set, object_set, anim_set, slot_set;
    for (int i = 0; i < cells; ++i) {
        CellGround g = cell_ground(m, i);
        levels[size_t(i)] = unsigned(g.level);
        // A bridge tile replaces the terrain tile, so the '=' letter of a bridge cell is not
        // looked up in the catalogue here.
        tiles[size_t(i)] = m.bridge_tiles[size_t(i)].empty()
                               ? terrain::tile_name(*cat.terrain(m.terrain[size_t(i)]), g.shape)
                               : m.bridge_tiles[size_t(i)];
        tile_set.insert(tiles[size_t(i)]);
        if (!m.objects[size_t(i)].picture.empty()) object_set.insert(m.objects[size_t(i)].picture);
    }
    for (const Placement& p : m.cell_anims) anim_set.insert(p.name);
    for (const Placement& p : m.free_anims) slot_set.insert(p.name);
    NameTable tile_names, object_names, anim_names, slot_names, env_names, ambience_names;
    for (const std::string& t : tile_set) tile_names.add(t);
    for (const std::string& o : object_set) object_names.add(o);
    for (const std::string& a : anim_set) anim_names.add(a);
    for (const std::string& s : slot_set) slot_names.add(s);

    Writer w;
    w.u32(0);
    w.u32(uint32_t(tile_names.names.size()));
    w.u8(MAP_FILE_VERSION);
    w.u16(unsigned(m.width));
    w.u16(unsigned(m.height));
    std::string archive = m.terrain_set;
    archive.resize(MAP_ARCHIVE_NAME_SIZE, '\0');
    w.out += archive;
    for (const std::string& t : tile_names.names) w.name(t);
    // The level takes the top four bits and the tile number the low twelve: tile 5 on level 2 is
    // written as 0x2005.
    for (int i = 0; i < cells; ++i) w.u16(tile_names.index[tiles[size_t(i)]] | (levels[size_t(i)] << 12));

    w.u32(uint32_t(object_names.names.size()));
    for (const std::string& o : object_names.names) w.name(o);
    for (int i = 0; i < cells; ++i) {
        const CellObject& o = m.objects[size_t(i)];
        uint16_t cls = o.object_class == CLASS_SPECIAL ? uint16_t{CLASS_FILE_SPECIAL} : o.object_class;
        // Numbers start at 1 so that 0 can mean an object without a picture, such as water. The
        // number shares its word with the class bits.
        unsigned number = o.picture.empty() ? 0 : object_names.index[o.picture] + 1;
        w.u16(cls | number);
    }

    w.u32(uint32_t(anim_names.names.size()));
    for (const std::string& a : anim_names.names) w.name(a);
    // With no names the placement count is left out as well, not written as 0. The free animations
    // and both sound sections follow the same rule.
    if (!anim_names.names.empty()) {
        w.u32(uint32_t(m.cell_anims.size()));
        for (const Placement& p : m.cell_anims) {
            w.u8(unsigned(p.frame)), w.u8(unsigned(p.count)), w.u8(unsigned(p.delay));
            w.u16(unsigned(p.cell % m.width)), w.u16(unsigned(p.cell / m.width));
            w.u16(anim_names.index[p.name]);
        }
    }
    w.u32(uint32_t(slot_names.names.size()));
    for (const std::string& s : slot_names.names) w.name(s);
    if (!slot_names.names.empty()) {
        w.u32(uint32_t(m.free_anims.size()));
        for (const Placement& p : m.free_anims) {
            w.u8(unsigned(p.frame)), w.u8(unsigned(p.count)), w.u8(unsigned(p.delay));
            w.u16(unsigned(p.cell % m.width)), w.u16(unsigned(p.cell / m.width));
            w.u16(slot_names.index[p.name]);
            // Negative offsets go out in two's complement, so -1 becomes FF FF FF FF.
            w.u32(uint32_t(p.dy)), w.u32(uint32_t(p.dx));
        }
    }
    w.u32(uint32_t(m.entry.size()));
    // These lists store a cell as one index, while the animations above store column and row. At
    // most 15400 cells fit the 16 bits.
    for (int c : m.entry) w.u16(unsigned(c));
    w.u32(uint32_t(m.start.size()));
    for (int c : m.start) w.u16(unsigned(c));
    for (const std::vector<Sound>* list : {&m.env, &m.ambience}) {
        NameTable& names = list == &m.env ? env_names : ambience_names;
        // Sound names are numbered by first use and not alphabetically, and each list has its own
        // table starting at 0. They are written with a closing zero byte instead of fixed padding.
        for (const Sound& s : *list) names.add(s.name);
        w.u32(uint32_t(names.names.size()));
        for (const std::string& n : names.names) w.out += n + '\0';
        if (!names.names.empty()) {
            w.u32(uint32_t(list->size()));
            for (const Sound& s : *list) w.u16(unsigned(s.cell)), w.u8(names.index[s.name]);
        }
    }
    w.u32(uint32_t(m.reinforcement.size()));
    for (int c : m.reinforcement) w.u16(unsigned(c));
    return w.out;
}

// Prints every layer in a fixed order, so two maps can be compared as text. Terrain and objects
// come out as resolved blocks and not as the statements that made them, so the dump is not a
// source that read_source accepts.
std::string print_layers(const MapLayers& m) {
    std::ostringstream o;
    auto at = [&](int cell) { return std::to_string(cell % m.width) + "," + std::to_string(cell / m.width); };
    o << "size " << m.width << " " << m.height << "\n";
    o << "terrain-set " << m.terrain_set << "\n";
    o << "corners\n";
    for (int r = 0; r < m.height + 2; ++r) {
        for (int k = 0; k <= m.width; ++k) {
            int h = m.corners[size_t(m.corner_index(r, k))];
            // The unused corners, stored as -1, come out as "." just as the source may write them;
            // '?' keeps a height above 9 to one character.
            o << (h < 0 ? '.' : h > 9 ? '?' : char('0' + h));
        }
        o << "\n";
    }
    o << "end\nterrain\n";
    for (int r = 0; r < m.height; ++r)
        o << std::string(m.terrain.begin() + r * m.width, m.terrain.begin() + (r + 1) * m.width) << "\n";
    o << "end\nobjects\n";
    for (int i = 0; i < m.width * m.height; ++i) {
        const CellObject& c = m.objects[size_t(i)];
        if (!c.object_class && c.picture.empty()) continue;
        char cls[8];
        // Four hex digits and the closing zero fit the buffer for any 16-bit class. This is the
        // class held in memory, before encode_map swaps the special one for its file value.
        std::snprintf(cls, sizeof cls, "%04X", c.object_class);
        o << at(i) << " " << cls << " " << (c.picture.empty() ? "-" : c.picture) << "\n";
    }
    o << "end\n";
    for (int i = 0; i < m.width * m.height; ++i)
        if (!m.bridge_tiles[size_t(i)].empty())
            o << "bridge " << at(i) << " " << m.bridge_tiles[size_t(i)] << "\n";
    for (const Placement& p : m.cell_anims)
        o << "anim " << p.name << " " << at(p.cell) << " " << p.frame << " " << p.count << " " << p.delay
          << "\n";
    for (const Placement& p : m.free_anims)
        o << "panim " << p.name << " " << at(p.cell) << " " << p.frame << " " << p.count << " " << p.delay
          << " " << p.dy << " " << p.dx << "\n";
    for (int c : m.entry) o << "entry " << at(c) << "\n";
    for (int c : m.start) o << "start " << at(c) << "\n";
    for (const Sound& s : m.env) o << "env " << s.name << " " << at(s.cell) << "\n";
    for (const Sound& s : m.ambience) o << "ambience " << s.name << " " << at(s.cell) << "\n";
    for (int c : m.reinforcement) o << "reinforcement " << at(c) << "\n";
    return o.str();
}

} // namespace mapsrc

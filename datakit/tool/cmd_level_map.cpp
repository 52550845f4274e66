// "level map IN.txt FONT_SOURCE OUTDIR NN": a campaign level's big map from its
// readable source (content-src/campaign/LEVEL_nn.MAP.txt): seeds of territories and
// of open water, every pixel of the 379 x 259 picture going to the nearest seed.
// It writes the base picture HMLA__nn.LZ (the land as it lies in the fog: muted
// ground, border lines and names), the held look LEVEL_nn.LZ (the same land in full
// colour, shown for held territories and under the hatching of the others), their
// colours LEVEL_nn.PAL (64 entries from 128) and the click map LEVEL_nn.CLK, which
// must pass the game's own check. A pixel of a territory is a border pixel when a
// 4-neighbour lies in another territory, in none, or outside the picture.
#include "campaign/territory_map.h"
#include "datakit/tool/command.h"
#include "datakit/tool/glyphs.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/picture_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int W = CLK_MAP_WIDTH;
constexpr int H = CLK_MAP_HEIGHT;
constexpr int RUN_MAX = 255;
constexpr int LEVEL_FIRST = 128;
constexpr int LEVEL_COLOURS = 64;
constexpr int SHADES = 3; // per territory and look
constexpr int TERRITORIES_MAX = 9;

// The level's colours, from 128.
enum : uint8_t {
    SEA = 128, // 4 shades, deep to shallow
    BORDER = 132,
    SHORE = 133,
    NAME_INK = 134,
    NAME_SHADOW = 135,
    GROUND = 136, // per territory t: 3 fog shades, then 3 held shades
};

uint8_t ground(int t, bool held) {
    return uint8_t(GROUND + (t - 1) * 2 * SHADES + (held ? SHADES : 0));
}

struct Seed {
    int territory; // 0 open water
    int x, y;
};
struct Land {
    std::string name;
    int r = 0, g = 0, b = 0;
    int x = 0, y = 0; // the first seed: where the name goes
    bool given = false;
};

struct Source {
    std::vector<Seed> seeds;
    Land land[CLK_TERRITORY_LIMIT];
};

Source read_source(const std::string& text) {
    Source s;
    for (kit::SourceLine& line : kit::source_lines(text)) {
        const std::string& first = line.key;
        std::istringstream& f = line.rest;
        auto bad = [&](const std::string& why) {
            return kit::Error("line " + std::to_string(line.number) + ": " + why);
        };
        Seed seed{0, 0, 0};
        if (first == "sea") {
            if (!(f >> seed.x >> seed.y)) throw bad("sea X Y");
            s.seeds.push_back(seed);
            continue;
        }
        Land l;
        try {
            seed.territory = std::stoi(first);
        } catch (const std::exception&) {
            throw bad("a territory number or \"sea\"");
        }
        if (!(f >> seed.x >> seed.y >> l.name >> l.r >> l.g >> l.b)) throw bad("NUMBER X Y NAME R G B");
        if (seed.territory < 1 || seed.territory > TERRITORIES_MAX)
            throw bad("territories 1 to 9 fit the level's 64 colours");
        for (char& c : l.name)
            if (c == '_') c = ' ';
        Land& known = s.land[seed.territory];
        if (known.given && (known.name != l.name || known.r != l.r || known.g != l.g || known.b != l.b))
            throw bad("another name or colour for territory " + std::to_string(seed.territory));
        if (!known.given) {
            l.x = seed.x;
            l.y = seed.y;
            l.given = true;
            known = l;
        }
        s.seeds.push_back(seed);
    }
    if (s.seeds.empty()) throw kit::Error("no seeds");
    return s;
}

// The owner of every pixel: the nearest seed, the first listed of equals.
std::vector<int> owners(const Source& s) {
    std::vector<int> o(size_t(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            long best = -1;
            int t = 0;
            for (const Seed& seed : s.seeds) {
                long d = long(x - seed.x) * (x - seed.x) + long(y - seed.y) * (y - seed.y);
                if (best < 0 || d < best) best = d, t = seed.territory;
            }
            o[size_t(y) * W + x] = t;
        }
    return o;
}

int owner_at(const std::vector<int>& o, int x, int y) {
    return x < 0 || y < 0 || x >= W || y >= H ? -1 : o[size_t(y) * W + x];
}

bool border_pixel(const std::vector<int>& o, int x, int y) {
    int t = owner_at(o, x, y);
    if (t <= 0) return false;
    return owner_at(o, x - 1, y) != t || owner_at(o, x + 1, y) != t || owner_at(o, x, y - 1) != t ||
           owner_at(o, x, y + 1) != t;
}

bool near_land(const std::vector<int>& o, int x, int y, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (owner_at(o, x + dx, y + dy) > 0) return true;
    return false;
}

// Rolling ground: a few long waves, lit from the upper left.
double relief(int x, int y) {
    return std::sin(x / 23.0) * std::cos(y / 17.0) + 0.6 * std::sin((x + 2 * y) / 11.0) +
           0.3 * std::cos((3 * x - y) / 7.0);
}
double light(int x, int y) {
    double dx = relief(x + 1, y) - relief(x - 1, y), dy = relief(x, y + 1) - relief(x, y - 1);
    return 0.5 - 0.9 * (dx + dy);
}

kit::Canvas picture(const Source& s, const std::vector<int>& o, const kit::Glyphs& g, bool held) {
    kit::Canvas c(W, H, SEA);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int t = o[size_t(y) * W + x];
            if (t > 0)
                c.put(x, y,
                      border_pixel(o, x, y) ? uint8_t(BORDER)
                                            : kit::dither(light(x, y), ground(t, held), SHADES, x, y));
            else if (near_land(o, x, y, 1))
                c.put(x, y, SHORE);
            else
                c.put(x, y,
                      kit::dither(near_land(o, x, y, 5) ? 0.8 : 0.2 + 0.15 * std::sin(x / 9.0 + y / 13.0),
                                  SEA, 4, x, y));
        }
    for (int t = 1; t < CLK_TERRITORY_LIMIT; ++t) {
        const Land& l = s.land[t];
        if (!l.given) continue;
        // Below the territory's middle, where the time counter and the end marker are not.
        int x = l.x - kit::text_width(g, l.name, 1) / 2, y = l.y + 8;
        kit::draw_text(c, g, l.name, x + 1, y + 1, 1, NAME_SHADOW);
        kit::draw_text(c, g, l.name, x, y, 1, NAME_INK);
    }
    return c;
}

std::string level_palette(const Source& s) {
    kit::Palette p;
    p.ramp(SEA, 4, 24, 46, 84, 62, 104, 140);
    p.set(BORDER, 40, 30, 20);
    p.set(SHORE, 176, 196, 200);
    p.set(NAME_INK, 250, 240, 210);
    p.set(NAME_SHADOW, 20, 16, 12);
    for (int t = 1; t <= TERRITORIES_MAX; ++t) {
        const Land& l = s.land[t];
        // Fog: the ground colour greyed and darkened; held: the colour itself, a darker and a lighter shade.
        int grey = (l.r + l.g + l.b) / 3;
        auto fog = [&](int v, double k) { return int((0.45 * v + 0.55 * grey) * k); };
        p.ramp(ground(t, false), SHADES, fog(l.r, 0.45), fog(l.g, 0.45), fog(l.b, 0.45), fog(l.r, 0.8),
               fog(l.g, 0.8), fog(l.b, 0.8));
        p.ramp(ground(t, true), SHADES, l.r * 3 / 4, l.g * 3 / 4, l.b * 3 / 4, std::min(255, l.r * 5 / 4),
               std::min(255, l.g * 5 / 4), std::min(255, l.b * 5 / 4));
    }
    return p.rgb.substr(LEVEL_FIRST * 3, LEVEL_COLOURS * 3);
}

// Rows of runs of equal (territory | border bit), at most 255 pixels long.
std::string click_map(const std::vector<int>& o) {
    std::vector<uint16_t> runs, offsets;
    for (int y = 0; y < H; ++y) {
        offsets.push_back(uint16_t(4 + 2 * H + 2 * runs.size()));
        for (int x = 0; x < W;) {
            int t = o[size_t(y) * W + x];
            int high = t | (border_pixel(o, x, y) ? CLK_BORDER_RUN : 0);
            int len = 1;
            while (x + len < W && len < RUN_MAX) {
                int u = o[size_t(y) * W + x + len];
                if ((u | (border_pixel(o, x + len, y) ? CLK_BORDER_RUN : 0)) != high) break;
                ++len;
            }
            runs.push_back(uint16_t(len | (high << 8)));
            x += len;
        }
    }
    std::string m;
    auto put16 = [&](unsigned v) {
        m += char(v & 0xFF);
        m += char((v >> 8) & 0xFF);
    };
    put16(H);
    put16(W);
    for (uint16_t v : offsets) put16(v);
    for (uint16_t v : runs) put16(v);
    return m;
}

int level_map(const TvkitArgs& args) {
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: tvkit level map IN.txt FONT_SOURCE OUTDIR NN\n");
        return 2;
    }
    try {
        Source s = read_source(kit::read_file(args[0]));
        kit::Glyphs g = kit::read_glyphs(args[1]);
        std::vector<int> o = owners(s);
        for (int t = 1; t < CLK_TERRITORY_LIMIT; ++t)
            if (s.land[t].given && std::find(o.begin(), o.end(), t) == o.end())
                throw kit::Error("territory " + std::to_string(t) + " gets no pixel");
        std::string clk = click_map(o);
        if (const char* why =
                territory_map_check(reinterpret_cast<const uint8_t*>(clk.data()), uint32_t(clk.size()), W, H))
            throw kit::Error(std::string("the click map is refused: ") + why);
        kit::fs::path out(args[2]);
        kit::fs::create_directories(out);
        const std::string nn = args[3];
        kit::write_file_atomic(out / ("LEVEL_" + nn + ".CLK"), clk);
        kit::write_file_atomic(out / ("LEVEL_" + nn + ".PAL"), level_palette(s));
        kit::write_file_atomic(out / ("HMLA__" + nn + ".LZ"), picture(s, o, g, false).bytes());
        kit::write_file_atomic(out / ("LEVEL_" + nn + ".LZ"), picture(s, o, g, true).bytes());
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit level map: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("level map", "IN.txt FONT_SOURCE OUTDIR NN", level_map);

/*
 * Reads two small text formats and turns them into indexed-colour frames: movies with scenes and
 * sound, and talking heads with one mouth shape a frame. A ramp is passed around as its first
 * palette entry, and the drawing functions write entries of that block of 16 into a Canvas. The
 * movie reader first sorts its lines into ramps, scenes and sound, and draws afterwards, so a ramp
 * may stand below the scene that uses it. The clip reader looks its ramps up at the head line, so
 * there they must come first. Faults leave as Error exceptions, so a caller gets a finished board
 * or none.
 */
#include "datakit/tool/storyboard.h"

#include "datakit/tool/cmd_sound_synth.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/script_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace kit {

namespace {

enum {
    RAMP_SHADES = 16,
    RAMP_MAX = 15,
    MOVIE_SOUND_RATE = 22050,
};

// Binds the path once, so that the parsing helpers need only the line and the reason. Since at()
// is noreturn, code after a failed check may rely on the check having held.
struct Fault {
    std::string path;
    [[noreturn]] void at(const Line& l, const std::string& why) const {
        throw Error(path + ":" + std::to_string(l.number) + ": " + why);
    }
};

// ---- colours ----

struct Ramps {
    std::map<std::string, int> first; // name -> its first palette entry
    // 256 colours of three bytes at 8 bits a channel. Ramps start at entry 16, so entries 0 to 15
    // stay black, as does the block of a ramp that was not declared.
    std::array<uint8_t, 768> palette8{};

    // Blocks are handed out in the order of declaration: the third ramp gets entries 48 to 63, and
    // the fifteenth ends at 255. A sixteenth would run past the palette array, hence the limit
    // checked before the base is worked out.
    void add(const Line& l, const Fault& fault) {
        if (l.words.size() != 2 || !l.params.count("from") || !l.params.count("to"))
            fault.at(l, "expected: ramp NAME from=#rrggbb to=#rrggbb");
        if (first.size() >= RAMP_MAX) fault.at(l, "at most 15 ramps");
        if (first.count(l.words[1])) fault.at(l, "ramp " + l.words[1] + " twice");
        int base = RAMP_SHADES * int(first.size() + 1);
        uint8_t a[3], b[3];
        if (!colour(l.params.at("from"), a) || !colour(l.params.at("to"), b))
            fault.at(l, "colours are #rrggbb");
        // Dividing by 15 rather than 16 makes shade 0 exactly the from colour and shade 15 exactly
        // the to colour. From 0 to 255 the steps are 17 apart: 0, 17, 34 and so on.
        for (int k = 0; k < RAMP_SHADES; ++k)
            for (int c = 0; c < 3; ++c)
                palette8[size_t(base + k) * 3 + size_t(c)] =
                    uint8_t(std::lround(a[c] + (b[c] - a[c]) * double(k) / (RAMP_SHADES - 1)));
        first[l.words[1]] = base;
    }
    int find(const Line& l, const std::string& name, const Fault& fault) const {
        auto it = first.find(name);
        if (it == first.end()) fault.at(l, "no ramp " + name);
        return it->second;
    }
    // Reads the digits in pairs, so #ff8000 gives 255, 128, 0. On a bad pair it returns false with
    // earlier channels already written, which is why add() parses into local arrays before
    // touching the palette.
    static bool colour(const std::string& s, uint8_t* out) {
        if (s.size() != 7 || s[0] != '#') return false;
        for (int c = 0; c < 3; ++c) {
            char* end = nullptr;
            std::string part = s.substr(size_t(1 + 2 * c), 2);
            long v = std::strtol(part.c_str(), &end, 16);
            if (*end) return false;
            out[c] = uint8_t(v);
        }
        return true;
    }
};

// ---- drawing ----

struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height), 0) {}
    // Clips to the picture, so the shapes may run over its edges without checks of their own. The
    // colour is cut to its low 8 bits; callers pass a ramp's base plus a shade.
    void put(int x, int y, int c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = uint8_t(c);
    }
};

constexpr int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// A shade 0..1 of a ramp as an entry, ordered-dithered between neighbours.
int shade(int ramp, double v, int x, int y) {
    // With v = 0.5 the scaled value is 7.5: base 7 and a remainder worth 8 sixteenths. That
    // exceeds the eight thresholds 0 to 7 of the 4 x 4 matrix, so half the pixels take shade 8 and
    // the others shade 7.
    v = std::clamp(v, 0.0, 1.0) * (RAMP_SHADES - 1);
    int base = int(v);
    // The limit on base keeps the brightest shade from stepping into the first entry of the next
    // ramp.
    bool up = (v - base) * 16 > BAYER[y & 3][x & 3] && base < RAMP_SHADES - 1;
    return ramp + base + (up ? 1 : 0);
}

void sky(Canvas& c, int ramp, bool reverse) {
    for (int y = 0; y < c.h; ++y) {
        double t = c.h > 1 ? double(y) / (c.h - 1) : 0;
        for (int x = 0; x < c.w; ++x) c.put(x, y, shade(ramp, reverse ? 1 - t : t, x, y));
    }
}

void hills(Canvas& c, int ramp, double base, double amplitude, double phase) {
    for (int x = 0; x < c.w; ++x) {
        // The two sine weights add up to 1, so the crest stays within amplitude of base. The wave
        // is subtracted because rows count downward: a positive sine raises the hill. Below the
        // crest the shade falls from about 0.75 to 0.25 at the picture's foot.
        double top =
            base - amplitude * (0.6 * std::sin(x / 35.0 + phase) + 0.4 * std::sin(x / 12.0 + 2 * phase));
        for (int y = std::max(0, int(top)); y < c.h; ++y)
            c.put(x, y, shade(ramp, 0.75 - 0.5 * (y - top) / std::max(1.0, c.h - top), x, y));
    }
}

// Lambert light from the upper left on an ellipsoid's front.
void ellipsoid(Canvas& c, int ramp, double cx, double cy, double rx, double ry, double ambient) {
    const double lx = -0.45, ly = -0.55, lz = 0.70;
    for (int y = int(cy - ry); y <= int(cy + ry) + 1; ++y)
        for (int x = int(cx - rx); x <= int(cx + rx) + 1; ++x) {
            // Scales the pixel into a unit circle. Skipping d > 1 cuts the outline and also keeps
            // the square root below from a negative argument; that root is the surface normal's
            // component toward the viewer.
            double nx = (x - cx) / rx, ny = (y - cy) / ry, d = nx * nx + ny * ny;
            if (d > 1) continue;
            double lit = std::max(0.0, nx * lx + ny * ly + std::sqrt(1 - d) * lz);
            c.put(x, y, shade(ramp, ambient + (1 - ambient) * lit, x, y));
        }
}

void box(Canvas& c, int ramp, double x0, double y0, double w, double h) {
    for (int y = int(y0); y < int(y0 + h); ++y)
        for (int x = int(x0); x < int(x0 + w); ++x)
            c.put(x, y, shade(ramp, 0.85 - 0.6 * (y - y0) / std::max(1.0, h), x, y));
}

void tower(Canvas& c, int ramp, double x0, double y0, double w, double h) {
    // A battlement block is a fifth of the width, at least 2 pixels. A tower 30 wide gets blocks
    // of 6 columns, and the second and fourth of the five are left open in the top 6 rows.
    int merlon = std::max(2, int(w / 5));
    for (int y = int(y0); y < int(y0 + h); ++y)
        for (int x = int(x0); x < int(x0 + w); ++x) {
            bool crenel = y < y0 + merlon && ((x - int(x0)) / merlon) % 2 == 1;
            if (crenel) continue;
            double across = (x - x0) / std::max(1.0, w);
            c.put(x, y, shade(ramp, 0.9 - 0.6 * across - 0.1 * (y - y0) / std::max(1.0, h), x, y));
        }
}

void caption(Canvas& c, const Glyphs& font, int ramp, const std::string& text, double x, double y, int scale,
             bool centred) {
    int left = centred ? (c.w - text_width(font, text, scale)) / 2 : int(x);
    int off = std::max(1, scale / 2);
    // The shadow goes first, half a font pixel down and to the right but at least one pixel, so
    // the light text drawn after it covers the overlap.
    draw_text(font, text, left + off, int(y) + off, scale, [&](int px, int py) { c.put(px, py, ramp); });
    draw_text(font, text, left, int(y), scale,
              [&](int px, int py) { c.put(px, py, ramp + RAMP_SHADES - 1); });
}

// ---- numbers ----

// A number, or A..B moving over the scene: u from 0 (first frame) to 1 (last).
double value(const Line& l, const std::string& key, double fallback, double u, const Fault& fault) {
    auto it = l.params.find(key);
    if (it == l.params.end()) return fallback;
    const std::string& s = it->second;
    size_t dots = s.find("..");
    char* end = nullptr;
    // The text is cut at the dots before strtod sees it, as strtod would otherwise take the first
    // dot as a decimal point. Without dots, npos makes this the whole string. For 10..50 and u =
    // 0.25 the result is 20.
    std::string first = s.substr(0, dots);
    double a = std::strtod(first.c_str(), &end);
    // An empty part needs its own test: strtod converts nothing there and leaves end on the
    // terminator, which looks like success.
    if (*end || first.empty())
        fault.at(l, key + (dots == std::string::npos ? " is not a number" : " is not A..B"));
    if (dots == std::string::npos) return a;
    std::string rest = s.substr(dots + 2);
    double b = std::strtod(rest.c_str(), &end);
    if (*end || rest.empty()) fault.at(l, key + " is not A..B");
    return a + (b - a) * u;
}

double need(const Line& l, const std::string& key, double u, const Fault& fault) {
    // Tested here because value() would quietly answer a missing key with its fallback of 0.
    if (!l.params.count(key)) fault.at(l, "needs " + key + "=");
    return value(l, key, 0, u, fault);
}

bool size_of(const Line& l, int& w, int& h) {
    auto it = l.params.find("size");
    if (it == l.params.end()) return false;
    return std::sscanf(it->second.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}

// ---- movies ----

struct Scene {
    Line head;
    std::vector<Line> draws;
};

void draw_line(Canvas& c, const Line& l, const Ramps& ramps, const Glyphs& font, double u, double seconds,
               const Fault& fault) {
    const std::string& what = l.words[0];
    if (l.words.size() != 2) fault.at(l, "expected: " + what + " RAMP key=value ...");
    // The ramp is resolved before the kind of drawing is known, and numbers are parsed afresh for
    // every frame, since A..B depends on u. Faults in a drawing line therefore surface while
    // frames are being drawn, not while the storyboard is read.
    int ramp = ramps.find(l, l.words[1], fault);
    if (what == "sky")
        sky(c, ramp, value(l, "reverse", 0, u, fault) != 0);
    else if (what == "hills")
        hills(c, ramp, need(l, "base", u, fault), need(l, "amplitude", u, fault),
              value(l, "phase", 0, u, fault));
    else if (what == "disc") {
        double r = need(l, "r", u, fault);
        ellipsoid(c, ramp, need(l, "x", u, fault), need(l, "y", u, fault), r, r, 0.2);
    } else if (what == "box")
        box(c, ramp, need(l, "x", u, fault), need(l, "y", u, fault), need(l, "w", u, fault),
            need(l, "h", u, fault));
    else if (what == "tower")
        tower(c, ramp, need(l, "x", u, fault), need(l, "y", u, fault), need(l, "w", u, fault),
              need(l, "h", u, fault));
    else if (what == "caption") {
        if (!l.params.count("text")) fault.at(l, "a caption needs text=");
        // The span includes from and excludes to, so a caption ending at 2 and one starting at 2
        // do not share a frame. Without to= the caption stays until the scene ends.
        if (seconds < value(l, "from", 0, u, fault) || seconds >= value(l, "to", 1e9, u, fault)) return;
        caption(c, font, ramp, l.params.at("text"), value(l, "x", 0, u, fault), need(l, "y", u, fault),
                int(value(l, "scale", 2, u, fault)), !l.params.count("x"));
    } else
        fault.at(l, "unknown drawing '" + what + "'");
}

void render_sound(SmkSource& s, const Line& head, const std::vector<Line>& body, double seconds,
                  const Fault& fault) {
    SoundBuffer buf;
    buf.rate = MOVIE_SOUND_RATE;
    buf.channels = 1;
    buf.data.assign(size_t(seconds * buf.rate), 0.0f);
    double bpm = value(head, "bpm", 100, 0, fault);
    std::string error;
    for (const Line& l : body) {
        bool ok = l.words.size() == 2 && (l.words[0] == "layer" || l.words[0] == "part");
        if (!ok) fault.at(l, "expected: layer WAVE ... or part WAVE notes=...");
        // The condition is true on failure. For a part, the test for notes comes first, so
        // at("notes") is not reached without the key; error is then still empty and selects the
        // fixed message below.
        if (l.words[0] == "layer"
                ? !synth_layer(buf, l.words[1], l.params, error)
                : !l.params.count("notes") ||
                      !synth_part(buf, bpm, l.words[1], l.params.at("notes"), l.params, false, error))
            fault.at(l, error.empty() ? "a part needs notes=" : error);
    }
    // Normalising comes after the last line has been synthesised, so norm applies to the finished
    // sound and not to single layers.
    synth_normalize(buf, value(head, "norm", 0.8, 0, fault));
    s.audio_rate = MOVIE_SOUND_RATE;
    s.audio_channels = 1;
    s.audio.clear();
    // Clamping before the scaling keeps the rounded value inside int16. A sample of 0.8 becomes
    // 26214.
    for (float v : buf.data) s.audio.push_back(int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
}

} // namespace

MovieBoard movie_from_storyboard(const std::string& path, const Glyphs& font) {
    Fault fault{path};
    std::vector<Line> lines;
    std::string error;
    if (!read_lines(path, lines, error)) throw Error(error);
    if (lines.empty() || lines[0].words.size() != 2 || lines[0].words[0] != "movie")
        throw Error(path + ": the first line is: movie NAME size=WxH fps=N");
    MovieBoard board;
    const Line& head = lines[0];
    board.name = head.words[1];
    int w = 0, h = 0;
    if (!valid_entry_name(board.name)) fault.at(head, "not an upper-case 8.3 entry name");
    if (!size_of(head, w, h) || w % 4 || h % 4) fault.at(head, "size=WxH, multiples of 4");
    double fps = value(head, "fps", 15, 0, fault);
    if (fps < 1 || fps > 60) fault.at(head, "fps from 1 to 60");
    Ramps ramps;
    std::vector<Scene> scenes;
    Line sound_head;
    std::vector<Line> sound_body;
    // Decides where a line with an unknown first word goes: to the sound after a sound line,
    // otherwise to the latest scene. A ramp or scene line ends the sound block.
    bool in_sound = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const std::string& k = l.words[0];
        if (k == "ramp") {
            ramps.add(l, fault);
            in_sound = false;
        } else if (k == "scene") {
            scenes.push_back({l, {}});
            in_sound = false;
        } else if (k == "sound") {
            sound_head = l;
            in_sound = true;
        } else if (in_sound)
            sound_body.push_back(l);
        else if (!scenes.empty())
            scenes.back().draws.push_back(l);
        else
            fault.at(l, "a drawing line belongs to a scene");
    }
    if (scenes.empty()) throw Error(path + ": no scene");

    SmkSource& s = board.source;
    s.width = uint32_t(w), s.height = uint32_t(h);
    // A negative Smacker rate counts in units of 10 microseconds instead of milliseconds. 15
    // frames a second give -6667.
    s.frame_rate = -int32_t(std::lround(100000.0 / fps)); // units of 10 microseconds
    std::array<uint8_t, 768> palette6{};
    // Movie palettes carry 6 bits a channel, so 255 becomes 63. The clip reader below keeps its
    // 8-bit palette.
    for (size_t i = 0; i < 768; ++i) palette6[i] = uint8_t(ramps.palette8[i] >> 2);
    double total = 0;
    for (const Scene& sc : scenes) {
        if (sc.head.words.size() != 2) fault.at(sc.head, "expected: scene SECONDS [fade_in=S] [fade_out=S]");
        double seconds = std::atof(sc.head.words[1].c_str());
        // Scenes last whole frames: 2.5 seconds at 15 a second are 37.5, rounded to 38. The total
        // below adds up these real lengths, so the sound matches the frames and not the written
        // seconds.
        int frames = int(std::lround(seconds * fps));
        if (frames < 1 || seconds > 60) fault.at(sc.head, "a scene lasts from one frame to 60 seconds");
        double fade_in = value(sc.head, "fade_in", 0, 0, fault) * fps;
        double fade_out = value(sc.head, "fade_out", 0, 0, fault) * fps;
        for (int f = 0; f < frames; ++f) {
            // Dividing by frames - 1 lets a moving number reach its end value on the last frame. A
            // scene of one frame shows the start values.
            double u = frames > 1 ? double(f) / (frames - 1) : 0;
            Canvas c(w, h);
            for (const Line& d : sc.draws) draw_line(c, d, ramps, font, u, f / fps, fault);
            double level = 1;
            // The two fades are not mirror images. With 3 frames each, the fade-in runs 1/3, 2/3,
            // 1 and shows something at once, while the fade-out runs 2/3, 1/3, 0 and ends in
            // black.
            if (fade_in > 0) level = std::min(level, (f + 1) / fade_in);
            if (fade_out > 0) level = std::min(level, (frames - 1 - f) / fade_out);
            std::array<uint8_t, 768> p{};
            // A fade scales the frame's palette and leaves its pixels alone, which is why each
            // frame carries a palette of its own.
            for (size_t i = 0; i < 768; ++i)
                p[i] = uint8_t(std::lround(palette6[i] * std::clamp(level, 0.0, 1.0)));
            s.frames.push_back(std::move(c.px));
            s.palettes.push_back(p);
        }
        total += frames / fps;
    }
    // Waits for the scenes because the buffer's length is their total. The in_sound test covers a
    // closing sound line with nothing under it, which still gets a silent track.
    if (in_sound || !sound_body.empty()) render_sound(s, sound_head, sound_body, total, fault);
    return board;
}

// ---- talking heads ----

namespace {

struct Face {
    int back, skin, hair, cloth, eyes, lips;
};

void draw_mouth(Canvas& c, const Face& f, double cx, double cy, int shape) {
    // Closed: lips as a line; the open shapes show the dark inside within the lips.
    const double rx[4] = {7, 6, 7, 4}, ry[4] = {1.2, 2.5, 4.5, 4};
    // The lips are painted as one larger ellipse, and the mouth's inside is painted over it. The
    // closed shape gets a dark line instead and returns early.
    ellipsoid(c, f.lips, cx, cy, rx[shape] + 1.5, ry[shape] + 1.2, 0.35);
    if (shape == 0) {
        for (int x = int(cx - rx[0]); x <= int(cx + rx[0]); ++x) c.put(x, int(cy), f.lips + 2);
        return;
    }
    for (int y = int(cy - ry[shape]); y <= int(cy + ry[shape]); ++y)
        for (int x = int(cx - rx[shape]); x <= int(cx + rx[shape]); ++x) {
            double nx = (x - cx) / rx[shape], ny = (y - cy) / ry[shape];
            if (nx * nx + ny * ny <= 1) c.put(x, y, f.lips + (ny < -0.4 && shape == 2 ? 13 : 1));
        }
}

void draw_eye(Canvas& c, const Face& f, double cx, double cy, bool closed) {
    if (closed) {
        for (int x = int(cx - 5); x <= int(cx + 5); ++x) c.put(x, int(cy), f.skin + 3);
        return;
    }
    ellipsoid(c, f.eyes, cx, cy, 5, 3, 0.7);
    ellipsoid(c, f.hair, cx + 1, cy, 2, 2, 0.1);
    c.put(int(cx), int(cy) - 1, f.eyes + RAMP_SHADES - 1); // the glint
}

// Paints from back to front, so the order matters: shoulders, neck, face, hair, then the features.
// Most sizes follow w and h, but the brows, nose and eyes use fixed pixel sizes.
std::vector<uint8_t> face_frame(int w, int h, const Face& f, int mouth, bool blink) {
    Canvas c(w, h);
    sky(c, f.back, false);
    double cx = w / 2.0, cy = h * 0.46, rx = w * 0.19, ry = h * 0.32;
    ellipsoid(c, f.cloth, cx, h * 1.08, w * 0.40, h * 0.32, 0.25);    // shoulders
    box(c, f.skin, cx - rx * 0.35, cy + ry * 0.6, rx * 0.7, h * 0.2); // neck
    ellipsoid(c, f.skin, cx, cy, rx, ry, 0.3);
    // Hair: the top of a slightly larger ellipse, with a wavy fringe.
    for (int y = int(cy - ry * 1.1); y < int(cy); ++y)
        for (int x = int(cx - rx * 1.1); x <= int(cx + rx * 1.1); ++x) {
            double nx = (x - cx) / (rx * 1.1), ny = (y - cy) / (ry * 1.08);
            double fringe = cy - ry * 0.45 + 3 * std::sin(x / 3.0);
            // Hair is kept above the wavy fringe, and also near the sides of the ellipse, where it
            // hangs down to the middle of the face.
            if (nx * nx + ny * ny <= 1 && (y < fringe || std::abs(nx) > 0.86))
                c.put(x, y, shade(f.hair, 0.7 - 0.5 * (nx + 1) / 2 - 0.2 * (y - (cy - ry)) / ry, x, y));
        }
    double ey = cy - ry * 0.05;
    for (int x = int(cx - rx * 0.6); x < int(cx - rx * 0.15); ++x) c.put(x, int(ey - 6), f.hair + 2); // brows
    for (int x = int(cx + rx * 0.15); x < int(cx + rx * 0.6); ++x) c.put(x, int(ey - 6), f.hair + 2);
    draw_eye(c, f, cx - rx * 0.4, ey, blink);
    draw_eye(c, f, cx + rx * 0.4, ey, blink);
    for (int y = int(ey + 3); y < int(ey + 11); ++y) c.put(int(cx + 1), y, f.skin + 5); // the nose's shadow
    c.put(int(cx - 1), int(ey + 11), f.skin + 4);
    c.put(int(cx + 2), int(ey + 11), f.skin + 4);
    draw_mouth(c, f, cx, cy + ry * 0.52, mouth);
    // The pixels are a member of a local object, so a plain return would copy them; the move hands
    // the buffer over.
    return std::move(c.px);
}

} // namespace

ClipBoard clip_from_source(const std::string& path) {
    Fault fault{path};
    std::vector<Line> lines;
    std::string error;
    if (!read_lines(path, lines, error)) throw Error(error);
    if (lines.empty() || lines[0].words.size() != 2 || lines[0].words[0] != "clip")
        throw Error(path + ": the first line is: clip NAME size=WxH");
    ClipBoard board;
    board.name = lines[0].words[1];
    if (!valid_entry_name(board.name)) fault.at(lines[0], "not an upper-case 8.3 entry name");
    int w = 0, h = 0;
    if (!size_of(lines[0], w, h) || w > 320 || h > 240) fault.at(lines[0], "size=WxH up to 320x240");
    Ramps ramps;
    Face face{};
    bool have_face = false;
    std::vector<int> mouths;
    std::set<int> blinks;
    for (size_t i = 1; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const std::string& k = l.words[0];
        if (k == "ramp")
            ramps.add(l, fault);
        else if (k == "head") {
            auto r = [&](const char* key) {
                if (!l.params.count(key)) fault.at(l, std::string("head needs ") + key + "=");
                return ramps.find(l, l.params.at(key), fault);
            };
            // Braces evaluate from left to right, so the first missing or unknown ramp in this
            // order is the one reported.
            face = {r("back"), r("skin"), r("hair"), r("cloth"), r("eyes"), r("lips")};
            have_face = true;
        } else if (k == "mouth") {
            for (size_t j = 1; j < l.words.size(); ++j) {
                int m = std::atoi(l.words[j].c_str());
                if (l.words[j].size() != 1 || m < 0 || m > 3) fault.at(l, "mouth shapes are 0 to 3");
                mouths.push_back(m);
            }
        } else if (k == "blink") {
            // A set, so repeated numbers do no harm. Frames are looked up by index later, and a
            // number beyond the last mouth has no effect.
            for (size_t j = 1; j < l.words.size(); ++j) blinks.insert(std::atoi(l.words[j].c_str()));
        } else
            fault.at(l, "unknown line '" + k + "'");
    }
    if (!have_face || mouths.empty()) throw Error(path + ": needs a head line and a mouth line");
    ClipSource& s = board.source;
    s.width = uint32_t(w), s.height = uint32_t(h);
    s.palette = ramps.palette8;
    for (size_t f = 0; f < mouths.size(); ++f)
        s.frames.push_back(face_frame(w, h, face, mouths[f], blinks.count(int(f)) > 0));
    return board;
}

} // namespace kit

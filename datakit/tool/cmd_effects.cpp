// "gen effects": the shot effects of the war map in COMMON from gfx/effects.txt:
// muzzle flashes and impacts as picture animations (.PNM) whose point of action is
// (40, 18) of the frame, the breaking bridge over its cell, and the projectiles,
// 21 x 21 raw pictures (0 transparent) drawn for each of the 16 facings.
#include "datakit/tool/command.h"
#include "datakit/tool/gfx_encode.h"
#include "datakit/tool/kit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Colours of the war-map palette (datakit/gfx/warmap_palette.txt).
enum : uint8_t {
    MUZZLE = 150,  // near white
    FLAME = 204,   // 204-206, red to yellow
    SMOKE = 215,   // 215-218, dark to light
    CHARRED = 102, // 102-105, burnt earth
    WOOD = 112,    // 112-117, planks
    FOAM = 124,    // 124-127, spray
    IRON = 176,    // 176-191, the shell's metal
    TRIM_A = 144,  // 144-148, the player's pale blue
};
constexpr double PI = 3.14159265358979;
enum { FRAME_W = 80, FRAME_H = 40, CELL_W = 80, CELL_H = 48, SHELL_SIDE = 21 };
constexpr double CENTRE_X = 40, CENTRE_Y = 18; // where the shot leaves or lands

struct Canvas {
    int w, h;
    Bytes px;
    Canvas(int width, int height) : w(width), h(height), px(size_t(width * height), 0) {}
    void set(int x, int y, uint8_t c) {
        if (x >= 0 && x < w && y >= 0 && y < h) px[size_t(y * w + x)] = c;
    }
    void disc(double cx, double cy, double rx, double ry, uint8_t c) {
        for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); ++y)
            for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x) {
                double dx = (x - cx) / std::max(rx, 0.5), dy = (y - cy) / std::max(ry, 0.5);
                if (dx * dx + dy * dy <= 1.0) set(x, y, c);
            }
    }
};

// A small repeatable generator for the scattered bits.
struct Scatter {
    uint32_t s;
    double next() {
        s = s * 1103515245u + 12345u;
        return double((s >> 8) & 0xFFFF) / 65536.0;
    }
};

Bytes animation(const std::vector<Canvas>& frames) {
    std::vector<Bytes> encoded;
    for (const Canvas& c : frames) encoded.push_back(gfx_encode_runs(c.px.data(), c.w, c.h));
    Bytes out = {uint8_t(frames.size())};
    uint32_t offset = 4 * uint32_t(frames.size());
    for (const Bytes& e : encoded) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(offset >> (8 * i)));
        offset += uint32_t(e.size());
    }
    for (const Bytes& e : encoded) out.insert(out.end(), e.begin(), e.end());
    return out;
}

// A star of four rays around a white core, shrinking into a grey puff.
Bytes flash(int frames, int radius) {
    std::vector<Canvas> out;
    for (int f = 0; f < frames; ++f) {
        Canvas c(FRAME_W, FRAME_H);
        double t = frames > 1 ? double(f) / (frames - 1) : 0;
        if (t < 0.7) {
            double r = radius * (1.0 - 0.5 * t);
            for (int k = 0; k < 8; ++k) {
                double a = k * PI / 4 + 0.4 * f, len = (k % 2 ? 0.6 : 1.2) * r;
                for (double d = 0; d < len; d += 0.5)
                    c.set(int(std::lround(CENTRE_X + d * std::cos(a))),
                          int(std::lround(CENTRE_Y + 0.6 * d * std::sin(a))),
                          d < len / 2 ? FLAME + 2 : FLAME + 1);
            }
            c.disc(CENTRE_X, CENTRE_Y, r * 0.7, r * 0.45, FLAME + 2);
            c.disc(CENTRE_X, CENTRE_Y, r * 0.4, r * 0.3, MUZZLE);
        } else {
            c.disc(CENTRE_X, CENTRE_Y - 2 * f, radius * 0.8, radius * 0.5, SMOKE + 2);
            c.disc(CENTRE_X - 1, CENTRE_Y - 2 * f - 1, radius * 0.4, radius * 0.3, SMOKE + 3);
        }
        out.push_back(c);
    }
    return animation(out);
}

// A flash, then dirt thrown up and falling back, under a growing puff of smoke.
Bytes burst(int frames, int radius, uint32_t seed) {
    std::vector<Canvas> out;
    for (int f = 0; f < frames; ++f) {
        Canvas c(FRAME_W, FRAME_H);
        double t = double(f) / std::max(1, frames - 1);
        Scatter s{seed};
        for (int k = 0; k < 6 + radius; ++k) {
            double a = PI * (0.1 + 0.8 * s.next()), v = radius * (0.6 + 0.8 * s.next());
            double x = CENTRE_X + std::cos(a) * v * (0.4 + t) * 1.3;
            double y = CENTRE_Y + 4 - std::sin(a) * v * (t * 1.6 - t * t * 1.2) * 1.2;
            c.disc(x, y, 1, 1, uint8_t(CHARRED + (k % 3)));
        }
        double puff = radius * (0.5 + 0.6 * t);
        c.disc(CENTRE_X, CENTRE_Y - 2 * t * radius / 3, puff, puff * 0.6, t < 0.5 ? SMOKE + 1 : SMOKE + 2);
        if (t < 0.5) {
            c.disc(CENTRE_X, CENTRE_Y, radius * (0.9 - t), radius * (0.6 - t / 2), FLAME + 1);
            c.disc(CENTRE_X, CENTRE_Y, radius * (0.5 - t / 2), radius * (0.35 - t / 3), MUZZLE);
        }
        out.push_back(c);
    }
    return animation(out);
}

// Planks breaking apart over the cell's diamond and white spray rising between them.
Bytes wreck(int frames) {
    std::vector<Canvas> out;
    for (int f = 0; f < frames; ++f) {
        Canvas c(CELL_W, CELL_H);
        double t = double(f) / std::max(1, frames - 1);
        Scatter s{977};
        for (int k = 0; k < 10; ++k) {
            double x = 14 + 52 * s.next(), y = 14 + 20 * s.next() + t * 10;
            double a = s.next() * PI + t * (k % 2 ? 1.5 : -1.5);
            for (double d = -4; d <= 4; d += 0.5)
                c.set(int(std::lround(x + d * std::cos(a))), int(std::lround(y + 0.6 * d * std::sin(a))),
                      uint8_t(WOOD + 1 + k % 4));
        }
        for (int k = 0; k < 6; ++k) {
            double x = 16 + 48 * s.next(), rise = 4 + 14 * std::sin(PI * t) * (0.5 + s.next());
            c.disc(x, 30 - rise, 2, 3, uint8_t(FOAM + 2 + k % 2));
        }
        out.push_back(c);
    }
    return animation(out);
}

// A reinforcement's arrival: a ring of light on the cell that widens while a column
// of light rises from it, then thins out and fades.
Bytes portal(int frames) {
    std::vector<Canvas> out;
    for (int f = 0; f < frames; ++f) {
        Canvas c(FRAME_W, FRAME_H);
        const double t = frames > 1 ? double(f) / (frames - 1) : 0;
        const double rx = 8 + 22 * t, ry = rx * 0.45, fade = t < 0.6 ? 0 : (t - 0.6) / 0.4;
        const uint8_t ring = fade < 0.5 ? uint8_t(TRIM_A + 4) : uint8_t(TRIM_A + 1);
        for (int k = 0; k < 96; ++k) {
            const double a = k * PI / 48;
            c.set(int(std::lround(CENTRE_X + rx * std::cos(a))),
                  int(std::lround(CENTRE_Y + 10 + ry * std::sin(a))), ring);
        }
        const double half = 6 * (1.0 - fade) + 1, top = 2 + (FRAME_H - 2) * (1.0 - std::min(1.0, 2 * t));
        for (int y = int(top); y < int(CENTRE_Y + 10); ++y)
            for (int x = int(CENTRE_X - half); x <= int(CENTRE_X + half); ++x)
                if ((x + y + f) % (fade < 0.5 ? 2 : 3) == 0)
                    c.set(x, y, std::abs(x - CENTRE_X) < half / 2 ? uint8_t(MUZZLE) : uint8_t(TRIM_A + 3));
        out.push_back(c);
    }
    return animation(out);
}

// The shell seen flying toward facing f (0 up, clockwise): a dark body with a bright
// head, and three puffs of smoke fading behind it.
Bytes shell(int facing) {
    Canvas c(SHELL_SIDE, SHELL_SIDE);
    const double a = facing * PI / 8, ux = std::sin(a), uy = -std::cos(a) * 0.6;
    const double m = SHELL_SIDE / 2;
    for (int k = 0; k < 3; ++k) {
        double d = -4.5 - 2.5 * k;
        c.disc(m + ux * d, m + uy * d, 1.3 - 0.3 * k, 1.3 - 0.3 * k, uint8_t(SMOKE + 1 + k));
    }
    for (double d = -2.5; d <= 2.5; d += 0.5) c.disc(m + ux * d, m + uy * d, 1.4, 1.4, IRON + 3);
    for (double d = 1.5; d <= 3; d += 0.5) c.disc(m + ux * d, m + uy * d, 1.0, 1.0, FLAME + 2);
    c.disc(m + ux * 3.2, m + uy * 3.2, 0.6, 0.6, MUZZLE);
    return c.px;
}

void write(const std::string& dir, const std::string& name, const Bytes& b) {
    kit::write_file_atomic(kit::fs::path(dir) / name, std::string(b.begin(), b.end()));
}

int gen_effects(const TvkitArgs& args) {
    std::string source, out;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--src") source = args[i + 1];
        if (args[i] == "--out") out = args[i + 1];
    }
    if (source.empty() || out.empty()) throw kit::Error("gen effects: --src EFFECTS.txt --out COMMON_DIR");
    uint32_t seed = 1;
    for (kit::SourceLine& line : kit::source_lines(kit::read_file(source))) {
        const std::string& word = line.key;
        std::istringstream& ls = line.rest;
        std::string name;
        if (!(ls >> name)) throw kit::Error(source + ": " + word + " needs a name");
        int frames = 0, radius = 0;
        if (word == "flash" && ls >> frames >> radius) {
            write(out, name + ".PNM", flash(frames, radius));
        } else if (word == "burst" && ls >> frames >> radius) {
            write(out, name + ".PNM", burst(frames, radius, seed++));
        } else if (word == "portal" && ls >> frames) {
            write(out, name + ".PNM", portal(frames));
        } else if (word == "wreck" && ls >> frames) {
            write(out, name + ".PNM", wreck(frames));
        } else if (word == "shell" && name.size() >= 3) {
            for (int f = 0; f < 16; ++f) {
                std::string entry = name;
                entry[2] = "0123456789ABCDEF"[f];
                write(out, entry, shell(f));
            }
        } else {
            throw kit::Error(source + ":" + std::to_string(line.number) + ": cannot read this " + word +
                             " line");
        }
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("gen effects", "--src EFFECTS.txt --out COMMON_DIR", gen_effects);

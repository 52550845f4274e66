// Generators of original data: "gen gamma" (the palette's gamma table) and
// "gen corpus" (pictures and texts for the codec benchmark).
#include "datakit/tool/command.h"
#include "datakit/tool/kit.h"

#include <cmath>
#include <cstdio>

namespace {

// GAMMA.TBL: 11 rows of 64 bytes; row r maps a 6-bit component to the 6-bit DAC value for
// the gamma setting r. Row 0 is the identity; row r raises the component to 1 / (1 + r / 10),
// so the highest setting (gamma 2) lifts the dark tones most and keeps black and full white.
std::string gamma_table() {
    std::string t;
    for (int r = 0; r <= 10; ++r)
        for (int i = 0; i < 64; ++i) {
            int v = r == 0 ? i : int(std::lround(63.0 * std::pow(i / 63.0, 1.0 / (1.0 + r / 10.0))));
            t += char(v < 0 ? 0 : v > 63 ? 63 : v);
        }
    return t;
}

int gen_gamma(const TvkitArgs& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: tvkit gen gamma OUT\n");
        return 2;
    }
    try {
        kit::write_file_atomic(args[0], gamma_table());
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit gen gamma: %s\n", e.what());
        return 1;
    }
    return 0;
}

struct Lcg {
    uint32_t s;
    uint32_t next() { return s = s * 1103515245u + 12345u, s >> 8; }
    uint32_t below(uint32_t n) { return next() % n; }
};

// A 640 x 480 indexed picture in the manner of the game's screens: a dithered sky
// gradient, layered hills in a few shades, a field of small objects.
std::string landscape(uint32_t seed) {
    Lcg r{seed};
    const int w = 640, h = 480;
    std::string p(size_t(w * h), '\0');
    int ridge[3][640];
    for (int l = 0; l < 3; ++l) {
        double y = 200 + 80 * l, dy = 0;
        for (int x = 0; x < w; ++x) {
            dy = dy * 0.95 + (int(r.below(200)) - 100) / 200.0;
            y += dy;
            if (y < 120 + 80 * l) y = 120 + 80 * l, dy = 0;
            if (y > 300 + 60 * l) y = 300 + 60 * l, dy = 0;
            ridge[l][x] = int(y);
        }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int c = 16 + y * 12 / h + ((x ^ y) & 1) * (r.below(4) == 0); // sky with ordered noise
            for (int l = 0; l < 3; ++l)
                if (y >= ridge[l][x]) c = 64 + l * 32 + (y - ridge[l][x]) / 24 + (r.below(8) == 0);
            p[size_t(y * w + x)] = char(c);
        }
    for (int k = 0; k < 60; ++k) { // objects
        int ox = int(r.below(600)), oy = 260 + int(r.below(200)), s = 4 + int(r.below(16));
        for (int y = oy; y < oy + s && y < h; ++y)
            for (int x = ox; x < ox + s && x < w; ++x) p[size_t(y * w + x)] = char(200 + k % 8);
    }
    return p;
}

// A sheet of unit-sized pictures: transparent background (0) with shaded shapes.
std::string sprite_sheet(uint32_t seed) {
    Lcg r{seed};
    const int w = 640, h = 400;
    std::string p(size_t(w * h), '\0');
    for (int cy = 0; cy < h; cy += 50)
        for (int cx = 0; cx < w; cx += 80) {
            int rx = 10 + int(r.below(25)), ry = 8 + int(r.below(15)), base = 32 + int(r.below(6)) * 16;
            for (int y = -ry; y <= ry; ++y)
                for (int x = -rx; x <= rx; ++x)
                    if (x * x * ry * ry + y * y * rx * rx <= rx * rx * ry * ry)
                        p[size_t((cy + 25 + y) * w + cx + 40 + x)] = char(base + (x + rx) * 8 / (2 * rx + 1));
        }
    return p;
}

// Prose in an invented language, as the text archives hold it: CR LF lines.
std::string prose(uint32_t seed, size_t bytes) {
    static const char* const syll[] = {"ka",  "ro", "ve",  "tan", "dur", "mi", "sel", "or", "ath", "en",
                                       "gri", "lo", "mar", "nu",  "pes", "ta", "vin", "zu", "hal", "ek"};
    Lcg r{seed};
    std::string t;
    std::vector<std::string> words;
    for (int i = 0; i < 400; ++i) {
        std::string w;
        for (uint32_t n = 1 + r.below(3); n; --n) w += syll[r.below(20)];
        words.push_back(w);
    }
    size_t line = 0;
    bool start = true;
    while (t.size() < bytes) {
        std::string w = words[r.below(40) * r.below(10) % 400];
        if (start) w[0] = char(w[0] - 32), start = false;
        t += w;
        line += w.size();
        if (r.below(9) == 0) t += r.below(3) ? "." : ",", start = t.back() == '.';
        if (line > 60)
            t += "\r\n", line = 0;
        else
            t += ' ', ++line;
    }
    return t;
}

int gen_corpus(const TvkitArgs& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: tvkit gen corpus OUTDIR\n");
        return 2;
    }
    try {
        std::filesystem::path out = args[0];
        kit::write_file_atomic(out / "LAND_1.PIC", landscape(1));
        kit::write_file_atomic(out / "LAND_2.PIC", landscape(2));
        kit::write_file_atomic(out / "UNITS.PIC", sprite_sheet(3));
        kit::write_file_atomic(out / "STORY.TXT", prose(4, 120000));
        kit::write_file_atomic(out / "MESSAGES.TXT", prose(5, 40000));
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit gen corpus: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("gen gamma", "OUT", gen_gamma);
TVKIT_COMMAND("gen corpus", "OUTDIR", gen_corpus);

// "gen info-pages": the pictures of the info and statistics screens: their frames
// VMI_FULL.LZ and VMS_FULL.LZ, the info screen's reading page INFO.LZ (412 x 464: the
// text well and the ground of the two page buttons), the statistics page STATS.LZ
// (569 x 464: the campaign's and the level's tables and the player's block, wells
// the game writes its figures into) and their own palettes _INFO.PAL and _STATS.PAL
// (colours 128-191). The rest draws in the shared colours 0-127.
//
// "info build SOURCE FONT_SOURCE OUTDIR": the entry texts of the RESEARCH archive from
// one readable source. A line "== NAME" starts an entry; its paragraphs (blank lines
// between them) are wrapped to the info page's 376 pixels in the bundled font, lines
// ending in CR LF, a paragraph's last line marked with '~' so the page leaves it
// unjustified; paragraphs are kept apart by an empty line.
#include "datakit/tool/command.h"
#include "datakit/tool/drawing_command.h"
#include "datakit/tool/glyphs.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/picture_kit.h"
#include "datakit/tool/steel_art.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int CONTENT_W = 569;
constexpr int CONTENT_H = 464;

enum : uint8_t {
    NIGHT = kit::STEEL_NIGHT,
    GREY = kit::STEEL_GREY,
    LABEL = kit::TITLE_LABEL,
};

// These pages' wells darken by a fifth from top to bottom.
void well(kit::Canvas& c, int x, int y, int w, int h) {
    kit::steel_well(c, x, y, w, h, 0.2);
}

// ---- the info screen ----

// Its own colours: a parchment ramp for the page's edge and a leather one for the
// binding.
enum : uint8_t { PARCHMENT = kit::STEEL_OWN_LOW, LEATHER = kit::STEEL_OWN_HIGH };
constexpr kit::SteelRamp PARCHMENT_RAMP{60, 44, 24, 236, 214, 160}, LEATHER_RAMP{30, 12, 6, 150, 70, 36};

constexpr int INFO_W = 412, INFO_H = 464, TEXT_H = 432;
constexpr int BUTTON_Y = 435, NEXT_X = 196, PREVIOUS_X = 285, BUTTON_W = 70, BUTTON_H = 28;

// A dark reading well framed by a leather binding; faint rules every 18 rows under
// the lines the page writes; below it the page buttons' sockets.
kit::Canvas info_page(const kit::Glyphs& g) {
    kit::Canvas c(INFO_W, INFO_H);
    for (int y = 0; y < TEXT_H; ++y)
        for (int x = 0; x < INFO_W; ++x) {
            bool binding = x < 10 || x >= INFO_W - 4 || y < 2 || y >= TEXT_H - 4;
            double t = binding ? 0.35 + 0.3 * kit::steel_grain(x, y) : 0.06 + 0.06 * kit::steel_grain(x, y);
            c.put(x, y, binding ? kit::dither(t, LEATHER, 32, x, y) : kit::steel_night(t, x, y));
        }
    // Stitches down the binding.
    for (int y = 8; y < TEXT_H - 8; y += 12)
        for (int k = 0; k < 5; ++k) c.put(4, y + k, uint8_t(PARCHMENT + 28));
    c.bevel(10, 2, INFO_W - 14, TEXT_H - 6, GREY + 2, GREY + 10);
    for (int line = 1; line < 24; ++line) {
        int y = 4 + 18 * line - 3;
        for (int x = 20; x < 20 + 376; x += 2) c.put(x, y, uint8_t(NIGHT + 4));
    }
    kit::steel_fill(c, 0, TEXT_H, INFO_W, INFO_H - TEXT_H, 0.32);
    for (int x = 0; x < INFO_W; ++x) c.put(x, TEXT_H, GREY + 12);
    for (int x : {NEXT_X, PREVIOUS_X}) well(c, x - 2, BUTTON_Y - 2, BUTTON_W + 4, BUTTON_H + 4);
    kit::draw_text(c, g, "Archive", 24, BUTTON_Y + 9, 1, LABEL);
    for (int x : {12, INFO_W - 14}) kit::steel_rivet(c, x, BUTTON_Y + 12);
    return c;
}

// ---- the statistics screen ----

// Its own colours: bronze for the medals and a red ribbon.
enum : uint8_t { BRONZE = kit::STEEL_OWN_LOW, RIBBON = kit::STEEL_OWN_HIGH };
constexpr kit::SteelRamp BRONZE_RAMP{50, 30, 8, 255, 226, 130}, RIBBON_RAMP{40, 0, 4, 220, 60, 50};

// A medal on its ribbon, the block's sign.
void medal(kit::Canvas& c, int cx, int top) {
    for (int y = top; y < top + 26; ++y)
        for (int x = cx - 9; x <= cx + 9; ++x) {
            int stripe = (x - cx + 9) / 4;
            double t = stripe % 2 ? 0.8 : 0.45;
            c.put(x, y, kit::dither(t - 0.2 * (y - top) / 26.0, RIBBON, 32, x, y));
        }
    int cy = top + 42, r = 16;
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 > r * r) continue;
            double t = 0.35 + 0.55 * double((cx + r - x) + (cy + r - y)) / (4.0 * r);
            if (d2 > (r - 2) * (r - 2)) t = 0.95;
            c.put(x, y, kit::dither(std::min(t, 1.0), BRONZE, 32, x, y));
        }
    // A five-pointed star struck into the face.
    for (int y = cy - 10; y <= cy + 10; ++y)
        for (int x = cx - 10; x <= cx + 10; ++x) {
            double a = std::atan2(double(y - cy), double(x - cx)) + M_PI / 2;
            double d = std::hypot(double(x - cx), double(y - cy));
            double k = std::fmod(a * 5 / (2 * M_PI) + 10.5, 1.0);
            double edge = 4.0 + 6.0 * std::abs(k - 0.5) * 2;
            if (d <= 10 - edge + 4) c.put(x, y, uint8_t(BRONZE + 8));
        }
}

// A table: a well for the figures with a rule under every row.
void table(kit::Canvas& c, int top, int rows) {
    well(c, 120, top, 400, 44 + 26 * rows);
    for (int r = 1; r < rows + 1; ++r)
        for (int x = 126; x < 514; x += 2) c.put(x, top + 19 + 26 * r, uint8_t(GREY + 5));
    for (int x : {212, 350})
        for (int y = top + 20; y < top + 40 + 26 * rows; y += 2) c.put(x, y, uint8_t(GREY + 5));
}

kit::Canvas stats_page() {
    kit::Canvas c = kit::steel_page(CONTENT_W, CONTENT_H);
    table(c, 22, 4);
    table(c, 177, 4);
    well(c, 120, 338, 400, 96);
    medal(c, 64, 30);
    medal(c, 64, 185);
    medal(c, 64, 345);
    for (int x : {12, CONTENT_W - 14})
        for (int y : {12, CONTENT_H - 14}) kit::steel_rivet(c, x, y);
    return c;
}

void draw_info_pages(const kit::Glyphs& g, const kit::fs::path& out) {
    // The info page reaches the frame's left edge, so its frame has no seam there.
    kit::write_file_atomic(out / "VMI_FULL.LZ", kit::steel_frame(0.36, 0).bytes());
    kit::write_file_atomic(out / "INFO.LZ", info_page(g).bytes());
    kit::write_file_atomic(out / "_INFO.PAL", kit::steel_own_colours(PARCHMENT_RAMP, LEATHER_RAMP));
    kit::write_file_atomic(out / "VMS_FULL.LZ", kit::steel_frame(0.34, 0).bytes());
    kit::write_file_atomic(out / "STATS.LZ", stats_page().bytes());
    kit::write_file_atomic(out / "_STATS.PAL", kit::steel_own_colours(BRONZE_RAMP, RIBBON_RAMP));
}

int gen_info_pages(const TvkitArgs& args) {
    return drawing_command_run(args, "gen info-pages", draw_info_pages);
}

// ---- the entry texts ----

constexpr int PAGE_FIELD = 376;

void wrap_paragraph(const kit::Glyphs& g, const std::string& paragraph, std::string& out,
                    const std::string& name) {
    std::istringstream words(paragraph);
    std::string word, line;
    auto flush = [&](bool last) {
        out += line;
        if (last) out += "~";
        out += "\r\n";
        line.clear();
    };
    while (words >> word) {
        std::string longer = line.empty() ? word : line + " " + word;
        // One pixel short of the field, so that justifying always has room to spread.
        if (kit::game_text_width(g, longer) < PAGE_FIELD) {
            line = longer;
            continue;
        }
        if (line.empty()) throw kit::Error(name + ": the word \"" + word + "\" is wider than the page");
        flush(false);
        line = word;
    }
    if (!line.empty()) flush(true);
}

int info_build(const TvkitArgs& args) {
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: tvkit info build SOURCE FONT_SOURCE OUTDIR\n");
        return 2;
    }
    try {
        kit::Glyphs g = kit::read_glyphs(args[1]);
        std::ifstream in(args[0]);
        if (!in) throw kit::Error("cannot read " + args[0]);
        kit::fs::path out(args[2]);
        kit::fs::create_directories(out);
        std::vector<std::pair<std::string, std::string>> entries; // name, paragraphs joined by "\n\n"
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("== ", 0) == 0) {
                entries.push_back({line.substr(3), ""});
                continue;
            }
            if (!line.empty() && line[0] == '#') continue;
            if (entries.empty()) {
                if (line.empty()) continue;
                throw kit::Error(args[0] + ": text before the first entry");
            }
            entries.back().second += line + "\n";
        }
        for (const auto& entry : entries) {
            const std::string& name = entry.first;
            const std::string& body = entry.second;
            std::string text;
            std::istringstream lines(body);
            std::string paragraph, l;
            bool first = true;
            auto end_paragraph = [&] {
                if (paragraph.empty()) return;
                if (!first) text += "\r\n";
                wrap_paragraph(g, paragraph, text, name);
                paragraph.clear();
                first = false;
            };
            while (std::getline(lines, l)) {
                if (l.find_first_not_of(' ') == std::string::npos)
                    end_paragraph();
                else
                    paragraph += (paragraph.empty() ? "" : " ") + l;
            }
            end_paragraph();
            if (text.empty()) throw kit::Error(name + ": no text");
            kit::write_file_atomic(out / name, text);
        }
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit info build: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("gen info-pages", "OUTDIR FONT_SOURCE", gen_info_pages);
TVKIT_COMMAND("info build", "SOURCE FONT_SOURCE OUTDIR", info_build);

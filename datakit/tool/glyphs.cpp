/*
 * Parses the text font into rows per character code, then measures and draws strings with it. The
 * measuring and drawing functions take a glyph's width from its first row and read characters as
 * unsigned, so codes above 127 still match the map's keys. text_width and draw_text must step
 * alike, or centred text would drift.
 */
#include "datakit/tool/glyphs.h"

#include "datakit/tool/kit.h"

#include <cstdlib>
#include <sstream>

namespace kit {

Glyphs read_glyphs(const std::string& path) {
    Glyphs g;
    std::istringstream in(read_file(path));
    std::string line;
    int current = -1;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("char ", 0) == 0) {
            current = std::atoi(line.c_str() + 5);
            // Creates the entry even if no rows follow; the width and drawing code treats such a
            // glyph as missing. A code that appears twice gathers the rows of both blocks.
            g[current];
        } else if (current >= 0 && !line.empty() && line.find_first_not_of("#.") == std::string::npos) {
            g[current].push_back(line);
        }
    }
    if (g.empty()) throw Error(path + ": no glyphs");
    return g;
}

int text_width(const Glyphs& g, const std::string& s, int scale) {
    int w = 0;
    for (unsigned char ch : s) {
        auto it = g.find(ch);
        int gw = it != g.end() && !it->second.empty() ? int(it->second[0].size()) : 4;
        w += (gw + 1) * scale;
    }
    return w;
}

int game_text_width(const Glyphs& g, const std::string& s) {
    constexpr int GAME_LETTER_SPACING = 2;
    int w = 0;
    for (unsigned char ch : s) {
        auto it = g.find(ch);
        w += (it != g.end() && !it->second.empty() ? int(it->second[0].size()) : 0) + GAME_LETTER_SPACING;
    }
    return w;
}

void draw_text(const Glyphs& g, const std::string& s, int x, int y, int scale,
               const std::function<void(int x, int y)>& put) {
    for (unsigned char ch : s) {
        auto it = g.find(ch);
        int gw = 4;
        if (it != g.end() && !it->second.empty()) {
            const std::vector<std::string>& rows = it->second;
            gw = int(rows[0].size());
            for (size_t r = 0; r < rows.size(); ++r)
                for (size_t k = 0; k < rows[r].size(); ++k)
                    if (rows[r][k] == '#')
                        for (int dy = 0; dy < scale; ++dy)
                            for (int dx = 0; dx < scale; ++dx)
                                put(x + int(k) * scale + dx, y + int(r) * scale + dy);
        }
        // The same step as in text_width: a glyph 5 wide at scale 3 moves the pen 18 pixels.
        x += (gw + 1) * scale;
    }
}

} // namespace kit

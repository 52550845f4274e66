// The bundled font's source glyphs (datakit/gfx/font_001.txt), drawn enlarged
// into the kit's pictures, movies and clips.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kit {

// Per character code its rows of '#' (ink) and '.'.
using Glyphs = std::map<int, std::vector<std::string>>;

// The font source: "char <code> <shown>" and then rows of '#' and '.'; throws kit::Error.
Glyphs read_glyphs(const std::string& path);
// Pixels across at the scale, one empty column after every character.
int text_width(const Glyphs& g, const std::string& s, int scale);
// The width the game's own text drawing gives a line: each glyph's width and its pen
// step of 2 behind it (a character without a glyph takes the step alone).
int game_text_width(const Glyphs& g, const std::string& s);
// Calls put for every ink pixel of the text drawn from (x, y).
void draw_text(const Glyphs& g, const std::string& s, int x, int y, int scale,
               const std::function<void(int x, int y)>& put);

} // namespace kit

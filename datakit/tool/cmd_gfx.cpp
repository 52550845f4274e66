// "gfx font", "gfx frames", "gfx icons": the interface pictures of the
// bundled data, drawn from the readable sources in datakit/gfx/.
#include "datakit/tool/command.h"
#include "datakit/tool/gfx_encode.h"
#include "platform/font.h"
#include "platform/picture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The name may stand at any position but the last, and the first match wins. A missing option, or
// one with no value after it, gives the empty string, which the commands below take as "not
// given".
std::string arg(const TvkitArgs& a, const char* name) {
    for (size_t i = 0; i + 1 < a.size(); ++i)
        if (a[i] == name) return a[i + 1];
    return "";
}

// Binary mode leaves CR bytes in the text, so lines_of has to strip them. On failure out is left
// untouched.
bool read_text(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    out = s.str();
    return true;
}

// A file stream does not create directories, so the parents are made first. An existing file is
// replaced.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

// Empty lines are kept because build_font needs them to end a glyph. Dropping the CR makes a blank
// CR LF line count as empty too.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream s(text);
    std::string l;
    while (std::getline(s, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

// "key = value  # comment" lines.
std::map<std::string, int> read_look(const std::string& path) {
    std::map<std::string, int> look;
    std::string text;
    // An unreadable or empty path gives an empty map, so every col lookup falls back to its
    // built-in colour and --look can be left out.
    if (!read_text(path, text)) return look;
    for (std::string l : lines_of(text)) {
        // The comment is cut before the search for '=', so a setting that is commented out is
        // skipped as a line without one.
        auto hash = l.find('#');
        if (hash != std::string::npos) l = l.substr(0, hash);
        auto eq = l.find('=');
        if (eq == std::string::npos) continue;
        std::string k = l.substr(0, eq);
        while (!k.empty() && k.back() == ' ') k.pop_back();
        while (!k.empty() && k.front() == ' ') k.erase(k.begin());
        // "face = 24  # grey" stores 24 under "face": atoi skips the blank and stops after the
        // digits. A value without digits reads as 0, and a repeated key keeps its last value.
        look[k] = std::atoi(l.c_str() + eq + 1);
    }
    return look;
}

// ---- font ----

bool build_font(const std::string& src, std::vector<uint8_t>& out, std::string& why) {
    std::string text;
    if (!read_text(src, text)) {
        why = "cannot read " + src;
        return false;
    }
    // The map is ordered by character code, so its ends give the lowest and highest glyph whatever
    // the order in the source.
    std::map<int, std::vector<std::string>> glyphs;
    // -1 means that no glyph is open.
    int current = -1;
    for (const std::string& l : lines_of(text)) {
        // '#' also marks a set pixel, so it starts a comment only outside a glyph. Between a
        // "char" line and the next empty line it is always picture data.
        if (l.rfind("#", 0) == 0 && current < 0) continue;
        if (l.rfind("char ", 0) == 0) {
            current = std::atoi(l.c_str() + 5);
            // The entry is made even if no rows follow, so such a glyph counts as present with
            // width and height 0. A second block for the same code adds its rows to the first.
            glyphs[current];
            continue;
        }
        // Rows that come after an empty line and before the next "char" line belong to no glyph
        // and are dropped.
        if (l.empty()) {
            current = -1;
            continue;
        }
        if (current >= 0) glyphs[current].push_back(l);
    }
    if (glyphs.empty() || glyphs.begin()->first != 32) {
        why = "the glyphs must start at 32";
        return false;
    }
    int last = glyphs.rbegin()->first;
    // Both ends count: a last glyph of 126 makes 95 glyphs.
    if (last - 32 + 1 > FONT_MAX_GLYPHS) {
        why = "too many glyphs";
        return false;
    }
    // The result is a count byte, then for each glyph its width, its height and its rows from top
    // to bottom, each row padded to whole bytes.
    out.clear();
    out.push_back(uint8_t(last - 32 + 1));
    // No codes are stored, so a glyph's place in the file is all that ties it to its character. A
    // gap would shift every later glyph, hence the failure.
    for (int c = 32; c <= last; ++c) {
        auto it = glyphs.find(c);
        if (it == glyphs.end()) {
            why = "glyph " + std::to_string(c) + " missing";
            return false;
        }
        const auto& rows = it->second;
        size_t w = rows.empty() ? 0 : rows[0].size();
        for (const auto& r : rows)
            if (r.size() != w) {
                why = "glyph " + std::to_string(c) + " has rows of different lengths";
                return false;
            }
        out.push_back(uint8_t(w));
        out.push_back(uint8_t(rows.size()));
        for (const auto& r : rows)
            for (size_t b = 0; b < (w + 7) / 8; ++b) {
                // The leftmost pixel takes the highest bit and the padding stays 0. A row 10 wide
                // with only its first and last pixels set becomes 0x80, 0x40. Any character but
                // '#' is a clear pixel.
                uint8_t byte = 0;
                for (size_t x = b * 8; x < w && x < b * 8 + 8; ++x)
                    if (r[x] == '#') byte |= uint8_t(0x80 >> (x - b * 8));
                out.push_back(byte);
            }
    }
    // The limit covers the whole encoding, with the count byte and the two size bytes of each
    // glyph.
    if (out.size() > FONT_BUFFER_SIZE) {
        why = "the font is over 4096 bytes";
        return false;
    }
    return true;
}

// Returns 2 for a missing option and 1 for a source that does not build or a file that cannot be
// written. The output is not touched until the whole font has been built.
int gfx_font(const TvkitArgs& a) {
    std::string src = arg(a, "--src"), out = arg(a, "--out");
    if (src.empty() || out.empty()) return 2;
    std::vector<uint8_t> bytes;
    std::string why;
    if (!build_font(src, bytes, why)) {
        std::fprintf(stderr, "gfx font: %s\n", why.c_str());
        return 1;
    }
    return write_file(out, bytes) ? 0 : 1;
}

// ---- frames ----

struct Canvas {
    int w, h;
    // One byte per pixel, row after row without padding, so the frame pieces can be written to
    // disk just as they lie here.
    std::vector<uint8_t> px;
    Canvas(int w_, int h_, uint8_t c = 0) : w(w_), h(h_), px(size_t(w_) * h_, c) {}
    // Pixels outside the canvas are dropped. fill and bevel draw through here, so they may be
    // given rectangles that hang over the edge.
    void set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = c;
    }
    void fill(int x, int y, int fw, int fh, uint8_t c) {
        for (int j = y; j < y + fh; ++j)
            for (int i = x; i < x + fw; ++i) set(i, j, c);
    }
    // The dark sides are drawn last and so own the top right and bottom left corners. Swapping the
    // two colours makes the same box look sunk.
    void bevel(int x, int y, int bw, int bh, uint8_t light, uint8_t dark) {
        fill(x, y, bw, 1, light);
        fill(x, y, 1, bh, light);
        fill(x, y + bh - 1, bw, 1, dark);
        fill(x + bw - 1, y, 1, bh, dark);
    }
};

// Only the low 8 bits of a configured value are kept, so colours should be given as 0 to 255.
uint8_t col(const std::map<std::string, int>& look, const char* key, int fallback) {
    auto it = look.find(key);
    return uint8_t(it == look.end() ? fallback : it->second);
}

// The frame's corner and its two edges in the given colours.
struct FramePieces {
    // The lengths are whole rivet periods, 76 = 4 x 19 and 69 = 3 x 23. Changing one without the
    // other breaks the pattern where two copies meet.
    Canvas corner{10, 10}, eh{76, 10}, ev{10, 69};
};
FramePieces frame_pieces(uint8_t face, uint8_t light, uint8_t dark, uint8_t shadow) {
    FramePieces f;
    Canvas& corner = f.corner;
    Canvas &eh = f.eh, &ev = f.ev;
    // Corner: a bevelled square knob.
    corner.fill(0, 0, 10, 10, shadow);
    // The inset leaves a rim of shadow one pixel wide around the knob.
    corner.fill(1, 1, 8, 8, face);
    corner.bevel(1, 1, 8, 8, light, dark);
    // The swapped colours press a small square into the middle of the raised knob.
    corner.bevel(3, 3, 4, 4, dark, light);
    // Edges: a raised bar with a rivet every 19 pixels, repeating seamlessly.
    eh.fill(0, 0, 76, 10, face);
    ev.fill(0, 0, 10, 69, face);
    // Rivets fall at x = 9, 28, 47 and 66. The next copy puts its first at 85, again 19 further
    // on.
    for (int x = 0; x < 76; ++x) {
        eh.set(x, 0, shadow), eh.set(x, 1, light), eh.set(x, 8, dark), eh.set(x, 9, shadow);
        if (x % 19 == 9) eh.set(x, 4, light), eh.set(x, 5, dark);
    }
    // The upright edge has a period of 23, with rivets at y = 11, 34 and 57.
    for (int y = 0; y < 69; ++y) {
        ev.set(0, y, shadow), ev.set(1, y, light), ev.set(8, y, dark), ev.set(9, y, shadow);
        if (y % 23 == 11) ev.set(4, y, light), ev.set(5, y, dark);
    }
    return f;
}

int gfx_frames(const TvkitArgs& a) {
    std::string out = arg(a, "--out");
    if (out.empty()) return 2;
    auto look = read_look(arg(a, "--look"));
    uint8_t face = col(look, "face", 24), light = col(look, "light", 31), dark = col(look, "dark", 18),
            shadow = col(look, "shadow", 254), ta = col(look, "texture_a", 20),
            tb = col(look, "texture_b", 22);
    const FramePieces menu = frame_pieces(face, light, dark, shadow);
    // The war map's boxes: the same pieces, darker, in the greys its palette shares
    // with the interface (16-31), so they stand apart from the terrain.
    const FramePieces war = frame_pieces(col(look, "war_face", 20), col(look, "war_light", 27),
                                         col(look, "war_dark", 17), col(look, "war_shadow", 16));
    // Texture: two colours in a fixed speckle.
    Canvas tex(85, 79, ta);
    for (int y = 0; y < 79; ++y)
        for (int x = 0; x < 85; ++x) {
            // The speckle is computed from the position and not from a random generator, so each
            // run writes the same file. The unsigned products wrap around, and roughly one pixel
            // in five takes the second colour.
            uint32_t hsh = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
            if ((hsh >> 7) % 5 == 0) tex.set(x, y, tb);
        }
    // The chain stops at the first file that fails; those written before it stay.
    bool ok = write_file(out + "/RAM1ROH.DTA", menu.corner.px) &&
              write_file(out + "/RAM1HORZ.DTA", menu.eh.px) &&
              write_file(out + "/RAM1VERT.DTA", menu.ev.px) && write_file(out + "/RAM1PAT.DTA", tex.px) &&
              write_file(out + "/RAM2ROH.DTA", war.corner.px) &&
              write_file(out + "/RAM2HORZ.DTA", war.eh.px) && write_file(out + "/RAM2VERT.DTA", war.ev.px);
    return ok ? 0 : 1;
}

// ---- icons and button styles ----

void draw_label(Canvas& c, const std::string& label, uint8_t colour, int dy = 0) {
    if (label.empty()) return;
    // text_shadow is shared with the font code, so the caller's setting is put back at the end.
    uint8_t old = text_shadow;
    text_shadow = TEXT_SHADOW_THIN;
    picture_register_buffer(c.px.data(), c.w, c.h);
    int tw = text_width(label.c_str());
    // A text 10 wide on a canvas 24 wide starts at x = 7. A text larger than the canvas gives a
    // negative start, which must become 0 or the pointer below would lie before the pixels.
    int x = (c.w - tw) / 2, y = (c.h - font_height()) / 2 + dy;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    text_draw(label.c_str(), c.px.data() + size_t(y) * c.w + x, c.w, colour);
    // The pixels belong to the canvas, so the registration must end before the canvas goes away.
    picture_unregister_buffer(c.px.data());
    text_shadow = old;
}

int gfx_icons(const TvkitArgs& a) {
    std::string src = arg(a, "--src"), out = arg(a, "--out"), font = arg(a, "--font");
    if (src.empty() || out.empty() || font.empty()) return 2;
    auto look = read_look(arg(a, "--look"));
    std::vector<uint8_t> font_bytes;
    std::string why;
    // The font has to be loaded before the first draw_label, which measures and draws with it.
    if (!build_font(font, font_bytes, why) || !font_init(font_bytes.data(), uint32_t(font_bytes.size()))) {
        std::fprintf(stderr, "gfx icons: font: %s\n", why.c_str());
        return 1;
    }
    uint8_t face = col(look, "face", 24), light = col(look, "light", 31), dark = col(look, "dark", 18),
            lit = col(look, "lit_face", 27), pressed = col(look, "pressed_face", 21),
            disabled = col(look, "disabled_face", 22), label = col(look, "label", 107),
            text = col(look, "text", 119), shadow = col(look, "shadow", 254);
    std::string spec;
    if (!read_text(src, spec)) return 1;
    std::set<std::string> drawn; // the pictures icons.txt draws itself
    for (const std::string& l : lines_of(spec)) {
        std::istringstream s(l);
        std::string kind, name, extra;
        // The sizes start at 0, so a line without them is refused by the size check below.
        int w = 0, h = 0;
        s >> kind >> name >> w >> h;
        if (kind != "icon" && kind != "style" && kind != "glyph") continue;
        if (w <= 0 || h <= 0 || w > 640 || h > 255) {
            std::fprintf(stderr, "gfx icons: %s: bad size\n", name.c_str());
            return 1;
        }
        if (kind == "icon" || kind == "glyph") {
            s >> extra;
            // Fields are split at blanks, so a label writes '_' where it wants one.
            for (char& ch : extra)
                if (ch == '_') ch = ' ';
            // A glyph is only its text on colour 0, without the face and bevel of an icon.
            Canvas c(w, h, kind == "icon" ? face : 0);
            if (kind == "icon") c.bevel(0, 0, w, h, light, dark);
            draw_label(c, extra, label);
            if (!write_file(out + "/" + name + ".ICO", gfx_encode_runs(c.px.data(), w, h))) return 1;
            drawn.insert(name);
            continue;
        }
        std::string style, caption;
        s >> style >> caption;
        for (char& ch : caption)
            if (ch == '_') ch = ' ';
        // Draws one state of the button, using the size and caption of the current line.
        auto make = [&](uint8_t f, bool sunk, bool left_lit, bool right_lit, uint8_t cap_colour) {
            Canvas c(w, h, f);
            // The shadow fill shows only as a rim one pixel wide, since the face then covers the
            // rest.
            c.fill(0, 0, w, h, shadow);
            c.fill(1, 1, w - 2, h - 2, f);
            if (sunk)
                c.bevel(1, 1, w - 2, h - 2, dark, light);
            else
                c.bevel(1, 1, w - 2, h - 2, light, dark);
            // The joined look: the edge next to a highlighted neighbour takes its light.
            if (left_lit) c.fill(0, 1, 2, h - 2, light);
            if (right_lit) c.fill(w - 2, 1, 2, h - 2, light);
            // The caption of a pressed button moves down one pixel along with the face.
            draw_label(c, caption, cap_colour, sunk ? 1 : 0);
            return gfx_encode_runs(c.px.data(), w, h);
        };
        std::vector<std::pair<std::string, std::vector<uint8_t>>> pics;
        pics.push_back({"_N", make(face, false, false, false, text)});
        pics.push_back({"_P", make(pressed, true, false, false, text)});
        // Style "two" ends with the normal and pressed pictures, "row" gets eight, and any other
        // style, or none, gets four.
        if (style != "two") {
            pics.push_back({"_A", make(lit, false, false, false, text)});
            pics.push_back({"_D", make(disabled, false, false, false, shadow)});
        }
        if (style == "row") {
            // L and R name the edge that is lit, N and D the normal or disabled face beneath it.
            pics.push_back({"LN", make(face, false, true, false, text)});
            pics.push_back({"RN", make(face, false, false, true, text)});
            pics.push_back({"LD", make(disabled, false, true, false, shadow)});
            pics.push_back({"RD", make(disabled, false, false, true, shadow)});
        }
        for (auto& p : pics)
            if (!write_file(out + "/" + name + p.first + ".BTN", p.second)) return 1;
    }
    // The button icons named in the caption file.
    std::string buttons_path = arg(a, "--buttons"), buttons;
    if (!buttons_path.empty()) {
        if (!read_text(buttons_path, buttons)) {
            std::fprintf(stderr, "gfx icons: cannot read %s\n", buttons_path.c_str());
            return 1;
        }
        for (std::string l : lines_of(buttons)) {
            size_t start = l.find_first_not_of(" \t");
            if (start == std::string::npos || l[start] == ';') continue;
            l = l.substr(start);
            // Columns count from the first character that is not blank. The icon name fills
            // columns 29 to 36 and may be cut short by the line's end: a line of 33 characters
            // gives a name of at most 4.
            if (l.size() < 30) continue;
            std::string icon = l.substr(29, 8);
            while (!icon.empty() && icon.back() == ' ') icon.pop_back();
            // An icon drawn from icons.txt takes precedence over the plain lettered one made here.
            if (icon.empty() || drawn.count(icon)) continue;
            Canvas c(24, 24, face);
            c.bevel(0, 0, 24, 24, light, dark);
            // The icon shows the first character of its line.
            draw_label(c, l.substr(0, 1), label);
            if (!write_file(out + "/" + icon + ".ICO", gfx_encode_runs(c.px.data(), 24, 24))) return 1;
        }
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("gfx font", "--src GLYPHS.txt --out FONT_001.FNT", gfx_font);
TVKIT_COMMAND("gfx frames", "--look LOOK.txt --out DIR", gfx_frames);
TVKIT_COMMAND("gfx icons",
              "--src ICONS.txt --font GLYPHS.txt --look LOOK.txt [--buttons BUTTONS.ENG] --out DIR",
              gfx_icons);

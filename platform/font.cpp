// The bitmap font and text drawing.
#include "platform/font.h"

#include "platform/log.h"
#include "platform/picture.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/screen.h"

#include <cstring>

// Parses a packed one-bit-per-pixel font into a table of glyph pointers, then measures, draws and
// wraps strings with it. Strings are drawn glyph by glyph through font_draw_glyph, which returns
// the next pen position. Colour, shadow, spacing and clipping are shared variables rather than
// arguments, so the string functions set the colour and clip before their loop and drop the
// string's clip after it. A font must be loaded first; until then sizes are 0 and nothing appears.
const uint8_t* glyph_table[FONT_MAX_GLYPHS];
uint8_t text_colour = 0;
uint8_t text_shadow = TEXT_SHADOW_DROP;
int32_t letter_spacing = 2;

static uint8_t g_font[FONT_BUFFER_SIZE];
static uint32_t g_glyph_count = 0;
static const uint8_t* g_clip_end = nullptr; // none

// The data is a glyph count followed by one record per glyph: width, height, then rows padded to
// whole bytes. Every record is checked before anything shared is written, which is why a failure
// leaves the old font in use.
bool font_init(const uint8_t* data, uint32_t size) {
    if (!data || size < 1 || size > FONT_BUFFER_SIZE) return false;
    uint32_t count = data[0];
    if (count < 1 || count > FONT_MAX_GLYPHS) return false;
    uint32_t offsets[FONT_MAX_GLYPHS];
    uint32_t pos = 1;
    for (uint32_t k = 0; k < count; ++k) {
        if (size - pos < 2) return false;
        uint32_t w = data[pos], h = data[pos + 1];
        // A glyph 9 wide and 12 high needs 2 + 12 * 2 = 26 bytes.
        uint32_t need = 2 + h * ((w + 7) / 8);
        // pos never passes size, because each record is checked before pos moves over it, so this
        // unsigned subtraction cannot wrap.
        if (size - pos < need) return false;
        offsets[k] = pos;
        pos += need;
    }
    // The table points into g_font, so the caller may discard its data afterwards. Data already in
    // g_font is not copied onto itself, as memcpy forbids overlap.
    if (data != g_font) std::memcpy(g_font, data, size);
    for (uint32_t k = 0; k < FONT_MAX_GLYPHS; ++k) glyph_table[k] = k < count ? g_font + offsets[k] : nullptr;
    g_glyph_count = count;
    return true;
}

void font_clear() {
    for (auto& g : glyph_table) g = nullptr;
    g_glyph_count = 0;
}

// Returns the file length, or -1. A missing entry fails silently, while an oversized or malformed
// one is also logged.
int32_t font_load(const char* name) {
    char upper[64];
    size_t n = 0;
    // The name is cut at 63 characters to leave room for the NUL.
    for (; name[n] && n + 1 < sizeof upper; ++n)
        upper[n] = (name[n] >= 'a' && name[n] <= 'z') ? char(name[n] - 32) : name[n];
    upper[n] = 0;
    archive_open("COMMON");
    const FsEntry* e = archive_find_entry(upper);
    if (!e) return -1;
    // The font buffer holds FONT_BUFFER_SIZE bytes: a larger file is refused, not cut.
    uint8_t data[FONT_BUFFER_SIZE];
    int32_t len = e->size <= FONT_BUFFER_SIZE ? archive_load_common(upper, data, sizeof data) : -1;
    if (len < 0 || !font_init(data, uint32_t(len))) {
        log_errorf("Bad font file %s", upper);
        return -1;
    }
    return len;
}

// Maps a character code to its glyph, '!' (33) being entry 1. Codes outside the table and unfilled
// entries both give null, which callers treat as zero size.
static const uint8_t* glyph_of(int32_t c) {
    if (c < FONT_FIRST_CHAR || c >= FONT_FIRST_CHAR + FONT_MAX_GLYPHS) return nullptr;
    return glyph_table[c - FONT_FIRST_CHAR];
}

// The height of '!' stands for the whole font.
int32_t font_height() {
    const uint8_t* g = glyph_of('!');
    return g ? g[1] : 0;
}

int32_t font_char_width(int32_t c) {
    const uint8_t* g = glyph_of(c);
    return g ? g[0] : 0;
}

// The clip of the string being drawn (taken from its first glyph's address), so that
// neither a tall glyph nor a pen moved past the buffer can write outside it.
static bool g_in_string = false;
static PictureClip g_string_clip;

// A null lo means the row has no limits; hi is exclusive.
static inline bool allowed(const uint8_t* p, const uint8_t* lo, const uint8_t* hi) {
    return !lo || (p >= lo && p < hi);
}

// Returns the pen position for the next glyph. A character that is not drawable or has no glyph
// leaves the pen where it was.
uint8_t* font_draw_glyph(uint8_t c, uint8_t* dst, int32_t pitch) {
    if (c < FONT_FIRST_CHAR || c > FONT_LAST_DRAWN) return dst;
    const uint8_t* g = glyph_of(c);
    if (!g) return dst;
    // Inside a string the clip found at its start is used; a lone glyph looks up its own.
    PictureClip pc = g_in_string ? g_string_clip : picture_clip_for(dst);
    int32_t w = g[0], h = g[1], stride = (w + 7) / 8;
    const uint8_t* bits = g + 2;
    const uint8_t* clip = g_clip_end;
    // Rows run downwards and pixels rightwards, so a glyph's own lit pixels overwrite shadow laid
    // down earlier.
    for (int32_t r = 0; r < h; ++r) {
        uint8_t* row = dst + ptrdiff_t(r) * pitch;
        const uint8_t *lo, *hi, *lo1, *hi1, *lo3, *hi3;
        bool in0 = picture_clip_row(pc, row, &lo, &hi);
        // Shadows fall on other rows than their pixel, so those rows need limits of their own.
        bool in1 = picture_clip_row(pc, row + pitch, &lo1, &hi1);
        bool in3 = picture_clip_row(pc, row + 3 * ptrdiff_t(pitch), &lo3, &hi3);
        for (int32_t x = 0; x < w; ++x) {
            // The leftmost pixel is the top bit: x = 10 tests mask 0x20 of the row's second byte.
            if (!(bits[r * stride + x / 8] & (0x80 >> (x & 7)))) continue;
            uint8_t* p = row + x;
            if (clip && p >= clip) continue;
            // Every pixel stays inside the destination buffer.
            if (!in0 || !allowed(p, lo, hi)) continue;
            *p = text_colour;
            if (text_shadow == TEXT_SHADOW_DROP) {
                // With a pitch of 800 this is 2403 bytes after p, while clip still marks the end
                // of the current row.
                uint8_t* s = p + 3 * ptrdiff_t(pitch) + 3;
                if (clip && s >= clip) continue; // a clipped line shows no drop shadow
                if (in3 && allowed(s, lo3, hi3)) *s = TEXT_SHADOW_COLOUR;
            } else if (text_shadow == TEXT_SHADOW_THIN) {
                // The thin shadow is kept inside the destination.
                if (allowed(p + 1, lo, hi)) p[1] = TEXT_SHADOW_COLOUR;
                uint8_t* b = p + pitch;
                if (in1 && allowed(b, lo1, hi1)) *b = TEXT_SHADOW_COLOUR;
            }
        }
        // The limit moves down with the row, so it stays at the same column.
        if (clip) clip += pitch;
    }
    return dst + w + letter_spacing;
}

// Spacing counts between characters but not after the last. Widths 5 and 7 with spacing 2 give 14,
// or 17 with the drop shadow.
int32_t text_width(const char* s) {
    if (!s || !*s) return 0;
    int32_t sum = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p)
        sum += font_char_width(*p) + letter_spacing;
    sum -= letter_spacing;
    if (text_shadow == TEXT_SHADOW_DROP) sum += 3;
    return sum;
}

// The colour is set even for a null string, and a colour escape inside the string stays in
// text_colour afterwards.
static void draw_string(const char* s, uint8_t* dst, int32_t pitch, uint8_t colour) {
    text_colour = colour;
    if (!s) return;
    g_string_clip = picture_clip_for(dst);
    g_in_string = true;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
        if (*p == TEXT_COLOUR_ESCAPE) {
            // An escape with no colour byte ends the string; stepping over it would run past the
            // NUL.
            if (!p[1]) break;
            text_colour = *++p;
            continue;
        }
        dst = font_draw_glyph(*p, dst, pitch);
    }
    g_in_string = false;
}

void text_draw(const char* s, uint8_t* dst, int32_t pitch, uint8_t colour) {
    g_clip_end = nullptr;
    draw_string(s, dst, pitch, colour);
}

void text_draw_clipped(const char* s, uint8_t* dst, int32_t max_width, int32_t pitch, uint8_t colour) {
    g_clip_end = dst + max_width;
    draw_string(s, dst, pitch, colour);
    // Reset so that later direct font_draw_glyph calls are not cut at this column.
    g_clip_end = nullptr;
}

void text_draw_centred(const char* s, uint8_t* dst, int32_t field_width, int32_t pitch, uint8_t colour) {
    int32_t w = text_width(s);
    // The shadow's 3 pixels are left out so the letters themselves are centred: 43 measured in a
    // field of 100 becomes 40 and starts at 30.
    if (text_shadow == TEXT_SHADOW_DROP && w > 0) w -= 3;
    int32_t x = w >= field_width ? 0 : (field_width - w) / 2;
    text_draw(s, dst + x, pitch, colour);
}

void text_draw_justified(const char* s, uint8_t* dst, int32_t field_width, int32_t pitch, uint8_t colour) {
    if (!s) return;
    // Text holding a '~' is drawn plainly from the left edge, without stretching.
    if (std::strchr(s, '~')) {
        text_draw(s, dst, pitch, colour);
        return;
    }
    int32_t blanks = 0, sum = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
        if (*p == ' ') ++blanks;
        sum += font_char_width(*p) + letter_spacing;
    }
    // Text that fills the field has nothing to share out, and text without blanks would divide by
    // zero below.
    if (sum >= field_width || blanks == 0) {
        text_draw(s, dst, pitch, colour);
        return;
    }
    // With 11 spare pixels and 3 blanks, each blank gets 3 and the first two get one more.
    int32_t extra = (field_width - sum) / blanks, rest = (field_width - sum) % blanks;
    g_clip_end = nullptr;
    text_colour = colour;
    g_string_clip = picture_clip_for(dst);
    g_in_string = true;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
        if (*p == TEXT_COLOUR_ESCAPE) {
            if (!p[1]) break;
            text_colour = *++p;
            continue;
        }
        if (*p == ' ') {
            dst += extra;
            if (rest > 0) {
                ++dst;
                --rest;
            }
        }
        dst = font_draw_glyph(*p, dst, pitch);
    }
    g_in_string = false;
}

void text_draw_to_screen(const char* s, int32_t x, int32_t y, uint8_t colour) {
    enum { AREA = 16384, PITCH = 800 };
    std::memset(scratch_buffer, 0, AREA);
    // The scratch area holds 20 rows of 800. It is registered just for the drawing, and cleared
    // beforehand so no earlier contents are copied to the screen.
    picture_register_buffer(scratch_buffer, PITCH, AREA / PITCH);
    text_draw(s, scratch_buffer, PITCH, colour);
    picture_unregister_buffer(scratch_buffer);
    int32_t w = text_width(s), h = font_height();
    if (w > PITCH) w = PITCH;
    if (h > AREA / PITCH) h = AREA / PITCH;
    if (w > 0 && h > 0) screen_put_rect_masked(x, y, w, h, scratch_buffer, PITCH);
}

// ---- word wrapping ----

namespace {

// Collects the current line until it is complete. line_len counts characters, line_width counts
// pixels.
struct Wrap {
    char* out;
    int32_t out_len = 0;
    int32_t out_cap;
    char line[WRAP_LINE_MAX];
    int32_t line_len = 0;
    int32_t line_width = 0;

    void emit(const char* s, int32_t n) {
        // One byte is kept for the NUL, so a capacity of 10 takes 9 characters and the rest is
        // dropped.
        for (int32_t i = 0; i < n && out_len + 1 < out_cap; ++i) out[out_len++] = s[i];
        out[out_len] = 0;
    }
    void append_line(const char* s, int32_t n) {
        // An over-long line is cut: the line buffer holds WRAP_LINE_MAX - 1 characters.
        for (int32_t i = 0; i < n && line_len < WRAP_LINE_MAX - 1; ++i) line[line_len++] = s[i];
        line[line_len] = 0;
    }
};

} // namespace

int32_t text_word_wrap(const char* text, char* out, int32_t width) {
    // Effectively unbounded: the caller's buffer must hold the whole result.
    return text_word_wrap_bounded(text, out, width, 0x7FFFFFFF);
}

// Reads one word at a time, adding it to the line if it fits and otherwise moving it to the next.
// Null text yields an empty string.
int32_t text_word_wrap_bounded(const char* text, char* out, int32_t width, int32_t out_size) {
    if (!out || out_size <= 0) return 0;
    Wrap w;
    w.out = out;
    w.out_cap = out_size;
    out[0] = 0;
    if (!text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ') ++p;
    bool centred = false;
    char word[WRAP_WORD_MAX];
    int32_t word_len = 0;

    // Flushes the line. With keep_word, the word that did not fit opens the next line.
    auto end_line = [&](bool keep_word) {
        w.emit(w.line, w.line_len);
        w.emit("\r\n", 2);
        centred = false;
        w.line_len = 0;
        w.line[0] = 0;
        if (keep_word) {
            w.append_line(word, word_len);
            w.line_width = text_width(w.line);
        } else {
            w.line_width = 0;
        }
        while (*p == ' ') ++p;
    };

    while (*p) {
        if (*p == '~') {
            // At a line start the '~' marks a centred line and is kept as part of the word. In
            // mid-line the line is closed first, and the same '~' is met again at width 0.
            if (w.line_width == 0)
                centred = true;
            else {
                end_line(false);
                continue;
            }
        }
        // Read a word.
        word_len = 0;
        bool ends_line = false, ends_text = false;
        for (;;) {
            unsigned char c = *p;
            if (c == 0) {
                ends_text = ends_line = true;
                break;
            }
            if (c == '\r' || c == '\n') {
                ++p;
                // A newline in ordinary text merely separates words, but it ends a centred line.
                if (centred) ends_line = true;
                break;
            }
            // A centred line keeps its blanks, so it is read as one long word.
            if (c == ' ' && !centred) {
                ++p;
                break;
            }
            if (c == TEXT_LINE_BREAK) {
                ++p;
                ends_line = true;
                break;
            }
            ++p;
            if (word_len >= WRAP_WORD_MAX - 1) {
                // An over-long word is broken: the rest starts a new word.
                --p;
                break;
            }
            word[word_len++] = char(c);
        }
        word[word_len] = 0;
        while (*p == '\r' || *p == '\n') ++p;
        int32_t ww = text_width(word);
        if (ww + w.line_width > width) {
            end_line(true);
        } else {
            if (w.line_width != 0) {
                w.append_line(" ", 1);
                w.line_width += text_width(" ");
            }
            w.append_line(word, word_len);
            w.line_width += ww;
        }
        // At the end of the text the last line is left to the code after the loop, which writes it
        // once.
        if (ends_line && !ends_text) end_line(false);
        if (ends_text) break;
    }
    if (w.line_len > 0) {
        w.emit(w.line, w.line_len);
        w.emit("\r\n", 2);
    }
    return w.out_len;
}

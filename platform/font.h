// The bitmap font: loading, glyph drawing with its shadows, colour escapes,
// measuring, clipped, centred and justified lines, and the word wrapper.
#pragma once
#include <cstdint>

enum {
    FONT_BUFFER_SIZE = 4096,
    FONT_MAX_GLYPHS = 183, // characters 32 to 214
    FONT_FIRST_CHAR = 32,
    FONT_LAST_DRAWN = 182,
    TEXT_COLOUR_ESCAPE = 1,
    TEXT_LINE_BREAK = 251,
    TEXT_SHADOW_THIN = 0,
    TEXT_SHADOW_DROP = 1,
    TEXT_SHADOW_NONE = 2,
    TEXT_SHADOW_COLOUR = 254,
    WRAP_WORD_MAX = 80,
    WRAP_LINE_MAX = 160,
};

extern const uint8_t* glyph_table[FONT_MAX_GLYPHS];
extern uint8_t text_colour;
extern uint8_t text_shadow;
extern int32_t letter_spacing;

int32_t font_load(const char* name);
// Fills the glyph table from font data; false (table unchanged) when the data is
// over FONT_BUFFER_SIZE bytes or a glyph is truncated.
bool font_init(const uint8_t* data, uint32_t size);
void font_clear(); // no font: widths and heights are 0 and nothing is drawn
int32_t font_height();
int32_t font_char_width(int32_t c);
uint8_t* font_draw_glyph(uint8_t c, uint8_t* dst, int32_t pitch);

int32_t text_width(const char* s);
void text_draw(const char* s, uint8_t* dst, int32_t pitch, uint8_t colour);
void text_draw_clipped(const char* s, uint8_t* dst, int32_t max_width, int32_t pitch, uint8_t colour);
void text_draw_centred(const char* s, uint8_t* dst, int32_t field_width, int32_t pitch, uint8_t colour);
void text_draw_justified(const char* s, uint8_t* dst, int32_t field_width, int32_t pitch, uint8_t colour);
void text_draw_to_screen(const char* s, int32_t x, int32_t y, uint8_t colour);
// Wraps `text` into lines of `width` pixels separated by CR LF and returns the length
// written; the bounded form writes at most out_size bytes with the NUL.
int32_t text_word_wrap(const char* text, char* out, int32_t width);
int32_t text_word_wrap_bounded(const char* text, char* out, int32_t width, int32_t out_size);

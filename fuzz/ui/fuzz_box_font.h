// The text-drawing fuzz targets' font: 183 glyphs from ' ' on, each a full box 5
// pixels wide and 8 high, loaded at the first call.
#pragma once
#include "platform/font.h"

#include <cstdint>

inline void fuzz_load_box_font() {
    static bool done = false;
    if (done) return;
    done = true;
    static uint8_t font[1 + 183 * 10];
    font[0] = 183;
    for (int k = 0; k < 183; ++k) {
        font[1 + k * 10] = 5, font[2 + k * 10] = 8;
        for (int r = 0; r < 8; ++r) font[3 + k * 10 + r] = 0xF8;
    }
    font_init(font, sizeof font);
}

/*
 * Builds the table of slides from a definition text and shows single slides in the window.
 * install_load_slide_show reads the file into scratch_buffer and passes it to
 * install_parse_slide_show, which keeps the accepted lines in slide_entries. install_show_slide
 * decodes and masks a picture in static buffers before it touches palette or screen, so
 * install_mask must be loaded by then. Thresholds are only stored here; choosing a slide by them
 * is the caller's part.
 */
#include "installer/core/install_slides.h"

#include "gamedata/parser/defparse.h"
#include "host/dos.h"
#include "installer/core/install_assets.h"
#include "installer/core/install_pcx.h"
#include "installer/core/install_platform.h"
#include "installer/core/install_screen.h"
#include "platform/buffers.h"
#include "platform/palette.h"
#include "platform/pointer.h"

#include <cctype>
#include <cstring>
#include <strings.h>

SlideEntry slide_entries[INSTALL_MAX_SLIDES];
int32_t slide_count;
const char DEFAULT_SLIDE[] = "DEFAULT.PCX";

namespace {
uint8_t slide_pixels[SLIDE_W * SLIDE_H];
uint8_t slide_palette[768];
} // namespace

int32_t install_is_add_picture(const char* line) {
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    char word[DEF_KEYWORD_SIZE];
    size_t n = 0;
    // The word ends at the first character that is not a letter, digit or underscore, so
    // "AddPicture(25,SLIDE2.PCX)" yields AddPicture, while "AddPictures" is compared whole and
    // fails.
    while ((std::isalnum(static_cast<unsigned char>(p[n])) || p[n] == '_') && n < sizeof word - 1) {
        word[n] = p[n];
        ++n;
    }
    word[n] = 0;
    return word[0] == 'A' && strcasecmp(word, "AddPicture") == 0 ? 1 : -1;
}

void install_parse_slide_show(const char* text) {
    slide_count = 0;
    const char* pos = def_find_section("SlideShow", nullptr, text);
    char line[DEF_LINE_SIZE];
    while (pos && (pos = def_section_line(pos, line, sizeof line, 1))) {
        if (install_is_add_picture(line) != 1) continue;
        // The table holds INSTALL_MAX_SLIDES slides; later lines are not shown.
        if (slide_count >= INSTALL_MAX_SLIDES) continue;
        char name[DEF_LINE_SIZE];
        def_str_arg(2, name, sizeof name, line);
        // A longer name does not fit the entry and no DOS file has it.
        if (std::strlen(name) > SLIDE_NAME_MAX) continue;
        // The entry is claimed only after the name has passed, so a rejected line leaves no gap in
        // the table.
        SlideEntry& e = slide_entries[slide_count++];
        def_int_arg(1, &e.threshold, line);
        std::memcpy(e.picture, name, std::strlen(name) + 1);
    }
}

void install_load_slide_show() {
    slide_count = 0;
    int h = dos_open("DATA\\SLIDE\\SLIDE.DEF", DOS_OPEN_READ);
    if (h < 0) return;
    int n = dos_read(h, scratch_buffer, SLIDE_DEF_MAX);
    dos_close(h);
    if (n <= 0) return;
    // The zero may land at index SLIDE_DEF_MAX, so scratch_buffer must be at least one byte larger
    // than that.
    scratch_buffer[n] = 0;
    install_parse_slide_show(reinterpret_cast<const char*>(scratch_buffer));
}

void install_compose_slide(uint8_t* slide, const uint8_t* mask, int32_t pixels) {
    for (int32_t i = 0; i < pixels; ++i) {
        if (mask[i] == 0)
            slide[i] = 0;
        else if (slide[i] == 0)
            slide[i] = SLIDE_INSIDE_ZERO;
    }
}

void install_show_slide(const char* name, bool fade) {
    char path[32] = "DATA\\SLIDE\\";
    // The 11 characters of the directory, 12 of the name and the NUL make 24 bytes, which fit
    // path.
    if (std::strlen(name) > SLIDE_NAME_MAX) return;
    std::strcat(path, name);
    int32_t w = 0, h = 0;
    if (install_read_pcx(path, slide_pixels, SLIDE_W, SLIDE_H, &w, &h, slide_palette) != PCX_READ) return;
    if (w != SLIDE_W || h != SLIDE_H) return;
    install_compose_slide(slide_pixels, install_mask, SLIDE_W * SLIDE_H);
    // The old colours fade out before the new pixels arrive; otherwise the new slide would show
    // briefly in the old palette.
    if (fade) palette_fade_out_first(SLIDE_FADE_STEP, SLIDE_COLOURS);
    pointer_hide();
    // Only the first 166 x 3 = 498 bytes change, which keeps the colours of the texts and buttons.
    std::memcpy(install_palette, slide_palette, SLIDE_COLOURS * 3);
    install_blit_rect(SLIDE_X, SLIDE_Y, SLIDE_W, SLIDE_H, slide_pixels, SLIDE_W);
    pointer_show();
    if (fade) palette_fade_in_first(SLIDE_FADE_STEP, SLIDE_COLOURS, PALETTE_FULL_LEVEL, install_palette);
}

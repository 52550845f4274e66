// The slide show in the window at the top of the screen. DATA\SLIDE\SLIDE.DEF is a
// definition file (the game's format) with one block
//
//   SlideShow {
//       AddPicture(25,SLIDE2.PCX)
//   }
//
// whose AddPicture lines name a picture of DATA\SLIDE and the percentage of the
// copied bytes from which it shows, in the order they are shown. A slide is a PCX
// of exactly 604 x 272; its palette entries 0-165 replace the screen's, so the
// background's own colours lie in 166-255. MASK.LZ gives the window's shape.
#pragma once
#include <cstdint>

enum : int32_t {
    INSTALL_MAX_SLIDES = 100,
    SLIDE_NAME_MAX = 12,
    SLIDE_DEF_MAX = 16384,   // bytes of SLIDE.DEF that are read
    SLIDE_COLOURS = 166,     // the palette entries a slide brings
    SLIDE_INSIDE_ZERO = 254, // colour 0 inside the window is drawn in this colour
    SLIDE_FADE_STEP = 4,
};

struct SlideEntry {
    int32_t threshold;                // percent of the copied bytes
    char picture[SLIDE_NAME_MAX + 1]; // file name in DATA\SLIDE
};
extern SlideEntry slide_entries[INSTALL_MAX_SLIDES];
extern int32_t slide_count;
extern const char DEFAULT_SLIDE[]; // "DEFAULT.PCX"

// Reads DATA\SLIDE\SLIDE.DEF (relative to the current directory): no slides when it
// is missing, empty or has no SlideShow block.
void install_load_slide_show();
// Fills the slide table from a definition text (NUL-terminated). Entries past the
// table and names longer than SLIDE_NAME_MAX are left out.
void install_parse_slide_show(const char* text);
// 1 when the line's keyword is AddPicture (its first letter upper case, the rest
// in any case), else -1.
int32_t install_is_add_picture(const char* line);
// Where the mask is 0 the slide's pixel becomes 0 (the background shows); inside,
// a pixel of colour 0 becomes 254 so that it is drawn.
void install_compose_slide(uint8_t* slide, const uint8_t* mask, int32_t pixels);
// Shows DATA\SLIDE\<name>; nothing happens when it cannot be read or is not 604 x 272.
// With fade, entries 0-165 fade out before and in after.
void install_show_slide(const char* name, bool fade);

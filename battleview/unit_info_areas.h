// The unit information screen's working areas, carved out of work_buffer when the
// screen opens, and the panel's origin on the screen.
#pragma once
#include <cstdint>

struct UnitInfoAreas {
    uint8_t* row;          // the button row being composed
    uint8_t* clean_row;    // INFOLSTA.LZ
    uint8_t* picture;      // the picture shown
    uint8_t* clean_column; // the panel's values column
    char* text;            // the description
    char* words;           // the word list
    uint8_t* composition;  // the rest: pages, boxes, pictures being loaded
    uint32_t composition_size;
    int32_t origin_x, origin_y;
};
extern UnitInfoAreas unitinfo_areas;

// Carves the areas and sets the origin for the screen's size.
void unitinfo_carve_areas();
// A picture of INFO of exactly w x h into dst; anything else leaves dst as it was.
bool unitinfo_load_picture(const char* entry, uint8_t* dst, int32_t w, int32_t h);
// "%s.PAL" of a name into the screen palette's first 192 entries, entry 1 the text colour.
void unitinfo_load_type_palette(const char* name);
// "%s.LZ" of a name into the picture area.
void unitinfo_load_type_picture(const char* name);
// The picture area on the screen at the origin + (13, 11).
void unitinfo_put_picture();

// The unit information screen's drawing: the areas, the type's picture and palette,
// the button row, the text page, the rename box and the values column's lines.
#include "battleview/unit_info.h"
#include "battleview/unit_info_areas.h"

#include "gamedata/loaders.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/font.h"
#include "platform/palette.h"
#include "platform/picture.h"
#include "platform/screen.h"
#include "platform/ui_box.h"

#include <cstdio>
#include <cstring>

// Builds the screen's parts as 8-bit pictures in memory and puts the finished ones at the panel's
// origin. unitinfo_carve_areas comes first, since the other drawing functions work through the
// pointers it sets. Clean copies of the row, column and picture are kept apart from what is drawn
// over them, so a part is redrawn by copying its clean copy and adding text or buttons. The text
// page, the rename box and the values column share the start of the composition area, so each has
// to be finished and put before the next one begins.
UnitInfoAreas unitinfo_areas;

// The x and y are relative to the button row's corner, not to the screen. The order matters,
// because the input loop addresses these records by index. The flags and the label of the text
// button change while the screen runs, so they are reset at each opening.
ButtonRecord unitinfo_buttons[UNITINFO_BUTTONS] = {
    {BUTTON_ROW, 7, 3, 42, 26, 0, 0, UNITINFO_LABEL_UP},
    {BUTTON_ROW, 52, 3, 42, 26, 0, 0, UNITINFO_LABEL_DOWN},
    {BUTTON_ROW, 98, 3, 42, 26, 0, 0, UNITINFO_LABEL_PREVIOUS_UNIT},
    {BUTTON_ROW, 143, 3, 42, 26, 0, 0, UNITINFO_LABEL_NEXT_UNIT},
    {BUTTON_ROW, 188, 3, 42, 26, 0, 0, UNITINFO_LABEL_NEXT_PICTURE},
    {BUTTON_ROW, 233, 3, 42, 26, 0, 0, UNITINFO_LABEL_RENAME},
    {BUTTON_ROW, 278, 3, 42, 26, 0, 0, UNITINFO_LABEL_CHOOSE},
    {BUTTON_ROW, 323, 3, 42, 26, 0, 0, UNITINFO_LABEL_TEXT},
    {BUTTON_TWO_PICTURE, 376, 3, 42, 26, 0, 0, UNITINFO_LABEL_LEAVE},
};

namespace {

// TEXT_COLOUR lies within the 192 colours a type's palette replaces, so unitinfo_load_type_palette
// writes it anew after each load. The others lie above 191 and keep the screen's own colours.
enum : uint8_t {
    TEXT_COLOUR = 1,
    VALUE_COLOUR = 249,
    CAPTION_COLOUR = 248,
    RENAME_TITLE_COLOUR = 242,
    RENAME_COLOUR = 248,
};
// The 20 text lines start at rows 16 to 16 + 18 * 19 = 358 of the picture's 390, and a line spans
// columns 31 to 406 of 437. The box position is relative to the panel, the field position to the
// box.
enum {
    CAPTION_ROW = 40,
    PRESSED_SHIFT = 1,
    TEXT_X = 31,
    TEXT_Y = 16,
    TEXT_STEP = 18,
    TEXT_WIDTH = 376,
    BOX_X = 140,
    BOX_Y = 300,
    BOX_W = 200,
    BOX_H = 80,
    FIELD_X = 21,
    FIELD_Y = 38,
    FIELD_W = 156,
    FIELD_H = 18,
    BOX_TITLE_ROW = 21,
};
const uint8_t TYPE_TEXT_RGB[3] = {0xA9, 0xC4, 0xA1};

// These pixels last only from unitinfo_column_begin to unitinfo_column_end; a text page or rename
// box composed in between would overwrite them.
uint8_t* column_pixels() {
    // The column is drawn in the composition area's first bytes.
    return unitinfo_areas.composition;
}

} // namespace

// The areas cut off take 336694 bytes and the composition area gets what is left of work_buffer.
// Whatever else writes to work_buffer while the screen is open destroys them.
void unitinfo_carve_areas() {
    UnitInfoAreas& a = unitinfo_areas;
    BufferAreas cut{work_buffer};
    a.row = buffer_take_area(cut, UNITINFO_ROW_W * UNITINFO_ROW_H);
    a.clean_row = buffer_take_area(cut, UNITINFO_ROW_W * UNITINFO_ROW_H);
    a.picture = buffer_take_area(cut, UNITINFO_PICTURE_W * UNITINFO_PICTURE_H);
    a.clean_column = buffer_take_area(cut, UNITINFO_COLUMN_W * UNITINFO_COLUMN_H);
    a.text = reinterpret_cast<char*>(buffer_take_area(cut, UNITINFO_TEXT_SIZE));
    a.words = reinterpret_cast<char*>(buffer_take_area(cut, UNITINFO_WORDS_SIZE));
    a.composition = cut.next;
    a.composition_size = uint32_t(work_buffer + WORK_BUFFER_SIZE - cut.next);
    // Centres the panel: a screen of 800 x 600 gives the origin (80, 60), one of 640 x 480 gives
    // (0, 0).
    a.origin_x = (screen_width - UNITINFO_PANEL_W) / 2;
    a.origin_y = (screen_height - UNITINFO_PANEL_H) / 2;
}

bool unitinfo_load_picture(const char* entry, uint8_t* dst, int32_t w, int32_t h) {
    const int32_t want = w * h;
    // Loaded aside first: a picture of another size would leave part of dst changed.
    uint8_t* aside = unitinfo_areas.composition + UNITINFO_COLUMN_W * UNITINFO_COLUMN_H;
    const uint32_t room = unitinfo_areas.composition_size - UNITINFO_COLUMN_W * UNITINFO_COLUMN_H;
    // One byte beyond the picture must fit as well. A picture of 1024 x 768 is 786432 bytes, so
    // with the 90240 of the column before it the composition area needs at least 876673.
    if (want <= 0 || uint32_t(want) >= room) return false;
    // The capacity is one byte above the wanted size, so that a larger entry does not pass for one
    // of the right size.
    if (archive_load_entry("INFO", entry, aside, uint32_t(want) + 1) != want) return false;
    std::memmove(dst, aside, size_t(want)); // dst may be the composition area itself
    return true;
}

void unitinfo_load_type_palette(const char* name) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%s.PAL", name);
    // More than 192 colours would overwrite the screen's own.
    uint8_t colours[UNITINFO_TYPE_COLOURS * 3];
    const int32_t n = unitinfo_read_entry(entry, colours, sizeof colours);
    // Copies whole colours only: 100 bytes read give 99, which is 33 colours. Entries past the end
    // of a short file keep their former colours.
    if (n > 0) std::memcpy(screen_palette, colours, size_t(n) - size_t(n) % 3);
    // Done even when the file is missing, so the description's text colour does not depend on the
    // type.
    std::memcpy(screen_palette + 3 * TEXT_COLOUR, TYPE_TEXT_RGB, 3);
}

void unitinfo_load_type_picture(const char* name) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%s.LZ", name);
    // When the load fails, the picture area keeps the picture it had.
    unitinfo_load_picture(entry, unitinfo_areas.picture, UNITINFO_PICTURE_W, UNITINFO_PICTURE_H);
}

void unitinfo_put_picture() {
    const UnitInfoAreas& a = unitinfo_areas;
    screen_put_rect(a.origin_x + UNITINFO_PICTURE_X, a.origin_y + UNITINFO_PICTURE_Y, UNITINFO_PICTURE_W,
                    UNITINFO_PICTURE_H, a.picture, UNITINFO_PICTURE_W);
}

void unitinfo_draw_buttons(const ButtonImages* row_images, const ButtonImages* exit_images) {
    UnitInfoAreas& a = unitinfo_areas;
    // Captions and pressed buttons are drawn into the row itself, so each drawing starts from the
    // clean copy to lose the former state.
    std::memcpy(a.row, a.clean_row, UNITINFO_ROW_W * UNITINFO_ROW_H);
    picture_register_buffer(a.row, UNITINFO_ROW_W, UNITINFO_ROW_H);
    for (int32_t i = 0; i < UNITINFO_BUTTONS; ++i)
        ui_draw_row_button(unitinfo_buttons, i, UNITINFO_BUTTONS, a.row, UNITINFO_ROW_W, row_images,
                           exit_images, nullptr, CAPTION_ROW, PRESSED_SHIFT, CAPTION_COLOUR);
    picture_unregister_buffer(a.row);
    screen_put_rect(a.origin_x + UNITINFO_ROW_X, a.origin_y + UNITINFO_ROW_Y, UNITINFO_ROW_W, UNITINFO_ROW_H,
                    a.row, UNITINFO_ROW_W);
}

void unitinfo_compose_text_page(uint8_t* page, const char* text, int32_t first, int32_t count,
                                const int32_t* offsets) {
    picture_register_buffer(page, UNITINFO_PICTURE_W, UNITINFO_PICTURE_H);
    // The line table holds 400 offsets, each within the text area.
    if (count > UNITINFO_LINES_MAX) count = UNITINFO_LINES_MAX;
    for (int32_t k = 0; k < UNITINFO_PAGE_LINES && first + k < count; ++k) {
        if (first + k < 0) continue;
        const int32_t at = offsets[first + k];
        if (at < 0 || at >= UNITINFO_TEXT_SIZE) continue;
        text_draw_justified(text + at, page + (TEXT_Y + TEXT_STEP * k) * UNITINFO_PICTURE_W + TEXT_X,
                            TEXT_WIDTH, UNITINFO_PICTURE_W, TEXT_COLOUR);
    }
    picture_unregister_buffer(page);
}

void unitinfo_draw_text_page(int32_t first, int32_t count, const int32_t* offsets) {
    UnitInfoAreas& a = unitinfo_areas;
    uint8_t* page = a.composition;
    // The text goes on a copy, so the picture area stays free of it and can be put back without
    // loading the file again.
    std::memcpy(page, a.picture, UNITINFO_PICTURE_W * UNITINFO_PICTURE_H);
    unitinfo_compose_text_page(page, a.text, first, count, offsets);
    screen_put_rect(a.origin_x + UNITINFO_PICTURE_X, a.origin_y + UNITINFO_PICTURE_Y, UNITINFO_PICTURE_W,
                    UNITINFO_PICTURE_H, page, UNITINFO_PICTURE_W);
}

bool unitinfo_draw_name_list(char* name) {
    UnitInfoAreas& a = unitinfo_areas;
    uint8_t* box = a.composition;
    // Box, field background and edit workspace follow one another: 200 * 80 = 16000 bytes, then
    // 156 * 18 = 2808, so work starts at 18808. The loader's aside area starts at 90240 and does
    // not reach into the box.
    uint8_t* field = box + BOX_W * BOX_H;
    uint8_t* work = field + FIELD_W * FIELD_H;
    std::memset(box, 0, BOX_W * BOX_H);
    unitinfo_load_picture("NAMELSTA.LZ", box, BOX_W, BOX_H);
    picture_copy_rect_out(field, box + FIELD_Y * BOX_W + FIELD_X, FIELD_W, FIELD_H, BOX_W);
    const uint8_t shadow = text_shadow;
    text_shadow = TEXT_SHADOW_NONE;
    picture_register_buffer(box, BOX_W, BOX_H);
    text_draw_centred(unitinfo_text(27), box + BOX_TITLE_ROW * BOX_W, BOX_W, BOX_W, RENAME_TITLE_COLOUR);
    picture_unregister_buffer(box);
    text_shadow = shadow;
    screen_put_rect_masked(a.origin_x + BOX_X, a.origin_y + BOX_Y, BOX_W, BOX_H, box, BOX_W);
    char copy[UNITINFO_NAME_CHARS + 1];
    // The edit runs on a copy cut to 29 characters, so a cancelled edit leaves the caller's name
    // as it was.
    std::snprintf(copy, sizeof copy, "%s", name);
    if (ui_edit_line(copy, a.origin_x + BOX_X + FIELD_X, a.origin_y + BOX_Y + FIELD_Y, field, FIELD_W,
                     FIELD_H, UNITINFO_NAME_CHARS, UNITINFO_NAME_PIXELS, work, RENAME_COLOUR, nullptr,
                     nullptr, 0, 0) != 1)
        return false;
    // The caller's buffer must hold 30 bytes, the longest accepted name and its NUL.
    std::memcpy(name, copy, std::strlen(copy) + 1);
    return true;
}

// Must be paired with unitinfo_column_end, which unregisters the buffer and sets the drop shadow,
// whatever shadow was set before.
void unitinfo_column_begin() {
    std::memcpy(column_pixels(), unitinfo_areas.clean_column, UNITINFO_COLUMN_W * UNITINFO_COLUMN_H);
    text_shadow = TEXT_SHADOW_NONE;
    picture_register_buffer(column_pixels(), UNITINFO_COLUMN_W, UNITINFO_COLUMN_H);
}

void unitinfo_column_line(int32_t row, int32_t x, uint8_t colour, const char* text) {
    // Row and x are turned into an offset without a check: row 22, x 20 is 22 * 188 + 20 = 4156.
    // The caller keeps them within the column.
    text_draw(text, column_pixels() + row * UNITINFO_COLUMN_W + x, UNITINFO_COLUMN_W, colour);
}

void unitinfo_column_centred(int32_t row, uint8_t colour, const char* text) {
    text_draw_centred(text, column_pixels() + row * UNITINFO_COLUMN_W, UNITINFO_COLUMN_W, UNITINFO_COLUMN_W,
                      colour);
}

void unitinfo_column_value(int32_t row, int32_t x, uint8_t colour, const char* label, const char* value) {
    char line[96];
    // The escape and the colour byte switch the colour inside the string, so the label keeps
    // `colour` and the value is drawn in 249. That byte must not be 0, which would end the string
    // before the value.
    std::snprintf(line, sizeof line, "%s: %c%c%s", label, TEXT_COLOUR_ESCAPE, VALUE_COLOUR, value);
    unitinfo_column_line(row, x, colour, line);
}

void unitinfo_column_heading(int32_t row, int32_t x, uint8_t colour, const char* label) {
    char line[64];
    std::snprintf(line, sizeof line, "%s:", label);
    unitinfo_column_line(row, x, colour, line);
}

void unitinfo_column_end() {
    picture_unregister_buffer(column_pixels());
    text_shadow = TEXT_SHADOW_DROP;
    const UnitInfoAreas& a = unitinfo_areas;
    screen_put_rect(a.origin_x + UNITINFO_COLUMN_X, a.origin_y, UNITINFO_COLUMN_W, UNITINFO_COLUMN_H,
                    column_pixels(), UNITINFO_COLUMN_W);
}

// Pixel routines on 8-bit buffers, the run-length pictures of buttons, icons and
// animations, and the two animation steps built on them.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Header of a run-length picture (.BTN, .ICO, and each frame of a .CNM or .PNM);
// the rows of runs follow it.
struct ByteRunFrame {
    uint16_t top;   // first row that holds pixels, from the picture's origin
    uint16_t left;  // first column of the pixels' bounding box
    uint16_t width; // width of the bounding box
    uint8_t rows;   // 1 to 255
};
// Header of a multi-frame picture; F unsigned 32-bit offsets follow, counted from
// the byte behind `frames`.
struct PictureAnimation {
    uint8_t frames;
};
#pragma pack(pop)
static_assert(std::endian::native == std::endian::little); // pictures are read as they lie in the file
static_assert(sizeof(ByteRunFrame) == 7);
static_assert(offsetof(ByteRunFrame, left) == 2);
static_assert(offsetof(ByteRunFrame, width) == 4);
static_assert(offsetof(ByteRunFrame, rows) == 6);
static_assert(sizeof(PictureAnimation) == 1);

enum { RUN_ROW_END = 0xFF, SILHOUETTE_COLOUR = 254, SPRITE_MODE_SILHOUETTE = 2 };

// Buffers the drawing routines clip against: a draw whose destination lies inside a
// registered buffer never writes outside it. At most PICTURE_MAX_BUFFERS at a time.
enum { PICTURE_MAX_BUFFERS = 16 };
void picture_register_buffer(const uint8_t* base, int32_t pitch, int32_t rows);
void picture_unregister_buffer(const uint8_t* base);
// The clip of a draw that starts at dst: the registered buffer holding dst, or none
// (base null: the caller's rectangle is trusted).
struct PictureClip {
    const uint8_t* base = nullptr;
    int32_t pitch = 0;
    int32_t rows = 0;
};
PictureClip picture_clip_for(const uint8_t* dst);
// The writable bytes [*lo, *hi) of the clip's row holding row_start; false when that
// row lies outside the buffer. With no clip, true with *lo and *hi null (no limit).
bool picture_clip_row(const PictureClip& clip, const uint8_t* row_start, const uint8_t** lo,
                      const uint8_t** hi);

// Rectangles (addresses are those of the top-left pixel).
void picture_fill_rect(uint8_t* dst, int32_t w, int32_t h, uint8_t colour, int32_t pitch);
void picture_outline_rect(uint8_t* dst, int32_t w, int32_t h, uint8_t colour, int32_t pitch);
void picture_fill_checkered(uint8_t* dst, int32_t w, int32_t h, uint8_t colour, int32_t pitch);
void picture_remap_rect(uint8_t* dst, int32_t w, int32_t h, int32_t pitch);
void picture_fill_row(uint8_t* dst, int32_t n, uint8_t colour);
void picture_fill_column(uint8_t* dst, int32_t n, uint8_t colour, int32_t pitch);
void picture_copy_rect(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t dst_pitch);
void picture_copy_rect_masked(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t dst_pitch);
void picture_copy_rect_masked_pitch(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t src_pitch,
                                    int32_t dst_pitch);
void picture_copy_rect_out(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t src_pitch);
void picture_copy_rect_pitches(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t src_pitch,
                               int32_t dst_pitch);
void picture_copy_rect_640(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h);
void picture_tile_rows(const uint8_t* src, uint8_t* dst, int32_t w, int32_t period, int32_t h,
                       int32_t dst_pitch);
void picture_tile_columns(const uint8_t* src, uint8_t* dst, int32_t h, int32_t w, int32_t period,
                          int32_t dst_pitch);
void picture_tile_texture(const uint8_t* tex, uint8_t* dst, int32_t w, int32_t h, int32_t tex_w,
                          int32_t tex_h, int32_t dst_pitch);

// Checks a run-length picture of `size` bytes: rows and runs complete, every run
// inside the declared bounding box. Pictures from files pass this before use.
bool picture_validate_frame(const uint8_t* data, uint32_t size);
// Checks a multi-frame picture: the count, every offset and every frame.
bool picture_validate_animation(const uint8_t* data, uint32_t size);
// Frame `index` of a multi-frame picture, or null when out of range.
const ByteRunFrame* picture_animation_frame(const uint8_t* animation, int32_t index);

// Run sprites (a null frame draws nothing and returns 0).
int32_t sprite_draw(uint8_t* dst, const ByteRunFrame* frame, int32_t pitch);
int32_t sprite_draw_mode(uint8_t* dst, const ByteRunFrame* frame, int32_t mode, int32_t pitch);
int32_t sprite_bottom(const ByteRunFrame* frame);
void sprite_draw_silhouette_screen(const ByteRunFrame* frame, int32_t x, int32_t y, int32_t w, int32_t h,
                                   int32_t plain);
void sprite_draw_frame(const uint8_t* set, uint8_t* dst, int32_t index, int32_t pitch);
void sprite_step_icon_anim(const uint8_t* animation, int32_t* frame_index, int32_t x, int32_t y);

// The battle's unit transformation. The battle view fills in these services when it
// starts; until then (or for a missing service) the step only keeps its state.
extern int32_t morph_state;
extern int32_t morph_frame;
extern int32_t morph_keep_picture;
struct MorphServices {
    bool (*unit_in_view)(int32_t unit);     // flag bit 2 of the unit
    int32_t (*frame_count)(int32_t unit);   // transformation frames of its type
    const char* (*base_name)(int32_t unit); // transformation picture base name
    void (*begin_redraw)(int32_t unit);     // moving-only redraw, nearby marks, erase, restore slots
    int32_t (*load_own)(int32_t unit);      // unitgfx_load(unit, 0)
    int32_t (*load_named)(int32_t unit, const char* base, int32_t frame); // unitgfx_load_named
    void (*end_redraw)(int32_t unit, int32_t origin_col,
                       int32_t origin_row); // save, mark, queue, draw, clear
};
void sprite_set_morph_services(const MorphServices* services);
int32_t sprite_step_unit_transform(int32_t unit, int32_t step, int32_t origin_col, int32_t origin_row);

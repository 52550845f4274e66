// Pixel routines, run-length pictures and the animation steps built on them.
#include "platform/picture.h"

#include "platform/log.h"
#include "platform/buffers.h"
#include "platform/screen.h"

#include <cstring>

namespace {

// A drawing area known to the clipper. Only the address is kept and the memory stays the caller's,
// so a buffer must be unregistered before it is freed, or later draws at that address are clipped
// to the old shape.
struct Registered {
    const uint8_t* base;
    int32_t pitch;
    int32_t rows;
};
Registered g_buffers[PICTURE_MAX_BUFFERS];
int32_t g_buffer_count = 0;

// The clip of one draw: the registered buffer that holds its first pixel.
struct Clip {
    // A null base means that no registered buffer holds the pixel, and the draw then runs without
    // limits.
    const uint8_t* base = nullptr;
    int32_t pitch = 0;
    int32_t rows = 0;
};

// Linear search by address; the first match wins where buffers overlap. The address passed in
// decides for the whole draw, so one that starts outside every buffer is not limited even if it
// later runs into one.
Clip clip_for(const uint8_t* dst) {
    for (int32_t i = 0; i < g_buffer_count; ++i) {
        const Registered& b = g_buffers[i];
        // The product is formed in size_t so that a large pitch times rows cannot overflow 32
        // bits. The end is exclusive.
        if (dst >= b.base && dst < b.base + size_t(b.pitch) * size_t(b.rows))
            return {b.base, b.pitch, b.rows};
    }
    return {};
}

// The part [*first, *first + *count) of the w bytes at p that lies in the clip's row
// holding p; false when nothing of it does.
bool clip_span(const Clip& c, const uint8_t* p, int32_t w, int32_t* first, int32_t* count) {
    *first = 0;
    *count = w;
    if (w <= 0) return false;
    // Without a clip the full width is handed back, and the caller answers for the rectangle.
    if (!c.base) return true;
    if (p < c.base) return false;
    size_t off = size_t(p - c.base);
    size_t row = off / size_t(c.pitch);
    if (row >= size_t(c.rows)) return false;
    const uint8_t* hi = c.base + (row + 1) * size_t(c.pitch);
    // The bytes left up to the end of the buffer's row. With a pitch of 640 and p at column 600, a
    // width of 100 is cut to 40, so the rest does not wrap into the next row. Nothing is cut on
    // the left, because the row is the one that holds p.
    int32_t room = int32_t(hi - p);
    if (*count > room) *count = room;
    return *count > 0;
}

// A pixel that must stay in the clip row of `row_start` (runs, glyph rows).
struct RowClip {
    const uint8_t* lo;
    const uint8_t* hi;
    // Decides when lo is null: true lets every pixel through, false lets none through.
    bool any;
};

// Same row arithmetic as clip_span, but for drawing that tests pixel by pixel. The lower limit is
// row_start itself, not the start of the buffer's row.
RowClip row_clip(const Clip& c, const uint8_t* row_start) {
    if (!c.base) return {nullptr, nullptr, true};
    if (row_start < c.base) return {nullptr, nullptr, false};
    size_t row = size_t(row_start - c.base) / size_t(c.pitch);
    if (row >= size_t(c.rows)) return {nullptr, nullptr, false};
    return {row_start, c.base + (row + 1) * size_t(c.pitch), true};
}

inline bool row_ok(const RowClip& r, const uint8_t* p) {
    return !r.lo ? r.any : (p >= r.lo && p < r.hi);
}

const MorphServices* g_morph = nullptr;

} // namespace

// Arguments that make no usable area are ignored. The check also keeps a zero pitch out of the
// table, which the row arithmetic divides by.
void picture_register_buffer(const uint8_t* base, int32_t pitch, int32_t rows) {
    if (!base || pitch <= 0 || rows <= 0) return;
    for (int32_t i = 0; i < g_buffer_count; ++i)
        if (g_buffers[i].base == base) {
            // Registering a base again replaces its shape and takes no new slot, so a buffer can
            // change its pitch without being unregistered.
            g_buffers[i] = {base, pitch, rows};
            return;
        }
    // When the table is full the buffer stays unknown, and draws into it are not clipped.
    if (g_buffer_count >= PICTURE_MAX_BUFFERS) {
        log_error("Too many drawing buffers registered");
        return;
    }
    g_buffers[g_buffer_count++] = {base, pitch, rows};
}

void picture_unregister_buffer(const uint8_t* base) {
    for (int32_t i = 0; i < g_buffer_count; ++i)
        if (g_buffers[i].base == base) {
            // The last entry fills the gap, which keeps the table dense but changes its order.
            // Removing the last entry just copies it onto itself.
            g_buffers[i] = g_buffers[--g_buffer_count];
            return;
        }
}

PictureClip picture_clip_for(const uint8_t* dst) {
    Clip c = clip_for(dst);
    PictureClip out;
    out.base = c.base;
    out.pitch = c.pitch;
    out.rows = c.rows;
    return out;
}

bool picture_clip_row(const PictureClip& clip, const uint8_t* row_start, const uint8_t** lo,
                      const uint8_t** hi) {
    RowClip r = row_clip(Clip{clip.base, clip.pitch, clip.rows}, row_start);
    *lo = r.lo;
    *hi = r.hi;
    return r.any;
}

// ---- rectangles ----

void picture_fill_rect(uint8_t* dst, int32_t w, int32_t h, uint8_t colour, int32_t pitch) {
    if (w <= 0 || h <= 0) return;
    Clip c = clip_for(dst);
    // Each row is clipped on its own: rows above or below the buffer are skipped and the others
    // are cut at the right edge. The row offset is computed as ptrdiff_t so that it cannot
    // overflow 32 bits.
    for (int32_t r = 0; r < h; ++r) {
        uint8_t* p = dst + ptrdiff_t(r) * pitch;
        int32_t f, n;
        if (clip_span(c, p, w, &f, &n)) std::memset(p + f, colour, size_t(n));
    }
}

void picture_fill_row(uint8_t* dst, int32_t n, uint8_t colour) {
    // With one row the pitch is only ever multiplied by zero, so any value would do.
    picture_fill_rect(dst, n, 1, colour, n);
}

void picture_fill_column(uint8_t* dst, int32_t n, uint8_t colour, int32_t pitch) {
    picture_fill_rect(dst, 1, n, colour, pitch);
}

void picture_outline_rect(uint8_t* dst, int32_t w, int32_t h, uint8_t colour, int32_t pitch) {
    if (w <= 0 || h <= 0) return;
    picture_fill_rect(dst, w, 1, colour, pitch);
    // The corners belong to the top and bottom rows, so the sides run from row 1 to h - 2. A
    // height of 2 has no side pixels, and a height of 1 is just the top row.
    for (int32_t r = 1; r < h - 1; ++r) {
        picture_fill_rect(dst + ptrdiff_t(r) * pitch, 1, 1, colour, pitch);
        picture_fill_rect(dst + ptrdiff_t(r) * pitch + w - 1, 1, 1, colour, pitch);
    }
    if (h > 1) picture_fill_rect(dst + ptrdiff_t(h - 1) * pitch, w, 1, colour, pitch);
}

// Sets every second pixel, shifted by one on odd rows, and leaves the pixels between as they were.
// Each row gets w / 2 pixels: with w = 5, even rows set columns 0 and 2, odd rows 1 and 3, and
// column 4 is not touched.
void picture_fill_checkered(uint8_t* dst, int32_t w, int32_t h, uint8_t colour, int32_t pitch) {
    if (w < 2 || h <= 0) return;
    Clip c = clip_for(dst);
    for (int32_t r = 0; r < h; ++r) {
        uint8_t* row = dst + ptrdiff_t(r) * pitch;
        RowClip rc = row_clip(c, row);
        int32_t start = (r & 1) ? 1 : 0;
        for (int32_t k = 0; k < w / 2; ++k) {
            uint8_t* p = row + start + 2 * k;
            if (row_ok(rc, p)) *p = colour;
        }
    }
}

void picture_remap_rect(uint8_t* dst, int32_t w, int32_t h, int32_t pitch) {
    if (w <= 0 || h <= 0) return;
    Clip c = clip_for(dst);
    for (int32_t r = 0; r < h; ++r) {
        uint8_t* p = dst + ptrdiff_t(r) * pitch;
        int32_t f, n;
        if (!clip_span(c, p, w, &f, &n)) continue;
        // The pixels are replaced in place through the table, so running this twice over the same
        // area remaps it twice.
        for (int32_t i = f; i < f + n; ++i) p[i] = colour_remap_table[p[i]];
    }
}

// The common copy behind the packed and 640-wide variants. Only the destination is clipped; the
// source must hold every row that is copied.
void picture_copy_rect_pitches(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t src_pitch,
                               int32_t dst_pitch) {
    if (w <= 0 || h <= 0) return;
    Clip c = clip_for(dst);
    for (int32_t r = 0; r < h; ++r) {
        uint8_t* p = dst + ptrdiff_t(r) * dst_pitch;
        int32_t f, n;
        // memmove allows an overlap within a row. Rows go from top to bottom, so a move inside one
        // buffer comes out right when the destination is not below the source.
        if (clip_span(c, p, w, &f, &n)) std::memmove(p + f, src + ptrdiff_t(r) * src_pitch + f, size_t(n));
    }
}

// The source is packed: its rows follow each other every w bytes.
void picture_copy_rect(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t dst_pitch) {
    picture_copy_rect_pitches(dst, src, w, h, w, dst_pitch);
}

// The reverse case: cuts a rectangle out of a wider picture into packed rows of w bytes.
void picture_copy_rect_out(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t src_pitch) {
    picture_copy_rect_pitches(dst, src, w, h, src_pitch, w);
}

void picture_copy_rect_640(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h) {
    picture_copy_rect_pitches(dst, src, w, h, 640, 640);
}

void picture_copy_rect_masked_pitch(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t src_pitch,
                                    int32_t dst_pitch) {
    if (w <= 0 || h <= 0) return;
    Clip c = clip_for(dst);
    for (int32_t r = 0; r < h; ++r) {
        uint8_t* p = dst + ptrdiff_t(r) * dst_pitch;
        const uint8_t* s = src + ptrdiff_t(r) * src_pitch;
        int32_t f, n;
        if (!clip_span(c, p, w, &f, &n)) continue;
        // A source byte of 0 is transparent and leaves the destination pixel alone.
        for (int32_t i = f; i < f + n; ++i)
            if (s[i]) p[i] = s[i];
    }
}

void picture_copy_rect_masked(uint8_t* dst, const uint8_t* src, int32_t w, int32_t h, int32_t dst_pitch) {
    picture_copy_rect_masked_pitch(dst, src, w, h, w, dst_pitch);
}

// Repeats a narrow pattern sideways. The source holds h rows of period bytes, one for each drawn
// row; with a period of 16, column 35 takes byte 3 of its row.
void picture_tile_rows(const uint8_t* src, uint8_t* dst, int32_t w, int32_t period, int32_t h,
                       int32_t dst_pitch) {
    if (w <= 0 || h <= 0 || period <= 0) return;
    Clip c = clip_for(dst);
    for (int32_t r = 0; r < h; ++r) {
        uint8_t* p = dst + ptrdiff_t(r) * dst_pitch;
        const uint8_t* s = src + ptrdiff_t(r) * period;
        int32_t f, n;
        if (!clip_span(c, p, w, &f, &n)) continue;
        for (int32_t i = f; i < f + n; ++i) p[i] = s[i % period];
    }
}

// Repeats a pattern downwards. The source holds period rows of w bytes; with a period of 8, row 19
// takes source row 3. Note that h comes before w in the arguments.
void picture_tile_columns(const uint8_t* src, uint8_t* dst, int32_t h, int32_t w, int32_t period,
                          int32_t dst_pitch) {
    if (w <= 0 || h <= 0 || period <= 0) return;
    Clip c = clip_for(dst);
    for (int32_t r = 0; r < h; ++r) {
        uint8_t* p = dst + ptrdiff_t(r) * dst_pitch;
        const uint8_t* s = src + ptrdiff_t(r % period) * w;
        int32_t f, n;
        if (clip_span(c, p, w, &f, &n)) std::memcpy(p + f, s + f, size_t(n));
    }
}

void picture_tile_texture(const uint8_t* tex, uint8_t* dst, int32_t w, int32_t h, int32_t tex_w,
                          int32_t tex_h, int32_t dst_pitch) {
    if (w <= 0 || h <= 0 || tex_w <= 0 || tex_h <= 0) return;
    // Works in vertical strips one texture wide, each filled from the top down. For w = 100 and
    // tex_w = 64 the second strip is 36 pixels wide, but the source pitch stays tex_w, so its rows
    // still line up.
    for (int32_t x = 0; x < w; x += tex_w) {
        int32_t strip = w - x < tex_w ? w - x : tex_w;
        picture_copy_rect_pitches(dst + x, tex, strip, h < tex_h ? h : tex_h, tex_w, dst_pitch);
        for (int32_t y = tex_h; y < h; y += tex_h) {
            int32_t rows = h - y < tex_h ? h - y : tex_h;
            picture_copy_rect_pitches(dst + ptrdiff_t(y) * dst_pitch + x, tex, strip, rows, tex_w, dst_pitch);
        }
    }
}

// ---- run-length pictures ----

bool picture_validate_frame(const uint8_t* data, uint32_t size) {
    if (!data || size < sizeof(ByteRunFrame)) return false;
    ByteRunFrame f;
    std::memcpy(&f, data, sizeof f);
    if (f.rows == 0) return false;
    // Exclusive right edge of the box, in 32 bits so that two large 16-bit values cannot wrap.
    uint32_t box_end = uint32_t(f.left) + f.width;
    uint32_t pos = sizeof(ByteRunFrame);
    // A row is a series of pairs, skip and count, each followed by count pixels, until the end
    // mark appears in place of a skip. A skip therefore reaches 254 at most, and a wider gap uses
    // a pair with count 0: 300 columns are 254, 0, 46, count.
    for (uint32_t row = 0; row < f.rows; ++row) {
        uint32_t col = 0;
        bool first = true;
        for (;;) {
            if (pos >= size) return false;
            uint8_t skip = data[pos++];
            if (skip == RUN_ROW_END) break;
            if (pos >= size) return false;
            uint8_t count = data[pos++];
            col += skip;
            // Columns add up across the row. With left 10 and width 20, a skip of 10 and a count
            // of 20 just fit, ending at 30. Empty runs are exempt, since they draw nothing.
            if (count > 0 && (col < f.left || col + count > box_end)) return false;
            (void)first;
            first = false;
            // pos never exceeds size here, so the unsigned difference cannot wrap.
            if (size - pos < count) return false;
            pos += count;
            col += count;
        }
    }
    return true;
}

bool picture_validate_animation(const uint8_t* data, uint32_t size) {
    if (!data || size < 1) return false;
    uint32_t frames = data[0];
    // The offset table must fit before it is read: 3 frames need 13 bytes with the count.
    if (frames == 0 || 1 + 4ull * frames > size) return false;
    for (uint32_t i = 0; i < frames; ++i) {
        uint32_t off;
        std::memcpy(&off, data + 1 + 4 * i, 4);
        if (off >= size - 1) return false;
        // The frame may use everything up to the end of the data, because no frame length is
        // stored.
        if (!picture_validate_frame(data + 1 + off, size - 1 - off)) return false;
    }
    return true;
}

const ByteRunFrame* picture_animation_frame(const uint8_t* animation, int32_t index) {
    // Only the index is checked here. The offset is used as it stands, so the data must have
    // passed picture_validate_animation.
    if (!animation || index < 0 || index >= animation[0]) return nullptr;
    uint32_t off;
    std::memcpy(&off, animation + 1 + 4 * index, 4);
    return reinterpret_cast<const ByteRunFrame*>(animation + 1 + off);
}

// Decodes the format that picture_validate_frame checks, but without a size, so it relies on that
// check. Returns the column just right of the bounding box, whatever was clipped.
static int32_t draw_runs(uint8_t* dst, const ByteRunFrame* frame, int32_t pitch, bool silhouette) {
    if (!frame) return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(frame) + sizeof(ByteRunFrame);
    uint8_t* row = dst + ptrdiff_t(frame->top) * pitch;
    // The clip is looked up from the picture's origin, not from the first row with pixels, so dst
    // itself must lie in the buffer for clipping to apply.
    Clip c = clip_for(dst);
    for (int32_t r = 0; r < frame->rows; ++r, row += pitch) {
        RowClip rc = row_clip(c, row);
        uint8_t* q = row;
        for (;;) {
            uint8_t skip = *p++;
            if (skip == RUN_ROW_END) break;
            uint8_t count = *p++;
            q += skip;
            for (int32_t i = 0; i < count; ++i, ++q) {
                // The byte is consumed before the clip test; otherwise the stream would fall out
                // of step after a clipped pixel. In silhouette mode a pixel that already has the
                // silhouette colour is left out.
                uint8_t v = *p++;
                if (!row_ok(rc, q)) continue;
                if (!silhouette)
                    *q = v;
                else if (v != SILHOUETTE_COLOUR)
                    *q = SILHOUETTE_COLOUR;
            }
        }
    }
    return int32_t(frame->left) + frame->width;
}

int32_t sprite_draw(uint8_t* dst, const ByteRunFrame* frame, int32_t pitch) {
    return draw_runs(dst, frame, pitch, false);
}

int32_t sprite_draw_mode(uint8_t* dst, const ByteRunFrame* frame, int32_t mode, int32_t pitch) {
    return draw_runs(dst, frame, pitch, mode == SPRITE_MODE_SILHOUETTE);
}

// The row just below the last one that the frame covers, counted from its origin.
int32_t sprite_bottom(const ByteRunFrame* frame) {
    return frame ? int32_t(frame->top) + frame->rows : 0;
}

void sprite_draw_silhouette_screen(const ByteRunFrame* frame, int32_t x, int32_t y, int32_t w, int32_t h,
                                   int32_t plain) {
    if (!frame || w <= 0 || h <= 0 || int64_t(w) * h > SCRATCH_BUFFER_SIZE) return;
    // Clearing first keeps remains of an earlier picture out of the copy to the screen.
    std::memset(scratch_buffer, 0, size_t(w) * size_t(h));
    // Registered only for this draw, so that a frame larger than w by h is cut to the scratch
    // rectangle.
    picture_register_buffer(scratch_buffer, w, h);
    sprite_draw_mode(scratch_buffer, frame, plain ? 0 : SPRITE_MODE_SILHOUETTE, w);
    picture_unregister_buffer(scratch_buffer);
    screen_put_rect_masked(x, y, w, h, scratch_buffer, w);
}

// Draws a second format, unlike the run-length one: each row has a skip, then groups of four
// opaque pixels, then groups of four masked pixels. No data size is known, so offsets and counts
// must be right.
void sprite_draw_frame(const uint8_t* set, uint8_t* dst, int32_t index, int32_t pitch) {
    if (!set || index < 0 || index > int32_t(set[0]) - 1) return;
    uint32_t off;
    std::memcpy(&off, set + 1 + 4 * index, 4);
    const uint8_t* p = set + 1 + off;
    uint16_t rows;
    int32_t top;
    // The top row is signed, so a frame can start above dst. In a registered buffer the rows that
    // fall before its start are skipped.
    std::memcpy(&rows, p, 2);
    std::memcpy(&top, p + 4, 4);
    p += 8;
    Clip c = clip_for(dst);
    uint8_t* row = dst + ptrdiff_t(top) * pitch;
    for (int32_t r = 0; r < rows; ++r, row += pitch) {
        uint16_t skip;
        std::memcpy(&skip, p, 2);
        uint8_t opaque = p[2], masked = p[3];
        p += 4;
        RowClip rc = row_clip(c, row);
        uint8_t* q = row + skip;
        for (int32_t g = 0; g < opaque; ++g, p += 4)
            for (int32_t i = 0; i < 4; ++i, ++q)
                if (row_ok(rc, q)) *q = p[i];
        // A masked group is four pixel bytes followed by four mask bytes. Mask 0xFF with pixel 0
        // keeps the destination; mask 0 replaces it with the pixel.
        for (int32_t g = 0; g < masked; ++g, p += 8)
            for (int32_t i = 0; i < 4; ++i, ++q)
                if (row_ok(rc, q)) *q = uint8_t((*q & p[4 + i]) | p[i]);
    }
}

void sprite_step_icon_anim(const uint8_t* animation, int32_t* frame_index, int32_t x, int32_t y) {
    if (!animation || !frame_index || animation[0] == 0) return;
    int32_t frames = animation[0];
    int32_t d = *frame_index;
    // An index left over from a longer animation starts again at the first frame.
    if (d < 0 || d >= frames) d = 0;
    const ByteRunFrame* f = picture_animation_frame(animation, d);
    int32_t pitch = int32_t(f->left) + f->width;
    // One row more than the frame needs. With top 4, rows 20, left 2 and width 30 the pitch is 32,
    // and 24 * 32 + 32 = 800 bytes make 25 rows.
    int64_t clear = (int64_t(f->top) + f->rows) * pitch + pitch;
    // A frame larger than the scratch area would be drawn past its end.
    if (pitch > 0 && clear <= SCRATCH_BUFFER_SIZE) {
        std::memset(scratch_buffer, 0, size_t(clear) & ~size_t(3));
        picture_register_buffer(scratch_buffer, pitch, int32_t(clear / pitch));
        sprite_draw(scratch_buffer, f, pitch);
        picture_unregister_buffer(scratch_buffer);
        screen_put_rect_masked(x + f->left, y + f->top, f->width, f->rows,
                               scratch_buffer + size_t(f->top) * pitch + f->left, pitch);
    }
    // The index moves on even when the frame was too large to draw, so the animation does not
    // stall on it.
    d = d + 1;
    if (d >= frames) d = 0;
    *frame_index = d;
}

// ---- the unit transformation ----

int32_t morph_state = 0;
// The frame that the next step loads. It runs one past either end before the transformation
// finishes.
int32_t morph_frame = 0;
// When nonzero, the end of the transformation leaves the last picture loaded instead of loading
// the unit's own.
int32_t morph_keep_picture = 0;

void sprite_set_morph_services(const MorphServices* services) {
    // Only the pointer is kept, so the services must outlive their use. Null stops the steps.
    g_morph = services;
}

// States: 1 requests a start, 2 is running, 3 reports the end for one call, 0 is idle. With 3
// frames and step 1, the calls load frames 0, 1 and 2, the fourth returns 3 and the fifth 0. The
// step should be 1 or -1, because the forward end is tested by equality. A unit out of view
// returns 0 and leaves the state unchanged.
int32_t sprite_step_unit_transform(int32_t unit, int32_t step, int32_t origin_col, int32_t origin_row) {
    const MorphServices* s = g_morph;
    if (!s || !s->unit_in_view || !s->unit_in_view(unit)) return 0;
    int32_t frames = s->frame_count ? s->frame_count(unit) : 0;
    if (morph_state == 1) {
        morph_frame = step > 0 ? 0 : frames - 1;
        morph_state = 2;
    }
    if (morph_state == 3) morph_state = 0;
    if (morph_state == 2) {
        const char* base = s->base_name ? s->base_name(unit) : "";
        if (s->begin_redraw) s->begin_redraw(unit);
        // With no frames at all, either direction ends on its first call.
        if ((step < 0 && morph_frame < 0) || (step > 0 && morph_frame == frames)) {
            morph_state = 3;
            if (!morph_keep_picture && s->load_own) s->load_own(unit);
        } else if (s->load_named) {
            s->load_named(unit, base, morph_frame);
        }
        if (s->end_redraw) s->end_redraw(unit, origin_col, origin_row);
        morph_frame += step;
    }
    return morph_state;
}

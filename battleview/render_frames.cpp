// Drawing the map's pictures into the view buffer: the shading choice, masked-run
// frames (tiles, objects, cell animations, highlight overlays) and run-length frames
// (animation slots), each only where its whole extent lies in the buffer.
#include "battleview/render_core.h"
#include "battleview/render_pictures.h"

#include "platform/buffers.h"
#include "platform/picture.h"

#include <algorithm>
#include <cstring>

// Writes map pictures into work_buffer, row by row, once their extent is known to fit. A
// masked-run frame gets its first row and row count from its header and a table from
// render_select_shading; draw_masked_first_row then exchanges it for a shaded copy where it can,
// tests the extent and draws. A run-length frame is measured in full first and maps its pixels as
// it draws. The shaded copies depend on both the shade tables and the map's picture stores, so
// they must be forgotten whenever either changes.
uint8_t shade_dark[SHADE_TABLE_SIZE];
uint8_t shade_unexplored[SHADE_TABLE_SIZE];
uint8_t shade_darker[SHADE_TABLE_SIZE];
uint8_t shade_red[SHADE_TABLE_SIZE];
uint8_t shade_blue[SHADE_TABLE_SIZE];
uint8_t shade_dark_blue[SHADE_TABLE_SIZE];

namespace {

enum : uint8_t { OVERLAY_FOG = 0, OVERLAY_TARGETS = 1, OVERLAY_RANGE = 2 };

// One mark per RenderFault, kept across frames until render_reset_fault_log clears them.
bool fault_logged[RENDER_FAULTS];

} // namespace

bool render_fault_first(RenderFault fault) {
    bool first = !fault_logged[fault];
    fault_logged[fault] = true;
    return first;
}

void render_reset_fault_log() {
    for (bool& f : fault_logged) f = false;
}

uint32_t view_buffer_limit() {
    return std::min<uint32_t>(view_geometry.view_buffer_end, WORK_BUFFER_SIZE);
}

bool view_extent_inside(int64_t first, uint32_t rows, uint32_t widest) {
    // Address 0 stands for none, and zero rows would make rows - 1 wrap to a huge count.
    if (first <= 0 || rows == 0) return false;
    // The last row counts only up to its widest byte, not a full pitch. With first 5000, pitch
    // 1000, 3 rows and widest 80, the end is 7080.
    int64_t end = first + int64_t(rows - 1) * view_geometry.view_pitch + widest;
    return end <= int64_t(view_buffer_limit());
}

const uint8_t* render_select_shading(uint32_t light, uint8_t marks) {
    bool explored = (marks & CELL_EXPLORED) != 0;
    // The border mark outranks the overlay mode and the light: such a cell is shaded even while it
    // is in sight.
    if (marks & CELL_BORDER) return explored ? shade_darker : shade_unexplored;
    switch (view_overlay_mode) {
    case OVERLAY_FOG:
        // Only in this mode does current sight matter; the other two overlays shade a seen cell
        // like any other explored one.
        if (light != 0) return nullptr;
        return explored ? shade_dark : shade_unexplored;
    case OVERLAY_TARGETS:
        if (!explored) return shade_unexplored;
        return (marks & (CELL_TARGET_GROUND | CELL_TARGET_AIR)) ? shade_red : shade_dark;
    case OVERLAY_RANGE:
        if (!explored) return shade_unexplored;
        // A cell with both range marks takes the table for a possible attack.
        if (marks & (CELL_IN_RANGE | CELL_IN_RANGE_ATTACK))
            return (marks & CELL_IN_RANGE_ATTACK) ? shade_blue : shade_dark_blue;
        return shade_dark;
    default: return nullptr;
    }
}

// ---- masked-run frames ----

uint32_t masked_rows_widest(const uint8_t* rows, uint32_t count) {
    uint32_t widest = 0;
    const uint8_t* p = rows;
    for (uint32_t r = 0; r < count; ++r) {
        uint16_t skip;
        std::memcpy(&skip, p, 2);
        // A row holds a 16-bit skip, a count of opaque dwords and a count of masked ones. A masked
        // dword covers 4 pixels but takes 8 bytes, pixels then mask. Skip 12 with 5 opaque and 2
        // masked reaches 12 + 28 = 40 bytes across, from 20 + 16 = 36 bytes of data after the row
        // header.
        uint32_t dwords = uint32_t(p[2]) + p[3];
        widest = std::max(widest, uint32_t(skip) + 4 * dwords);
        p += MASKED_ROW_HEADER + 4u * p[2] + 8u * p[3];
    }
    return widest;
}

namespace {

// Rows are short (80 pixels of a tile): a copy of a constant size for each dword
// count, so the row costs one jump instead of a loop or a call.
template <uint32_t N> void copy_dwords(uint8_t* q, const uint8_t* p) {
    if constexpr (N > 0) {
        uint8_t v[4 * N];
        std::memcpy(v, p, 4 * N);
        std::memcpy(q, v, 4 * N);
    }
}

// n must be a multiple of 4, since the switch drops a remainder. Rows of 22 dwords (88 bytes) and
// more go to the plain memcpy.
inline void copy_short(uint8_t* q, const uint8_t* p, uint32_t n) {
    switch (n / 4) {
    case 0: return;
    case 1: return copy_dwords<1>(q, p);
    case 2: return copy_dwords<2>(q, p);
    case 3: return copy_dwords<3>(q, p);
    case 4: return copy_dwords<4>(q, p);
    case 5: return copy_dwords<5>(q, p);
    case 6: return copy_dwords<6>(q, p);
    case 7: return copy_dwords<7>(q, p);
    case 8: return copy_dwords<8>(q, p);
    case 9: return copy_dwords<9>(q, p);
    case 10: return copy_dwords<10>(q, p);
    case 11: return copy_dwords<11>(q, p);
    case 12: return copy_dwords<12>(q, p);
    case 13: return copy_dwords<13>(q, p);
    case 14: return copy_dwords<14>(q, p);
    case 15: return copy_dwords<15>(q, p);
    case 16: return copy_dwords<16>(q, p);
    case 17: return copy_dwords<17>(q, p);
    case 18: return copy_dwords<18>(q, p);
    case 19: return copy_dwords<19>(q, p);
    case 20: return copy_dwords<20>(q, p);
    case 21: return copy_dwords<21>(q, p);
    default: std::memcpy(q, p, n); return;
    }
}

inline void combine_pairs(uint8_t* q, const uint8_t* p, uint32_t pairs) {
    for (uint32_t g = 0; g < pairs; ++g, p += 8, q += 4) {
        uint32_t d, px, mask;
        std::memcpy(&d, q, 4);
        std::memcpy(&px, p, 4);
        std::memcpy(&mask, p + 4, 4);
        // A mask byte of 0xFF keeps the background and 0 replaces it. The pixel must be 0 where
        // the background stays, because it is ORed in: 0x37 under mask 0xFF with pixel 0 remains
        // 0x37, while mask 0 with pixel 0x52 gives 0x52.
        d = (d & mask) | px;
        std::memcpy(q, &d, 4);
    }
}

} // namespace

// Tests no bounds: the caller must have checked that all count rows fit from row on. With a null
// table the pixels are copied as they are.
void draw_masked_rows(const uint8_t* p, uint32_t count, uint8_t* row, uint32_t pitch, const uint8_t* table) {
    for (uint32_t r = 0; r < count; ++r, row += pitch) {
        uint16_t skip;
        std::memcpy(&skip, p, 2);
        uint32_t opaque = p[2], masked = p[3];
        p += MASKED_ROW_HEADER;
        uint8_t* q = row + skip;
        if (!table) {
            copy_short(q, p, 4 * opaque);
            p += 4 * opaque;
            q += 4 * opaque;
            combine_pairs(q, p, masked);
            p += 8 * masked;
        } else {
            for (uint32_t i = 0; i < 4 * opaque; ++i) q[i] = table[p[i]];
            p += 4 * opaque;
            q += 4 * opaque;
            // Only the pixel bytes go through the table, the masks are used as stored. A
            // background pixel therefore survives unchanged only if the table maps 0 to 0.
            for (uint32_t g = 0; g < masked; ++g, p += 8, q += 4)
                for (int k = 0; k < 4; ++k) q[k] = uint8_t((q[k] & p[4 + k]) | table[p[k]]);
        }
    }
}

// ---- shaded copies ----

namespace {

// A shaded copy of a map picture for each table it was drawn with: the same frame
// with every pixel byte mapped, drawn then as a plain one. Only pictures of the map
// loader's stores are copied, which stay as they are until the next map, whose set-up
// loads the shade tables again and so forgets the copies.
enum : uint32_t { SHADED_SLOTS = 4096, SHADED_POOL_SIZE = 4u << 20 };
// An entry of an open hash table keyed by the frame and table pointers together; a null frame
// marks a free slot and ends a probe.
struct ShadedSlot {
    const uint8_t* frame;
    const uint8_t* table;
    uint32_t at; // into the pool
};
ShadedSlot shaded_slots[SHADED_SLOTS];
uint8_t shaded_pool[SHADED_POOL_SIZE];
uint32_t shaded_used = 0, shaded_count = 0;

bool in_map_store(const uint8_t* p) {
    return (p >= map_picture_store && p < map_picture_store + MAP_PICTURE_STORE_SIZE) ||
           (p >= map_anim_store && p < map_anim_store + MAP_ANIM_STORE_SIZE);
}

// Rows differ in length, so the size is found by stepping over each one; it includes the frame
// header.
uint32_t masked_frame_length(const uint8_t* frame) {
    MaskedRunFrame h;
    std::memcpy(&h, frame, sizeof h);
    const uint8_t* p = frame + sizeof h;
    for (uint32_t r = 0; r < h.rows; ++r) p += MASKED_ROW_HEADER + 4u * p[2] + 8u * p[3];
    return uint32_t(p - frame);
}

// The copy has exactly the layout of its source, so out needs masked_frame_length bytes and the
// ordinary row drawing can read it.
void shade_copy(const uint8_t* frame, uint8_t* out, const uint8_t* table) {
    MaskedRunFrame h;
    std::memcpy(&h, frame, sizeof h);
    std::memcpy(out, frame, sizeof h);
    const uint8_t* p = frame + sizeof h;
    uint8_t* o = out + sizeof h;
    for (uint32_t r = 0; r < h.rows; ++r) {
        uint32_t opaque = p[2], masked = p[3];
        std::memcpy(o, p, MASKED_ROW_HEADER);
        p += MASKED_ROW_HEADER;
        o += MASKED_ROW_HEADER;
        for (uint32_t i = 0; i < 4 * opaque; ++i) o[i] = table[p[i]];
        p += 4 * opaque;
        o += 4 * opaque;
        for (uint32_t g = 0; g < masked; ++g, p += 8, o += 8) {
            for (int k = 0; k < 4; ++k) o[k] = table[p[k]];
            // Masks are bit patterns, not colours, and must not be mapped.
            std::memcpy(o + 4, p + 4, 4);
        }
    }
}

const uint8_t* shaded_copy(const uint8_t* frame, const uint8_t* table) {
    // The multiplication spreads nearby frame addresses over the slots. Both pointers are compared
    // afterwards, so a clash costs extra probes but never yields the wrong copy.
    uintptr_t key = (reinterpret_cast<uintptr_t>(frame) >> 2) * 0x9E3779B97F4A7C15ull ^
                    reinterpret_cast<uintptr_t>(table) >> 4;
    uint32_t i = uint32_t(key >> 20) & (SHADED_SLOTS - 1);
    // Probes step to the next slot and wrap from 4095 to 0. They end because the table is kept at
    // most half full, which leaves free slots.
    for (;; i = (i + 1) & (SHADED_SLOTS - 1)) {
        ShadedSlot& s = shaded_slots[i];
        if (!s.frame) break;
        if (s.frame == frame && s.table == table) return shaded_pool + s.at;
    }
    uint32_t length = masked_frame_length(frame);
    // A full table or pool starts afresh: the pictures of one view fit many times over.
    if (shaded_count >= SHADED_SLOTS / 2 || shaded_used + length > SHADED_POOL_SIZE) {
        // Every copy handed out before is invalid from here on, so a caller must draw from its
        // copy before asking for another. The repeated call finds an empty table and ends there,
        // provided the frame itself is no longer than the pool.
        render_forget_shaded_copies();
        return shaded_copy(frame, table);
    }
    shade_copy(frame, shaded_pool + shaded_used, table);
    shaded_slots[i] = ShadedSlot{frame, table, shaded_used};
    // Rounded up so that the next copy starts on a multiple of 4: a length of 37 uses 40 bytes.
    shaded_used += (length + 3) & ~3u;
    ++shaded_count;
    return shaded_pool + shaded_slots[i].at;
}

} // namespace

void render_forget_shaded_copies() {
    // Clearing the slots is enough; the old pool bytes can no longer be reached and are
    // overwritten later.
    std::memset(shaded_slots, 0, sizeof shaded_slots);
    shaded_used = shaded_count = 0;
}

bool draw_masked_first_row(const uint8_t* frame, int64_t first, uint32_t rows, const uint8_t* table) {
    if (table && in_map_store(frame)) {
        // The whole frame is copied even when fewer rows are wanted, so one copy serves both full
        // and above-anchor drawing. Its colours are already mapped, and the table is dropped to
        // keep them from being mapped twice.
        frame = shaded_copy(frame, table);
        table = nullptr;
    }
    const uint8_t* body = frame + sizeof(MaskedRunFrame);
    if (rows == 0 || first <= 0) return false;
    // Every masked row the loaders let through is at most 920 bytes wide, so only a
    // frame near the buffer's end needs its rows measured.
    int64_t last_row = first + int64_t(rows - 1) * view_geometry.view_pitch;
    // The cheap bound is tried first and the rows are walked only if it fails. Just the rows asked
    // for count, so the upper part of a picture can be drawn where the whole would not fit.
    bool inside = last_row + MASKED_ROW_WIDTH_MAX <= int64_t(view_buffer_limit()) ||
                  view_extent_inside(first, rows, masked_rows_widest(body, rows));
    if (!inside) return false;
    draw_masked_rows(body, rows, work_buffer + first, view_geometry.view_pitch, table);
    return true;
}

void render_draw_masked_frame(const uint8_t* frame, int32_t address, bool above_anchor, uint32_t light,
                              uint8_t marks) {
    if (!frame) return;
    MaskedRunFrame h;
    std::memcpy(&h, frame, sizeof h);
    uint32_t rows = h.rows;
    if (above_anchor) {
        // A picture that starts on or below the anchor row has nothing above it.
        if (h.y_offset >= 0) return;
        // With a y offset of -30, a frame of 50 rows is cut to its first 30, the ones ending just
        // above the anchor; a frame of 20 rows is kept whole.
        rows = uint32_t(std::min<int64_t>(rows, -int64_t(h.y_offset)));
    }
    // Worked out in 64 bits, so a picture reaching above the buffer gives a negative address,
    // which is then refused, instead of one that wraps.
    int64_t first = int64_t(address) + int64_t(h.y_offset) * view_geometry.view_pitch;
    draw_masked_first_row(frame, first, rows, render_select_shading(light, marks));
}

// ---- run-length frames ----

bool run_frame_extent(const uint8_t* frame, uint32_t* widest, uint32_t* length) {
    ByteRunFrame h;
    std::memcpy(&h, frame, sizeof h);
    const uint8_t* p = frame + sizeof h;
    uint32_t w = 0;
    // A row is a series of skip byte, count byte and count pixels, closed by RUN_ROW_END in place
    // of a skip. Runs of skip 10, count 5 and skip 3, count 20 reach 38 pixels across.
    for (uint32_t r = 0; r < h.rows; ++r) {
        uint32_t x = 0;
        for (;;) {
            uint8_t skip = *p++;
            if (skip == RUN_ROW_END) break;
            uint8_t count = *p++;
            x += uint32_t(skip) + count;
            p += count;
        }
        w = std::max(w, x);
    }
    *widest = w;
    *length = uint32_t(p - frame);
    // A frame without rows reports false and so is never drawn.
    return h.rows > 0;
}

// Reads the same run format as run_frame_extent but checks nothing, so the frame must have passed
// run_frame_fits at this address.
void draw_run_rows(const uint8_t* frame, uint8_t* row, uint32_t pitch, const uint8_t* table) {
    ByteRunFrame h;
    std::memcpy(&h, frame, sizeof h);
    const uint8_t* p = frame + sizeof h;
    for (uint32_t r = 0; r < h.rows; ++r, row += pitch) {
        uint8_t* q = row;
        for (;;) {
            uint8_t skip = *p++;
            if (skip == RUN_ROW_END) break;
            uint8_t count = *p++;
            // Skipped pixels are not written, which lets the background show through the gaps.
            q += skip;
            if (table)
                for (uint32_t i = 0; i < count; ++i) q[i] = table[p[i]];
            else
                std::memcpy(q, p, count);
            q += count;
            p += count;
        }
    }
}

bool run_frame_fits(const uint8_t* frame, int64_t address) {
    uint32_t widest, length;
    if (!run_frame_extent(frame, &widest, &length)) return false;
    return view_extent_inside(address, frame[6], widest);
}

void render_draw_byte_run_frame(const uint8_t* frame, int32_t address, bool shade, uint32_t light,
                                uint8_t marks) {
    if (!frame || !run_frame_fits(frame, address)) return;
    // Without shade the light and marks are ignored and the frame keeps its own colours, even on
    // an unexplored cell.
    const uint8_t* table = shade ? render_select_shading(light, marks) : nullptr;
    draw_run_rows(frame, work_buffer + address, view_geometry.view_pitch, table);
}

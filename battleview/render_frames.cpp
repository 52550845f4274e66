// Drawing the map's pictures into the view buffer: the shading choice, masked-run
// frames (tiles, objects, cell animations, highlight overlays) and run-length frames
// (animation slots), each only where its whole extent lies in the buffer.
#include "battleview/render_core.h"
#include "battleview/render_pictures.h"

#include "platform/buffers.h"
#include "platform/picture.h"

#include <algorithm>
#include <cstring>

uint8_t shade_dark[SHADE_TABLE_SIZE];
uint8_t shade_unexplored[SHADE_TABLE_SIZE];
uint8_t shade_darker[SHADE_TABLE_SIZE];
uint8_t shade_red[SHADE_TABLE_SIZE];
uint8_t shade_blue[SHADE_TABLE_SIZE];
uint8_t shade_dark_blue[SHADE_TABLE_SIZE];

namespace {

enum : uint8_t { OVERLAY_FOG = 0, OVERLAY_TARGETS = 1, OVERLAY_RANGE = 2 };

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
    if (first <= 0 || rows == 0) return false;
    int64_t end = first + int64_t(rows - 1) * view_geometry.view_pitch + widest;
    return end <= int64_t(view_buffer_limit());
}

const uint8_t* render_select_shading(uint32_t light, uint8_t marks) {
    bool explored = (marks & CELL_EXPLORED) != 0;
    if (marks & CELL_BORDER) return explored ? shade_darker : shade_unexplored;
    switch (view_overlay_mode) {
    case OVERLAY_FOG:
        if (light != 0) return nullptr;
        return explored ? shade_dark : shade_unexplored;
    case OVERLAY_TARGETS:
        if (!explored) return shade_unexplored;
        return (marks & (CELL_TARGET_GROUND | CELL_TARGET_AIR)) ? shade_red : shade_dark;
    case OVERLAY_RANGE:
        if (!explored) return shade_unexplored;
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
        uint32_t dwords = uint32_t(p[2]) + p[3];
        widest = std::max(widest, uint32_t(skip) + 4 * dwords);
        p += MASKED_ROW_HEADER + 4u * p[2] + 8u * p[3];
    }
    return widest;
}

void draw_masked_rows(const uint8_t* p, uint32_t count, uint8_t* row, uint32_t pitch, const uint8_t* table) {
    for (uint32_t r = 0; r < count; ++r, row += pitch) {
        uint16_t skip;
        std::memcpy(&skip, p, 2);
        uint32_t opaque = p[2], masked = p[3];
        p += MASKED_ROW_HEADER;
        uint8_t* q = row + skip;
        if (!table) {
            std::memcpy(q, p, 4 * opaque);
            p += 4 * opaque;
            q += 4 * opaque;
            for (uint32_t g = 0; g < masked; ++g, p += 8, q += 4) {
                uint32_t d, px, mask;
                std::memcpy(&d, q, 4);
                std::memcpy(&px, p, 4);
                std::memcpy(&mask, p + 4, 4);
                d = (d & mask) | px;
                std::memcpy(q, &d, 4);
            }
        } else {
            for (uint32_t i = 0; i < 4 * opaque; ++i) q[i] = table[p[i]];
            p += 4 * opaque;
            q += 4 * opaque;
            for (uint32_t g = 0; g < masked; ++g, p += 8, q += 4)
                for (int k = 0; k < 4; ++k) q[k] = uint8_t((q[k] & p[4 + k]) | table[p[k]]);
        }
    }
}

bool draw_masked_first_row(const uint8_t* frame, int64_t first, uint32_t rows, const uint8_t* table) {
    const uint8_t* body = frame + sizeof(MaskedRunFrame);
    if (rows == 0 || !view_extent_inside(first, rows, masked_rows_widest(body, rows))) return false;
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
        if (h.y_offset >= 0) return;
        rows = uint32_t(std::min<int64_t>(rows, -int64_t(h.y_offset)));
    }
    int64_t first = int64_t(address) + int64_t(h.y_offset) * view_geometry.view_pitch;
    draw_masked_first_row(frame, first, rows, render_select_shading(light, marks));
}

// ---- run-length frames ----

bool run_frame_extent(const uint8_t* frame, uint32_t* widest, uint32_t* length) {
    ByteRunFrame h;
    std::memcpy(&h, frame, sizeof h);
    const uint8_t* p = frame + sizeof h;
    uint32_t w = 0;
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
    return h.rows > 0;
}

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
    const uint8_t* table = shade ? render_select_shading(light, marks) : nullptr;
    draw_run_rows(frame, work_buffer + address, view_geometry.view_pitch, table);
}

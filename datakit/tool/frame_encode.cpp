/*
 * Packs a picture of one byte a pixel, 0 being transparent, into two frame formats with different
 * headers and the same row data. Each encoder finds the drawn extent, writes its header and lets
 * masked_rows add the rows between the first and last drawn one. Numbers are stored low byte
 * first.
 */
#include "datakit/tool/frame_encode.h"

#include "datakit/tool/kit.h"

#include <algorithm>

namespace kit {

namespace {

void put16(std::string& s, unsigned v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}

// first stays -1 when nothing is drawn, which is how the encoders know an empty picture; left
// starts high so that the first drawn pixel lowers it.
struct Extent {
    int first = -1, last = -1, left = 1 << 30, right = -1;
};

Extent extent_of(const uint8_t* px, int w, int h) {
    Extent e;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[size_t(y) * size_t(w) + size_t(x)]) {
                if (e.first < 0) e.first = y;
                e.last = y;
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
            }
    return e;
}

} // namespace

std::string masked_rows(const uint8_t* px, int w, int first, int last, int slot_left) {
    std::string out;
    for (int y = first; y <= last; ++y) {
        const uint8_t* row = px + size_t(y) * size_t(w);
        int a = -1, b = -1;
        for (int x = 0; x < w; ++x)
            if (row[x]) {
                if (a < 0) a = x;
                b = x;
            }
        if (a < 0) {
            put32(out, 0); // an empty row: skip 0, no dwords
            continue;
        }
        if (a < slot_left) throw Error("a picture reaches left of its cell slot");
        int skip = a - slot_left;
        // Pixels from column 5 to 13 need (13 - 5) / 4 + 1 = 3 dwords, covering columns 5 to 16.
        int dwords = (b - a) / 4 + 1;
        // The last dword may reach past the right edge; those pixels read as transparent instead
        // of coming from the next row.
        auto pixel = [&](int x) -> uint8_t { return x < w ? row[x] : 0; };
        // A row has one opaque run and then one masked run, so after the first dword with a hole
        // even full dwords are stored as masked.
        int opaque = 0;
        while (opaque < dwords) {
            bool all = true;
            for (int k = 0; k < 4; ++k) all = all && pixel(a + 4 * opaque + k) != 0;
            if (!all) break;
            ++opaque;
        }
        int masked = dwords - opaque;
        if (skip > 0xFFFF || opaque > 255 || masked > 255) throw Error("a picture row is too wide");
        put16(out, unsigned(skip));
        out += char(opaque);
        out += char(masked);
        for (int d = 0; d < opaque; ++d)
            for (int k = 0; k < 4; ++k) out += char(pixel(a + 4 * d + k));
        for (int d = opaque; d < dwords; ++d) {
            for (int k = 0; k < 4; ++k) out += char(pixel(a + 4 * d + k));
            for (int k = 0; k < 4; ++k) out += char(pixel(a + 4 * d + k) ? 0 : 0xFF);
        }
    }
    return out;
}

std::string unit_sprite_frame(const uint8_t* px, int w, int h, int slot_left, int anchor_row) {
    Extent e = extent_of(px, w, h);
    std::string out;
    if (e.first < 0) { // the empty picture: one empty row
        put16(out, 1);
        out += '\0';
        out += '\0';
        put32(out, 0);
        return out;
    }
    // The origin byte is biased by 127 to hold rows above the anchor: first row 10 with anchor row
    // 40 gives 97.
    int y_origin = 127 + (e.first - anchor_row);
    if (y_origin < 0 || y_origin > 255) throw Error("a unit picture reaches too far above or below its cell");
    put16(out, unsigned(e.last - e.first + 1));
    out += char(y_origin);
    out += '\0';
    return out + masked_rows(px, w, e.first, e.last, slot_left);
}

std::string masked_run_frame(const uint8_t* px, int w, int h, int slot_left, int anchor_row) {
    Extent e = extent_of(px, w, h);
    std::string out;
    if (e.first < 0) {
        // Unlike the unit sprite's empty picture, this one has no rows at all, just the 8-byte
        // header.
        put16(out, 0);
        out += '\0';
        out += '\0';
        put32(out, 0);
        return out;
    }
    int x_offset = e.left - slot_left;
    int width = e.right - e.left + 1;
    if (x_offset < 0 || x_offset > 255 || width > 255) throw Error("a picture is wider than its slot allows");
    put16(out, unsigned(e.last - e.first + 1));
    out += char(x_offset);
    out += char(width);
    // The row offset is signed and stored as two's complement: first row 10 with anchor row 40
    // gives -30, bytes E2 FF FF FF.
    put32(out, uint32_t(int32_t(e.first - anchor_row)));
    return out + masked_rows(px, w, e.first, e.last, slot_left);
}

} // namespace kit

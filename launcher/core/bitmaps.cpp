/*
 * Reads 8-bit .BMP files and .ICO files from memory into pixel arrays with the top row first. Both
 * readers share read_dib, which checks the header and settles the palette's size, and stride_of,
 * which gives the padded row length. The icon reader chooses one directory entry and passes its
 * bytes to the bitmap or the PNG branch; a PNG image is checked by its first bytes and kept as
 * stored, not decoded.
 */
#include "launcher/core/bitmaps.h"

#include <cstring>

namespace {

// The little-endian readers put values together byte by byte, so neither the host's byte order nor
// the alignment of p matters.
uint32_t le16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t le32(const uint8_t* p) {
    return le16(p) | le16(p + 2) << 16;
}
// PNG stores its numbers with the high byte first, unlike the other formats here.
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Sizes in bytes. PNG_HEADER covers the 8-byte signature, the first chunk's length and type (4
// each), and the width and height (4 each).
enum { FILE_HEADER = 14, INFO_HEADER = 40, ICON_DIR = 6, ICON_ENTRY = 16, PNG_HEADER = 24 };

// The fields of a BITMAPINFOHEADER the launcher uses.
struct Dib {
    uint32_t header;
    int32_t width, height;
    uint32_t bits, compression, colours;
};

bool read_dib(const uint8_t* p, size_t size, Dib& d) {
    // The fixed offsets read below end before byte 36, so these 40 bytes cover them.
    if (size < INFO_HEADER) return false;
    d.header = le32(p);
    d.width = int32_t(le32(p + 4));
    d.height = int32_t(le32(p + 8));
    d.bits = le16(p + 14);
    d.compression = le32(p + 16);
    d.colours = le32(p + 32);
    // A header longer than 40 bytes is accepted, which is why callers find the palette through
    // d.header and not through a constant.
    if (d.header < INFO_HEADER || d.header > size || le16(p + 12) != 1 || d.compression != 0) return false;
    // A count of 0 means a full palette, so 4 bits give 16 colours. The limit of 256 below keeps
    // the copy into LauncherBitmap's palette in bounds.
    if (d.bits <= 8 && d.colours == 0) d.colours = 1u << d.bits;
    if (d.bits > 8) d.colours = 0;
    return d.colours <= 256;
}

// Rows are padded to whole groups of 4 bytes: 5 pixels of 4 bits are 20 bits and take 4 bytes, 33
// pixels of 1 bit take 8.
size_t stride_of(int width, uint32_t bits) {
    return ((size_t(width) * bits + 31) / 32) * 4;
}

// The leftmost pixel sits in the high bits: the 4-bit byte 0x3A holds 3 for x = 0 and 10 for x =
// 1.
uint32_t sample(const uint8_t* row, int x, uint32_t bits) {
    switch (bits) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
    default: return row[x];
    }
}

bool icon_from_dib(const uint8_t* p, size_t size, LauncherIcon& out) {
    Dib d;
    if (!read_dib(p, size, d)) return false;
    if (d.bits != 1 && d.bits != 4 && d.bits != 8 && d.bits != 24 && d.bits != 32) return false;
    int w = d.width;
    // An icon's height counts the colour rows and the mask rows.
    int h = d.height / 2;
    if (w <= 0 || h <= 0 || w > LAUNCHER_ICON_MAX_SIDE || h > LAUNCHER_ICON_MAX_SIDE) return false;
    // The image is header, palette, colour rows, mask rows. With a 40-byte header, 32x32 pixels
    // and 16 colours, the colours start at 104 and the mask at 616, and the image ends at 744.
    size_t palette_at = d.header;
    size_t colours_at = palette_at + size_t(d.colours) * 4;
    size_t colour_stride = stride_of(w, d.bits), mask_stride = stride_of(w, 1);
    size_t mask_at = colours_at + colour_stride * size_t(h);
    if (mask_at + mask_stride * size_t(h) > size) return false;
    out.w = w;
    out.h = h;
    out.png.clear();
    out.rgba.assign(size_t(w) * size_t(h) * 4, 0);
    bool any_alpha = false;
    for (int y = 0; y < h; ++y) {
        // Rows are stored bottom first, so y = 0 reads row h - 1.
        const uint8_t* row = p + colours_at + colour_stride * size_t(h - 1 - y);
        const uint8_t* mask = p + mask_at + mask_stride * size_t(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            uint8_t* o = &out.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            if (d.bits <= 8) {
                uint32_t i = sample(row, x, d.bits);
                // The palette may be shorter than the depth allows, so each index is checked. By
                // now out is partly filled, so callers must not use it after false.
                if (i >= d.colours) return false;
                const uint8_t* q = p + palette_at + i * 4;
                o[0] = q[2];
                o[1] = q[1];
                o[2] = q[0];
            } else {
                const uint8_t* q = row + size_t(x) * (d.bits / 8);
                o[0] = q[2];
                o[1] = q[1];
                o[2] = q[0];
                if (d.bits == 32) {
                    o[3] = q[3];
                    any_alpha = any_alpha || q[3] != 0;
                }
            }
            // A set mask bit means a transparent pixel.
            if (d.bits != 32) o[3] = sample(mask, x, 1) ? 0 : 255;
        }
    }
    // A 32-bit image whose alpha is all 0 is an old one: its mask tells the transparency.
    if (d.bits == 32 && !any_alpha)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] =
                    sample(p + mask_at + mask_stride * size_t(h - 1 - y), x, 1) ? 0 : 255;
    return true;
}

bool icon_from_png(const uint8_t* p, size_t size, LauncherIcon& out) {
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < PNG_HEADER || std::memcmp(p, SIGNATURE, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0)
        return false;
    uint32_t w = be32(p + 16), h = be32(p + 20);
    if (w == 0 || h == 0 || w > LAUNCHER_ICON_MAX_SIDE || h > LAUNCHER_ICON_MAX_SIDE) return false;
    out.w = int(w);
    out.h = int(h);
    // Either rgba or png holds the image, so the other one is cleared in both branches.
    out.rgba.clear();
    out.png.assign(reinterpret_cast<const char*>(p), size);
    return true;
}

} // namespace

bool launcher_bitmap_read(const uint8_t* data, size_t size, LauncherBitmap& out) {
    if (!data || size < FILE_HEADER + INFO_HEADER || data[0] != 'B' || data[1] != 'M') return false;
    uint32_t pixels_at = le32(data + 10);
    Dib d;
    if (!read_dib(data + FILE_HEADER, size - FILE_HEADER, d) || d.bits != 8) return false;
    bool top_down = d.height < 0;
    // Widened before the sign changes, because the lowest 32-bit value has no positive
    // counterpart.
    int64_t h64 = top_down ? -int64_t(d.height) : d.height;
    if (d.width <= 0 || h64 <= 0 || d.width > LAUNCHER_BITMAP_MAX_SIDE || h64 > LAUNCHER_BITMAP_MAX_SIDE)
        return false;
    int w = d.width, h = int(h64);
    size_t palette_at = FILE_HEADER + d.header;
    size_t stride = stride_of(w, 8);
    // pixels_at is compared with size before the subtraction, which would otherwise wrap around.
    if (palette_at + size_t(d.colours) * 4 > pixels_at || pixels_at > size ||
        stride * size_t(h) > size - pixels_at)
        return false;
    out.w = w;
    out.h = h;
    // Colours the file does not store stay black, so any 8-bit pixel still finds a palette entry.
    std::memset(out.palette, 0, sizeof out.palette);
    for (uint32_t i = 0; i < d.colours; ++i) {
        const uint8_t* q = data + palette_at + size_t(i) * 4;
        out.palette[i * 3] = q[2];
        out.palette[i * 3 + 1] = q[1];
        out.palette[i * 3 + 2] = q[0];
    }
    out.pixels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = data + pixels_at + stride * size_t(top_down ? y : h - 1 - y);
        // Copies only w bytes, which drops the row's padding.
        std::memcpy(&out.pixels[size_t(y) * size_t(w)], row, size_t(w));
    }
    return true;
}

bool launcher_icon_read(const uint8_t* data, size_t size, LauncherIcon& out) {
    if (!data || size < ICON_DIR || le16(data) != 0 || le16(data + 2) != 1) return false;
    uint32_t count = le16(data + 4);
    if (count == 0 || size_t(ICON_DIR) + size_t(count) * ICON_ENTRY > size) return false;
    // The largest image, the deepest of equal ones.
    int best = -1;
    uint32_t best_area = 0, best_bits = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = data + ICON_DIR + size_t(i) * ICON_ENTRY;
        // A side of 256 does not fit in a byte and is stored as 0.
        uint32_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256, bits = le16(e + 6);
        uint32_t bytes = le32(e + 8), at = le32(e + 12);
        // An entry whose bytes run past the end is passed over, so another image in the file can
        // still be used.
        if (at > size || bytes > size - at) continue;
        if (w * h > best_area || (w * h == best_area && bits > best_bits)) {
            best = int(i);
            best_area = w * h;
            best_bits = bits;
        }
    }
    if (best < 0) return false;
    const uint8_t* e = data + ICON_DIR + size_t(best) * ICON_ENTRY;
    const uint8_t* image = data + le32(e + 12);
    size_t bytes = le32(e + 8);
    // 0x89 is the first byte of the PNG signature; icon_from_png checks the rest.
    if (bytes >= 8 && image[0] == 0x89) return icon_from_png(image, bytes, out);
    return icon_from_dib(image, bytes, out);
}

#include "installer/core/install_pcx.h"

#include "host/dos.h"

#include <cstring>

namespace {

uint8_t pcx_file[PCX_FILE_BUFFER];

enum : uint32_t { AT_BITS = 3, AT_XMIN = 4, AT_YMIN = 6, AT_XMAX = 8, AT_YMAX = 10, AT_BYTES_PER_LINE = 66 };

uint16_t u16_at(const uint8_t* p, uint32_t at) {
    return uint16_t(p[at] | p[at + 1] << 8);
}

// Decodes rows from the data at file[at..end): each row until at least per_row bytes
// came out of it, the first w of them kept. Stops early when the data ends.
void decode_rows(const uint8_t* file, uint32_t at, uint32_t end, uint8_t* pixels, int32_t w, int32_t rows,
                 uint32_t per_row) {
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* row = pixels + int64_t(y) * w;
        uint32_t produced = 0;
        while (produced < per_row) {
            if (at >= end) return;
            uint32_t count = 1;
            uint8_t value = file[at++];
            if (value >= 0xC0) {
                count = value & 0x3F;
                if (at >= end) return;
                value = file[at++];
            }
            // The part of a run past the row's end is dropped, never written into the next row.
            for (uint32_t k = 0; k < count; ++k, ++produced)
                if (produced < uint32_t(w)) row[produced] = value;
        }
    }
}

} // namespace

int32_t install_decode_pcx(const uint8_t* file, uint32_t size, uint8_t* pixels, int32_t max_width,
                           int32_t max_height, int32_t* width, int32_t* height, uint8_t* palette) {
    if (size < 1 || file[0] != PCX_MANUFACTURER) return PCX_NOT_PCX;
    if (size < AT_BITS + 1 || file[AT_BITS] != 8) return PCX_NOT_8_BITS;
    // The marker sits before the palette, after the header: a shorter file has no room for it.
    if (size < PCX_HEADER_SIZE + PCX_PALETTE_SIZE + 1) return PCX_NO_PALETTE;
    uint32_t marker = size - PCX_PALETTE_SIZE - 1;
    if (file[marker] != PCX_PALETTE_MARKER) return PCX_NO_PALETTE;
    int32_t w = int32_t(u16_at(file, AT_XMAX)) - int32_t(u16_at(file, AT_XMIN)) + 1;
    int32_t h = int32_t(u16_at(file, AT_YMAX)) - int32_t(u16_at(file, AT_YMIN)) + 1;
    int32_t rows = h - h % 4;
    // A picture wider or taller than the caller's buffer would be decoded past its end.
    if (w % 4 != 0 || w <= 0 || h < 0 || w > max_width || rows > max_height) return PCX_BAD_WIDTH;
    std::memcpy(palette, file + size - PCX_PALETTE_SIZE, PCX_PALETTE_SIZE);
    decode_rows(file, PCX_HEADER_SIZE, marker, pixels, w, rows, u16_at(file, AT_BYTES_PER_LINE));
    *width = w;
    *height = rows;
    return PCX_READ;
}

int32_t install_read_pcx(const char* name, uint8_t* pixels, int32_t max_width, int32_t max_height,
                         int32_t* width, int32_t* height, uint8_t* palette) {
    int h = dos_open(name, DOS_OPEN_READ);
    if (h < 0) return PCX_CANNOT_OPEN;
    int32_t size = dos_seek(h, 0, DOS_SEEK_END);
    // A file larger than the buffer cannot be read whole.
    bool fits = size >= 0 && uint32_t(size) <= PCX_FILE_BUFFER && dos_seek(h, 0, DOS_SEEK_SET) == 0;
    int32_t got = fits && size > 0 ? dos_read(h, pcx_file, uint32_t(size)) : 0;
    dos_close(h);
    if (!fits || got != size) return PCX_CANNOT_OPEN;
    return install_decode_pcx(pcx_file, uint32_t(size), pixels, max_width, max_height, width, height,
                              palette);
}

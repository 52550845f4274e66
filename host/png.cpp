/*
 * Writes an RGB or RGBA picture as a PNG file. The two public functions differ in their channel
 * count alone and share write_png, which puts a filter byte before each row, compresses the rows
 * with zlib, builds the whole file in memory and writes it in one go. A failed compression
 * therefore leaves no file behind.
 */
#include "host/video.h"

#include <cstdio>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace {

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// The length counts the data alone, while the CRC covers type and data, so start is taken after
// the length has gone out. IEND gets length 0 and a CRC over its four letters.
void put_chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    put_be32(out, uint32_t(size));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    uLong crc = crc32(0L, out.data() + start, uInt(out.size() - start));
    put_be32(out, uint32_t(crc));
}

// 8-bit RGB (3 channels) or RGBA (4).
bool write_png(const char* host_path, const uint8_t* rgb, int width, int height, int channels) {
    if (width <= 0 || height <= 0 || !rgb) return false;
    size_t row = size_t(width) * size_t(channels);
    std::vector<uint8_t> raw((row + 1) * size_t(height));
    for (int y = 0; y < height; ++y) {
        raw[y * (row + 1)] = 0; // filter: none
        std::memcpy(&raw[y * (row + 1) + 1], rgb + y * row, row);
    }
    // compressBound is the worst case, so the buffer cannot be too small. compress2 then replaces
    // packed_size with the real length, which the IDAT chunk must use.
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 6) != Z_OK) return false;

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t ihdr[13];
    ihdr[0] = uint8_t(width >> 24), ihdr[1] = uint8_t(width >> 16), ihdr[2] = uint8_t(width >> 8),
    ihdr[3] = uint8_t(width);
    ihdr[4] = uint8_t(height >> 24), ihdr[5] = uint8_t(height >> 16), ihdr[6] = uint8_t(height >> 8),
    ihdr[7] = uint8_t(height);
    ihdr[8] = 8;                     // bits per component
    ihdr[9] = channels == 4 ? 6 : 2; // truecolour, with alpha or without
    ihdr[10] = 0;                    // deflate
    ihdr[11] = 0;                    // adaptive filtering
    ihdr[12] = 0;                    // no interlace
    put_chunk(out, "IHDR", ihdr, sizeof ihdr);
    put_chunk(out, "IDAT", packed.data(), packed_size);
    put_chunk(out, "IEND", nullptr, 0);

    FILE* f = std::fopen(host_path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose stands first so the file is closed even after a short write, and a failed final flush
    // still makes the result false.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace

bool host_png_write(const char* host_path, const uint8_t* rgb, int width, int height) {
    return write_png(host_path, rgb, width, height, 3);
}

bool host_png_write_rgba(const char* host_path, const uint8_t* rgba, int width, int height) {
    return write_png(host_path, rgba, width, height, 4);
}

// The installer's PCX reader, for the background picture and the slides.
//
// A file: byte 0 is 10, byte 3 the bits per pixel (8), bytes 4-11 xmin, ymin,
// xmax, ymax (16-bit), bytes 66-67 the decoded bytes per row; from byte 128 the
// run-length data (a byte of 0xC0 or above repeats the next byte (byte & 0x3F)
// times, any other byte is one pixel); then the marker 12 and the 768-byte palette
// (256 x RGB, 8-bit components) as the file's last 769 bytes. Only the first
// (height rounded down to a multiple of 4) rows are decoded, each at row x width.
#pragma once
#include <cstdint>

enum PcxResult : int32_t {
    PCX_READ = 0,
    PCX_CANNOT_OPEN = 1, // missing, or larger than the read buffer
    PCX_NOT_PCX = 2,     // byte 0 is not 10
    PCX_NOT_8_BITS = 3,
    PCX_NO_PALETTE = 4, // no marker 12 before the last 768 bytes, or no room for it
    PCX_BAD_WIDTH = 5,  // the width is not a multiple of 4, or the picture is larger than the caller's
};
enum : uint32_t {
    PCX_FILE_BUFFER = 666000, // the whole file is read into one buffer of this size
    PCX_HEADER_SIZE = 128,
    PCX_PALETTE_SIZE = 768,
    PCX_PALETTE_MARKER = 12,
    PCX_MANUFACTURER = 10,
};

// Decodes a whole file held in memory into pixels (room for max_width x max_height,
// rows max_width apart is not assumed: rows are the picture's width apart). On 0
// the width, the decoded height and the palette are handed back; on any other
// result nothing is written to pixels. Runs are cut at their row's end and the data
// stops at the palette marker, so no byte lands outside the picture.
int32_t install_decode_pcx(const uint8_t* file, uint32_t size, uint8_t* pixels, int32_t max_width,
                           int32_t max_height, int32_t* width, int32_t* height, uint8_t* palette);
// Reads the file (a DOS path) whole and decodes it.
int32_t install_read_pcx(const char* name, uint8_t* pixels, int32_t max_width, int32_t max_height,
                         int32_t* width, int32_t* height, uint8_t* palette);

// What the window showed last: a copy of the displayed page and the DAC, so a
// retrace with nothing new costs a compare of the rows the card says may have been
// written, and a change converts only its rows.
#pragma once
#include <cstdint>
#include <vector>

constexpr int HOST_DAC_BYTES = 256 * 3;

struct HostFrameKeeper {
    std::vector<uint8_t> page; // the pixels converted last, width x height
    uint8_t dac[HOST_DAC_BYTES];
    uint32_t colours[256]; // the DAC as 0xFFRRGGBB
    int width = 0, height = 0;
    bool valid = false;
};

// Rows first .. first + count - 1 changed; count 0 when nothing did.
struct HostFrameRows {
    int first;
    int count;
};

// Compares the page (width x height bytes) and the DAC with what was kept. Only the
// rows flagged in suspect_rows (height bytes, non-zero: may have changed) are
// compared; nullptr compares every row. A new size, a new DAC or a forgotten keeper
// changes every row.
HostFrameRows host_frame_find_changes(const HostFrameKeeper& k, const uint8_t* page, int width, int height,
                                      const uint8_t* dac, const uint8_t* suspect_rows);
// Keeps the rows found (and the DAC and size, when every row changed) and, unless dst
// is null, converts them in the same pass into 32-bit pixels; dst is the first row's
// first pixel.
void host_frame_keep_rows(HostFrameKeeper& k, const uint8_t* page, int width, int height, const uint8_t* dac,
                          HostFrameRows rows, uint32_t* dst, int pitch_pixels);
// Both, without a conversion: compares every row and keeps what changed.
HostFrameRows host_frame_take_changes(HostFrameKeeper& k, const uint8_t* page, int width, int height,
                                      const uint8_t* dac);
// Converts the kept rows into 32-bit pixels; dst is the first row's first pixel.
void host_frame_convert_rows(const HostFrameKeeper& k, HostFrameRows rows, uint32_t* dst, int pitch_pixels);
// The next take reports every row (a new texture, a window to fill again).
void host_frame_forget(HostFrameKeeper& k);

// The rows of a page at byte offset page_offset (width x height bytes) that lie in a
// written block of block_size bytes (written: block_count flags): suspect_rows[y] 1 or 0.
void host_frame_rows_in_blocks(const uint8_t* written, int block_count, uint32_t block_size,
                               uint32_t page_offset, int width, int height, uint8_t* suspect_rows);

// 6-bit DAC components as 8-bit channels: (v << 2) | (v >> 4).
void host_frame_build_colours(const uint8_t* dac, uint32_t colours[256]);
// Rows of 8-bit pixels through the colour table (pitches in pixels), by 64-pixel byte
// permutes where the processor has them, else by the portable loop. Unless copy is
// null, the source rows are copied there too (pitch width), in the same pass.
void host_frame_convert_block(const uint8_t* src, int src_pitch, uint32_t* dst, int dst_pitch, int width,
                              int rows, const uint32_t colours[256], uint8_t* copy = nullptr);
void host_frame_convert_row(const uint8_t* src, uint32_t* dst, int width, const uint32_t colours[256]);
// The portable loop alone, and whether the processor takes the vector one.
void host_frame_convert_block_portable(const uint8_t* src, int src_pitch, uint32_t* dst, int dst_pitch,
                                       int width, int rows, const uint32_t colours[256],
                                       uint8_t* copy = nullptr);
bool host_frame_vector_conversion();

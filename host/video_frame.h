// What the window showed last: a copy of the displayed page and the DAC, so a
// retrace with nothing new costs a compare, and a change converts only its rows.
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

// Compares the page (width x height bytes) and the DAC with what was kept and keeps
// the new ones. A new size, a new DAC or a forgotten keeper changes every row.
HostFrameRows host_frame_take_changes(HostFrameKeeper& k, const uint8_t* page, int width, int height,
                                      const uint8_t* dac);
// Converts the kept rows into 32-bit pixels; dst is the first row's first pixel.
void host_frame_convert_rows(const HostFrameKeeper& k, HostFrameRows rows, uint32_t* dst, int pitch_pixels);
// The next take reports every row (a new texture, a window to fill again).
void host_frame_forget(HostFrameKeeper& k);

// 6-bit DAC components as 8-bit channels: (v << 2) | (v >> 4).
void host_frame_build_colours(const uint8_t* dac, uint32_t colours[256]);
// One row of 8-bit pixels through the colour table.
void host_frame_convert_row(const uint8_t* src, uint32_t* dst, int width, const uint32_t colours[256]);

// Run-length encoding of a packed picture (colour 0 transparent) as a ByteRunFrame.
#pragma once
#include <cstdint>
#include <vector>

std::vector<uint8_t> gfx_encode_runs(const uint8_t* px, int w, int h);

// A masked-run frame (tiles, cell objects, cell animation frames) of a w x h picture
// (colour 0 transparent) whose first row lies y_offset rows from the anchor row. Each
// row: x skip to its first pixel, the dwords that hold no transparent pixel, then
// every later dword as a pair of pixels and mask.
std::vector<uint8_t> gfx_encode_masked_runs(const uint8_t* px, int w, int h, int y_offset);

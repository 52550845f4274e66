// Run-length encoding of a packed picture (colour 0 transparent) as a ByteRunFrame.
#pragma once
#include <cstdint>
#include <vector>

std::vector<uint8_t> gfx_encode_runs(const uint8_t* px, int w, int h);

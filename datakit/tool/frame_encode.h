// The war map's masked-run pictures from plain pixel rectangles (0 transparent):
// unit pictures (4-byte header) and tiles, objects and animation frames (8-byte
// header). Each stored row: 16-bit x skip, the opaque and masked dword counts, the
// opaque dwords (all four pixels set), then from the first dword holding a
// transparent pixel to the row's last pixel, masked pairs (pixels, then a mask of
// 0xFF over every transparent byte).
#pragma once
#include <cstdint>
#include <string>

namespace kit {

// A picture of w x h pixels (row pitch w) whose slot's left edge is at column
// slot_left and whose anchor row is anchor_row. Pixels left of the slot's edge or
// more than 255 columns right of it are an error.
std::string unit_sprite_frame(const uint8_t* px, int w, int h, int slot_left, int anchor_row);
std::string masked_run_frame(const uint8_t* px, int w, int h, int slot_left, int anchor_row);
// The rows alone, for rows first .. last.
std::string masked_rows(const uint8_t* px, int w, int first, int last, int slot_left);

} // namespace kit

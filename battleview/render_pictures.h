// The row walkers the renderer's parts share. Frames reach them checked: map
// pictures by the map loader, unit pictures by the unit loaders, overlays where
// they are unpacked.
#pragma once
#include <cstdint>

enum : uint32_t { MASKED_ROW_HEADER = 4 }; // x skip u16, opaque count, masked count

// The widest of count masked-run rows: x skip plus the bytes its dwords cover.
uint32_t masked_rows_widest(const uint8_t* rows, uint32_t count);
// Draws count masked-run rows from row on, pitch bytes apart; table (or none) maps
// every pixel byte first.
void draw_masked_rows(const uint8_t* rows, uint32_t count, uint8_t* row, uint32_t pitch,
                      const uint8_t* table);
// The first `rows` rows of a masked-run frame with its first row at the buffer
// offset first; false, nothing drawn, unless all of them lie in the view buffer.
bool draw_masked_first_row(const uint8_t* frame, int64_t first, uint32_t rows, const uint8_t* table);

// A run-length frame's widest row (skips and runs) and its length in bytes; false
// for a frame of no rows.
bool run_frame_extent(const uint8_t* frame, uint32_t* widest, uint32_t* length);
// True when the frame drawn with its first row at address lies in the view buffer.
bool run_frame_fits(const uint8_t* frame, int64_t address);
// Draws its rows from row on, pitch bytes apart (table or none as above).
void draw_run_rows(const uint8_t* frame, uint8_t* row, uint32_t pitch, const uint8_t* table);

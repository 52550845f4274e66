// What a scroll of the war map by whole cells needs besides the drawing of the new
// strips: the view buffer's contents moved with dword copies (the two directions of
// an overlapping move), and every address that the records hold into the buffer
// moved with them, so that nothing already drawn is drawn again.
#pragma once
#include <cstdint>

// Adds delta to every view-buffer address the battle records hold: for each unit in
// use its cell address, its picture's drawn and old addresses, its height line's
// and its status box's; for each cell of the window that starts at first_cell
// (view_rows rows of view_cols cells) its recorded tile address. An address of 0
// names nothing and stays 0.
void view_shift_addresses(int32_t delta, int32_t first_cell);

// Copies n bytes from source to destination one dword at a time upward: an
// overlapping move toward lower addresses. Bytes past the last whole dword are
// copied after it.
void render_copy_forward(uint8_t* destination, const uint8_t* source, uint32_t n);
// Copies n bytes one dword at a time downward, the first dword being the one that
// ends at the given last bytes: an overlapping move toward higher addresses. Bytes
// before the first whole dword are copied last.
void render_copy_backward(uint8_t* destination_last, const uint8_t* source_last, uint32_t n);

// How the game-data loaders reach the archives: every read is bounded by the
// capacity of the buffer it goes to.
#pragma once
#include <cstddef>
#include <cstdint>

enum { DATA_MISSING = -1 };

// A COMMON definition text, raw, with a NUL behind it: its length, or
// DATA_MISSING when it is missing or does not fit in capacity - 1 bytes.
int32_t data_load_def(const char* name, char* dst, uint32_t capacity);
// A COMMON entry, ".LZ" entries unpacked: its length, or DATA_MISSING when it is
// missing or does not fit in capacity bytes.
int32_t data_load_common(const char* name, uint8_t* dst, uint32_t capacity);

// Loads a COMMON text into scratch_buffer; null when it is missing or too large.
const char* data_load_def_text(const char* name);

// How the game-data loaders reach the archives: every read is bounded by the
// capacity of the buffer it goes to.
#pragma once
#include <cstddef>
#include <cstdint>

enum { DATA_MISSING = -1, DATA_TOO_LARGE = -2 };

// A COMMON definition text, raw, with a NUL behind it: its length, DATA_MISSING,
// or DATA_TOO_LARGE when it does not fit in capacity - 1 bytes (dst untouched).
int32_t data_load_def(const char* name, char* dst, uint32_t capacity);
// A COMMON entry, ".LZ" entries unpacked: its length, DATA_MISSING or DATA_TOO_LARGE.
int32_t data_load_common(const char* name, uint8_t* dst, uint32_t capacity);

// The shared text buffer of the definition readers (their users never overlap).
enum { DEF_TEXT_CAPACITY = 262144 };
extern char def_text[DEF_TEXT_CAPACITY];
// Loads a COMMON text into def_text; null when it is missing or too large.
const char* data_load_def_text(const char* name);

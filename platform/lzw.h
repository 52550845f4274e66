// The LZW block format of ".LZ" entries, unit library records and save files.
// A block: the count A of distinct byte values, the initial code width, the
// values in ascending order (absent when all 256 occur), then codes written most
// significant bit first. Code A resets the dictionary; twice in a row it ends
// the block. One pack or unpack runs at a time (module storage).
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct LzwBlockHeader {
    uint16_t value_count;  // A: distinct byte values, 0 to 256 (0: the block is empty)
    uint8_t initial_width; // W0: the bit length of A + 1
};
#pragma pack(pop)
static_assert(sizeof(LzwBlockHeader) == 3);
static_assert(offsetof(LzwBlockHeader, initial_width) == 2);

enum : int32_t {
    LZW_ERROR_HEADER = -1,     // too short for its header, A above 256, or a width outside 1-12
    LZW_ERROR_CODE = -2,       // a code at or above the next one to assign
    LZW_ERROR_DICTIONARY = -3, // the dictionary would pass 4094 without a reset
    LZW_ERROR_OUTPUT = -4,     // the data would not fit the destination
    LZW_ERROR_TRUNCATED = -5,  // the block ends before its end mark
};
enum { LZW_MAX_CODES = 4096, LZW_MAX_WIDTH = 12 };

// Packs size bytes of src into dst; the block's length, 0 for empty input, or
// LZW_ERROR_OUTPUT when it would not fit capacity (nothing is written beyond it).
int32_t lzw_pack(const void* src, void* dst, uint32_t size, uint32_t capacity);
// The largest block that size input bytes can pack to: up to 12 bits a byte plus the header.
uint32_t lzw_pack_bound(uint32_t size);
// Unpacks the block of src_size bytes into dst; the unpacked length, or one of
// the LZW_ERROR_ codes for a malformed block (nothing is written beyond capacity).
int32_t lzw_unpack(const void* src, uint32_t src_size, void* dst, uint32_t capacity);

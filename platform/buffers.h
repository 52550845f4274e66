// The shared buffers: the off-screen work buffer and the scratch area. Their
// users never overlap in time.
#pragma once
#include <cstddef>
#include <cstdint>

enum : uint32_t {
    WORK_BUFFER_SIZE = 1577472,
    // Packed entries before unpacking, definition and text entries, saved screen areas.
    SCRATCH_BUFFER_SIZE = 394000,
};

extern uint8_t work_buffer[WORK_BUFFER_SIZE];
extern int32_t work_buffer_size; // the work buffer's size as the game set it at start-up
extern uint8_t scratch_buffer[SCRATCH_BUFFER_SIZE];

// Areas cut from a buffer one behind another, the first at its start; what follows
// the last is `next`. The caller sized the buffer for them.
struct BufferAreas {
    uint8_t* next;
};
// The next n bytes.
inline uint8_t* buffer_take_area(BufferAreas& areas, size_t n) {
    uint8_t* at = areas.next;
    areas.next += n;
    return at;
}

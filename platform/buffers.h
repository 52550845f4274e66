// The shared buffers: the off-screen work buffer and the scratch area. Their
// users never overlap in time.
#pragma once
#include <cstdint>

enum : uint32_t {
    WORK_BUFFER_SIZE = 1577472,
    // Packed entries before unpacking, definition and text entries, saved screen areas.
    SCRATCH_BUFFER_SIZE = 394000,
};

extern uint8_t work_buffer[WORK_BUFFER_SIZE];
extern int32_t work_buffer_size; // the work buffer's size as the game set it at start-up
extern uint8_t scratch_buffer[SCRATCH_BUFFER_SIZE];

/*
 * Defines the storage of the shared buffers, both arrays 16-byte aligned.
 */
#include "platform/buffers.h"

alignas(16) uint8_t work_buffer[WORK_BUFFER_SIZE];
alignas(16) uint8_t scratch_buffer[SCRATCH_BUFFER_SIZE];
int32_t work_buffer_size = 0;

/*
 * Fetches COMMON entries through the archive reader and turns any negative result into
 * DATA_MISSING. The text from data_load_def_text lies in the shared scratch_buffer, so it lasts
 * only until that buffer is written again.
 */
#include "gamedata/data_files.h"

#include "platform/archive.h"
#include "platform/buffers.h"

const char* data_load_def_text(const char* name) {
    char* text = reinterpret_cast<char*>(scratch_buffer);
    return data_load_def(name, text, SCRATCH_BUFFER_SIZE) >= 0 ? text : nullptr;
}

int32_t data_load_def(const char* name, char* dst, uint32_t capacity) {
    int32_t n = archive_load_def(name, dst, capacity);
    return n < 0 ? DATA_MISSING : n;
}

int32_t data_load_common(const char* name, uint8_t* dst, uint32_t capacity) {
    int32_t n = archive_load_common(name, dst, capacity);
    return n < 0 ? DATA_MISSING : n;
}

/*
 * Hands out zeroed heap blocks for sound data and remembers the size of up to 32 of them for the
 * audio layer at release; locking has nothing to do and reports success.
 */
#include "host/audio.h"

#include <cstdlib>

namespace {
int g_fail_next = 0;
struct Block {
    void* p;
    uint32_t size;
};
enum { MAX_BLOCKS = 32 };
Block g_blocks[MAX_BLOCKS];
} // namespace

void* host_sound_mem_alloc_lock(uint32_t size) {
    if (g_fail_next > 0) {
        --g_fail_next;
        return nullptr;
    }
    // A size of 0 still asks for one byte, so null can only mean failure.
    void* p = std::calloc(1, size ? size : 1);
    if (!p) return nullptr;
    for (Block& b : g_blocks)
        if (!b.p) {
            b = {p, size};
            break;
        }
    return p;
}

void host_sound_mem_free_lock(void* p) {
    if (!p) return;
    for (Block& b : g_blocks)
        if (b.p == p) {
            // A voice still playing from the block would read freed memory.
            host_audio_forget_memory(p, b.size);
            b = {nullptr, 0};
        }
    std::free(p);
}
int host_sound_mem_lock(const volatile void*, uint32_t) {
    return 1;
}
int host_sound_mem_unlock(const volatile void*, uint32_t) {
    return 1;
}
void host_sound_mem_fail_next(int n) {
    g_fail_next = n;
}

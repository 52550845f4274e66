#include "host/audio.h"

#include <cstdlib>

static int g_fail_next = 0;

void* host_sound_mem_alloc_lock(uint32_t size) {
    if (g_fail_next > 0) {
        --g_fail_next;
        return nullptr;
    }
    return std::calloc(1, size ? size : 1);
}
void host_sound_mem_free_lock(void* p) { std::free(p); }
int host_sound_mem_lock(const volatile void*, uint32_t) { return 1; }
int host_sound_mem_unlock(const volatile void*, uint32_t) { return 1; }
void host_sound_mem_fail_next(int n) { g_fail_next = n; }

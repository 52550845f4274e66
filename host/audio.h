// The sound library's stand-in: drivers, the mixer over SDL audio, streams, CD audio.
#pragma once
#include <cstdint>

struct HostOptions;
bool host_audio_start(const HostOptions& options);
void host_audio_stop();
// Called from host_yield(): the silent driver mixes the time that passed.
void host_audio_on_yield(uint64_t now_ns);

// The sound library's locked-memory services (plain memory here).
void* host_sound_mem_alloc_lock(uint32_t size);
void host_sound_mem_free_lock(void* p);
int host_sound_mem_lock(const volatile void* p, uint32_t size);
int host_sound_mem_unlock(const volatile void* p, uint32_t size);
// Test support: the next n locked allocations fail.
void host_sound_mem_fail_next(int n);

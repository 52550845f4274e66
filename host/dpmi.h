// The DPMI host's services the game uses: conventional memory blocks, interrupt
// vectors and memory locking. Real-mode code never runs here; the blocks are
// bytes in an emulated first megabyte so their layouts can still be checked.
#pragma once
#include <cstdint>

enum { HOST_DOS_MEMORY_SIZE = 0xA0000 };

uint8_t* host_dos_memory(); // the emulated first 640 KB, indexed by linear address
// Allocates paragraphs of DOS memory; returns 1 with segment and selector, 0 when
// the request cannot be met (the limit set by the host option included).
int host_dpmi_alloc_dos(uint32_t paragraphs, uint16_t* segment, uint16_t* selector);
int host_dpmi_free_dos(uint16_t selector);
void host_dpmi_set_limit(uint32_t bytes);
uint32_t host_dpmi_allocated_bytes();
int host_dpmi_lock(uint32_t linear, uint32_t size);
int host_dpmi_unlock(uint32_t linear, uint32_t size);

// Interrupt vectors: real-mode (segment:offset) and protected-mode (a handler).
struct HostRealVector {
    uint16_t segment;
    uint16_t offset;
};
using HostProtHandler = void (*)();
HostRealVector host_get_real_vector(uint8_t n);
void host_set_real_vector(uint8_t n, HostRealVector v);
HostProtHandler host_get_prot_vector(uint8_t n);
void host_set_prot_vector(uint8_t n, HostProtHandler h);
void host_dpmi_reset();

/*
 * Hands out conventional memory from a 640 KB array and keeps two tables of interrupt vectors,
 * which are stored and read back but never called here. Blocks are recorded in g_blocks, and both
 * the bytes in use and the free gaps are worked out anew from that list. host_dpmi_reset also
 * lifts the limit, so a limit must be set after it.
 */
#include "host/dpmi.h"

#include <cstring>
#include <vector>

namespace {
uint8_t g_memory[HOST_DOS_MEMORY_SIZE];
// Free DOS memory starts above what DOS and the extender occupy.
constexpr uint32_t FIRST_FREE = 0x20000;
struct Block {
    uint16_t segment;
    uint16_t selector;
    uint32_t paragraphs;
};
std::vector<Block> g_blocks;
uint16_t g_next_selector = 0x100;
uint32_t g_limit = 0xFFFFFFFFu;
HostRealVector g_real[256];
HostProtHandler g_prot[256];

uint32_t used_bytes() {
    uint32_t n = 0;
    for (const Block& b : g_blocks) n += b.paragraphs * 16;
    return n;
}
} // namespace

uint8_t* host_dos_memory() {
    return g_memory;
}

void host_dpmi_set_limit(uint32_t bytes) {
    g_limit = bytes;
}
uint32_t host_dpmi_allocated_bytes() {
    return used_bytes();
}

int host_dpmi_alloc_dos(uint32_t paragraphs, uint16_t* segment, uint16_t* selector) {
    if (paragraphs == 0 || paragraphs > 0xFFFF) return 0;
    // Added in 64 bits so that a request near the largest limit cannot wrap around and pass.
    if (uint64_t(used_bytes()) + uint64_t(paragraphs) * 16 > g_limit) return 0;
    // First fit between the blocks, in address order.
    uint32_t at = FIRST_FREE / 16;
    // g_blocks is in order of allocation, not of address, so a jump past one block may land in
    // another already checked. Passes repeat until one moves nothing.
    for (;;) {
        bool moved = false;
        for (const Block& b : g_blocks) {
            if (at < uint32_t(b.segment) + b.paragraphs && b.segment < at + paragraphs) {
                at = uint32_t(b.segment) + b.paragraphs;
                moved = true;
            }
        }
        if (!moved) break;
    }
    // Also keeps at below 0x10000, so the casts to 16 bits lose nothing. The first block of an
    // empty list gets segment 0x2000.
    if ((at + paragraphs) * 16 > HOST_DOS_MEMORY_SIZE) return 0;
    Block b{uint16_t(at), g_next_selector, paragraphs};
    // Steps of 8 leave the low three bits of a selector, its table and privilege bits, unchanged.
    g_next_selector = uint16_t(g_next_selector + 8);
    g_blocks.push_back(b);
    std::memset(g_memory + at * 16, 0, paragraphs * 16);
    *segment = b.segment;
    *selector = b.selector;
    return 1;
}

// Blocks are found by selector, not by segment. The bytes stay as they are until a new allocation
// clears them.
int host_dpmi_free_dos(uint16_t selector) {
    for (size_t i = 0; i < g_blocks.size(); ++i) {
        if (g_blocks[i].selector == selector) {
            g_blocks.erase(g_blocks.begin() + long(i));
            return 1;
        }
    }
    return 0;
}

int host_dpmi_lock(uint32_t, uint32_t) {
    return 1;
}
int host_dpmi_unlock(uint32_t, uint32_t) {
    return 1;
}

HostRealVector host_get_real_vector(uint8_t n) {
    return g_real[n];
}
void host_set_real_vector(uint8_t n, HostRealVector v) {
    g_real[n] = v;
}
HostProtHandler host_get_prot_vector(uint8_t n) {
    return g_prot[n];
}
void host_set_prot_vector(uint8_t n, HostProtHandler h) {
    g_prot[n] = h;
}

void host_dpmi_reset() {
    g_blocks.clear();
    g_next_selector = 0x100;
    g_limit = 0xFFFFFFFFu;
    for (int i = 0; i < 256; ++i) {
        // The BIOS and DOS defaults: every vector points somewhere in the ROM area.
        g_real[i] = HostRealVector{0xF000, uint16_t(0xFF53 + 0)};
        g_prot[i] = nullptr;
    }
}

/*
 * Counts timer periods on the host clock and calls the hooked handler for those not yet delivered.
 */
#include "host/pit.h"

#include "host/dpmi.h"

namespace {
uint64_t g_periods = 0; // periods that ended by the last yield
uint32_t g_eoi = 0;

uint64_t periods_by(uint64_t now_ns) {
    // 128 bits: the product passes 64 bits after five hours.
    unsigned __int128 p = (unsigned __int128)now_ns * HOST_PIT_INPUT_HZ;
    return uint64_t(p / ((unsigned __int128)HOST_PIT_BIOS_DIVISOR * 1000000000u));
}
} // namespace

void host_pit_on_yield(uint64_t now_ns) {
    uint64_t due = periods_by(now_ns);
    if (due <= g_periods) return;
    uint64_t pending = due - g_periods;
    // The count moves on before the handler is looked up or run, so a handler hooked later gets no
    // old periods, and one that yields again finds these already taken.
    g_periods = due;
    HostProtHandler handler = host_get_prot_vector(HOST_PIT_VECTOR);
    if (!handler) return;
    if (pending > HOST_PIT_MAX_BURST) pending = 1;
    for (uint64_t i = 0; i < pending; ++i) handler();
}

uint64_t host_pit_periods() {
    return g_periods;
}

void host_pit_reset() {
    g_periods = 0;
    g_eoi = 0;
}

void host_pit_write_port20(uint8_t value) {
    if (value == 0x20) ++g_eoi;
}

uint32_t host_pit_eoi_count() {
    return g_eoi;
}

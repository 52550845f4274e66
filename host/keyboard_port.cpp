/*
 * Queues bytes from the keyboard and hands them to the interrupt 9 handler one at a time.
 * host_kbd_send only queues; host_kbd_deliver puts a byte in port 60h before it calls the handler,
 * which therefore reads that byte unless it writes to the port first. Rate commands change just
 * the two typematic values.
 */
#include "host/keyboard_port.h"

#include "host/dpmi.h"
#include "host/host.h"

#include <deque>
#include <vector>

namespace {

std::deque<uint8_t> g_pending;
std::vector<uint8_t> g_delivered;
uint8_t g_port60 = 0;
uint32_t g_eoi = 0;
bool g_await_rate = false;
uint8_t g_delay = 1;   // 500 ms
uint8_t g_rate = 0x0B; // 10.9 a second
enum { DELIVERED_KEEP = 65536 };

} // namespace

void host_kbd_reset() {
    g_pending.clear();
    g_delivered.clear();
    g_port60 = 0;
    g_eoi = 0;
    g_await_rate = false;
    g_delay = 1;
    g_rate = 0x0B;
}

bool host_kbd_available() {
    return !host_options().no_keyboard;
}

void host_kbd_send(uint8_t byte) {
    g_pending.push_back(byte);
}
size_t host_kbd_pending() {
    return g_pending.size();
}

void host_kbd_deliver() {
    while (!g_pending.empty()) {
        g_port60 = g_pending.front();
        g_pending.pop_front();
        // Looked up again for each byte, since the previous call may have changed the vector.
        HostProtHandler handler = host_get_prot_vector(9);
        if (!handler) continue;
        if (g_delivered.size() < DELIVERED_KEEP) g_delivered.push_back(g_port60);
        handler();
    }
}

uint8_t host_kbd_read_port60() {
    return g_port60;
}

void host_kbd_write_port60(uint8_t byte) {
    // The byte after F3h is the argument whatever its value: 2Bh gives delay 1 and rate 0Bh.
    if (g_await_rate) {
        g_await_rate = false;
        g_delay = uint8_t((byte >> 5) & 3);
        g_rate = uint8_t(byte & 31);
    } else if (byte == 0xF3) {
        g_await_rate = true;
    }
    g_port60 = 0xFA; // every command and argument is acknowledged
}

void host_kbd_write_port20(uint8_t byte) {
    if (byte == 0x20) ++g_eoi;
}
uint32_t host_kbd_eoi_count() {
    return g_eoi;
}

uint32_t host_kbd_typematic_delay_ms() {
    return (uint32_t(g_delay) + 1) * 250;
}

uint32_t host_kbd_typematic_period_us() {
    // The controller's formula: (8 + A) * 2^B * 4.17 ms, A the low three bits, B the next two.
    uint32_t a = g_rate & 7, b = (g_rate >> 3) & 3;
    // Rate 0Bh gives a = 3 and b = 1: 11 * 2 * 4170 = 91740 us.
    return (8 + a) * (1u << b) * 4170;
}

size_t host_kbd_delivered_count() {
    return g_delivered.size();
}
uint8_t host_kbd_delivered_byte(size_t i) {
    return i < g_delivered.size() ? g_delivered[i] : 0;
}

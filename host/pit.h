// The system timer: channel 0 of the interval timer at the BIOS rate (1193182 /
// 65536 Hz, about 18.2 a second) and its interrupt 08h. A program that hooks the
// vector gets its handler called at the yield, once for every period that passed on
// the host clock (virtual in headless runs), never from the system's time of day.
#pragma once
#include <cstdint>

enum : uint32_t {
    HOST_PIT_INPUT_HZ = 1193182, // the timer chip's input clock
    HOST_PIT_BIOS_DIVISOR = 65536,
    HOST_PIT_VECTOR = 0x08,
    HOST_PIT_MAX_BURST = 36, // about two seconds: a longer stall is dropped, not replayed
};

// Called from host_yield(): runs the protected-mode handler of vector 08h for the
// periods that ended by now. Without a handler the periods pass unseen.
void host_pit_on_yield(uint64_t now_ns);
// Periods that ended since the start (handled or not).
uint64_t host_pit_periods();
void host_pit_reset();
// Port 20h as the timer handler writes it: 20h is the end of the interrupt.
void host_pit_write_port20(uint8_t value);
uint32_t host_pit_eoi_count();

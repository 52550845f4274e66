// The sound library's timer service: a callback registered at a frequency and
// driven from host_yield() for the time that has passed.
#pragma once
#include <cstdint>

using HostTimerCallback = void (*)(uint32_t user);

enum { HOST_TIMER_SLOTS = 4 };

int host_timer_register(HostTimerCallback callback); // handle, or -1 when none is free
void host_timer_set_user(int handle, uint32_t user);
void host_timer_set_frequency(int handle, uint32_t hz);
void host_timer_start(int handle);
void host_timer_stop(int handle);
void host_timer_release(int handle);
void host_timer_release_all();

// Runs every started timer once per period elapsed up to now_ns. A stall longer
// than HOST_TIMER_MAX_BURST periods is dropped rather than replayed as a burst.
enum { HOST_TIMER_MAX_BURST = 120 };
void host_timer_run_due(uint64_t now_ns);
// The next time a started timer is due, or UINT64_MAX.
uint64_t host_timer_next_due_ns();

/*
 * Runs up to four periodic callbacks from a clock value the caller passes in; nothing here reads
 * the time or uses a thread. A handle is an index into g_slots, and calls with a bad or released
 * handle do nothing. Starting a timer or changing its frequency just clears based, and the next
 * host_timer_run_due sets the base.
 */
#include "host/timer.h"

#include <cstdint>

namespace {
struct TimerSlot {
    bool used = false;
    bool running = false;
    HostTimerCallback callback = nullptr;
    uint32_t user = 0;
    uint32_t hz = 0;
    uint64_t base_ns = 0; // time of period 0
    uint64_t periods = 0; // periods run since base
    bool based = false;
};
TimerSlot g_slots[HOST_TIMER_SLOTS];
uint64_t g_last_now = 0;

// Counts from the base instead of adding up rounded periods, so no error builds up: at 60 Hz
// period 3 ends at 50000000 ns, not 3 x 16666666. hz must not be 0.
uint64_t period_time(const TimerSlot& s, uint64_t k) {
    return s.base_ns + k * 1000000000ull / s.hz;
}
} // namespace

int host_timer_register(HostTimerCallback callback) {
    for (int i = 0; i < HOST_TIMER_SLOTS; ++i) {
        if (!g_slots[i].used) {
            g_slots[i] = TimerSlot{};
            g_slots[i].used = true;
            g_slots[i].callback = callback;
            g_slots[i].hz = 100;
            return i;
        }
    }
    return -1;
}

static TimerSlot* slot(int h) {
    if (h < 0 || h >= HOST_TIMER_SLOTS || !g_slots[h].used) return nullptr;
    return &g_slots[h];
}

void host_timer_set_user(int h, uint32_t user) {
    if (TimerSlot* s = slot(h)) s->user = user;
}
void host_timer_set_frequency(int h, uint32_t hz) {
    if (TimerSlot* s = slot(h)) {
        s->hz = hz ? hz : 1;
        s->based = false;
    }
}
void host_timer_start(int h) {
    if (TimerSlot* s = slot(h)) {
        s->running = true;
        s->based = false;
    }
}
void host_timer_stop(int h) {
    if (TimerSlot* s = slot(h)) s->running = false;
}
void host_timer_release(int h) {
    if (TimerSlot* s = slot(h)) *s = TimerSlot{};
}
void host_timer_release_all() {
    for (TimerSlot& s : g_slots) s = TimerSlot{};
    g_last_now = 0;
}

void host_timer_run_due(uint64_t now_ns) {
    g_last_now = now_ns;
    for (TimerSlot& s : g_slots) {
        if (!s.used || !s.running || !s.callback) continue;
        if (!s.based) {
            // The first period ends one period after the start.
            s.base_ns = now_ns;
            s.periods = 0;
            s.based = true;
            continue;
        }
        int burst = 0;
        // running is read again each time because a callback may stop or release its own timer. It
        // must stay first: a released slot has hz 0, which period_time would divide by.
        while (s.running && period_time(s, s.periods + 1) <= now_ns) {
            if (++burst > HOST_TIMER_MAX_BURST) {
                // A stall: start counting again from now instead of catching up.
                s.base_ns = now_ns;
                s.periods = 0;
                break;
            }
            ++s.periods;
            s.callback(s.user);
        }
    }
}

uint64_t host_timer_next_due_ns() {
    uint64_t best = UINT64_MAX;
    for (const TimerSlot& s : g_slots) {
        if (!s.used || !s.running) continue;
        // A timer without a base is due at once, so that the next run can set it.
        uint64_t t = s.based ? period_time(s, s.periods + 1) : g_last_now;
        if (t < best) best = t;
    }
    return best;
}

// A headless host with the emulated card in a graphics mode.
#pragma once
#include "host/host.h"
#include "platform/screen.h"

#include <cstdlib>
#include <string>

// Starts the headless host once per process, on a virtual clock, and aborts when the host or the
// VESA detection fails. Later calls set a mode only when it differs from the last one set.
inline void fuzz_screen_host(uint16_t mode) {
    static bool started = false;
    if (!started) {
        HostOptions o;
        o.headless = true;
        o.virtual_clock = true;
        std::string error;
        if (!host_start(o, error)) std::abort();
        if (screen_detect_vesa() != 0) std::abort();
        started = true;
    }
    static uint16_t current = 0;
    if (mode != current && screen_set_mode(mode)) {
        screen_set_resolution(mode, screen_vbe_total_memory());
        screen_set_page(0);
        current = mode;
    }
}

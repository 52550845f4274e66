// A headless host with the emulated card, and the screen set up as the start-up does.
#pragma once
#include "host/vesa.h"
#include "platform/palette.h"
#include "platform/screen.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tvtest {

inline void start_screen_host(const std::string& dir, uint32_t video_kb = 2048, bool no_display_start = false,
                              bool no_vesa = false, const HostVesaCard& card = HostVesaCard{}) {
    HostOptions o = headless_options(dir);
    o.video_memory_kb = video_kb;
    o.no_display_start = no_display_start;
    o.no_vesa = no_vesa;
    host_stop();
    std::string error;
    if (!host_start(o, error)) std::abort();
    host_vesa_configure(card);
    screen_reset_state();
}

// detect, mode set, resolution, page 0: what the start-up and the war map do.
inline bool enter_mode(uint16_t mode) {
    if (screen_detect_vesa() != 0) return false;
    if (!screen_set_mode(mode)) return false;
    screen_set_resolution(mode, screen_vbe_total_memory());
    display_page = 0;
    screen_apply_page(0);
    return true;
}

// Video memory as the card holds it.
inline const uint8_t* vram() {
    return host_vesa_memory();
}

inline std::vector<uint8_t> pattern(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v[i] = uint8_t(seed >> 16);
    }
    return v;
}

class ScreenTest : public ::testing::Test {
  protected:
    TempDir dir;
    void SetUp() override { start_screen_host(dir.path()); }
    void TearDown() override { host_stop(); }
};

} // namespace tvtest

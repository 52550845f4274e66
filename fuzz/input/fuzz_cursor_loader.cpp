// Cursor files of any content: the loader must keep to its 8000-byte area and
// the cursor drawn from what it kept must stay inside the screen.
#include "host/host.h"
#include "host/mouse_driver.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "tests/support/test_host.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const uint8_t* g_data;
size_t g_size, g_pos;

// Each file: a 16-bit length, then that many bytes (as many as are left).
int reader(const char*, uint8_t* dst, int capacity) {
    if (g_pos + 2 > g_size) return -1;
    size_t n = size_t(g_data[g_pos]) | size_t(g_data[g_pos + 1]) << 8;
    g_pos += 2;
    if (n > g_size - g_pos) n = g_size - g_pos;
    if (int(n) <= capacity) std::memcpy(dst, g_data + g_pos, n);
    g_pos += n;
    return int(n);
}

void start_once() {
    static bool started = false;
    if (started) return;
    started = true;
    HostOptions o;
    o.headless = true;
    o.virtual_clock = true;
    o.drives.push_back({'C', tvtest::run_temp_dir()});
    std::string error;
    if (!host_start(o, error)) std::abort();
    // The cursor is drawn into a real mode, as after the start-up.
    if (screen_detect_vesa() != 0 || !screen_set_mode(SCREEN_MODE_640)) std::abort();
    screen_set_resolution(SCREEN_MODE_640, screen_vbe_total_memory());
    screen_set_page(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_once();
    g_data = data;
    g_size = size;
    g_pos = 0;
    pointer_reset_for_tests();
    pointer_set_cursor_reader(reader);
    pointer_load_cursors();
    if (!pointer_init()) return 0;
    for (int slot = 0; slot < CURSOR_FILES; ++slot) {
        pointer_select_cursor(slot);
        pointer_show();
        host_mouse_add_motion(5000, 5000);
        host_mouse_deliver();
        pointer_hide();
    }
    pointer_reset_for_tests();
    return 0;
}

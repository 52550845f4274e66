/*
 * Shows a full-screen picture with its own palette and returns what ended it. The picture is
 * unpacked into work_buffer, copied to the screen while the palette is faded out, then faded in
 * until input or the countdown ends the wait. Because work_buffer also holds the battle view, a
 * view there must be rebuilt afterwards.
 */
#include "battleview/timed_picture.h"

#include "host/host.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/tick.h"
#include "platform/ui_box.h"

#include <cstdio>
#include <cstring>

namespace {

void clear_clicks() {
    left_click.latched = 0;
    right_click.latched = 0;
}

int32_t upper(int32_t key) {
    return key >= 'a' && key <= 'z' ? key - 32 : key;
}

} // namespace

int32_t picture_show_timed(const char* name, int32_t ticks) {
    palette_fade_out(2);
    char entry[24];
    std::snprintf(entry, sizeof entry, "%s.LZ", name);
    int32_t n = archive_load_common(entry, work_buffer, WORK_BUFFER_SIZE);
    if (n <= 0) {
        // The screen stays faded out on this path.
        clear_clicks();
        return 0;
    }
    int64_t area = int64_t(screen_width) * screen_height;
    if (area <= 0 || area > int64_t(WORK_BUFFER_SIZE)) area = 0;
    // A picture smaller than the screen would show what the buffer held before.
    if (n < area) std::memset(work_buffer + n, 0, size_t(area - n));
    pointer_hide();
    std::snprintf(entry, sizeof entry, "%s.PAL", name);
    archive_load_common(entry, screen_palette, sizeof screen_palette);
    if (area) screen_put_rect(0, 0, screen_width, screen_height, work_buffer, screen_width);
    palette_fade_in(2, screen_palette);
    int32_t result = 0;
    if (ticks == -1) {
        result = ui_wait_input();
    } else {
        wait_countdown = ticks;
        while (wait_countdown > 0) {
            if (left_click.latched || right_click.latched) {
                clear_clicks();
                // A click counts as Escape (27); a countdown that runs out returns 0.
                result = 27;
                break;
            }
            if (key_queue_count()) {
                result = upper(key_read_code());
                break;
            }
            // The loop never lowers wait_countdown itself, so it depends on the count being
            // lowered elsewhere while it yields.
            host_yield();
        }
    }
    palette_fade_out(2);
    pointer_show();
    clear_clicks();
    return result;
}

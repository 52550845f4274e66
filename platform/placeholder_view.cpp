/*
 * Shows a full-screen list of choices and polls the keyboard and the left button until one is
 * taken. The list is painted once, and the waiting loop maps a click back to a choice with the
 * same row constants that placed the text. Scripted answers are separate: placeholder_choose does
 * not consult them, so a caller that wants them asks placeholder_next_answer first. The trace
 * writer stands apart from both.
 */
#include "platform/placeholder_view.h"

#include "host/host.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/ui_box.h"

#include "host/dos.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// How far each variable's list has been read. The positions last for the whole run, and nothing
// here sets them back.
std::map<std::string, size_t>& answer_positions() {
    static std::map<std::string, size_t> positions;
    return positions;
}

constexpr int32_t ROW_HEIGHT = 28;
constexpr int32_t FIRST_ROW = 150;

void draw(const char* title, const char* subtitle, const PlaceholderChoice* choices, int32_t count) {
    int32_t w = screen_width, h = screen_height;
    // If the screen does not fit the work buffer nothing is painted, but the caller still waits
    // for an answer.
    if (w <= 0 || h <= 0 || int64_t(w) * h > int64_t(WORK_BUFFER_SIZE)) return;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            work_buffer[y * w + x] =
                frame_texture[(y % FRAME_TEXTURE_H) * FRAME_TEXTURE_W + x % FRAME_TEXTURE_W];
    text_draw_centred(title, work_buffer + 60 * w, w, w, 119);
    if (subtitle && *subtitle) text_draw_centred(subtitle, work_buffer + 95 * w, w, w, 107);
    for (int32_t i = 0; i < count; ++i) {
        int32_t y = FIRST_ROW + i * ROW_HEIGHT;
        // Rows that do not fit whole are left out; at a height of 480 that leaves 11. Choices
        // beyond them can still be taken by key.
        if (y + ROW_HEIGHT > h) break;
        text_draw_centred(choices[i].text, work_buffer + y * w, w, w, 119);
    }
    uint8_t palette[768] = {};
    archive_load_common("MAINMENU.PAL", palette, sizeof palette);
    // The pointer must be off while the picture goes out, or its next hide would put back pixels
    // of the old screen.
    pointer_hide();
    screen_put_rect(0, 0, w, h, work_buffer, w);
    pointer_show();
    palette_set(palette);
}

} // namespace

void placeholder_trace(const char* format, ...) {
    const char* path = std::getenv("TARNVALE_TRACE");
    if (!path || !*path) return;
    char line[256];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(line, sizeof line - 1, format, ap);
    va_end(ap);
    if (n < 0) return;
    // vsnprintf returns the length the full text would have had. At most 254 characters are
    // stored, which leaves room for the newline.
    if (n > int(sizeof line) - 2) n = int(sizeof line) - 2;
    line[n++] = '\n';
    int h = dos_open(path, DOS_OPEN_APPEND);
    if (h < 0) return;
    dos_write(h, line, uint32_t(n));
    dos_close(h);
}

bool placeholder_next_answer(const char* variable, int32_t* first, int32_t* second) {
    const char* list = std::getenv(variable);
    if (!list) return false;
    size_t& at = answer_positions()[variable];
    std::string s(list);
    if (at >= s.size()) return false;
    size_t end = s.find(',', at);
    if (end == std::string::npos) end = s.size();
    std::string item = s.substr(at, end - at);
    // Steps over the comma. For "3,5:2" the calls give 3 and 0, then 5 and 2, then false. An empty
    // item counts as 0.
    at = end + 1;
    char* rest = nullptr;
    long a = std::strtol(item.c_str(), &rest, 10);
    long b = 0;
    if (rest && *rest == ':') b = std::strtol(rest + 1, nullptr, 10);
    *first = int32_t(a);
    if (second) *second = int32_t(b);
    return true;
}

int32_t placeholder_choose(const char* title, const char* subtitle, const PlaceholderChoice* choices,
                           int32_t count, int32_t quit_result) {
    // A headless run without a script has nobody to answer.
    if (host_options().headless && host_options().script.empty()) return quit_result;
    draw(title, subtitle, choices, count);
    // Drops keys and clicks made before the list appeared, so that they cannot answer it.
    key_queue_clear();
    left_click.latched = 0;
    right_click.latched = 0;
    for (;;) {
        if (host_quit_requested()) return quit_result;
        if (key_queue_count()) {
            int32_t key = key_read_code();
            if (key >= 'a' && key <= 'z') key -= 32;
            // Enter takes the first choice, ahead of any choice's own key.
            if (key == 13 && count > 0) return choices[0].result;
            for (int32_t i = 0; i < count; ++i)
                if (choices[i].key && choices[i].key == key) return choices[i].result;
        }
        if (left_click.latched) {
            int32_t row = (int32_t(left_click.y) - FIRST_ROW) / ROW_HEIGHT;
            // The division rounds towards zero, so a click just above the list would also give row
            // 0; the test on y excludes it.
            bool inside = int32_t(left_click.y) >= FIRST_ROW && row < count;
            // Cleared for a miss too, since the pointer handler records no new click while one is
            // latched.
            left_click.latched = 0;
            if (inside) return choices[row].result;
        }
        host_yield();
    }
}

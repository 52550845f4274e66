/*
 * Queues motion and button changes from the host and replays them to the game's handler. The
 * host's current buttons and the reported ones are kept apart: g_buttons changes when an event is
 * queued, g_reported and the motion counters only when host_mouse_deliver reaches it. The game
 * thus sees the state that belongs to the event being handled.
 */
#include "host/mouse_driver.h"

#include "host/host.h"

#include <algorithm>
#include <deque>

namespace {

struct MouseEvent {
    uint16_t condition;
    uint16_t buttons; // button state after the event
    int dx, dy;
};

std::deque<MouseEvent> g_events;
uint16_t g_buttons;  // the host's current buttons
uint16_t g_reported; // what function 5 answers
int32_t g_count_x, g_count_y;
uint16_t g_mask;
HostMouseHandler g_handler;
int g_game_x, g_game_y, g_range_w = 640, g_range_h = 480;
enum { MOUSE_EVENTS_KEEP = 4096 };

int16_t clamp16(int32_t v) {
    return int16_t(std::clamp<int32_t>(v, -32768, 32767));
}

void queue(uint16_t condition, int dx, int dy) {
    // Motion is merged only with the newest event, so movement before and after a click stays on
    // its own side of the click.
    if (condition == MOUSE_MOVED && !g_events.empty() && g_events.back().condition == MOUSE_MOVED) {
        g_events.back().dx += dx;
        g_events.back().dy += dy;
        return;
    }
    // A stalled game must not grow the queue without bound.
    if (g_events.size() >= MOUSE_EVENTS_KEEP) g_events.pop_front();
    g_events.push_back({condition, g_buttons, dx, dy});
}

} // namespace

void host_mouse_reset_state() {
    g_events.clear();
    g_buttons = g_reported = 0;
    g_count_x = g_count_y = 0;
    g_mask = 0;
    g_handler = nullptr;
    g_game_x = g_game_y = 0;
    g_range_w = 640;
    g_range_h = 480;
}

uint16_t host_mouse_reset(uint16_t* buttons) {
    if (host_options().no_mouse) {
        if (buttons) *buttons = 0;
        return 0;
    }
    g_mask = 0;
    g_handler = nullptr;
    // Queued events and the button states survive this reset; host_mouse_reset_state clears them
    // too.
    g_count_x = g_count_y = 0;
    if (buttons) *buttons = 3;
    return 0xFFFF;
}

void host_mouse_set_handler(uint16_t mask, HostMouseHandler handler) {
    g_mask = mask;
    g_handler = mask ? handler : nullptr;
}

uint16_t host_mouse_button_status() {
    return g_reported;
}

void host_mouse_read_motion(int16_t* dx, int16_t* dy) {
    *dx = clamp16(g_count_x);
    *dy = clamp16(g_count_y);
    // Both counters restart at zero, even if clamping cut the answer: 40000 is read as 32767 and
    // the rest is dropped.
    g_count_x = g_count_y = 0;
}

void host_mouse_set_position(int x, int y) {
    g_game_x = x;
    g_game_y = y;
}
void host_mouse_set_range(int width, int height) {
    g_range_w = width;
    g_range_h = height;
}
void host_mouse_game_position(int* x, int* y) {
    *x = g_game_x;
    *y = g_game_y;
}
void host_mouse_game_range(int* width, int* height) {
    *width = g_range_w;
    *height = g_range_h;
}

void host_mouse_add_motion(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    queue(MOUSE_MOVED, dx, dy);
}

void host_mouse_set_button(int button, bool down) {
    if (button < 0 || button > 2) return;
    uint16_t bit = uint16_t(1u << button);
    // A repeated press or release is no change and makes no event.
    if (bool(g_buttons & bit) == down) return;
    if (down)
        g_buttons |= bit;
    else
        g_buttons &= uint16_t(~bit);
    static const uint16_t down_bits[3] = {MOUSE_LEFT_DOWN, MOUSE_RIGHT_DOWN, MOUSE_MIDDLE_DOWN};
    // Each release bit is the press bit shifted left by one: right is 08h down and 10h up.
    queue(down ? down_bits[button] : uint16_t(down_bits[button] << 1), 0, 0);
}

void host_mouse_deliver() {
    while (!g_events.empty()) {
        MouseEvent e = g_events.front();
        g_events.pop_front();
        // State is updated before the call so that the handler can read it, and also when the mask
        // leaves this event out.
        g_reported = e.buttons;
        g_count_x += e.dx;
        g_count_y += e.dy;
        uint16_t hit = uint16_t(e.condition & g_mask);
        if (hit && g_handler) g_handler(hit);
    }
}

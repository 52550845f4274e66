// The mouse driver (interrupt 33h) as the game uses it: reset, the event
// handler with its condition mask, button status and motion counters. The host
// feeds it motion in mickeys and button changes; events reach the handler at
// host_yield(), one call per event.
#pragma once
#include <cstdint>

enum {
    MOUSE_MOVED = 0x01,
    MOUSE_LEFT_DOWN = 0x02,
    MOUSE_LEFT_UP = 0x04,
    MOUSE_RIGHT_DOWN = 0x08,
    MOUSE_RIGHT_UP = 0x10,
    MOUSE_MIDDLE_DOWN = 0x20,
    MOUSE_MIDDLE_UP = 0x40,
};
enum { MOUSE_BUTTON_LEFT = 0, MOUSE_BUTTON_RIGHT = 1, MOUSE_BUTTON_MIDDLE = 2 };

using HostMouseHandler = void (*)(uint16_t condition);

void host_mouse_reset_state();

// Function 0: 0xFFFF with the number of buttons when a mouse is there, 0 when
// not (--no-mouse).
uint16_t host_mouse_reset(uint16_t* buttons);
// Function 0Ch: the handler called for the events in mask; mask 0 removes it.
void host_mouse_set_handler(uint16_t mask, HostMouseHandler handler);
// Function 5 (and 3): bit 0 left, bit 1 right, bit 2 middle, as of the event being delivered.
uint16_t host_mouse_button_status();
// Function 0Bh: mickeys since the last call.
void host_mouse_read_motion(int16_t* dx, int16_t* dy);
// Functions 4, 7 and 8: where the game keeps its pointer and the area it moves in.
// The host moves its own pointer to match when the two differ.
void host_mouse_set_position(int x, int y);
void host_mouse_set_range(int width, int height);
void host_mouse_game_position(int* x, int* y);
void host_mouse_game_range(int* width, int* height);

// Host side: motion in mickeys and button changes, queued as events.
void host_mouse_add_motion(int dx, int dy);
void host_mouse_set_button(int button, bool down);
// Calls the handler for every queued event, in order.
void host_mouse_deliver();

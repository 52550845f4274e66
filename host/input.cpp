#include "host/input.h"
#include "host/host.h"
#include "host/keyboard_port.h"
#include "host/mouse_driver.h"

bool host_input_start(const HostOptions&) {
    host_kbd_reset();
    host_mouse_reset_state();
    return true;
}
void host_input_stop() {}
void host_input_on_yield(uint64_t) {
    host_kbd_deliver();
    host_mouse_deliver();
}
void host_input_on_window_event(const SDL_Event&) {}

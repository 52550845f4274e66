#include "host/input.h"
#include "host/host.h"

bool host_input_start(const HostOptions&) { return true; }
void host_input_stop() {}
void host_input_on_yield(uint64_t) {}
void host_input_on_window_event(const SDL_Event&) {}

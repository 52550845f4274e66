// Host keyboard and mouse: scan codes for the game's port-60h handler, a mouse
// driver stand-in, and scripted input for headless runs.
#pragma once
#include <cstdint>

struct HostOptions;
union SDL_Event;
bool host_input_start(const HostOptions& options);
void host_input_stop();
// Called from host_yield(): scripted events due by now, typematic repeats, and
// delivery of pending scan-code bytes to the game's keyboard handler.
void host_input_on_yield(uint64_t now_ns);
// A window event (keyboard, mouse, focus) from the video backend's event pump.
void host_input_on_window_event(const SDL_Event& event);

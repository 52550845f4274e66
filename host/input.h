// Host keyboard and mouse: scan codes for the game's port-60h handler, a mouse
// driver stand-in, and scripted input for headless runs.
#pragma once
#include <cstdint>
#include <string>

struct HostOptions;
union SDL_Event;
bool host_input_start(const HostOptions& options);
void host_input_stop();
// Called from host_yield(): scripted events due by now, typematic repeats, and
// delivery of pending scan-code bytes to the game's keyboard handler.
void host_input_on_yield(uint64_t now_ns);
// A window event (keyboard, mouse, focus) from the video backend's event pump.
void host_input_on_window_event(const SDL_Event& event);

// What a window event or a script line does, also for tests.
// A host key (index of host/input_keys.h) goes down or up; held keys repeat.
void host_input_key(int key, bool down);
// The pointer is to go to screen pixel (x, y): the game's handler gets the
// mickeys from where the game has its pointer to there.
void host_input_pointer_to(int x, int y);
void host_input_button(int button, bool down);
// Every held key and button goes up (focus lost).
void host_input_release_all();
// The error of the last script that could not be read or parsed.
const std::string& host_input_script_error();
// Test support: false once every scripted event has run.
bool host_input_script_running();

// The emulated VESA card, the VGA DAC and the window that shows them.
#pragma once
#include <cstdint>

struct HostOptions;
bool host_video_start(const HostOptions& options);
void host_video_stop();
// Called from host_yield(): pumps window events and presents the screen when due.
void host_video_on_yield(uint64_t now_ns);
void host_video_toggle_fullscreen();

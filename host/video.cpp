#include "host/video.h"
#include "host/host.h"

bool host_video_start(const HostOptions&) { return true; }
void host_video_stop() {}
void host_video_on_yield(uint64_t) {}
void host_video_toggle_fullscreen() {}

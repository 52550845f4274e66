#include "host/audio.h"
#include "host/host.h"

bool host_audio_start(const HostOptions&) { return true; }
void host_audio_stop() {}
void host_audio_on_yield(uint64_t) {}

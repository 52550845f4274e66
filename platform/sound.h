// The sound layer: start-up, music, samples, volumes and speech.
#pragma once
#include <cstdint>

void sound_init();
void sound_shutdown();

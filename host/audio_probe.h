// Whether an SDL audio device opens: the sound set-up program's test of the
// machine's sound card.
#pragma once
#include <string>

// Opens and closes the default output device through the SDL audio driver named
// (empty: SDL's choice); false when there is none.
bool host_audio_device_opens(const std::string& sdl_driver);

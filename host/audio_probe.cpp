/*
 * Tests for working sound by opening the default SDL output device and closing it at once, then
 * shuts SDL audio down by the counterpart of the call that started it.
 */
#include "host/audio_probe.h"

#include <SDL2/SDL.h>

bool host_audio_device_opens(const std::string& sdl_driver) {
    int started = sdl_driver.empty() ? SDL_InitSubSystem(SDL_INIT_AUDIO) : SDL_AudioInit(sdl_driver.c_str());
    if (started != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    bool opened = dev != 0;
    if (opened) SDL_CloseAudioDevice(dev);
    if (sdl_driver.empty())
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    else
        SDL_AudioQuit();
    return opened;
}

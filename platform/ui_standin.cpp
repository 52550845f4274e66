#include "platform/ui_standin.h"

#include <cstdio>

int32_t palette_pulse_colour(int32_t colour, int32_t phase, uint32_t rgb_a, uint32_t rgb_b, int32_t n) {
    const uint8_t a[3] = {uint8_t(rgb_a >> 16), uint8_t(rgb_a >> 8), uint8_t(rgb_a)};
    const uint8_t b[3] = {uint8_t(rgb_b >> 16), uint8_t(rgb_b >> 8), uint8_t(rgb_b)};
    return palette_pulse_colour(colour, phase, a, b, n);
}

char standin_last_sample[16];
int standin_sample_plays;
void ui_sound_play(const char* name) {
    std::snprintf(standin_last_sample, sizeof standin_last_sample, "%s", name ? name : "");
    ++standin_sample_plays;
    sound_play(name);
}

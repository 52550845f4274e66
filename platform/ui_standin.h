// The services the widgets call, now from their own modules. What is left here is
// the packed-colour form of the palette pulse and the count of samples played,
// which the widget tests read.
#pragma once
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/sound.h"

#include <cstdint>

// Colours packed as 0xRRGGBB with 8-bit components.
int32_t palette_pulse_colour(int32_t colour, int32_t phase, uint32_t rgb_a, uint32_t rgb_b, int32_t n);
// Test support: the last sample the widgets played and the count of their plays.
extern char standin_last_sample[16];
extern int standin_sample_plays;
void ui_sound_play(const char* name); // counts, then plays

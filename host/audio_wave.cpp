/*
 * Checks the format wav_read_header collected before it accepts the data chunk.
 */
#include "host/audio_wave.h"

bool wav_format_ok(const WavFormat& f) {
    return (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16) && f.rate >= 1000 &&
           f.rate <= 192000;
}

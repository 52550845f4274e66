// The sound generator's synthesis: layers of tones and noise with envelopes and
// filters, and short pieces of music from note lists.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using SoundParams = std::map<std::string, std::string>;

// Mono or stereo float frames in -1..1, interleaved when stereo.
struct SoundBuffer {
    int rate = 11025;
    int channels = 1;
    std::vector<float> data;
    size_t frames() const { return data.size() / size_t(channels); }
};

double param_num(const SoundParams& p, const std::string& key, double fallback);

// Adds one layer ("noise", "sine", "square", "saw", "tri", "crackle") into buf.
bool synth_layer(SoundBuffer& buf, const std::string& wave, const SoundParams& p, std::string& error);

// One part of a piece: an instrument playing its note list again and again
// until the piece ends. Notes: "A3:1", chords "A3+C4+E4:2", rests "r:1",
// drum hits "x:0.5". With wrap, notes ringing past the end sound at the start.
bool synth_part(SoundBuffer& buf, double bpm, const std::string& wave, const std::string& notes,
                const SoundParams& p, bool wrap, std::string& error);

// Blends the end into the start so that the buffer loops without a click.
void synth_make_loop(SoundBuffer& buf, size_t crossfade_frames);
void synth_normalize(SoundBuffer& buf, double peak);

// Vowel-like babble with a falling pitch, for speech when no speech synthesizer
// is installed.
void synth_babble(SoundBuffer& buf, const std::string& text, uint32_t seed);

std::vector<uint8_t> pcm_bytes(const SoundBuffer& buf, int bits);
std::vector<uint8_t> wav_bytes(const SoundBuffer& buf, int bits);
// Reads a PCM WAV (8 or 16 bits) into a buffer; false when it is not one.
bool wav_parse(const std::vector<uint8_t>& file, SoundBuffer& out);

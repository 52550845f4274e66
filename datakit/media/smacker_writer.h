// The kit's Smacker writer: version 2 files with one optional track of
// uncompressed PCM. Video is coded as full and unchanged 4 x 4 blocks with
// Huffman trees built over the movie's own block codes; a frame whose palette
// differs from the previous frame's carries a palette chunk.
//
// File layout as written (all numbers little-endian):
//   header (104 bytes), frame sizes (4 bytes a frame, bit 0 marks the first frame
//   as a key frame), frame flags (1 byte a frame: bit 0 palette, bit 1 sound),
//   the four trees (block map, block colours, full blocks, block types), frames.
//   A frame: [palette chunk] [sound chunk] video bits, padded to 4 bytes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum : uint32_t {
    SMK_HEADER_SIZE = 104,
    SMK_MAX_SIDE = 4096, // the kit refuses larger pictures
};

struct SmkSource {
    uint32_t width = 0, height = 0; // multiples of 4
    // As the header stores it: above 0 milliseconds a frame, below 0 units of 10 microseconds.
    int32_t frame_rate = 0;
    std::vector<std::vector<uint8_t>> frames;       // width x height colour indexes each
    std::vector<std::array<uint8_t, 768>> palettes; // one a frame, 6-bit components
    uint32_t audio_rate = 0;                        // 0: the movie has no sound
    uint32_t audio_channels = 1;                    // 1 or 2
    std::vector<int16_t> audio;                     // interleaved sample frames
};

// The sample frames [begin, end) of the sound that frame i carries: the sound is
// shared out evenly, so every frame carries some when there are at least as many
// sample frames as frames.
void smk_audio_share(size_t sample_frames, size_t frames, size_t i, size_t* begin, size_t* end);

// The file's bytes; false with a reason when the source cannot be written.
bool smk_write(const SmkSource& source, std::string& out, std::string& error);

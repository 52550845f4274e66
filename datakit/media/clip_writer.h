// The kit's talking-head clip packer. A clip is the frame count, the palette
// (256 x R, G, B, 8-bit), width and height, then one record a frame: the packed
// size p and p bytes of LZW-packed change data (p = 0: the picture does not
// change). Change data: the changed area's bounds (four 16-bit values: left,
// top, right, bottom, inclusive), then runs of a 32-bit skip, a 32-bit length
// and that many pixels, ended by a skip of FFFFFFFFh. The first frame is whole
// (one run over every pixel), so the loop may come back to it from any frame;
// every later frame holds the pixels that changed since the frame before it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum : uint32_t {
    CLIP_HEADER_SIZE = 780,
    CLIP_RUN_END = 0xFFFFFFFFu,
    CLIP_GAP_JOIN = 8, // unchanged pixels shorter than a run header are sent as changed
};

struct ClipSource {
    uint32_t width = 0, height = 0;
    std::array<uint8_t, 768> palette{}; // 8-bit components
    std::vector<std::vector<uint8_t>> frames;
};

// The unpacked change data of frame now against before (null: the whole frame).
std::string clip_change_data(const std::vector<uint8_t>* before, const std::vector<uint8_t>& now,
                             uint32_t width, uint32_t height);
// The clip's bytes; false with a reason when the source cannot be packed (a packed
// frame must fit the player's w x h packed-frame buffer).
bool clip_write(const ClipSource& source, std::string& out, std::string& error);

// The installer's PCX decoder on arbitrary files, into pictures of the two sizes
// it reads (the slides' and the background's) and a small one; whatever it
// accepts must lie inside the picture it was given.
#include "installer/core/install_pcx.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > PCX_FILE_BUFFER) return 0;
    struct Room {
        int32_t w, h;
    };
    static const Room rooms[] = {{604, 272}, {640, 480}, {8, 8}};
    for (const Room& r : rooms) {
        // Exactly the caller's room: the address sanitizer sees any write past it.
        std::vector<uint8_t> px(size_t(r.w) * size_t(r.h));
        uint8_t palette[PCX_PALETTE_SIZE];
        int32_t w = -1, h = -1;
        int32_t result = install_decode_pcx(data, uint32_t(size), px.data(), r.w, r.h, &w, &h, palette);
        if (result < PCX_READ || result > PCX_BAD_WIDTH) std::abort();
        if (result == PCX_READ && (w <= 0 || w > r.w || w % 4 != 0 || h < 0 || h > r.h || h % 4 != 0))
            std::abort();
    }
    return 0;
}

// The help screen's guide from arbitrary packed bytes: the unpack takes a picture
// only when it fills the screen exactly, and never writes past the screen-sized
// storage it is given (the sanitizer watches a heap block of exactly that size).
#include "battleview/help_screen.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const int32_t SIZES[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
    const int32_t* wh = SIZES[data[0] % 3];
    // A small screen as well, so that short blocks can fill it.
    const bool small = data[0] & 0x80;
    const int32_t w = small ? 7 : wh[0], h = small ? 5 : wh[1];
    std::vector<uint8_t> out(size_t(w) * size_t(h));
    std::vector<uint8_t> packed(data + 1, data + size);
    help_unpack_picture(packed.data(), uint32_t(packed.size()), w, h, out.data());
    return 0;
}

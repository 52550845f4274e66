// Blitter calls with rectangles from the input: whatever their size and place,
// they must stay inside the screen and the source.
#include "fuzz_host.h"

#include <cstring>
#include <vector>

namespace {

// Reads the input as a mode byte followed by nine-byte records, each an operation and four
// little-endian 16-bit numbers, and makes one blitter call per record. take16 extends the sign, so
// positions run from -32768 to 32767. A tail of fewer than nine bytes is ignored.
int32_t take16(const uint8_t*& p, const uint8_t* end) {
    if (end - p < 2) return 0;
    int32_t v = int16_t(uint16_t(p[0] | p[1] << 8));
    p += 2;
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const uint16_t modes[3] = {SCREEN_MODE_640, SCREEN_MODE_800, SCREEN_MODE_1024};
    fuzz_screen_host(modes[data[0] % 3]);
    const uint8_t* p = data + 1;
    const uint8_t* end = data + size;
    while (end - p >= 9) {
        uint8_t op = *p++;
        int32_t x = take16(p, end), y = take16(p, end);
        // The mask keeps sizes at 0 to 2047, and a negative number becomes a size too: -1 gives
        // 2047.
        int32_t w = take16(p, end) & 0x7FF, h = take16(p, end) & 0x7FF;
        // One byte more than w * h, so the source is not empty when a side is 0.
        std::vector<uint8_t> src(size_t(w) * h + 1, uint8_t(op));
        switch (op % 9) {
        case 0: screen_put_rect(x, y, w, h, src.data(), w); break;
        case 1: screen_put_rect_masked(x, y, w, h, src.data(), w); break;
        case 2: screen_put_rect_hidden(x, y, w, h, src.data(), w); break;
        case 3: screen_put_rect_hidden_masked(x, y, w, h, src.data(), w); break;
        case 4: screen_get_rect(x, y, w, h, src.data()); break;
        case 5: screen_remap_rect(x, y, w, h); break;
        case 6: screen_put_rect_doubled(x, y, w, h, src.data(), w); break;
        case 7: screen_present_640(src.data(), w, h, w); break;
        case 8: screen_present_1024(src.data(), w, h, w); break;
        }
    }
    return 0;
}

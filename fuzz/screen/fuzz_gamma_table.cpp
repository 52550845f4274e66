// GAMMA.TBL of any length and content, then a palette through it and back.
#include "fuzz_host.h"
#include "platform/palette.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_screen_host(SCREEN_MODE_640);
    palette_load_gamma(data, int32_t(size > 100000 ? 100000 : size));
    gamma_level = uint16_t(size ? 10 + data[0] % 11 : 10);
    uint8_t pal[768];
    for (int i = 0; i < 768; ++i) pal[i] = uint8_t(i < int(size) ? data[i] : i);
    palette_set(pal);
    uint8_t back[768];
    palette_read_dac(back);
    for (uint8_t v : back)
        if (v > 63) std::abort();
    return 0;
}

// An info entry's text on any bytes: cut to the page's room as the loader cuts it,
// split into lines, paged back and forth as the bytes ask and every page drawn;
// every line start lies inside the text, no line holds a line end, the first line
// shown never leaves the text, and nothing is written outside the page.
#include "campaign/info_screen.h"
#include "fuzz/ui/fuzz_box_font.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_load_box_font();
    // The first bytes are the page presses, the rest the entry.
    size_t presses = size > 0 ? data[0] % 16 : 0;
    size_t at = size > 0 ? 1 + (presses < size - 1 ? presses : size - 1) : 0;
    static char text[INFO_TEXT_BYTES];
    size_t n = size - at < INFO_TEXT_BYTES - 1 ? size - at : INFO_TEXT_BYTES - 1;
    std::memcpy(text, data + at, n);
    text[n] = 0;
    size_t length = std::strlen(text);
    int32_t offsets[INFO_TEXT_LINES];
    int32_t lines = info_split_lines(text, offsets);
    if (lines < 0 || lines > INFO_TEXT_LINES) std::abort();
    for (int32_t i = 0; i < lines; ++i) {
        if (offsets[i] < 0 || size_t(offsets[i]) > length) std::abort();
        if (i > 0 && offsets[i] <= offsets[i - 1]) std::abort();
        if (std::strpbrk(text + offsets[i], "\r\n")) std::abort();
    }
    constexpr size_t GUARD = 64;
    std::vector<uint8_t> page(INFO_PAGE_W * INFO_PAGE_H + 2 * GUARD, 0xA5);
    InfoPage p{lines, 0};
    for (size_t k = 1; k < at; ++k) {
        if (data[k] & 1)
            info_page_next(p);
        else
            info_page_previous(p);
        if (p.top < 0 || (p.top > 0 && p.top >= lines)) std::abort();
        info_draw_page(text, offsets, p, nullptr, page.data() + GUARD);
        for (size_t i = 0; i < GUARD; ++i)
            if (page[i] != 0xA5 || page[page.size() - 1 - i] != 0xA5) std::abort();
    }
    return 0;
}

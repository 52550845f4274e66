// The unit information screen's description and word list on any bytes: a text cut
// to its area and split into lines, every page drawn over the picture; a word list
// cut to its area and split into words. Offsets and words stay within their areas
// and tables, and no page writes outside the picture (the sanitizer watches heap
// blocks of exactly those sizes).
#include "battleview/unit_info.h"
#include "fuzz/ui/fuzz_box_font.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void text_case(const uint8_t* data, size_t size) {
    std::vector<char> text(UNITINFO_TEXT_SIZE);
    const size_t n = std::min(size, size_t(UNITINFO_TEXT_SIZE - 1));
    std::memcpy(text.data(), data, n);
    text[n] = 0;
    std::vector<int32_t> offsets(UNITINFO_LINES_MAX);
    const int32_t lines = unitinfo_split_lines(text.data(), offsets.data());
    if (lines < 0 || lines > UNITINFO_LINES_MAX) std::abort();
    for (int32_t k = 0; k < lines; ++k)
        if (offsets[size_t(k)] < 0 || size_t(offsets[size_t(k)]) > n) std::abort();
    std::vector<uint8_t> page(UNITINFO_PICTURE_W * UNITINFO_PICTURE_H);
    // Every page the buttons reach, and the first lines past the end.
    for (int32_t first = 0; first <= std::max(0, lines - UNITINFO_PAGE_LINES) + 1; first += 7)
        unitinfo_compose_text_page(page.data(), text.data(), first, lines, offsets.data());
}

void word_case(const uint8_t* data, size_t size) {
    std::vector<char> buffer(UNITINFO_WORDS_SIZE);
    const size_t n = std::min(size, size_t(UNITINFO_WORDS_SIZE - 1));
    std::memcpy(buffer.data(), data, n);
    buffer[n] = 0;
    std::vector<const char*> words(UNITINFO_WORDS_MAX);
    const char own[] = "OWN";
    const int32_t count = unitinfo_split_words(buffer.data(), own, words.data());
    if (count < 1 || count > UNITINFO_WORDS_MAX || words[size_t(count - 1)] != own) std::abort();
    for (int32_t k = 0; k + 1 < count; ++k) {
        const char* w = words[size_t(k)];
        if (w < buffer.data() || w >= buffer.data() + n || std::strlen(w) == 0) std::abort();
        for (const char* c = w; *c; ++c)
            if (uint8_t(*c) <= 32) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz_load_box_font();
    if (data[0] & 1)
        word_case(data + 1, size - 1);
    else
        text_case(data + 1, size - 1);
    return 0;
}

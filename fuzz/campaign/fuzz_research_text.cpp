// A research item's description on any bytes: word-wrapped to the box as the
// loader does, cut at its runs of control characters and drawn; nothing may be
// written outside the box.
#include "campaign/research.h"
#include "fuzz/ui/fuzz_box_font.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_load_box_font();
    if (size > RESEARCH_TEXT_BYTES) return 0;
    // The first byte chooses the raw text or the wrapped one.
    std::vector<char> text(data, data + size);
    text.push_back(0);
    std::vector<char> wrapped(RESEARCH_TEXT_BYTES + 1, 0);
    const char* shown = text.data();
    int32_t n = int32_t(size);
    if (size > 0 && (data[0] & 1)) {
        n = text_word_wrap_bounded(text.data(), wrapped.data(), RESEARCH_TEXT_W, int32_t(wrapped.size()));
        if (n < 0 || n >= int32_t(wrapped.size())) std::abort();
        shown = wrapped.data();
    }
    TextPiece pieces[RESEARCH_PIECES_MAX];
    int32_t k = research_cut_description(shown, n, pieces, RESEARCH_PIECES_MAX);
    if (k < 0 || k > RESEARCH_PIECES_MAX) std::abort();
    for (int32_t i = 0; i < k; ++i)
        if (pieces[i].start < 0 || pieces[i].length <= 0 || pieces[i].start + pieces[i].length > n)
            std::abort();
    constexpr size_t GUARD = 64;
    std::vector<uint8_t> box(RESEARCH_TEXT_W * RESEARCH_TEXT_H + 2 * GUARD, 0xA5);
    research_draw_description(shown, n, box.data() + GUARD);
    for (size_t i = 0; i < GUARD; ++i)
        if (box[i] != 0xA5 || box[box.size() - 1 - i] != 0xA5) std::abort();
    return 0;
}

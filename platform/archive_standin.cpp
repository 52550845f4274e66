// Stand-in for the font's word wrapper until the font module provides it: the
// text comes out unwrapped. The font's definition replaces this one at link time.
#include <cstring>

__attribute__((weak)) int text_word_wrap(const char* text, char* out, int /*width*/) {
    size_t n = std::strlen(text);
    std::memcpy(out, text, n + 1);
    return int(n);
}

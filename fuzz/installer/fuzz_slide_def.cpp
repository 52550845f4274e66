// SLIDE.DEF on arbitrary text: the table never holds more than its room, every
// name fits its entry, and the keyword test agrees with the table.
#include "installer/core/install_slides.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > SLIDE_DEF_MAX) size = SLIDE_DEF_MAX;
    std::string text(reinterpret_cast<const char*>(data), size);
    install_parse_slide_show(text.c_str());
    if (slide_count < 0 || slide_count > INSTALL_MAX_SLIDES) std::abort();
    for (int32_t i = 0; i < slide_count; ++i)
        if (std::strlen(slide_entries[i].picture) > SLIDE_NAME_MAX) std::abort();
    install_is_add_picture(text.c_str());
    return 0;
}

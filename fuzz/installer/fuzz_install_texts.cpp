// The interface texts of INSTALL.<language> on arbitrary text: each text stays in
// its room.
#include "installer/core/install_screen.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    install_parse_texts(text.c_str());
    for (int32_t i = 0; i < INSTALL_TEXT_COUNT; ++i)
        if (std::strlen(install_texts[i]) > size_t(install_text_rooms[i])) std::abort();
    return 0;
}

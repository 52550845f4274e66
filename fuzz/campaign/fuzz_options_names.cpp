// The options screen's slots: any bytes as slot 0's NAME.SAV, with or without a
// campaign beside it (the first byte's lowest bit). A name is at most 80 bytes and
// ends in a zero; the shown name never begins with the date's mark followed by a
// letter taken as a colour, and an edit of it starts from a name that fits.
#include "campaign/options_screen.h"
#include "fuzz/archive/fuzz_harness.h"
#include "platform/font.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool campaign = fuzz_write_slot_name(data, size);
    OptionsSlots slots;
    std::memset(&slots, 0x55, sizeof slots);
    options_read_slots(slots);
    for (const char* name : slots.names)
        if (!std::memchr(name, 0, OPTIONS_NAME_SIZE)) std::abort();
    if (!slots.in_use[0] || slots.loadable[0] != campaign) std::abort();
    if (std::strlen(slots.names[0]) > OPTIONS_NAME_MAX) std::abort();
    const char* shown = options_shown_name(slots, 0);
    if (size > 1 && data[0] == TEXT_COLOUR_ESCAPE && data[1] != TEXT_COLOUR_ESCAPE &&
        shown[0] == TEXT_COLOUR_ESCAPE)
        std::abort();
    char start[OPTIONS_NAME_SIZE];
    options_edit_start(slots.names[0], start);
    if (std::strlen(start) > OPTIONS_NAME_MAX) std::abort();
    return 0;
}

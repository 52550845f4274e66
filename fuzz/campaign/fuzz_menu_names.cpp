// The main menu's save names: any bytes as slot 0's NAME.SAV, with or without a
// campaign beside it (the first byte's lowest bit). Every name is at most 80 bytes
// and ends in a zero; a slot without a campaign has none.
#include "campaign/menu.h"
#include "gamedata/loaders.h"
#include "fuzz/archive/fuzz_harness.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool campaign = fuzz_write_slot_name(data, size);
    char names[MENU_SLOT_COUNT][MENU_NAME_SIZE];
    std::memset(names, 0x55, sizeof names);
    menu_read_save_names(names);
    for (const char* name : names)
        if (!std::memchr(name, 0, MENU_NAME_SIZE)) std::abort();
    if (!campaign && names[0][0]) std::abort();
    // A leading byte 1 never shows: it would take the first letter as a colour.
    if (campaign && size > 0 && data[0] == 1 && size > 1 && data[1] != 1 && names[0][0] == 1) std::abort();
    return 0;
}

// The main menu's save names: any bytes as slot 0's NAME.SAV, with or without a
// campaign beside it (the first byte's lowest bit). Every name is at most 80 bytes
// and ends in a zero; a slot without a campaign has none.
#include "campaign/menu.h"
#include "gamedata/loaders.h"
#include "fuzz/archive/fuzz_harness.h"
#include "tests/support/test_host.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

tvtest::TempDir& game_dir() {
    return fuzz_saves_game_dir();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string slot = game_dir().file("SAVE/SAVE0000/");
    std::ofstream(slot + "NAME.SAV", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    bool campaign = size > 0 && (data[0] & 1);
    std::error_code ec;
    if (campaign)
        std::ofstream(slot + "BIG_MAP.SAV", std::ios::binary | std::ios::trunc) << "x";
    else
        std::filesystem::remove(slot + "BIG_MAP.SAV", ec);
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

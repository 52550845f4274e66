// The save files' reader on any file: the input as a file of the work directory,
// read as the campaign state, the battle state and a plain packed file (the length
// limit, the check after the packed block, the unpacker, then the states' checks),
// and as a slot's BIG_MAP.SAV, which a load checks before it copies the slot.
#include "gamedata/loaders.h"
#include "gamedata/saves/saves.h"
#include "fuzz/archive/fuzz_harness.h"
#include "tests/support/test_host.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

tvtest::TempDir& game_dir() {
    return fuzz_saves_game_dir();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(game_dir().file("SAVE/WORKDIR/FUZZ.SAV"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    save_read_campaign("FUZZ.SAV");
    int32_t a, b, c;
    save_read_battle("FUZZ.SAV", &a, &b, &c);
    static uint8_t buffer[4096];
    save_read_file("FUZZ.SAV", buffer, sizeof buffer);
    uint8_t fixed[3];
    save_read_exact("FUZZ.SAV", fixed, sizeof fixed);
    std::ofstream(game_dir().file("SAVE/SAVE0000/BIG_MAP.SAV"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    save_restore_slot(0);
    // The log would grow by every refusal.
    std::error_code ec;
    std::filesystem::remove(game_dir().file("TARNVALE.ERR"), ec);
    return 0;
}

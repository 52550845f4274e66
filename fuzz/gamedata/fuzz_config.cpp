// The configuration reader on arbitrary text, and once in a while the whole
// file path (read from disk, then written back).
#include "gamedata/config.h"
#include "host/dos.h"
#include "tests/support/test_host.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tvtest::TempDir dir;
    static bool started = (tvtest::start_headless(dir.path()), true);
    (void)started;
    std::string text(reinterpret_cast<const char*>(data), size);
    config_apply_text(text.c_str());
    if (gamma_level < 10 || gamma_level > 20 || war_map_music_volume < 0 || war_map_music_volume > 127)
        __builtin_trap();
    if (size % 16 == 0) {
        dir.write("TARNVALE.CFG", text);
        config_init();
        config_write();
    }
    return 0;
}

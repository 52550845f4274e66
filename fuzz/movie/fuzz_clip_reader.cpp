// The talking-head clip player on a clip entry: read from a SPEAKER archive,
// checked, its frames unpacked and applied while a short speech plays.
#include "host/audio.h"
#include "host/host.h"
#include "platform/archive.h"
#include "platform/movie.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/tick.h"
#include "tests/support/game_dir.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string g_dir;
uint8_t g_area[1267400]; // as large as the battle-unit table

void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

// SPEAKER.FS with the clip and a speech of a few hundredths of a second.
void write_archive(const uint8_t* data, size_t size) {
    std::string wav = "RIFF";
    std::string pcm(600, '\0');
    put32(wav, uint32_t(36 + pcm.size()));
    wav += "WAVEfmt ";
    put32(wav, 16);
    wav += std::string("\x01\x00\x01\x00", 4);
    put32(wav, 11025);
    put32(wav, 22050);
    wav += std::string("\x02\x00\x10\x00", 4);
    wav += "data";
    put32(wav, uint32_t(pcm.size()));
    wav += pcm;
    std::string fs = tvtest::build_fs(
        {{"CLIP", std::string(reinterpret_cast<const char*>(data), size)}, {"SPEECH.DP2", wav}});
    std::ofstream(g_dir + "/DATA/SPEAKER.FS", std::ios::binary).write(fs.data(), std::streamsize(fs.size()));
}

void setup() {
    g_dir = tvtest::run_temp_dir();
    std::filesystem::create_directories(g_dir + "/DATA");
    std::filesystem::create_directories(g_dir + "/DRIVERS");
    std::ofstream(g_dir + "/DRIVERS/DIG.INI") << "driver=silent\nrate=11025\n";
    HostOptions o;
    o.headless = true;
    o.virtual_clock = true;
    o.drives.push_back({'C', g_dir});
    std::string error;
    if (!host_start(o, error)) std::abort();
    if (screen_detect_vesa() != 0 || !screen_set_mode(SCREEN_MODE_640)) std::abort();
    screen_set_resolution(SCREEN_MODE_640, screen_vbe_total_memory());
    tick_lock_and_alloc();
    sound_init();
    clip_memory.area = g_area;
    clip_memory.size = sizeof g_area;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_dir.empty()) setup();
    if (size > 200000) return 0;
    write_archive(data, size);
    archive_close_current(); // the directory is read again
    clip_play_speaker("SPEECH.DP2", "CLIP");
    return 0;
}

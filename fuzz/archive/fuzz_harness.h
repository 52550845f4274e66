// Maps drive C: to a private temporary folder (removed at exit) and writes fuzz
// inputs there as files.
#pragma once
#include "gamedata/loaders.h"
#include "host/dos.h"
#include "tests/support/test_host.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

inline void fuzz_game_drive() {
    static bool done = false;
    if (done) return;
    done = true;
    if (!dos_map_drive('C', tvtest::run_temp_dir()) || dos_set_drive('C') != 0) std::abort();
    dos_mkdir("C:\\DATA");
}

inline void fuzz_write(const char* path, const uint8_t* data, size_t size) {
    int h = dos_open(path, DOS_OPEN_WRITE);
    if (h < 0) std::abort();
    if (size) dos_write(h, data, uint32_t(size));
    dos_close(h);
}

// A game directory of its own for a run (removed at its end), with a headless host
// over it and the save folders made, started at the first input.
inline tvtest::TempDir& fuzz_saves_game_dir() {
    static tvtest::TempDir dir("tvfuzz");
    static bool started = (tvtest::start_headless(dir.path()), save_create_directories(), true);
    (void)started;
    return dir;
}

// The input as save slot 0's NAME.SAV in fuzz_saves_game_dir, with a campaign
// (BIG_MAP.SAV) beside it when the first byte's lowest bit is set and none otherwise;
// whether it has one.
inline bool fuzz_write_slot_name(const uint8_t* data, size_t size) {
    std::string slot = fuzz_saves_game_dir().file("SAVE/SAVE0000/");
    std::ofstream(slot + "NAME.SAV", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    bool campaign = size > 0 && (data[0] & 1);
    std::error_code ec;
    if (campaign)
        std::ofstream(slot + "BIG_MAP.SAV", std::ios::binary | std::ios::trunc) << "x";
    else
        std::filesystem::remove(slot + "BIG_MAP.SAV", ec);
    return campaign;
}

/*
 * Makes a throwaway drive C:, starts a headless host over it and the built CD, then loads the
 * battle tables, the view geometry and the map, in that order.
 */
#include "bench/support/bench_cd_map.h"

#include "battle/map_load.h"
#include "battle/state/map_file.h"
#include "battle/state/view_geometry.h"
#include "gamedata/loaders.h"
#include "host/host.h"
#include "platform/archive.h"
#include "platform/buffers.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A temporary drive C: with its DATA folder, gone with the program; empty on failure.
std::string make_drive_c() {
    // Static because the exit handler captures nothing and still needs the path. It is constructed
    // before the handler is registered, so it is destroyed after the handler has run.
    static std::string dir;
    char tmpl[] = "/tmp/tvbench-XXXXXX";
    const char* p = ::mkdtemp(tmpl);
    if (!p) return "";
    dir = p;
    std::atexit([] {
        std::error_code gone;
        std::filesystem::remove_all(dir, gone);
    });
    std::filesystem::create_directories(dir + "/DATA");
    return dir;
}

} // namespace

bool bench_load_cd_map(const char* map_file, const char* copied_data_file) {
    const std::string dir = make_drive_c();
    if (dir.empty()) return false;
    const std::string cd = std::string(TV_BINARY_DIR) + "/cd";
    if (copied_data_file) {
        std::error_code ec;
        // The error code is ignored, so a failed copy does not by itself make the load fail.
        std::filesystem::copy_file(cd + "/DATA/" + copied_data_file, dir + "/DATA/" + copied_data_file, ec);
    }
    HostOptions o;
    o.headless = true;
    o.virtual_clock = true;
    o.drives.push_back({'C', dir});
    o.drives.push_back({o.cd_letter, cd});
    std::string error;
    if (!host_start(o, error)) return false;
    archive_set_cd_letter(o.cd_letter);
    load_battle_tables();
    view_geometry_compute(&view_geometry, 1024, 768, WORK_BUFFER_SIZE);
    return map_load(map_file, "") == MAP_LOAD_OK;
}

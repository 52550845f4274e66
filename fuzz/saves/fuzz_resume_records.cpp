// The records of a left battle on any bytes: the first 182 as a mission record
// (MISSION.CNT), the next 3 as a return record (RET_DATA.CNT), each through its
// check; now and then the whole set is written as a left battle leaves it and read
// back, which must take exactly the records both checks passed.
#include "campaign/state/records.h"
#include "gamedata/saves/resume.h"
#include "gamedata/saves/saves.h"
#include "tests/support/game_dir.h"
#include "tests/support/test_host.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

enum { WHOLE_SET_ONE_IN = 32 }; // the set's states are large: most inputs check the records only

tvtest::TempDir& game_dir() {
    static tvtest::TempDir dir("tvfuzz");
    return dir;
}

void start_once() {
    static bool started = false;
    if (started) return;
    started = true;
    // The missions, level and tutorial file the records may name.
    game_dir().write("DATA/COMMON.FS", tvtest::build_fs({{"LEVEL_02.DEF", "LevelInit {\n}\n"},
                                                         {"M02_01.DEF", "MissionParameters {\n}\n"},
                                                         {"TUTOR01.DEF", ""}}));
    tvtest::start_headless(game_dir().path());
    save_create_directories();
    campaign_level.level = 2;
    for (Commander& c : commanders) c.command_slot = c.unit = -1;
    for (ArmyUnit& u : army_units) u.position = -1;
}

void read_back_set(const MissionRecord& m, const RetData& r, bool valid) {
    save_write_file("MISSION.CNT", &m, sizeof m);
    save_write_file("RET_DATA.CNT", &r, sizeof r);
    save_write_battle("MAP.CNT", -1, 0, 0);
    save_write_campaign("BIG_MAP.CNT");
    MissionRecord got{};
    RetData got_ret{};
    int read = save_read_resume_files(&got, &got_ret);
    if (read != (valid ? 1 : -1)) std::abort();
    if (valid && (std::memcmp(&got, &m, sizeof m) != 0 || std::memcmp(&got_ret, &r, sizeof r) != 0))
        std::abort();
    save_clear_workdir();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_once();
    MissionRecord m{};
    RetData r{RET_PLAY_MISSION, 1};
    std::memcpy(&m, data, size < sizeof m ? size : sizeof m);
    if (size > sizeof m)
        std::memcpy(&r, data + sizeof m, size - sizeof m < sizeof r ? size - sizeof m : sizeof r);
    bool valid = save_check_mission_record(m);
    valid = save_check_ret_data(r) && valid;
    if (size % WHOLE_SET_ONE_IN == 0) read_back_set(m, r, valid);
    std::error_code ec;
    std::filesystem::remove(game_dir().file("TARNVALE.ERR"), ec);
    return 0;
}

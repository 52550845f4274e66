// The script readers on any text, over a 30 x 30 map with plain unit types. One
// input is every script file they read: the level file, TUTORIAL.DEF, the mission
// files and the description texts. The level set-up and its events, the mission
// records of a campaign and a tutorial mission, a mission's description, the
// mission data and the tutorial steps.
#include "battle/state/records.h"
#include "gamedata/scripts/level.h"
#include "gamedata/scripts/mission.h"
#include "gamedata/scripts/scripts.h"
#include "gamedata/unit_type.h"
#include "platform/archive.h"
#include "tests/support/game_dir.h"

#include <cstring>
#include <map>
#include <string>

namespace {

const int LEVEL = 2, TERRITORY = 1, EVENTS_READ = 4, TUTORIAL_STEPS_READ = 4, TEXT_WIDTH = 200;
const char MISSION[] = "M02_04", TUTORIAL_MISSION[] = "TFUZZ";

tvtest::TempDir& game_dir() {
    static tvtest::TempDir dir("tvfuzz");
    return dir;
}

// The input as every file the readers look for; the description names are the
// bundled mission's and the one shown when a description is missing.
void write_archives(const std::string& text) {
    static bool started = (tvtest::start_headless(game_dir().path()), true);
    (void)started;
    std::map<std::string, std::string> common, texts;
    for (const char* name : {"LEVEL_02.DEF", "TUTORIAL.DEF", "M02_04.DEF", "TFUZZ.DEF"}) common[name] = text;
    for (const char* name : {"MSG0020", "T02_04"}) texts[name] = text;
    game_dir().write("DATA/COMMON.FS", tvtest::build_fs(common));
    game_dir().write("DATA/TEXTS.FS", tvtest::build_fs(texts));
    game_dir().write("TARNVALE.ERR", "");
    archive_close_current(); // the next read takes this input's archives
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    write_archives(text);
    for (UnitType& t : unit_types) t.strength_max = 10;
    map_width = 30;
    map_height = 30;
    std::memset(map_cells, 0, sizeof(MapCell) * 900);

    CampaignLevel level{};
    level_parse_init(text.c_str(), &level);
    level.level = LEVEL;
    campaign_level = level;
    for (int n = 0; n < EVENTS_READ; ++n) level_read_event(n, &event_action);
    MissionRecord record;
    mission_read_record(TERRITORY, MISSION, &record, &level);
    mission_read_record(TERRITORY, TUTORIAL_MISSION, &record, &level);
    static char description[4096];
    mission_load_text(description, MISSION, TEXT_WIDTH, sizeof description);

    mission_objective_count = 0;
    battle_event_count = 0;
    mission_setup_from_text(text.c_str());
    TutorialCommand c;
    for (int n = 0; n < TUTORIAL_STEPS_READ; ++n) tutorial_parse_command(&c, text.c_str(), n);
    return 0;
}

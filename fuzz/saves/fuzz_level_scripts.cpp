// The level set-up, the mission data and the tutorial steps on any text, over a
// 30 x 30 map with plain unit types.
#include "battle/state/records.h"
#include "gamedata/scripts/level.h"
#include "gamedata/scripts/mission.h"
#include "gamedata/scripts/scripts.h"
#include "gamedata/unit_type.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (UnitType& t : unit_types) t.strength_max = 10;
    map_width = 30;
    map_height = 30;
    std::memset(map_cells, 0, sizeof(MapCell) * 900);
    CampaignLevel level{};
    level_parse_init(text.c_str(), &level);
    mission_objective_count = 0;
    battle_event_count = 0;
    mission_setup_from_text(text.c_str());
    TutorialCommand c;
    for (int n = 0; n < 4; ++n) tutorial_parse_command(&c, text.c_str(), n);
    return 0;
}

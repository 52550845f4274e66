// The bundled missions' battle events and objectives, read from the built CD tree:
// the special units that the objectives name arrive, texts show and one is spoken.
#include "battle/events.h"
#include "battle/objectives.h"
#include "tests/battle/attack_fixture.h"
#include "tests/support/game_binary.h"
#include "tests/support/game_dir.h"
#include "tests/support/require.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// The bundled COMMON, TEXTS and SAMPLES archives in a game directory, the unit
// types loaded from them, and a flat map of the mission's map's size set up with
// the mission.
struct BundledMission {
    tvtest::TempDir dir;
    std::unique_ptr<AttackWorld> w;
    explicit BundledMission(const char* mission) {
        for (const char* a : {"COMMON", "TEXTS", "SAMPLES"}) {
            std::ifstream f(tvtest::BUNDLED_CD + "/DATA/" + a + ".FS", std::ios::binary);
            std::stringstream s;
            s << f.rdbuf();
            dir.write(std::string("DATA/") + a + ".FS", s.str());
        }
        archive_close_current();
        tvtest::start_headless(dir.path());
        w = std::make_unique<AttackWorld>();
        load_unit_types();
        char map[13] = "";
        mission_map_name(mission, map);
        int32_t width = 0, height = 0;
        map_read_size((std::string(map) + ".DTA").c_str(), &width, &height);
        w->f.map(width, height & ~1);
        mission_setup_battle(mission);
    }
    ~BundledMission() { archive_close_current(); }
    int32_t start_events(const char* mission) {
        int32_t ran = 0, col = 0, row = 0;
        for (int32_t i = 0; i < battle_event_count; ++i)
            if (battle_events[i].kind == BATTLE_EVENT_MISSION_START)
                ran += event_run(&battle_events[i], mission, &col, &row, 0, EVENT_PHASE_ALL);
        return ran;
    }
};

} // namespace

TEST(BundledEvents, TheSappersToBringOverTheBridgeArriveAndAreToldOfAloud) {
    REQUIRE_BUNDLED_DATA();
    BundledMission m("M02_04");
    ASSERT_EQ(m.start_events("M02_04"), 1);
    const BattleUnit& sappers = battle_units[48];
    EXPECT_EQ(sappers.slot_id, 49);
    EXPECT_EQ(+sappers.type, 13);
    EXPECT_STREQ(sappers.name, "Bridge Sappers");
    EXPECT_EQ(m.w->s.count("speech SAMPLES EV02_13"), 1);
    EXPECT_EQ(m.w->v.count_prefix("notice The sappers are with us."), 1);
    EXPECT_EQ(objective_check_all(), 0) << "not across yet, the far bank not held";
}

TEST(BundledEvents, TheGovernorsCoachStartsTheConvoy) {
    REQUIRE_BUNDLED_DATA();
    BundledMission m("M02_06");
    ASSERT_EQ(m.start_events("M02_06"), 1);
    EXPECT_EQ(battle_units[49].slot_id, 50);
    EXPECT_EQ(+battle_units[49].type, 14);
    EXPECT_EQ(m.w->v.count_prefix("notice The governor's coach is ready."), 1);
    // The one objective: the coach on the escape square.
    ASSERT_EQ(mission_objective_count, 1);
    EXPECT_EQ(objective_check_all(), 0);
    BattleUnit& coach = battle_units[49];
    map_cells[coach.cell].ground_unit = 0;
    coach.cell = 448;
    EXPECT_EQ(objective_check_all(), 1);
}

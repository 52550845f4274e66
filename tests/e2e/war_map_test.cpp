// The war map as a player sees it on entering a mission: a new campaign past its
// movie and talking head, the first territory's mission (M02_01) on the bundled
// map, in deployment at 640 x 480 and at 1024 x 768: the view on the first start
// square, the deployment counter, the mission's start text over the view and the
// bottom bar with the first unit to place, compared with the references in
// tests/e2e/reference/ (TV_UPDATE_REFERENCE=1 rewrites them).
#include "tests/support/game_run.h"
#include "tests/support/menu_script.h"

using e2e::expect_reference;
using e2e::Game;
using e2e::GameResult;

namespace {

// The settings file with the war map's resolution.
void war_map_resolution(const Game& g, const char* resolution) {
    g.dir.write("TARNVALE.CFG",
                std::string("OtherSettings {\r\n    WarMapResolution(") + resolution + ")\r\n}\r\n");
}

// A new campaign from the menu; its movie and talking head run on the virtual clock
// and Esc stops each. Enter closes the start text's box; the end of the program then
// leaves the battle, stored, to the menu.
std::string new_campaign_to_the_war_map() {
    int chosen = 0;
    tvtest::Timeline t = tvtest::new_game_chosen(&chosen);
    const int war_map = tvtest::open_first_mission(t, chosen);
    t.picture(war_map, "war_map");
    t.key(war_map + 1000, "ENTER");
    t.at(war_map + 3000, "quit");
    return t.text;
}

} // namespace

TEST(WarMap, TheFirstMissionOpensInDeploymentInBothScreenModes) {
    struct Case {
        const char* resolution;
        int width, height;
        const char* reference;
    };
    const Case cases[] = {{"640x480", 640, 480, "war_map_640.png"},
                          {"1024x768", 1024, 768, "war_map_1024.png"}};
    for (const Case& c : cases) {
        Game g;
        REQUIRE_INSTALLED(g);
        g.install_unit_library();
        war_map_resolution(g, c.resolution);
        g.script = new_campaign_to_the_war_map();
        GameResult r = g.run();
        EXPECT_EQ(r.code, 0) << c.resolution << r.out;
        e2e::Picture shot;
        ASSERT_TRUE(e2e::read_png(g.pictures.file("war_map.png"), shot)) << c.resolution;
        EXPECT_EQ(shot.w, c.width);
        EXPECT_EQ(shot.h, c.height);
        expect_reference(g, "war_map", c.reference);
        std::vector<std::string> t = g.trace();
        EXPECT_NE(std::find(t.begin(), t.end(), "battle M02_01 2"), t.end()) << c.resolution;
        EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << c.resolution << ": " << g.dir.read("TARNVALE.ERR");
    }
}

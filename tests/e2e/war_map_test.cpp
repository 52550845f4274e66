// The war map as a player sees it on entering a mission: a new campaign past its
// movie and talking head, the first territory's mission (M02_01) on the bundled
// map, drawn by the renderer at 640 x 480 and at 1024 x 768 and compared with the
// references in tests/e2e/reference/ (TV_UPDATE_REFERENCE=1 rewrites them).
#include "tests/support/game_run.h"

using e2e::Game;
using e2e::GameResult;

namespace {

const std::string REFERENCE = std::string(TV_SOURCE_DIR) + "/tests/e2e/reference/";

void expect_reference(const Game& g, const std::string& picture, const std::string& reference) {
    const std::string shot = g.pictures.file(picture + ".png");
    const char* update = std::getenv("TV_UPDATE_REFERENCE");
    if (update && *update == '1') {
        std::filesystem::create_directories(REFERENCE);
        std::filesystem::copy_file(shot, REFERENCE + reference,
                                   std::filesystem::copy_options::overwrite_existing);
        return;
    }
    e2e::Picture got, want;
    ASSERT_TRUE(e2e::read_png(shot, got)) << picture << " was not taken";
    ASSERT_TRUE(e2e::read_png(REFERENCE + reference, want)) << "no reference; run with TV_UPDATE_REFERENCE=1";
    ASSERT_EQ(got.w, want.w);
    ASSERT_EQ(got.h, want.h);
    size_t differ = 0;
    for (size_t i = 0; i < want.rgb.size(); ++i) differ += want.rgb[i] != got.rgb[i];
    EXPECT_EQ(differ, 0u) << picture << " no longer matches " << reference;
}

std::string at(int ms, const std::string& command) {
    return "at " + std::to_string(ms) + "\n" + command + "\n";
}

// The unit library as the installer leaves it on the hard disk, where the battle reads it.
void install_unit_library(const Game& g) {
    std::filesystem::copy_file(e2e::CD + "/DATA/UNITS.FSU", g.dir.file("DATA/UNITS.FSU"),
                               std::filesystem::copy_options::overwrite_existing);
}

// The settings file with the war map's resolution.
void war_map_resolution(const Game& g, const char* resolution) {
    g.dir.write("TARNVALE.CFG",
                std::string("OtherSettings {\r\n    WarMapResolution(") + resolution + ")\r\n}\r\n");
}

// The new campaign's movie and talking head run on the virtual clock; Esc stops each
// (a key would also leave the war map, so none is pressed once the battle has begun).
const int SKIP_MOVIE_MS = e2e::MENU_AFTER_INTRO_MS + 1000;
const int SKIP_HEAD_MS = SKIP_MOVIE_MS + 2000;
const int WAR_MAP_MS = SKIP_HEAD_MS + 9000;

std::string new_campaign_to_the_war_map() {
    return at(SKIP_MOVIE_MS, "key down ESC") + at(SKIP_MOVIE_MS + 50, "key up ESC") +
           at(SKIP_HEAD_MS, "key down ESC") + at(SKIP_HEAD_MS + 50, "key up ESC") +
           at(WAR_MAP_MS, "picture war_map") + at(WAR_MAP_MS + 1500, "picture war_map_later") +
           at(WAR_MAP_MS + 2000, "key down W") + at(WAR_MAP_MS + 2050, "key up W") +
           at(WAR_MAP_MS + 2600, "key down W") + at(WAR_MAP_MS + 2650, "key up W") +
           at(WAR_MAP_MS + 8000, "quit");
}

} // namespace

TEST(WarMap, TheFirstMissionsMapAsThePlayerEntersItInBothScreenModes) {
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
        install_unit_library(g);
        war_map_resolution(g, c.resolution);
        g.env = "TARNVALE_MENU=1,0 TARNVALE_SCREENS=2:2,1:0";
        g.script = new_campaign_to_the_war_map();
        GameResult r = g.run();
        EXPECT_EQ(r.code, 0) << c.resolution << r.out;
        e2e::Picture shot;
        ASSERT_TRUE(e2e::read_png(g.pictures.file("war_map.png"), shot)) << c.resolution;
        EXPECT_EQ(shot.w, c.width);
        EXPECT_EQ(shot.h, c.height);
        expect_reference(g, "war_map", c.reference);
        // W leaves the map for the battle's choices, a second W wins the mission.
        std::vector<std::string> t = g.trace();
        EXPECT_NE(std::find(t.begin(), t.end(), "battle M02_01 1"), t.end()) << c.resolution;
        EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << c.resolution << ": " << g.dir.read("TARNVALE.ERR");
    }
}

// Scripted battles for end-to-end runs: timed lines of an input script, and the
// clicks that play a mission's deployment on the war map (its start squares read
// from the mission's source in datakit/, their screen points from the picking of
// the bundled map, tests/support/war_map_points.h).
#pragma once
#include "tests/support/menu_script.h"
#include "tests/support/war_map_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tvtest {

// Timed lines of an input script.
struct Timeline {
    std::string text;
    void at(int ms, const std::string& command) {
        text += "at " + std::to_string(ms) + "\n" + command + "\n";
    }
    void key(int ms, const std::string& name) {
        at(ms, "key down " + name);
        at(ms + 50, "key up " + name);
    }
    // A click: the pointer goes there, the button goes down 100 ms later.
    void click(int ms, ScreenPoint p, const char* button = "left") {
        at(ms, "move " + std::to_string(p.x) + " " + std::to_string(p.y));
        at(ms + 100, std::string("button down ") + button);
        at(ms + 150, std::string("button up ") + button);
    }
    void picture(int ms, const std::string& name) { at(ms, "picture " + name); }
};

// On the big map of level 2, standing from ms on: territory t chosen for an attack
// with every unit the list takes (its All row), and the mission started; then the
// pointer goes back where a new game's difficulty choice left it, as the battle's
// pictures show it. Returns the time after the start button's click.
inline int attack_territory(Timeline& t, int ms, int territory) {
    auto move = [&t](int at, MenuPoint p) {
        t.at(at, "move " + std::to_string(p.x) + " " + std::to_string(p.y));
    };
    move(ms, BIGMAP_RESTING);
    const MenuPoint steps[3] = {bigmap_territory(territory), BIGMAP_ALL_ROW, BIGMAP_START};
    for (const MenuPoint& p : steps) {
        ms += 800;
        t.click(ms, {p.x, p.y});
    }
    move(ms + 200, menu_choice(0));
    return ms + 200;
}

// A new game chosen on the menu, as the timeline to go on with; *chosen is when the
// choice was made (before the menu's settling), the time the steps below count from.
inline Timeline new_game_chosen(int* chosen) {
    MenuScript menu(true);
    menu.new_game(1);
    *chosen = menu.now() - MENU_SETTLE_MS;
    return Timeline{menu.text()};
}

// The territory of a new campaign's first mission (Brackenfold, M02_01): the only one
// whose mission opens with a talking head.
constexpr int FIRST_MISSION_TERRITORY = 2;

// From a new game chosen at `chosen`: Esc on the campaign's movie and on the first
// mission's talking head, then `territory` attacked from the big map. Returns when the
// mission's start text shows.
inline int open_first_mission(Timeline& t, int chosen, int territory = FIRST_MISSION_TERRITORY) {
    t.key(chosen + 2500, "ESC"); // the campaign's movie
    t.key(chosen + 5000, "ESC"); // the talking head
    attack_territory(t, chosen + 6000, territory);
    return chosen + 14000;
}

// From a new game chosen at `chosen` to the deployment of the mission on `territory`:
// the first mission opened as above and its start text closed by Enter; another one's
// start event text and start text closed by Enter after Esc on the campaign's movie
// alone. Returns when the deployment may begin.
inline int enter_mission(Timeline& t, int chosen, int territory) {
    if (territory == FIRST_MISSION_TERRITORY) {
        t.key(open_first_mission(t, chosen, territory) + 1000, "ENTER"); // the start text
    } else {
        t.key(chosen + 2500, "ESC"); // the campaign's movie
        const int started = attack_territory(t, chosen + 6000, territory);
        t.key(started + 3000, "ENTER"); // the start event's text
        t.key(started + 5000, "ENTER"); // the start text
    }
    return chosen + 16000;
}

// A point on the view with nothing to click (no button, no unit).
inline constexpr ScreenPoint QUIET_POINT{300, 300};

// The bar's buttons at 640 x 480 (the bar's record places plus half a button).
inline ScreenPoint bar_button(int x, int y) {
    return {int(view_geometry.panel_x) + x + 17, int(view_geometry.panel_y) + y + 14};
}
inline ScreenPoint start_button() {
    return bar_button(318, 26);
}
inline ScreenPoint retreat_button() {
    return bar_button(534, 63);
}

// A mission's source: its map and its start squares in the order the file names them.
struct MissionSource {
    std::string map;
    std::vector<int> start_squares;
};
inline MissionSource read_mission_source(const std::string& mission) {
    std::ifstream f(std::string(TV_SOURCE_DIR) + "/datakit/content/fs/COMMON/" + mission + ".DEF");
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string text = ss.str();
    MissionSource m;
    std::smatch g;
    if (std::regex_search(text, g, std::regex(R"(MissionMap\((\w+)\))"))) m.map = g[1];
    const std::regex squares(R"(AddStartSquare\(([\d,\s]+)\))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), squares); it != std::sregex_iterator();
         ++it) {
        std::stringstream list((*it)[1].str());
        std::string cell;
        while (std::getline(list, cell, ',')) m.start_squares.push_back(std::stoi(cell));
    }
    return m;
}

// The deployment of `units` units on the start squares of m at 640 x 480, from
// ms on: the view opens centred on the first start square (the lowest cell), each
// click puts the next unit on a visible square, then the start button begins the
// battle. Returns the time after it; fails the test when too few squares show.
inline int deploy(Timeline& t, int ms, const std::string& mission, const MissionSource& m, int units,
                  WarMapPoints& points) {
    EXPECT_FALSE(m.start_squares.empty()) << mission;
    if (m.start_squares.empty() || !points.load((m.map + ".DTA").c_str(), 640, 480)) {
        ADD_FAILURE() << mission << ": its map does not load";
        return ms;
    }
    int col = 0, row = 0;
    points.centred_origin(*std::min_element(m.start_squares.begin(), m.start_squares.end()), &col, &row);
    int placed = 0;
    for (int cell : m.start_squares) {
        if (placed == units) break;
        ScreenPoint p = points.point(cell, col, row);
        if (p.x < 0) continue;
        t.click(ms, p);
        ms += 500;
        ++placed;
    }
    EXPECT_EQ(placed, units) << mission << ": start squares in the first view";
    t.click(ms, start_button());
    // Off the bar, so that no quick-help bubble stands in later pictures.
    t.at(ms + 700, "move " + std::to_string(QUIET_POINT.x) + " " + std::to_string(QUIET_POINT.y));
    return ms + 2000;
}
// The same for the bundled mission's own start squares.
inline int deploy(Timeline& t, int ms, const std::string& mission, int units, WarMapPoints& points) {
    return deploy(t, ms, mission, read_mission_source(mission), units, points);
}

} // namespace tvtest

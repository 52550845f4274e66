// Long battles on every bundled map with its mission: the computer plays the other
// side, and the player's side is played by hands of the AI's own measures at the
// war map (the best target in reach by ai_attack_score, else a move toward the
// nearest enemy it sees, else toward the nearest one on the map), through the
// actions a click starts. Reaction fire and flight are the AI's on both sides.
// Each battle runs in a child process over the bundled game, entered from a
// continued campaign through the big map, until it ends or its 30 turns are over.
// It must end without a sanitizer finding or a logged error, the unit slots and
// the cells' occupants must agree at every turn, and two runs of one seed must end
// alike: the same result and the same battle state as save_write_battle writes it.
#include "ai/measures.h"
#include "battle/loop/actions.h"
#include "battle/loop/deployment.h"
#include "battle/loop/loop_state.h"
#include "battle/loop/panel_buttons.h"
#include "battle/loop/player_loop.h"
#include "battle/movement.h"
#include "battle/sight.h"
#include "battle/state/bar_link.h"
#include "battle/state/battle_state.h"
#include "battle/state/records.h"
#include "gamedata/flow/flow.h"
#include "gamedata/saves/saves.h"
#include "host/host.h"
#include "host/timer.h"
#include "platform/archive.h"
#include "tests/support/battle_script.h"
#include "tests/support/game_run.h"
#include "tests/support/menu_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uint32_t TURN_LIMIT = 30;
constexpr int ACTIONS_PER_UNIT_AND_TURN = 12; // more would be a unit that never settles
// How a child ends: a battle's result, the turn limit, or what went wrong.
constexpr int EXIT_RESULT = 100, EXIT_TURN_LIMIT = 90, EXIT_NO_SQUARE = 91, EXIT_TABLES = 92,
              EXIT_NOT_WRITTEN = 93, EXIT_FAILED = 200;
const char STATE_FILE[] = "SOAK.BTL";
// The script's end asks the program to end: far more than 30 turns take.
constexpr int BATTLE_MS = 1800000;
constexpr int BIG_MAP_AFTER_CONTINUE_MS = 5000;
constexpr int ENTER_EVERY_MS = 500;
constexpr unsigned CHILD_SECONDS = 150;

// ---- the player's hands (in the child) ----

uint32_t hands_turn = UINT32_MAX;
int hands_actions[BATTLE_SIDE_SPLIT];
bool hands_done[BATTLE_SIDE_SPLIT];
bool battle_begun = false;
int moves_started = 0, attacks_started = 0; // for the run's summary line

bool in_use(int s) {
    return battle_units[s].slot_id != 0 && battle_units[s].cell < MAP_CELL_CAPACITY;
}
bool seen_enemy(int t) {
    return in_use(t) && (battle_units[t].flags & UNIT_VISIBLE);
}
int32_t grid_distance(const BattleUnit& a, const BattleUnit& b) {
    return std::abs(int(a.col) - int(b.col)) + std::abs(int(a.row) - int(b.row)) / 2;
}
uint8_t& layer_of(MapCell& c, const BattleUnit& u) {
    return (u.class_bits & CLASS_FLYING) ? c.air_unit : c.ground_unit;
}

// The first disagreement of the unit slots and the cells' occupants, empty none:
// a unit on the map names its own slot and stands on its cell's layer, and every
// occupant of a cell is a unit on the map standing there.
std::string tables_disagree() {
    const int32_t cells = map_width * map_height;
    if (cells <= 0 || cells > MAP_CELL_CAPACITY) return "map size " + std::to_string(cells);
    for (int s = 0; s < BATTLE_UNIT_SLOTS; ++s) {
        const BattleUnit& u = battle_units[s];
        if (u.slot_id == 0) continue;
        const std::string unit = "unit " + std::to_string(s);
        if (u.slot_id != s + 1) return unit + " names slot id " + std::to_string(u.slot_id);
        if (u.cell >= cells) return unit + " stands on cell " + std::to_string(u.cell);
        if (u.cell != u.row * map_width + u.col) return unit + " cell and column, row differ";
        if (layer_of(map_cells[u.cell], u) != s + 1)
            return unit + " is not its cell's occupant (cell " + std::to_string(u.cell) + " ground " +
                   std::to_string(map_cells[u.cell].ground_unit) + " air " +
                   std::to_string(map_cells[u.cell].air_unit) + " class " + std::to_string(u.class_bits) +
                   " flags " + std::to_string(u.flags) + " type " + std::to_string(u.type) + ")";
    }
    for (int32_t i = 0; i < cells; ++i) {
        for (const bool air : {false, true}) {
            const int occupant = air ? map_cells[i].air_unit : map_cells[i].ground_unit;
            if (occupant == 0) continue;
            const std::string cell = "cell " + std::to_string(i);
            if (occupant > BATTLE_UNIT_SLOTS) return cell + " holds slot id " + std::to_string(occupant);
            const BattleUnit& u = battle_units[occupant - 1];
            if (u.slot_id != occupant || u.cell != i) return cell + " holds a unit that is elsewhere";
            if (bool(u.class_bits & CLASS_FLYING) != air) return cell + " holds a unit on the wrong layer";
        }
    }
    return "";
}

void check_tables() {
    const std::string fault = tables_disagree();
    if (fault.empty()) return;
    std::fprintf(stderr, "turn %u: %s\n", battle_turn, fault.c_str());
    ::_exit(EXIT_TABLES);
}

// The next unit to place goes on the first start square whose layer is free; once
// all are placed the start button is pressed.
int32_t deploy() {
    if (selected_unit < 0) {
        battle_start_requested = 1;
        return 0;
    }
    const bool flies = battle_units[selected_unit].class_bits & CLASS_FLYING;
    for (int32_t i = 0; i < map_width * map_height; ++i) {
        const MapCell& c = map_cells[i];
        if ((c.cell_flags & CELL_START_SQUARE) && (flies ? c.air_unit : c.ground_unit) == 0) {
            deploy_place_at(i);
            return 0;
        }
    }
    // More units than squares: the start button would never light.
    std::fprintf(stderr, "no start square left for unit %d\n", int(selected_unit));
    ::_exit(EXIT_NO_SQUARE);
}

void select(int s) {
    selected_unit = battle_selected_unit = s;
    selection_changed = 1;
}

// The best target the unit can fire at from where it stands, -1 none.
int best_target(int s) {
    const BattleUnit& u = battle_units[s];
    if (u.ap < u.ap_attack || u.ap_attack == 0) return -1;
    int best = -1, best_score = 0;
    for (int t = BATTLE_SIDE_SPLIT; t < BATTLE_UNIT_SLOTS; ++t) {
        if (!seen_enemy(t) || !los_can_fire_at(s, t)) continue;
        const int e = ai_attack_estimate(s, t);
        if (e <= 0) continue;
        const int score = ai_attack_score(t, s, e);
        if (score > best_score) best = t, best_score = score;
    }
    return best;
}

// The nearest enemy the player sees; with none seen the nearest on the map, so that
// a battle whose enemies hide is played out too. -1 none.
int nearest_enemy(const BattleUnit& u) {
    int nearest = -1, best = INT32_MAX;
    for (const bool seen : {true, false}) {
        for (int t = BATTLE_SIDE_SPLIT; t < BATTLE_UNIT_SLOTS; ++t) {
            if (!in_use(t) || (seen && !seen_enemy(t))) continue;
            const int32_t d = grid_distance(u, battle_units[t]);
            if (d < best) best = d, nearest = t;
        }
        if (nearest >= 0) break;
    }
    return nearest;
}

// A move toward the nearest enemy; false when none starts. As the AI does, the
// enemy's cell is emptied on the mover's layer for the search (occupied cells
// block a route), and the range the move needs is worked out with it back.
bool close_in(int s) {
    const BattleUnit& u = battle_units[s];
    const int t = nearest_enemy(u);
    if (t < 0 || u.ap == 0) return false;
    select(s);
    const int32_t target = battle_units[t].cell;
    uint8_t& occupant = layer_of(map_cells[target], u);
    const uint8_t kept = occupant;
    occupant = 0;
    const int32_t to = path_find_farthest_on_route(target, s, -1, 1);
    occupant = kept;
    path_clear_range_marks();
    path_compute_range(s);
    return to >= 0 && to != u.cell && (map_cells[to].marks & CELL_IN_RANGE) && action_start_move(s, to) > 0;
}

int32_t orders() {
    if (battle_turn != hands_turn) {
        hands_turn = battle_turn;
        check_tables();
        for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s) hands_actions[s] = 0, hands_done[s] = false;
    }
    for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s) {
        if (hands_done[s] || !in_use(s) || !(battle_units[s].flags & UNIT_MAY_ACT)) continue;
        if (++hands_actions[s] > ACTIONS_PER_UNIT_AND_TURN) {
            hands_done[s] = true;
            continue;
        }
        const int t = best_target(s);
        if (t >= 0) {
            select(s);
            action_start_attack(s, ATTACK_KIND_UNIT, t);
            ++attacks_started;
            go_to_frame_end = 1;
            return 0;
        }
        if (close_in(s)) {
            ++moves_started;
            return 0;
        }
        hands_done[s] = true;
    }
    return KEY_CODE_ENTER; // every unit has done what it can: the turn ends
}

// The war map's keys are the hands' own: the script's Enter presses only close texts.
int32_t hands(int32_t) {
    battle_begun = true;
    if (battle_stage == STAGE_DEPLOYMENT) return deploy();
    if (battle_stage != STAGE_ORDERS || battle_phase == 1) return 0;
    return orders();
}

// The battle's end, or the start of the turn past the limit: the tables checked,
// the state written, the child gone with the result.
void watch(uint32_t) {
    if (!battle_begun) return;
    const bool limit = battle_turn > TURN_LIMIT;
    if (!battle_over && !limit) return;
    check_tables();
    static const char* const RESULTS[] = {"lost", "won", "left", "lost with its key unit",
                                          "to be entered again"};
    const bool named = battle_result >= 0 && battle_result <= BATTLE_RESULT_ENTER_AGAIN;
    std::fprintf(stderr, "seed %u: turn %u, %s; the player's hands started %d moves and %d attacks\n",
                 host_options().seed, battle_turn,
                 !battle_over ? "going on"
                 : named      ? RESULTS[battle_result]
                              : "of no known result",
                 moves_started, attacks_started);
    const int written = save_write_battle(STATE_FILE, selected_unit, view_origin_col, view_origin_row);
    std::fflush(nullptr);
    ::_exit(written != 0 ? EXIT_NOT_WRITTEN : battle_over ? EXIT_RESULT + battle_result : EXIT_TURN_LIMIT);
}

// ---- the runs (in the parent) ----

struct Battle {
    const char* map;
    const char* mission;
    int territory;
    int held; // held too, so that the territory borders a held one; 0 none
};

struct Outcome {
    int code = -1; // EXIT_RESULT + result, EXIT_TURN_LIMIT, or a failure
    std::vector<uint8_t> state;
    std::string errors;
};

// The game directory of a run: a new campaign continued with the territory's
// mission and the territory attacked on the big map with every unit; Enter every
// half second closes the texts on the way (the hands take the war map's keys). The
// movement setting names how moves are shown: "Fast" or "Jump".
struct BattleDir {
    e2e::Game g;
    BattleDir(const Battle& b, const char* movement) {
        if (!g.installed) return;
        std::filesystem::copy_file(e2e::CD + "/DATA/UNITS.FSU", g.dir.file("DATA/UNITS.FSU"),
                                   std::filesystem::copy_options::overwrite_existing);
        e2e::Campaign c = e2e::new_campaign_state();
        if (b.held) c.held(b.held);
        c.mission(b.territory, b.mission);
        g.write_work("BIG_MAP.SAV", c.b);
        // Both sides' moves as the setting shows them: slid cell by cell (Fast) or
        // jumping (Jump, the same steps in far less time).
        const std::string m = movement;
        g.dir.write("TARNVALE.CFG", "OtherSettings {\r\n    SetMovementTypeAlliance(" + m +
                                        ")\r\n    SetMovementTypeOtherSide(" + m + ")\r\n}\r\n");
        tvtest::MenuScript menu(false);
        menu.continue_game().wait(BIG_MAP_AFTER_CONTINUE_MS).attack(b.territory);
        tvtest::Timeline t{menu.text()};
        for (int ms = menu.now(); ms < menu.now() + BATTLE_MS; ms += ENTER_EVERY_MS) t.key(ms, "ENTER");
        t.at(menu.now() + BATTLE_MS, "wait 1");
        g.dir.write("script.txt", t.text);
    }
};

// The battle played in a child over the run's directory.
pid_t start(const BattleDir& run, uint32_t seed) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child != 0) return child;
    if (!std::freopen("/dev/null", "w", stdout)) ::_exit(EXIT_FAILED);
    ::alarm(CHILD_SECONDS); // a battle that never ends ends here
    archive_close_current();
    HostOptions o = tvtest::headless_options(run.g.dir.path(), e2e::CD);
    o.seed = seed;
    o.script = run.g.dir.file("script.txt");
    host_stop();
    std::string error;
    if (!host_start(o, error)) ::_exit(EXIT_FAILED);
    player_hands = hands;
    const int watcher = host_timer_register(watch);
    host_timer_set_frequency(watcher, 600);
    host_timer_start(watcher);
    game_main({});
    std::fprintf(stderr, "the program ended in stage %d of turn %u, the battle %s\n", int(battle_stage),
                 battle_turn, battle_begun ? "begun" : "never begun");
    ::_exit(EXIT_FAILED); // the battle never ended nor reached its limit
}

Outcome finish(const BattleDir& run, pid_t child) {
    Outcome out;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return out;
    out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    run.g.read_work(STATE_FILE, out.state, 1 << 20);
    if (run.g.dir.exists("TARNVALE.ERR")) out.errors = run.g.dir.read("TARNVALE.ERR");
    return out;
}

void PrintTo(const Battle& b, std::ostream* os) {
    *os << b.map << " with " << b.mission;
}

const Battle BATTLES[] = {{"ASHFORD", "M02_01", 2, 0},  {"MILLROAD", "M02_02", 3, 0},
                          {"SIGNAL", "M02_03", 4, 2},   {"HARROW", "M02_04", 5, 2},
                          {"REEDMERE", "M02_05", 6, 3}, {"GREYKEEP", "M02_08", 9, 7}};

// Each soaked mission plays on its map, and every map a bundled mission names is soaked.
TEST(SoakList, HoldsEveryBundledMapWithOneOfItsMissions) {
    std::set<std::string> named, soaked;
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(TV_SOURCE_DIR) + "/datakit/content/fs/COMMON"))
        if (e.path().extension() == ".DEF") {
            const std::string map = tvtest::read_mission_source(e.path().stem().string()).map;
            if (!map.empty()) named.insert(map);
        }
    for (const Battle& b : BATTLES) {
        EXPECT_EQ(tvtest::read_mission_source(b.mission).map, b.map) << b.mission;
        soaked.insert(b.map);
    }
    EXPECT_EQ(soaked, named);
}

class Soak : public ::testing::TestWithParam<Battle> {};

TEST_P(Soak, TwoRunsOfEachSeedEndAlikeWithinTheTurnLimit) {
    REQUIRE_BUNDLED_DATA();
    ASSERT_EQ(e2e::new_campaign_state().b[e2e::AT_LEVEL], 2) << "a new campaign's state";
    for (uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The two runs of a seed at once, each in its own directory.
        const char* movement = seed == 1 ? "Fast" : "Jump";
        const BattleDir run_a(GetParam(), movement), run_b(GetParam(), movement);
        ASSERT_TRUE(run_a.g.installed && run_b.g.installed);
        const pid_t child_a = start(run_a, seed), child_b = start(run_b, seed);
        const Outcome a = finish(run_a, child_a), b = finish(run_b, child_b);
        EXPECT_TRUE(a.code == EXIT_TURN_LIMIT || a.code == EXIT_RESULT + BATTLE_RESULT_LOST ||
                    a.code == EXIT_RESULT + BATTLE_RESULT_WON)
            << "exit " << a.code;
        EXPECT_FALSE(a.state.empty()) << "the state was written";
        EXPECT_EQ(a.code, b.code);
        EXPECT_TRUE(a.state == b.state) << "the two runs ended in different states";
        for (const Outcome* o : {&a, &b}) EXPECT_EQ(o->errors, "") << "nothing is logged";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBundledMap, Soak, ::testing::ValuesIn(BATTLES),
                         [](const ::testing::TestParamInfo<Battle>& i) { return std::string(i.param.map); });

} // namespace

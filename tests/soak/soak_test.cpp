// Long battles on every bundled map with its mission: the computer plays the other
// side, and the player's side is played by hands of the AI's own measures at the
// war map (the best target in reach by ai_attack_score, else a move toward the
// nearest enemy it sees), through the actions a click starts. Reaction fire and
// flight are the AI's on both sides. Each battle runs in a child process over the
// bundled game until it ends or its 30 turns are over; it must end without a
// sanitizer finding or an AI cap, and two runs of one seed must end alike: the
// same result and the same battle state as save_write_battle writes it.
#include "ai/measures.h"
#include "battle/loop/deployment.h"
#include "battle/loop/loop_state.h"
#include "battle/loop/panel_buttons.h"
#include "battle/loop/player_loop.h"
#include "battle/loop/actions.h"
#include "battle/movement.h"
#include "battle/sight.h"
#include "battle/state/bar_link.h"
#include "battle/state/battle_state.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "gamedata/flow/flow.h"
#include "gamedata/saves/saves.h"
#include "host/host.h"
#include "host/timer.h"
#include "platform/archive.h"
#include "tests/support/game_run.h"
#include "tests/support/menu_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uint32_t TURN_LIMIT = 30;
constexpr int ACTIONS_PER_UNIT_AND_TURN = 12; // more would be a unit that never settles
constexpr int EXIT_TURN_LIMIT = 90, EXIT_NO_SQUARE = 91, EXIT_RESULT = 100, EXIT_FAILED = 200;
const char STATE_FILE[] = "SOAK.BTL";
constexpr int BATTLE_MS = 3600000;

// ---- the player's hands (in the child) ----

uint32_t hands_turn = UINT32_MAX;
int hands_actions[BATTLE_SIDE_SPLIT];
bool hands_done[BATTLE_SIDE_SPLIT];
bool battle_begun = false;

bool in_use(int s) {
    return battle_units[s].slot_id != 0 && battle_units[s].cell < MAP_CELL_CAPACITY;
}
bool seen_enemy(int t) {
    return in_use(t) && (battle_units[t].flags & UNIT_VISIBLE);
}
int32_t grid_distance(const BattleUnit& a, const BattleUnit& b) {
    return std::abs(int(a.col) - int(b.col)) + std::abs(int(a.row) - int(b.row)) / 2;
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

// A move toward the nearest enemy the player sees; false when none starts.
bool close_in(int s) {
    const BattleUnit& u = battle_units[s];
    int nearest = -1, best = INT32_MAX;
    for (int t = BATTLE_SIDE_SPLIT; t < BATTLE_UNIT_SLOTS; ++t) {
        if (!seen_enemy(t)) continue;
        const int32_t d = grid_distance(u, battle_units[t]);
        if (d < best) best = d, nearest = t;
    }
    if (nearest < 0) return false;
    select(s);
    path_compute_range(s);
    const int32_t to = path_find_farthest_on_route(battle_units[nearest].cell, s, s, 1);
    return to >= 0 && to != u.cell && action_start_move(s, to) > 0;
}

int32_t orders(int32_t key) {
    if (battle_turn != hands_turn) {
        hands_turn = battle_turn;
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
            go_to_frame_end = 1;
            return 0;
        }
        if (close_in(s)) return 0;
        hands_done[s] = true;
    }
    (void)key;
    return KEY_CODE_ENTER; // every unit has done what it can: the turn ends
}

int32_t hands(int32_t key) {
    battle_begun = true;
    if (battle_stage == STAGE_DEPLOYMENT) return deploy();
    if (battle_stage != STAGE_ORDERS || battle_phase == 1) return 0;
    return orders(key);
}

// The battle's end, or the start of its last turn: the state written, the child
// gone with the result.
void watch(uint32_t) {
    if (!battle_begun) return;
    const bool limit = battle_turn > TURN_LIMIT;
    if (!battle_over && !limit) return;
    const int written = save_write_battle(STATE_FILE, selected_unit, view_origin_col, view_origin_row);
    std::fflush(nullptr);
    ::_exit(written != 0            ? EXIT_FAILED
            : limit && !battle_over ? EXIT_TURN_LIMIT
                                    : EXIT_RESULT + battle_result);
}

// ---- the runs (in the parent) ----

struct Outcome {
    int code = -1; // EXIT_RESULT + result, EXIT_TURN_LIMIT, or a failure
    std::vector<uint8_t> state;
    std::string errors;
};

// A new campaign to the war map of the territory, the hands deploying and playing.
Outcome play(int territory, uint32_t seed) {
    e2e::Game g;
    Outcome out;
    if (!g.installed) return out;
    std::filesystem::copy_file(e2e::CD + "/DATA/UNITS.FSU", g.dir.file("DATA/UNITS.FSU"),
                               std::filesystem::copy_options::overwrite_existing);
    tvtest::MenuScript menu(true);
    menu.new_game(1);
    const int chosen = menu.now() - tvtest::MENU_SETTLE_MS;
    std::string script = menu.text();
    for (int at : {chosen + 2500, chosen + 5000}) // the campaign's movie and talking head
        script +=
            "at " + std::to_string(at) + "\nkey down ESC\nat " + std::to_string(at + 50) + "\nkey up ESC\n";
    script += "at " + std::to_string(chosen + 15000) + "\nkey down ENTER\nat " +
              std::to_string(chosen + 15050) + "\nkey up ENTER\n"; // the start text
    // The script's end asks the program to end: an hour of play is more than 30 turns take.
    script += "at " + std::to_string(chosen + BATTLE_MS) + "\n";
    g.dir.write("script.txt", script);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) ::_exit(EXIT_FAILED);
        ::setenv("TARNVALE_SCREENS", ("2:" + std::to_string(territory) + ",1:0").c_str(), 1);
        archive_close_current();
        HostOptions o = tvtest::headless_options(g.dir.path(), e2e::CD);
        o.seed = seed;
        o.script = g.dir.file("script.txt");
        host_stop();
        std::string error;
        if (!host_start(o, error)) ::_exit(EXIT_FAILED);
        player_hands = hands;
        const int watcher = host_timer_register(watch);
        host_timer_set_frequency(watcher, 600);
        host_timer_start(watcher);
        game_main({});
        ::_exit(EXIT_FAILED); // the battle never ended nor reached its limit
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return out;
    out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    g.read_work(STATE_FILE, out.state, 1 << 20);
    if (g.dir.exists("TARNVALE.ERR")) out.errors = g.dir.read("TARNVALE.ERR");
    return out;
}

struct Battle {
    const char* map;
    int territory;
};

class Soak : public ::testing::TestWithParam<Battle> {};

TEST_P(Soak, TwoRunsOfEachSeedEndAlikeWithinTheTurnLimit) {
    REQUIRE_BUNDLED_DATA();
    for (uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Outcome a = play(GetParam().territory, seed), b = play(GetParam().territory, seed);
        EXPECT_TRUE(a.code == EXIT_TURN_LIMIT || (a.code >= EXIT_RESULT && a.code <= EXIT_RESULT + 3))
            << "exit " << a.code << "\n"
            << a.errors;
        EXPECT_FALSE(a.state.empty()) << "the state was written";
        EXPECT_EQ(a.code, b.code);
        EXPECT_TRUE(a.state == b.state) << "the two runs ended in different states";
        for (const Outcome* o : {&a, &b})
            EXPECT_EQ(o->errors.find("decided nothing"), std::string::npos) << o->errors;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBundledMap, Soak,
                         ::testing::Values(Battle{"ASHFORD", 2}, Battle{"MILLROAD", 3}, Battle{"SIGNAL", 4},
                                           Battle{"HARROW", 5}, Battle{"REEDMERE", 6}, Battle{"GREYKEEP", 9}),
                         [](const ::testing::TestParamInfo<Battle>& i) { return std::string(i.param.map); });

} // namespace

// The bundled level 2 played turn by turn from a new game at a fixed seed: the
// actions before each end of turn, then what the end of turn's calls made of the
// campaign. Two runs of the script agree.
#include "campaign/economy.h"
#include "campaign/end_turn.h"
#include "campaign/screens.h"
#include "campaign/services.h"
#include "campaign/state/records.h"
#include "gamedata/config.h"
#include "gamedata/loaders.h"
#include "gamedata/scripts/level.h"
#include "gamedata/scripts/mission.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/archive.h"
#include "platform/rng.h"
#include "tests/support/game_dir.h"
#include "tests/support/require.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t SEED = 20261219;

// What one end of turn asked of the world outside the records.
struct Outside {
    std::vector<std::string> texts;
    std::vector<int> attacked; // the territories whose attack mission was prepared
};
Outside* outside = nullptr;

void record_text(char* text, const uint8_t*, const uint8_t*) {
    outside->texts.push_back(text);
}
void no_sample() {}
// The status box recomputes the coming turn's research points.
void status_box() {
    campaign_compute_research_points(nullptr, nullptr);
}
void no_wait() {}
void record_attack(int t, const uint16_t*, int) {
    outside->attacked.push_back(t);
}

enum Answer { NO_ATTACK, GIVE_UP, DEFEND_AND_WIN };

// The actions before an end of turn.
struct Actions {
    int16_t research = -2;   // the item chosen; -2 leaves the choice
    int32_t allocation = -1; // the points asked for per turn; -1 leaves it
    int win_mission = -1;    // a territory whose mission is won before the turn ends
    int repair = -1;         // an army slot sent to repair (kind 1, one turn)
    Answer answer = NO_ATTACK;
};

// What the turn's end left.
struct State {
    std::vector<int> results; // of every call of the turn
    int32_t money, points, progress, turn;
    uint32_t held;      // bit t: territory t held
    uint64_t done;      // bit n: level event n done
    int32_t countdown0; // events 1, 2 and 5's countdowns
    int32_t countdown1, countdown5;
    int offers;        // open officer offers
    uint32_t busy;     // bit i: army slot i busy
    int32_t strength2; // army slot 2's members
    int granted;       // units granted by events
    int32_t time4;     // territory 4's time limit
    std::vector<std::string> texts;
    uint32_t rng;
};

class CampaignRun {
  public:
    tvtest::TempDir dir;
    Outside seen;

    bool start() {
        for (const char* a : {"COMMON", "TEXTS"}) {
            std::string fs = std::string(TV_BINARY_DIR) + "/cd/DATA/" + a + ".FS";
            if (!std::filesystem::exists(fs)) return false;
            std::filesystem::create_directories(dir.file("DATA"));
            std::filesystem::copy_file(fs, dir.file(std::string("DATA/") + a + ".FS"));
        }
        tvtest::start_headless(dir.path());
        archive_close_current();
        tvtest::GameDir::clear_tables();
        outside = &seen;
        end_turn_services = {record_text, no_sample, status_box, no_wait, record_attack};
        load_unit_types();
        save_create_directories();
        config_init();
        startup_run_loaders();
        rng_set_state(SEED);
        // A new game, as the program's flow begins one.
        def_load_research();
        def_load_upgrades();
        def_load_upgrade_groups();
        research_prereqs_loaded = 0;
        campaign_reset_records();
        end_turn_in_progress = 0;
        end_turn_result = 0;
        enemy_attack = {};
        on_big_map = 1;
        if (level_load(2, &campaign_level) < 0) return false;
        level_start_new_game(&campaign_level);
        strategic_pass();
        return true;
    }
    ~CampaignRun() {
        end_turn_services = END_TURN_REAL_SERVICES;
        outside = nullptr;
        end_turn_in_progress = 0;
        archive_close_current();
        host_stop();
    }

    // Before every stay on the strategic screens: what the flow brings up to date,
    // then what the dispatcher does at its start.
    void strategic_pass() {
        campaign_update_visibility(&campaign_level);
        mark_army_unit_types();
        research_update_availability();
        status_box();
        campaign_catch_up_event_units();
    }

    // The flow's result of a won mission: its rewards and follow-up, the territory held.
    void win_mission(int t) {
        MissionRecord m;
        campaign_load_territory_mission(t, &m);
        Territory& ter = campaign_level.territories[t];
        campaign_level.last_win_turn = campaign_level.turn;
        for (int i = 0; i < std::min<int>(m.ok_event_count, MISSION_EVENT_LIST_MAX); ++i)
            if (m.ok_events[i] >= 0 && m.ok_events[i] < LEVEL_EVENT_COUNT)
                level_events[m.ok_events[i]].flags |= EVENT_ARMED;
        player_state.prestige += m.ok_prestige;
        player_state.money += m.ok_money;
        ter.time = -1;
        if (strcasecmp(m.ok_mission, "none") != 0) {
            std::memcpy(ter.mission, m.ok_mission, sizeof ter.mission);
            level_reread_territory_mission(t);
        } else {
            ter.flags |= TERRITORY_HELD;
        }
        player_state.flags |= PLAYER_MISSION_STARTED;
        strategic_pass();
    }

    State end_turn(const Actions& a) {
        seen = Outside{};
        if (a.research != -2) player_state.research_chosen = a.research;
        if (a.allocation >= 0) {
            player_state.research_allocation = uint16_t(a.allocation);
            status_box();
        }
        if (a.repair >= 0) {
            ArmyUnit& u = army_units[a.repair];
            u.flags |= ARMY_IN_REPAIR;
            u.job_option = 1;
            u.after_battle = 2;
        }
        if (a.win_mission >= 0) win_mission(a.win_mission);
        State s{};
        int32_t r = campaign_end_turn();
        s.results.push_back(r);
        while (r != END_TURN_COMPLETED && s.results.size() < 8) {
            if (r == END_TURN_ATTACK) {
                // The big map's defence: given up, or defended in a battle that is won.
                int t = enemy_attack.territory;
                end_turn_result = 0;
                if (a.answer == DEFEND_AND_WIN) {
                    win_mission(t);
                } else {
                    campaign_level.territories[t].flags &= uint8_t(~TERRITORY_HELD);
                    campaign_level.territories[t].time = -1;
                }
            }
            r = campaign_end_turn();
            s.results.push_back(r);
        }
        s.money = player_state.money;
        s.points = player_state.research_points;
        s.progress = player_state.research_progress;
        s.turn = campaign_level.turn;
        for (int t = 0; t < TERRITORY_COUNT; ++t)
            if (campaign_level.territories[t].flags & TERRITORY_HELD) s.held |= 1u << t;
        for (int n = 0; n < LEVEL_EVENT_COUNT; ++n)
            if (level_events[n].flags & EVENT_DONE) s.done |= uint64_t(1) << n;
        s.countdown0 = level_events[1].countdown;
        s.countdown1 = level_events[2].countdown;
        s.countdown5 = level_events[5].countdown;
        for (const OfficerOffer& o : officer_offers) s.offers += o.turns_left > 0;
        for (int i = 0; i < ARMY_UNIT_COUNT; ++i)
            if (army_units[i].flags & ARMY_BUSY_MASK) s.busy |= 1u << i;
        s.strength2 = army_units[2].strength;
        s.granted = campaign_count_event_units();
        s.time4 = campaign_level.territories[4].time;
        for (const std::string& t : seen.texts) s.texts.push_back(t);
        s.rng = rng_get_state();
        strategic_pass();
        return s;
    }
};

std::string show(const State& s) {
    std::string r = "{{";
    for (size_t i = 0; i < s.results.size(); ++i) r += (i ? ", " : "") + std::to_string(s.results[i]);
    char b[400];
    std::snprintf(b, sizeof b, "}, %d, %d, %d, %d, 0x%x, 0x%llx, %d, %d, %d, %d, 0x%x, %d, %d, %d, {",
                  int(s.money), int(s.points), int(s.progress), int(s.turn), s.held,
                  (unsigned long long)s.done, int(s.countdown0), int(s.countdown1), int(s.countdown5),
                  s.offers, s.busy, int(s.strength2), s.granted, int(s.time4));
    r += b;
    for (size_t i = 0; i < s.texts.size(); ++i) {
        std::string t = s.texts[i];
        std::string e;
        for (char c : t) {
            if (c == '\r')
                e += "\\r";
            else if (c == '\n')
                e += "\\n";
            else if (c == 1)
                e += "\\x01";
            else if (c == '"')
                e += "\\\"";
            else
                e += c;
        }
        r += (i ? ", \"" : "\"") + e + "\"";
    }
    std::snprintf(b, sizeof b, "}, 0x%08x}", s.rng);
    return r + b;
}

struct Row {
    Actions before;
    State want;
};

Actions choose_research(int16_t item, int32_t allocation) {
    Actions a;
    a.research = item;
    a.allocation = allocation;
    return a;
}
Actions win(int t) {
    Actions a;
    a.win_mission = t;
    return a;
}
Actions answer(Answer x) {
    Actions a;
    a.answer = x;
    return a;
}
Actions repair(int slot) {
    Actions a;
    a.repair = slot;
    return a;
}

const char* const OFFER = "An officer offers his service.\r\nHe waits in the hierarchy for a few turns.";

// A new game of level 2 holds territory 1 (production 20 with 300 in reserve);
// territories 2 and 3 border it. Level grace 4 and step 10 come from territory 3
// (M02_02's FrequencyOfRandomAttacks(10,4)). Event 0 is armed by its AbsTime(3);
// event 5 waits for item 1, which the army's Kestrel tanks make researched at once,
// so it is armed at the first end with its Time(4). Territory 4's AbsTime(10) runs
// from the start.
// Columns: the calls' results; money, research points, progress, turn; held
// territories, done events, the countdowns of events 1, 2 and 5; open offers, busy
// army slots, slot 2's members, event units, territory 4's time; the texts; the
// generator's state.
const Row ROWS[] = {
    // Research item 9 (cost 25) with 6 points a turn (S / 3 = 6): progress 6, income
    // 20 - 18 = 2. No attack: d 0 is not above the grace. Offers: a draw of 20 or more.
    {choose_research(9, 6), {{100}, 102, 6, 6, 1, 0x2, 0x0, 1, 2, 3, 0, 0x0, 8, 0, 9, {}, 0xfd6ea74f}},
    {{}, {{100}, 104, 6, 12, 2, 0x2, 0x0, 1, 2, 2, 0, 0x0, 8, 0, 8, {}, 0xeadbb1b8}},
    // M02_01 won before the end: 300 money, territory 2 held, its EndOKEvent(1) armed
    // with Time(1).
    {win(2), {{100}, 406, 6, 18, 3, 0x6, 0x0, 0, 2, 1, 0, 0x0, 8, 0, 7, {}, 0x8ecdf0a1}},
    // Event 1 falls due: its Army attacks (1). The defence is won (last attack turn 3),
    // and on the way back the strategic screens grant event 0's unit, fallen due in
    // the same end, without its text. The turn goes on: an offer (cooldown 6).
    {answer(DEFEND_AND_WIN),
     {{1, 100}, 408, 6, 24, 4, 0x6, 0x3, -1, 2, 0, 1, 0x0, 8, 1, 6, {OFFER}, 0xeacdfeae}},
    // Event 5's unit is due (2), then granted (3) with its text; the research ends:
    // 24 + 6 = 30 pays 3 x (30 - 25) = 15 and 2 income.
    {{},
     {{2, 3, 100},
      425,
      6,
      0,
      5,
      0x6,
      0x23,
      -1,
      2,
      -1,
      1,
      0x0,
      8,
      2,
      5,
      {"The new tank works have sent a relief detachment.\r\n",
       "~Research is complete:\r\n~\x01|Marcher Sappers\r\n~The spare research points\r\n~bring 15 gold."},
      0x87e6b897}},
    // No draws: d up to 4 is not above the grace, and the offer cooldown counts down.
    {{}, {{100}, 427, 6, 0, 6, 0x6, 0x23, -1, 2, -1, 1, 0x0, 8, 2, 4, {}, 0x87e6b897}},
    // Slot 2 (8 of 10 members) sent to repair for two turns.
    {repair(2), {{100}, 429, 6, 0, 7, 0x6, 0x23, -1, 2, -1, 1, 0x4, 8, 2, 3, {}, 0x87e6b897}},
    {{}, {{100}, 431, 6, 0, 8, 0x6, 0x23, -1, 2, -1, 1, 0x0, 10, 2, 2, {}, 0x87e6b897}},
    // d 5: the chance (5 - 4 - 1) x 10 is 0, but drawn.
    {answer(GIVE_UP), {{100}, 433, 6, 0, 9, 0x6, 0x23, -1, 2, -1, 1, 0x0, 10, 2, 1, {}, 0xb15c6700}},
    // Territory 4's time runs out: M02_03 is lost by default (no follow-up, time -1).
    {answer(GIVE_UP), {{100}, 435, 6, 0, 10, 0x6, 0x23, -1, 2, -1, 1, 0x0, 10, 2, -1, {}, 0x95a949e9}},
    // The offer of the fourth end runs out (6 + 1 turns).
    {answer(GIVE_UP),
     {{100},
      437,
      6,
      0,
      11,
      0x6,
      0x23,
      -1,
      2,
      -1,
      0,
      0x0,
      10,
      2,
      -1,
      {"Officer Aldric Venn withdrew his offer of service."},
      0x0a51ad3b}},
    {answer(GIVE_UP), {{100}, 439, 6, 0, 12, 0x6, 0x23, -1, 2, -1, 0, 0x0, 10, 2, -1, {}, 0x4031e28d}},
    {answer(GIVE_UP), {{100}, 441, 6, 0, 13, 0x6, 0x23, -1, 2, -1, 0, 0x0, 10, 2, -1, {}, 0x639be9df}},
    // d 10: a random attack (chance 50) on territory 2, given up.
    {answer(GIVE_UP), {{1, 100}, 443, 6, 0, 14, 0x2, 0x23, -1, 2, -1, 0, 0x0, 10, 2, -1, {}, 0xf5ad46d8}},
};

TEST(CampaignRun, ANewGameOfLevel2PlaysTurnByTurnAsPinned) {
    std::vector<std::string> first;
    for (int run = 0; run < 2; ++run) {
        CampaignRun c;
        TV_REQUIRE(c.start(), "the bundled data");
        std::vector<std::string> shown;
        for (size_t i = 0; i < std::size(ROWS); ++i) {
            std::string got = show(c.end_turn(ROWS[i].before));
            EXPECT_EQ(got, show(ROWS[i].want)) << "end of turn " << i + 1;
            shown.push_back(got);
        }
        EXPECT_EQ(c.dir.read("TARNVALE.ERR"), "");
        if (run == 0) first = shown;
        EXPECT_EQ(shown, first) << "the second run";
        if (std::getenv("TV_DUMP_CAMPAIGN"))
            for (const std::string& s : shown) std::printf("%s\n", s.c_str());
    }
}

} // namespace

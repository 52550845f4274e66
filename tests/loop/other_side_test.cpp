/*
 * Plays runs of the other side on a small flat map with a scripted AI and checks the battle's
 * global state afterwards. A test places units, queues answers in the static script and calls
 * play, which begins the run, repeats other_side_frame until it returns 0 and then ends the run.
 * Some tests drive the frames themselves, to look at the state between them. The hooks are lambdas
 * without captures, so whatever they read or record is static or global. The world's constructor
 * resets the shared state and empties the script, so it has to be built before units are placed,
 * globals set or answers queued.
 */
#include "battle/loop/other_side.h"

#include "ai/state/records.h"
#include "ai/work.h"
#include "battle/attack.h"
#include "battle/loop/actions.h"
#include "battle/loop/frame_end.h"
#include "battle/loop/loop_state.h"
#include "battle/move_step.h"
#include "battle/reaction_fire.h"
#include "battle/state/ai_entries.h"
#include "battle/state/bar_link.h"
#include "battle/state/map_file.h"
#include "battle/state/view_geometry.h"
#include "gamedata/scripts/mission.h"
#include "gamedata/scripts/script_media.h"
#include "battle/view_centre.h"
#include "platform/buffers.h"
#include "platform/picture.h"
#include "platform/tick.h"
#include "tests/support/battle_fixture.h"
#include "tests/support/game_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// One answer of the scripted AI with the action buffer it fills.
struct Scripted {
    // The code that next returns. The other members default to 0, so {AI_UNDECIDED} alone is a
    // full entry.
    int32_t answer;
    // Go to bytes 0 and 1 of the action buffer; the cell fills bytes 2 to 5.
    uint8_t unit = 0, target = 0;
    uint32_t cell = 0;
};

// A 20 x 40 flat map that the player sees nowhere, the AI's answers scripted (then
// 1 for ever) and its other calls recorded, every countdown run out before each
// frame. Type 1 walks with 12 AP, 2 AP a step and 4 an attack.
struct OtherSideWorld {
    // Members are initialised in the order of their declaration, so the game directory is filled
    // and started before the battle fixture is built. The started flag exists to run start()
    // between the two; moving it or f up would break that order.
    tvtest::GameDir game;
    bool started;
    BattleFixture f;
    OtherSideRun run;
    static inline std::deque<Scripted> script;
    // Counts the group steps and the reaction shooter picks together, including the ask that finds
    // the script empty. A script of one answer thus ends with 2 asks if the run goes on after it.
    static inline int asks = 0;
    static inline std::vector<std::string> ai;
    // at() multiplies by WIDTH: at(5, 14) is 14 * 20 + 5 = 285, and at(5, 36) is 725, still one of
    // the 800 cells.
    enum { WIDTH = 20, HEIGHT = 40 };
    // A cell of the map, known before the map is laid out.
    static constexpr uint32_t at(int col, int row) { return uint32_t(row * WIDTH + col); }

    explicit OtherSideWorld(std::map<std::string, std::string> common = {}) : started(start(game, common)) {
        view_geometry_compute(&view_geometry, 640, 480, WORK_BUFFER_SIZE);
        loop_state_reset();
        // A slot left over from an earlier test would go on being animated in this one.
        for (AnimationSlot& a : anim_slots) a.frame = SLOT_FREE;
        battle_phase = 0;
        reaction_fire_count = 0;
        map_reinforcement_cell_count = 0;
        battle_reset_reinforcements();
        player_spotted = 0;
        attack_phase = ATTACK_NONE;
        move_anim_state = MOVE_DONE;
        morph_state = morph_keep_picture = 0;
        ability_requested = 0;
        ai_list_clear();
        script.clear();
        ai.clear();
        asks = 0;
        f.type(1);
        // The defaults have to go in before the hooks below, as the assignment replaces the whole
        // table.
        battle_ai = battle_ai_defaults();
        battle_ai.ai_run_group_step = [](uint8_t* buffer, int32_t* group) -> int32_t {
            // Logged before next() raises the counter, so one line appears for the whole run
            // however often the AI is asked.
            if (asks == 0) ai.push_back("first step, group " + std::to_string(*group));
            return next(buffer);
        };
        // Takes its answers from the same script as the group step; the log tells a test which of
        // the two was asked.
        battle_ai.ai_pick_reaction_shooter = [](uint8_t* buffer, int32_t mover) -> int32_t {
            ai.push_back("pick against " + std::to_string(mover));
            return next(buffer);
        };
        battle_ai.ai_form_groups = [](int32_t side) { ai.push_back("groups " + std::to_string(side)); };
        battle_ai.ai_update_player_groups = [](int32_t flag) {
            ai.push_back("players " + std::to_string(flag));
        };
        battle_ai.ai_plan_enemy_turn = [] { ai.push_back("plan"); };
        battle_ai.ai_start_reaction_fire = [] { ai.push_back("reaction fire"); };
        battle_ai.ai_build_threat_masks = [] { ai.push_back("threats"); };
    }
    // The hook table and the lost flags outlive the world. A flag left at 1 would end the battle
    // in a later run before its AI is asked.
    ~OtherSideWorld() {
        battle_ai = battle_ai_defaults();
        key_unit_lost = 0;
        protected_unit_lost = 0;
    }

    // The files have to be handed over before start(). The result is a constant that merely lets
    // the call stand in the constructor's initialiser list.
    static bool start(tvtest::GameDir& g, const std::map<std::string, std::string>& common) {
        g.common = common;
        g.start();
        return true;
    }
    static int32_t next(uint8_t* buffer) {
        ++asks;
        if (script.empty()) return AI_FINISHED;
        // Copied, not referenced: pop_front destroys the entry while its fields are still needed.
        const Scripted s = script.front();
        script.pop_front();
        buffer[0] = s.unit;
        buffer[1] = s.target;
        // Byte 2 of the buffer need not be aligned for a 32-bit value, so the cell is copied
        // bytewise.
        std::memcpy(buffer + 2, &s.cell, 4);
        return s.answer;
    }
    static void countdowns_run_out() {
        for (int i = 0; i < SLOW_COUNTDOWNS; ++i) slow_countdowns[i] = 0;
    }
    void begin() {
        countdowns_run_out();
        other_side_begin_run(&run);
    }
    // One frame whose running actions wait (their step countdown not yet out).
    int32_t frame_holding_actions() {
        countdowns_run_out();
        // Has to follow the reset, which would put this countdown back to 0 and let the action
        // take its step.
        slow_countdowns[1] = 1;
        return other_side_frame(&run);
    }
    // The run to its end; the frames it took.
    int play(int limit = 2000) {
        begin();
        int frames = 0;
        // The limit turns a run that never finishes into a failed check instead of a hang. The
        // frame that answers 0 is counted too, and the run is ended in either case.
        while (frames < limit) {
            countdowns_run_out();
            ++frames;
            if (!other_side_frame(&run)) break;
        }
        other_side_end_run();
        return frames;
    }
};

} // namespace

// Each row gets a fresh world and exactly one frame with its actions held, so the checks see what
// an answer has set up before any of it plays on. The row's set function changes the unit after it
// is placed, and check reads the unit and the globals after the frame.
TEST(OtherSide, EachAnswerStartsItsActionOrIsRefused) {
    struct Case {
        const char* what;
        std::vector<Scripted> script;
        std::function<void(BattleUnit&)> set;
        std::function<void(const BattleUnit&)> check;
    } cases[] = {
        {"0 asks again at once, then an attack",
         {{AI_UNDECIDED}, {AI_ATTACK, 50, 0}},
         nullptr,
         [](const BattleUnit&) {
             // Both asks fall into the one frame: an undecided AI does not cost a frame of
             // waiting.
             EXPECT_EQ(OtherSideWorld::asks, 2);
             EXPECT_EQ(attack_phase, uint32_t{ATTACK_SET_UP});
             EXPECT_EQ(attack_target, 0);
             EXPECT_EQ(acting_unit, 50);
             EXPECT_TRUE(busy);
         }},
        {"an attack with fewer AP than it costs",
         {{AI_ATTACK, 50, 0}},
         [](BattleUnit& u) { u.ap_penalty = 9; }, // 12 - 9 = 3 AP, the attack costs 4
         [](const BattleUnit& u) {
             // The refused unit loses the 3 AP it still had, so it cannot be picked for the same
             // attack again and again.
             EXPECT_EQ(u.ap, 0);
             EXPECT_EQ(attack_phase, uint32_t{ATTACK_NONE});
             EXPECT_FALSE(busy);
         }},
        {"a move to a cell in reach",
         {{AI_MOVE, 50, 0, OtherSideWorld::at(5, 14)}},
         nullptr,
         [](const BattleUnit&) {
             EXPECT_TRUE(busy);
             EXPECT_EQ(acting_unit, 50);
             // A step south spans two rows, so the path from row 10 runs over 12 to 14.
             EXPECT_EQ(path_steps, 2) << "two steps south";
             EXPECT_EQ(move_anim_state, uint32_t{MOVE_START});
             EXPECT_EQ(ai_action_count, 1);
         }},
        {"a move without a path",
         {{AI_MOVE, 50, 0, OtherSideWorld::at(5, 36)}},
         nullptr,
         [](const BattleUnit&) {
             // Row 36 lies 13 steps south; at 3 AP a step that is 39 AP against the unit's 12.
             EXPECT_FALSE(busy);
             EXPECT_EQ(ai_action_count, 0) << "the mover left the AI's list";
         }},
        {"a move to a cell past the map",
         {{AI_MOVE, 50, 0, 0xFFFFFFF0u}},
         nullptr,
         [](const BattleUnit&) {
             // The number is far above the 800 cells and would be -16 as a signed value, so it has
             // to be refused before it is used as an index into the map.
             EXPECT_FALSE(busy);
             EXPECT_EQ(ai_action_count, 0);
         }},
        {"a heal",
         {{AI_HEAL, 50}},
         nullptr,
         [](const BattleUnit& u) {
             EXPECT_TRUE(u.flags & UNIT_HEALING);
             // Healing uses up all 12 AP, so the unit is finished for this turn.
             EXPECT_EQ(u.ap, 0);
         }},
        {"an ability with a morph that keeps its picture",
         {{AI_ABILITY, 50}},
         [](BattleUnit& u) {
             unit_types[1].morph_frames = 4;
             // This ability, together with morph frames, is what sets this row apart from the
             // next: the picture is kept and the facing goes to 0 instead of to the even number
             // below 5.
             unit_types[1].ability = 13;
             u.facing = 5;
         },
         [](const BattleUnit& u) {
             EXPECT_TRUE(busy);
             EXPECT_EQ(morph_state, 1);
             EXPECT_EQ(morph_keep_picture, 1);
             EXPECT_EQ(u.facing, 0);
             EXPECT_FALSE(ability_requested) << "the ability waits for the morph";
         }},
        {"an ability with a morph",
         {{AI_ABILITY, 50}},
         [](BattleUnit& u) {
             unit_types[1].morph_frames = 4;
             u.facing = 5;
         },
         [](const BattleUnit& u) {
             EXPECT_EQ(morph_state, 1);
             EXPECT_EQ(morph_keep_picture, 0);
             EXPECT_EQ(u.facing, 4) << "made even";
         }},
        {"an action for a unit of the player's side",
         {{AI_HEAL, 0}},
         nullptr,
         [](const BattleUnit&) {
             // The AI's buffer names the unit freely, so the side has to be checked before the
             // answer is carried out.
             EXPECT_FALSE(battle_units[0].flags & UNIT_HEALING);
             EXPECT_FALSE(busy);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OtherSideWorld w;
        BattleUnit& u = w.f.unit(50, 1, 5, 10);
        w.f.unit(0, 1, 12, 12);
        // Puts the unit on the AI's list by hand, so a row can tell a mover that stays listed
        // (count 1) from one that was struck off (count 0).
        ai_list_put_back(50);
        if (c.set) c.set(u);
        // Filled after the world is built, since its constructor clears the script.
        OtherSideWorld::script.assign(c.script.begin(), c.script.end());
        w.begin();
        EXPECT_EQ(w.frame_holding_actions(), 1);
        c.check(u);
    }
}

// Follows a move from the answer to its last cell: position, map entry, points and flags must
// agree once the run is over.
TEST(OtherSide, AMoveWalksItsPathAndPaysForIt) {
    OtherSideWorld w;
    BattleUnit& u = w.f.unit(50, 1, 5, 10);
    OtherSideWorld::script = {{AI_MOVE, 50, 0, OtherSideWorld::at(5, 14)}};
    w.play();
    EXPECT_EQ(int{u.cell}, BattleFixture::cell(5, 14));
    // The map stores a unit's index plus one, with 0 for an empty cell, so unit 50 appears as 51.
    EXPECT_EQ(map_cells[u.cell].ground_unit, 51);
    EXPECT_EQ(u.ap, 12 - 2 * 3) << "two steps to a corner neighbour, 2 x 1.5 AP each";
    EXPECT_FALSE(u.flags & UNIT_ANIMATED);
    EXPECT_EQ(OtherSideWorld::asks, 2) << "no ask while it walked";
}

// The attack has to be back at ATTACK_NONE and its 4 AP paid when play returns. The first ask
// brings the attack; the second finds the script empty and finishes the run.
TEST(OtherSide, AnAttackPlaysToItsEndBeforeTheAiIsAskedAgain) {
    OtherSideWorld w;
    BattleUnit& a = w.f.unit(50, 1, 5, 10);
    w.f.unit(0, 1, 5, 12);
    OtherSideWorld::script = {{AI_ATTACK, 50, 0}};
    w.play();
    EXPECT_EQ(attack_phase, uint32_t{ATTACK_NONE});
    EXPECT_EQ(a.ap, 12 - 4);
    EXPECT_EQ(OtherSideWorld::asks, 2);
}

// The same walk of four steps is played with and without a player unit able to fire. With one, the
// run breaks off at the first seen cell and hands over to phase 1; without one, the mover walks on
// to its goal.
TEST(OtherSide, AMoveIntoThePlayersSightStopsForHisReactionFire) {
    for (bool shooter : {true, false}) {
        SCOPED_TRACE(shooter);
        OtherSideWorld w;
        BattleUnit& u = w.f.unit(50, 1, 5, 10);
        // South along column 5: rows 12 and 14 hidden from the player, 16 and 18 seen.
        w.f.at(5, 16).seen_player = 1;
        w.f.at(5, 18).seen_player = 1;
        // Static so that the lambda can read it without a capture. It is assigned on a line of its
        // own because a static initialiser would run in the first pass alone and leave true for
        // the second.
        static bool fires;
        fires = shooter;
        battle_ai.ai_list_reaction_shooters = [](int32_t, uint8_t* list) -> int32_t {
            list[0] = 3;
            // The count decides whether anyone fires; with 0 the entry written above it means
            // nothing.
            return fires ? 1 : 0;
        };
        OtherSideWorld::script = {{AI_MOVE, 50, 0, OtherSideWorld::at(5, 18)}};
        w.play();
        if (shooter) {
            // Row 16 is the third step: 12 and 14 are hidden, so the walk goes on past them.
            EXPECT_EQ(int{u.cell}, BattleFixture::cell(5, 16)) << "stopped on the first cell he sees";
            EXPECT_EQ(u.ap, 12 - 3 * 3) << "three steps paid";
            EXPECT_EQ(battle_phase, 1u);
            EXPECT_EQ(reaction_fire_target, 50u);
            EXPECT_EQ(reaction_fire_count, 1u);
            EXPECT_EQ(OtherSideWorld::asks, 1) << "the run ended with the move";
            ASSERT_EQ(ai_action_count, 1);
            EXPECT_EQ(ai_action_list[0], 50) << "listed to act again after the reaction fire";
        } else {
            EXPECT_EQ(int{u.cell}, BattleFixture::cell(5, 18));
            // All four steps are paid here, 4 x 3 = 12 AP, which leaves nothing to act with and no
            // place on the list.
            EXPECT_EQ(u.ap, 0);
            EXPECT_EQ(battle_phase, 0u);
            EXPECT_EQ(ai_action_count, 0);
        }
        EXPECT_TRUE(u.flags & UNIT_VISIBLE);
        EXPECT_TRUE(w.run.done);
    }
}

// The view must already be at its new origin in the frame that starts the step into sight, or the
// player would miss the mover's appearance. The frames are driven by hand because play would show
// just the final origin.
TEST(OtherSide, AStepIntoThePlayersSightBringsTheViewToTheMoveFirst) {
    OtherSideWorld w;
    BattleUnit& u = w.f.unit(50, 1, 5, 10);
    w.f.at(5, 14).seen_player = 1;
    OtherSideWorld::script = {{AI_MOVE, 50, 0, OtherSideWorld::at(5, 14)}};
    int32_t want_col = 0, want_row = 0;
    // Worked out before the run for the second step, from row 12 to row 14, since that is the one
    // which enters the seen cell.
    view_origin_for_move(BattleFixture::cell(5, 12), BattleFixture::cell(5, 14), &want_col, &want_row);
    ASSERT_TRUE(want_col != 0 || want_row != 0) << "the fixture's view must have to move";
    w.begin();
    int frames = 0;
    // -1 is no origin, so it marks that no sample has been taken yet.
    int32_t origin_when_entering[2] = {-1, -1};
    while (frames < 100) {
        OtherSideWorld::countdowns_run_out();
        // Read before the frame, which may change it; the origin is sampled after the same frame.
        const int32_t step = action_step;
        const bool more = other_side_frame(&w.run);
        ++frames;
        if (step == 1 && origin_when_entering[0] < 0) {
            origin_when_entering[0] = view_origin_col;
            origin_when_entering[1] = view_origin_row;
        }
        if (!more) break;
    }
    EXPECT_EQ(origin_when_entering[0], want_col);
    EXPECT_EQ(origin_when_entering[1], want_row);
    EXPECT_EQ(int{u.cell}, BattleFixture::cell(5, 14));
    EXPECT_TRUE(u.flags & UNIT_VISIBLE);
}

// The mover is ordered three steps on but has to stop after the first, because its event is
// waiting for the player to see it. The event's script then plays its movie once, and the unit is
// listed again to act with the points it has left.
TEST(OtherSide, AMoverASeeUnitEventWaitsForStopsWhereThePlayerFirstSeesIt) {
    // The script goes in through the constructor, as the game directory is started there. Its name
    // has to match the mission name set below.
    OtherSideWorld w(std::map<std::string, std::string>{
        {"M99.DEF", "EventData(1) {\r\n    PlayCANAnimation(MOV1)\r\n}\r\n"}});
    static std::vector<std::string> movies;
    movies.clear();
    script_media.movie_play = [](const char* name) -> int {
        movies.push_back(name);
        return 0;
    };
    std::snprintf(mission_record.name, sizeof mission_record.name, "M99");
    BattleUnit& u = w.f.unit(50, 1, 5, 10);
    u.flags |= UNIT_SEE_UNIT_EVENT;
    // The record and the unit's flag are both set by hand and belong together; the run has to
    // remove both.
    battle_events[0] = BattleEvent{50, 100, BATTLE_EVENT_SEE_UNIT, 1};
    battle_event_count = 1;
    w.f.at(5, 12).seen_player = 1;
    // Seen as well, so a mover that ignored its event would not stop at the next cell by chance of
    // sight alone.
    w.f.at(5, 14).seen_player = 1;
    OtherSideWorld::script = {{AI_MOVE, 50, 0, OtherSideWorld::at(5, 16)}};
    w.play();
    // Put back before the checks: a failing ASSERT leaves the test at once and would leave the
    // recording hook in place for later tests.
    script_media = script_media_defaults();
    EXPECT_EQ(int{u.cell}, BattleFixture::cell(5, 12)) << "one step, into his sight";
    EXPECT_EQ(u.ap, 12 - 3);
    EXPECT_EQ(movies, std::vector<std::string>{"MOV1"});
    EXPECT_EQ(battle_event_count, 0) << "the event ran once and is gone";
    EXPECT_FALSE(u.flags & UNIT_SEE_UNIT_EVENT);
    ASSERT_EQ(ai_action_count, 1);
    EXPECT_EQ(ai_action_list[0], 50) << "listed to act again";
}

// Phase 0 is a new turn with fresh points for the whole side. Phase 4 lets the whole side act too
// but gives no points. Phase 1 is this side's reaction fire: just the listed shooter may act, and
// the battle goes on to phase 4.
TEST(OtherSide, ThePhaseDecidesWhoMayActAndWhoGetsNewPoints) {
    struct Case {
        uint32_t phase;
        int ap_after; // of a unit that had 5 of its 12 AP left
        bool unlisted_may_act;
        uint32_t phase_after;
        // The calls in their exact order. In phase 1 the shooter pick takes the place of the plan
        // and the group steps, and it is told the target, unit 7.
        std::vector<std::string> ai;
    } cases[] = {
        {0, 12, true, 0, {"groups 1", "players 0", "plan", "threats", "first step, group -1"}},
        {4, 5, true, 0, {"groups 1", "players 0", "plan", "threats", "first step, group -1"}},
        {1, 5, false, 4, {"groups 1", "players 0", "reaction fire", "pick against 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        OtherSideWorld w;
        BattleUnit& listed = w.f.unit(50, 1, 5, 10);
        BattleUnit& other = w.f.unit(51, 1, 9, 10);
        listed.ap = other.ap = 5;
        // The flag and the list entry are both set, as they would be after a move that drew fire.
        // Outside phase 1 the run has to clear the flag.
        listed.flags |= UNIT_REACTION_SHOOTER;
        reaction_fire_shooters[0] = 50;
        reaction_fire_count = 1;
        reaction_fire_target = 7;
        battle_phase = c.phase;
        w.play();
        EXPECT_EQ(other.ap, c.ap_after);
        EXPECT_TRUE(listed.flags & UNIT_MAY_ACT);
        EXPECT_EQ((other.flags & UNIT_MAY_ACT) != 0, c.unlisted_may_act);
        EXPECT_EQ((listed.flags & UNIT_REACTION_SHOOTER) != 0, c.phase == 1);
        EXPECT_EQ(battle_phase, c.phase_after);
        EXPECT_EQ(OtherSideWorld::ai, c.ai);
        EXPECT_TRUE(w.run.done);
    }
}

// Three new turns are played in a row on the same units, so effects that happen once can be told
// from those that repeat or build up.
TEST(OtherSide, ANewTurnGivesThePointsLessThePenaltyAndDigsInIdlePlayerUnits) {
    OtherSideWorld w;
    BattleUnit& e = w.f.unit(50, 1, 5, 10);
    e.ap = 0;
    // The first turn gives 12 - 5 = 7 AP and uses up the penalty, the later ones the full 12.
    e.ap_penalty = 5;
    BattleUnit& stunned = w.f.unit(51, 1, 9, 10);
    stunned.flags |= UNIT_STUNNED;
    BattleUnit& p = w.f.unit(0, 1, 5, 20); // kept its 12 AP: countdown 2 at placement
    p.flags |= UNIT_STUNNED | UNIT_SUPPRESSED;
    BattleUnit& moved = w.f.unit(1, 1, 9, 20);
    // With 4 of 12 AP left it has acted this turn, so its six idle turns are lost and it does not
    // dig in.
    moved.ap = 4;
    moved.idle_turns = 6;
    BattleUnit& bridged = w.f.unit(2, 1, 13, 20);
    // Due to dig in at the very first turn; the bridge object on its cell is all that holds it
    // back.
    bridged.entrench_countdown = 0;
    w.f.object(13, 20, 0x7001);
    const int want_entrenchment[] = {0, 0, 1}; // countdown 2, 1, then a level
    for (int turn = 0; turn < 3; ++turn) {
        // New points and digging in belong to phase 0, so it is set before each turn whatever the
        // last run left.
        battle_phase = 0;
        w.play();
        EXPECT_EQ(p.entrenchment, want_entrenchment[turn]) << turn;
        EXPECT_EQ(p.idle_turns, turn + 1) << turn;
    }
    EXPECT_EQ(e.ap, 12) << "the penalty is paid once";
    EXPECT_EQ(e.ap_penalty, 0);
    EXPECT_EQ(stunned.ap, 0);
    EXPECT_EQ(moved.idle_turns, 0);
    EXPECT_EQ(moved.entrenchment, 0);
    EXPECT_EQ(bridged.entrenchment, 0) << "no digging in on a bridge";
    EXPECT_FALSE(p.flags & (UNIT_STUNNED | UNIT_SUPPRESSED));
}

// Two memories are kept of a player unit: a short one on the unit and a longer one with its last
// seen cell. Being seen sets them to 2 and 10, and each new turn out of sight takes one from both.
TEST(OtherSide, ASeenPlayerUnitIsRememberedTenTurnsAndKnownTwo) {
    OtherSideWorld w;
    BattleUnit& p = w.f.unit(0, 1, 5, 20);
    w.f.unit(50, 1, 5, 10);
    // The cell carries the sight, not the unit; nothing else in the test makes the AI see it.
    map_cells[p.cell].seen_enemy = 1;
    w.play();
    EXPECT_EQ(p.seen_by_enemy, 2);
    EXPECT_TRUE(p.flags & UNIT_IN_ENEMY_SIGHT);
    EXPECT_EQ(int{ai_seen_units[0].cell}, int{p.cell});
    EXPECT_EQ(int{ai_seen_units[0].turns_left}, 10);
    // Out of the other side's sight both count down a turn at a time, not below 0.
    map_cells[p.cell].seen_enemy = 0;
    const int want[][2] = {{1, 9}, {0, 8}, {0, 7}};
    for (const auto& k : want) {
        battle_phase = 0;
        w.play();
        EXPECT_EQ(p.seen_by_enemy, k[0]);
        EXPECT_EQ(int{ai_seen_units[0].turns_left}, k[1]);
    }
    EXPECT_FALSE(p.flags & UNIT_IN_ENEMY_SIGHT) << "cleared at the turn's start, not known any more";
    // Starts at 7, so the eighth turn finds the count already at 0 and must leave it there.
    for (int turn = 0; turn < 8; ++turn) {
        battle_phase = 0;
        w.play();
    }
    EXPECT_EQ(int{ai_seen_units[0].turns_left}, 0) << "forgotten, not wrapped round";
}

// The cap keeps a stuck AI from freezing the game. 312 frames of 64 asks make 19968, and the
// remaining 32 fall into frame 313, well below the limit of 1000 given to play, so the run stops
// by itself.
TEST(OtherSide, AnAiThatNeverDecidesEndsItsRunAtTheCap) {
    OtherSideWorld w;
    w.f.unit(50, 1, 5, 10);
    // Replaces the scripted hook, so it has to raise the counter itself.
    battle_ai.ai_run_group_step = [](uint8_t*, int32_t*) -> int32_t {
        ++OtherSideWorld::asks;
        return AI_UNDECIDED;
    };
    const int frames = w.play(1000);
    EXPECT_EQ(OtherSideWorld::asks, 20000);
    EXPECT_EQ(frames, 313) << "64 asks a frame: 312 whole frames and 32 asks";
    EXPECT_TRUE(w.run.done);
    // Reaching the cap is logged as an error but ends the turn alone, not the battle.
    EXPECT_FALSE(battle_over);
    EXPECT_EQ(battle_phase, 0u) << "the player's turn follows";
    EXPECT_NE(w.game.error_log().find("20000 asks"), std::string::npos) << w.game.error_log();
}

// Either loss is noticed before the AI is asked for anything, and the two give different results.
// The world's destructor clears the flags, so the second pass starts without the first one's loss.
TEST(OtherSide, ALostKeyUnitOrProtectedUnitEndsTheBattle) {
    for (bool key : {true, false}) {
        OtherSideWorld w;
        w.f.unit(50, 1, 5, 10);
        if (key)
            key_unit_lost = 1;
        else
            protected_unit_lost = 1;
        w.play();
        EXPECT_TRUE(battle_over) << key;
        EXPECT_EQ(battle_result, key ? BATTLE_RESULT_KEY_UNIT_LOST : BATTLE_RESULT_LOST) << key;
        EXPECT_EQ(OtherSideWorld::asks, 0) << key;
    }
}

// The same point, unit list and random state are used in both phases, so the phase alone decides
// whether the unit comes.
TEST(OtherSide, AReinforcementArrivesBeforeTheAiActsButNotInItsReactionFire) {
    for (uint32_t phase : {0u, 1u}) {
        SCOPED_TRACE(phase);
        OtherSideWorld w;
        map_reinforcement_cell_count = 1;
        map_reinforcement_cells[0] = static_cast<uint16_t>(BattleFixture::cell(10, 20));
        w.f.at(10, 18).object = 0xA001;
        w.f.at(10, 18).object_strength = 40;
        campaign_level.attack_unit_count = 1;
        campaign_level.attack_units[0] = 1;
        battle_phase = phase;
        // A state whose first draw of 100 makes the point a candidate (at most 36).
        uint32_t seed = 1;
        while (RngReplay(seed).below(100) > 36) ++seed;
        rng_set_state(seed);
        w.begin();
        // Beginning the run picks the reinforcement and marks the game busy, so busy tells here
        // whether one is coming.
        const bool chosen = busy != 0;
        // The sequence holds the AI back until the unit stands on the point.
        if (chosen) {
            EXPECT_EQ(w.frame_holding_actions(), 1);
            EXPECT_EQ(OtherSideWorld::asks, 0);
        }
        while (true) {
            OtherSideWorld::countdowns_run_out();
            if (!other_side_frame(&w.run)) break;
        }
        other_side_end_run();
        EXPECT_EQ(chosen, phase == 0);
        EXPECT_EQ(battle_units[50].slot_id != 0, phase == 0);
        EXPECT_EQ(reinforcement_cooldowns[0], phase == 0 ? 7 : 0) << "8, lowered at the run's end";
        // One ask in either phase: the group step or the shooter pick, which finds the script
        // empty.
        EXPECT_EQ(OtherSideWorld::asks, 1);
    }
}

// A reinforcement's portal that a full redraw of this side's run drew is a one-shot
// animation: the sequence waits for its slot to be freed, which only a redraw of the
// slots does once the last frame has been shown. The last frame end of the player's
// loop counted no slot shown; the run must still come to its end.
TEST(OtherSide, AReinforcementsPortalDrawnDuringTheRunEndsAndFreesItsSlot) {
    OtherSideWorld w;
    // The portal and the sequence are written after the run has begun, so that nothing its start
    // sets up can overwrite them.
    w.begin();
    const int cell = BattleFixture::cell(3, 6);
    w.f.at(3, 6).marks |= CELL_EXPLORED;
    AnimationSlot& portal = anim_slots[2];
    portal = AnimationSlot{};
    portal.frame = 0;
    portal.frame_count = 3;
    portal.cell = uint16_t(cell);
    portal.flags = SLOT_VISIBLE | SLOT_ONE_SHOT;
    portal.drawn = 1; // as the run's full redraw left it
    // The slot was filled directly, so the count of slots in use has to be raised by hand.
    ++anim_slot_count;
    // The last number is the portal's slot, anim_slots[2], which the sequence watches until it is
    // free.
    w.run.reinforcement = ReinforcementSequence{REINFORCEMENT_PORTAL, 0, 2};
    busy = 1;
    visible_slot_count = 0;
    int frames = 0;
    for (; frames < 100; ++frames) {
        OtherSideWorld::countdowns_run_out();
        if (!other_side_frame(&w.run)) break;
    }
    other_side_end_run();
    EXPECT_LT(frames, 100) << "the run waited for the portal for ever";
    EXPECT_EQ(portal.frame, SLOT_FREE);
    EXPECT_EQ(w.run.reinforcement.state, REINFORCEMENT_IDLE);
    EXPECT_EQ(OtherSideWorld::asks, 1) << "the AI is asked once the portal is gone";
}

// Marks of seen units are dropped from cells with nobody on them. Two cells get the same mark, and
// the one with an air unit has to keep it.
TEST(OtherSide, TheRunsEndForgetsUnitSightOfEmptyCellsAndGivesThePlayerHisBarBack) {
    OtherSideWorld w;
    w.f.unit(50, 1, 5, 10);
    w.f.at(3, 30).seen_player_units = 2;
    w.f.at(4, 30).seen_player_units = 2;
    w.f.at(4, 30).air_unit = 51;
    w.play();
    EXPECT_EQ(w.f.at(3, 30).seen_player_units, 0);
    EXPECT_EQ(w.f.at(4, 30).seen_player_units, 2) << "a flyer's cell keeps it";
    EXPECT_EQ(bar_marks, 15);
}

// The shell of the other side's shot is drawn over the view only while the frame's
// changed rectangles go to the screen: the view buffer under it stays clean, so the
// next present repaints its old place.
TEST(OtherSide, AShotsProjectileIsOnTheScreenInItsFlightButNeverInTheView) {
    OtherSideWorld w;
    w.f.unit(50, 1, 5, 10);
    w.f.unit(0, 1, 5, 14);
    w.begin();
    const uint32_t pitch = view_geometry.view_pitch;
    const int32_t x = 120, y = 90; // the shell's centre in the view buffer
    // One even value over 200 rows covers the shell's picture, rows 80 to 100, so every changed
    // pixel stands out.
    std::memset(work_buffer, 33, size_t(pitch) * 200);
    std::memset(projectile_picture, 0, sizeof projectile_picture);
    for (int r = 8; r <= 12; ++r)
        for (int c = 8; c <= 12; ++c) projectile_picture[r * 21 + c] = 77; // a 5 x 5 shell, the rest clear
    busy = 1;
    // The flight is set up by hand in the middle of the run, so no attack has to be played up to
    // it.
    attack_phase = ATTACK_FLIGHT;
    projectile_shown = 1;
    projectile_saved = 0;
    attack_state.shell_x = x;
    attack_state.shell_y = y;
    static std::vector<std::pair<int, int>> presented; // (shell centre, a clear pixel of the picture)
    presented.clear();
    battle_view.panel_present_frame = [](int32_t) {
        const uint32_t p = view_geometry.view_pitch;
        // Read at the moment of the present, the one time the shell may be in the buffer. The
        // second pixel is the picture's top left corner, ten up and ten left of the centre.
        presented.push_back({work_buffer[90 * p + 120], work_buffer[(90 - 10) * p + 120 - 10]});
    };
    w.frame_holding_actions(); // the flight waits for its step: only the idle part draws
    ASSERT_FALSE(presented.empty());
    EXPECT_EQ(presented.back(), std::make_pair(77, 33))
        << "the shell over the view, its clear pixels showing it";
    EXPECT_EQ(work_buffer[y * pitch + x], 33) << "the view buffer is clean again";
    // The address is that of the picture's top left corner: row 80, column 110.
    EXPECT_EQ(projectile_address, uint32_t((y - 10) * int32_t(pitch) + x - 10));

    presented.clear();
    attack_phase = ATTACK_IMPACT;
    // Set again on purpose: the phase alone has to keep the shell off the screen now.
    projectile_shown = 1;
    w.frame_holding_actions();
    for (const auto& seen : presented) EXPECT_EQ(seen.first, 33) << "no shell once the flight is over";
    attack_phase = ATTACK_NONE;
    busy = 0;
    battle_view = battle_view_defaults();
}

namespace {

// What went to the screen: whole or only the changed rectangles, and the view origin
// the buffer held then.
struct Present {
    int32_t full, col, row;
};
std::vector<Present> presents;

// The presents of a run of the world; the view origin it began with.
std::vector<Present> presents_of(OtherSideWorld& w, int32_t* start_col, int32_t* start_row) {
    // The list is shared with the hook, so presents of an earlier run are dropped first. The
    // origin is taken before play, as the run may move the view.
    presents.clear();
    battle_view.panel_present_frame = [](int32_t full) {
        presents.push_back({full, view_origin_col, view_origin_row});
    };
    *start_col = view_origin_col;
    *start_row = view_origin_row;
    w.play();
    battle_view = battle_view_defaults();
    return presents;
}

} // namespace

// A move that brings the view along draws the whole view anew; the screen must get it
// whole before anything of that view goes out as changed rectangles, else it keeps
// the old view wherever nothing changed, and the mover's pictures where it stood.
TEST(OtherSide, AViewMovedForAMoveGoesToTheScreenWhole) {
    // In the first row the view moves for the last step, in the second as soon as the move starts.
    struct Case {
        const char* what;
        int seen_from_row; // the player sees column 5 from this row on
    };
    for (const Case c : {Case{"the mover steps into the player's sight", 14},
                         Case{"the player sees the mover where it starts", 0}}) {
        SCOPED_TRACE(c.what);
        OtherSideWorld w;
        w.f.unit(50, 1, 5, 10);
        for (int row = c.seen_from_row; row < OtherSideWorld::HEIGHT; ++row) w.f.at(5, row).seen_player = 1;
        OtherSideWorld::script = {{AI_MOVE, 50, 0, OtherSideWorld::at(5, 14)}};
        int32_t col = 0, row = 0;
        const std::vector<Present> seen = presents_of(w, &col, &row);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front().full, 1) << "the run's first frame";
        bool moved = false;
        // No view has gone out whole yet, so a partial present coming first would fail the
        // comparison.
        int32_t whole_col = -1, whole_row = -1; // the origin of the view last presented whole
        for (size_t i = 0; i < seen.size(); ++i) {
            const Present& p = seen[i];
            // Stays true once the origin has differed, even if the view comes back later.
            moved = moved || p.col != col || p.row != row;
            if (p.full) {
                whole_col = p.col;
                whole_row = p.row;
            } else {
                EXPECT_TRUE(p.col == whole_col && p.row == whole_row)
                    << "present " << i << " sends changes of the view at " << p.col << "," << p.row
                    << " while the screen shows the one at " << whole_col << "," << whole_row;
            }
        }
        // Without a view that moves, the loop above would pass and prove nothing.
        EXPECT_TRUE(moved) << "the fixture's view must follow the move";
    }
}

// The selection arrow belongs to the player's units: the other side's mover leaves it
// where it stood, and hidden, even when the player sees the whole move.
TEST(OtherSide, TheSelectionArrowStaysOffTheOtherSidesMover) {
    OtherSideWorld w;
    BattleUnit& u = w.f.unit(50, 1, 5, 10);
    u.flags |= UNIT_IN_VIEW;
    for (int row = 0; row < OtherSideWorld::HEIGHT; ++row) w.f.at(5, row).seen_player = 1;
    AnimationSlot& arrow = anim_slots[0];
    arrow.cell = uint16_t(BattleFixture::cell(2, 3));
    // A value no drawing code would arrive at by itself, so any write to the arrow's offset shows.
    arrow.offset = 1234;
    OtherSideWorld::script = {{AI_MOVE, 50, 0, OtherSideWorld::at(5, 14)}};
    w.play();
    // The arrow's checks mean something just when the walk really took place, hence the ASSERT.
    ASSERT_EQ(int{u.cell}, BattleFixture::cell(5, 14));
    EXPECT_EQ(int{arrow.cell}, BattleFixture::cell(2, 3));
    EXPECT_EQ(arrow.offset, 1234);
    EXPECT_FALSE(arrow.flags & SLOT_VISIBLE);
}

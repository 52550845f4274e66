/*
 * Runs single battle events out of a mission file made up in each test, then looks at the result
 * code, the battle slots, the map, the texts and the media calls. The fixture writes the files,
 * starts the game directory and puts recorders in place of the movie, music and group hooks. A run
 * takes the view's column and row from the fixture and may write them back, so a second run on the
 * same fixture starts from the view the first one left. Tests set the view to column 15, row 32
 * beforehand when the event should act at once. The free-cell search and the removal from the
 * event list are called directly, without a run.
 */
#include "battle/events.h"
#include "battle/objectives.h"
#include "battle/state/ai_entries.h"
#include "battle/state/view_geometry.h"
#include "gamedata/scripts/script_media.h"
#include "platform/ui_help.h"
#include "tests/battle/attack_fixture.h"
#include "tests/support/game_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 40 x 80 map under a view of 11 x 30 cells, 400 rows high, with the mission
// file M99.DEF and the texts given.
struct Events {
    tvtest::GameDir game;
    std::map<std::string, std::string> texts;
    // Held by pointer because it may only be built after game.start() in the constructor body; a
    // plain member would be built before that. Declared after the game directory, it is also
    // destroyed before it.
    std::unique_ptr<AttackWorld> w;
    // Static because the hooks below are lambdas without a capture and cannot reach the fixture
    // object. The lists therefore outlive a fixture, and the constructor has to empty them.
    static inline std::vector<std::string> media;
    static inline std::vector<int> groups;
    int32_t col = 0, row = 0;

    explicit Events(const std::string& mission, std::map<std::string, std::string> t = {})
        : texts(std::move(t)) {
        game.common["M99.DEF"] = mission;
        game.dir.write("DATA/TEXTS.FS", tvtest::build_fs(texts));
        game.start();
        w = std::make_unique<AttackWorld>();
        // 40 x 80 gives the cells 0 to 3199, numbered row by row.
        w->f.map(40, 80);
        view_geometry.view_cols = 11;
        view_geometry.view_rows = 30;
        view_geometry.view_height = 400;
        w->f.type(2);
        battle_event_count = 0;
        mission_objective_count = 0;
        fade_in_pending = 0;
        media.clear();
        groups.clear();
        // Defaults first, then only the hooks under test are replaced, so nothing set by an
        // earlier fixture stays in force.
        script_media = script_media_defaults();
        script_media.movie_play = [](const char* name) -> int {
            media.push_back(std::string("movie ") + name);
            return 0;
        };
        script_media.music_stop = [] { media.push_back("music stop"); };
        battle_ai = battle_ai_defaults();
        battle_ai.ai_create_group = [](const uint8_t* slots, int32_t count) -> int32_t {
            for (int i = 0; i < count; ++i) groups.push_back(slots[i]);
            return 1;
        };
    }
    // Puts the default hooks back, so that later tests do not go on writing into the static lists.
    ~Events() {
        script_media = script_media_defaults();
        battle_ai = battle_ai_defaults();
    }
    // The event is taken by value: a change event_run makes to it is lost, while col and row stay
    // in the fixture for the next run.
    int32_t run(BattleEvent e, int32_t phase = EVENT_PHASE_ALL) {
        return event_run(&e, "M99", &col, &row, 0, phase);
    }
};

// Builds one numbered block of the mission file with CRLF line ends: section(1, {"X"}) is
// "EventData(1) {", then X indented by four spaces, then "}".
std::string section(int n, std::initializer_list<std::string> lines) {
    std::string s = "EventData(" + std::to_string(n) + ") {\r\n";
    for (const std::string& l : lines) s += "    " + l + "\r\n";
    return s + "}\r\n";
}

// The row is multiplied by the map width of 40, so cell(20, 40) = 40 * 40 + 20 = 1620, the number
// the script lines below write out.
int cell(int col, int row) {
    return row * 40 + col;
}

// Chance 100 passes on every draw, as 1 + draw is at most 99; tests that use it unchanged do not
// depend on the random state.
const BattleEvent see_place{cell(20, 40), 100, BATTLE_EVENT_SEE_PLACE, 1};

} // namespace

TEST(Events, AMissingFileOrSectionIsNoRun) {
    Events e(section(1, {"AddSpecialUnit(EnemyUnit,2,1620,0,5,-)"}));
    EXPECT_EQ(event_run(nullptr, "M99", &e.col, &e.row, 0, 1), EVENT_MISSING);
    BattleEvent other = see_place;
    other.section = 2;
    // The file is there but holds only section 1; the next call has a section number to look for
    // but no file M98.
    EXPECT_EQ(e.run(other), EVENT_MISSING);
    EXPECT_EQ(event_run(&other, "M98", &e.col, &e.row, 0, 1), EVENT_MISSING);
    EXPECT_EQ(+battle_units[50].slot_id, 0);
}

// The unit comes when 1 + draw is not above the chance: with chance 50, draw 49 gives 50 and adds
// it, draw 50 gives 51 and does not. The result is EVENT_RAN in both cases, so a caller cannot
// tell from it whether the chance was met.
TEST(Events, TheChanceDecidesEveryRunButTheMovieAlwaysPlays) {
    const std::string mission =
        section(1, {"AddSpecialUnit(EnemyUnit,2,1620,0,5,-)", "PlayCANAnimation(MOV1)"});
    struct Case {
        int16_t chance;
        uint32_t draw; // 1 + draw is compared with the chance
        bool happens;
    } cases[] = {{0, 0, false}, {100, 98, true}, {50, 49, true}, {50, 50, false}, {1, 0, true}};
    for (const Case& c : cases) {
        Events e(mission);
        BattleEvent ev = see_place;
        ev.chance = c.chance;
        e.col = 15;
        e.row = 32; // already on the event
        // Picks a random state whose next draw below 99 is exactly the wanted one, which makes
        // each case repeatable.
        rng_set_state(find_state({{99, c.draw, c.draw}}));
        EXPECT_EQ(e.run(ev), EVENT_RAN) << c.chance << " " << c.draw;
        EXPECT_EQ(battle_units[50].slot_id != 0, c.happens) << c.chance << " " << c.draw;
        EXPECT_EQ(Events::media, (std::vector<std::string>{"music stop", "movie MOV1"})) << c.chance;
        EXPECT_EQ(fade_in_pending, 1);
    }
}

// A phase leaves out one sort of line and still runs the rest: NO_UNITS passes over
// AddSpecialUnit, NO_TEXT over EventText with both its notice and its speech.
TEST(Events, ThePhaseSkipsUnitsOrTexts) {
    const std::string mission = section(1, {"AddSpecialUnit(EnemyUnit,2,1620,0,5,-)", "EventText(EV99_01)"});
    struct Case {
        int32_t phase;
        bool unit, text;
    } cases[] = {{EVENT_PHASE_ALL, true, true},
                 {EVENT_PHASE_NO_UNITS, false, true},
                 {EVENT_PHASE_NO_TEXT, true, false}};
    for (const Case& c : cases) {
        Events e(mission, {{"EV99_01", "Raiders at the ford."}});
        e.col = 15;
        e.row = 32;
        EXPECT_EQ(e.run(see_place, c.phase), EVENT_RAN) << c.phase;
        EXPECT_EQ(battle_units[50].slot_id != 0, c.unit) << c.phase;
        EXPECT_EQ(e.w->v.count_prefix("notice Raiders at the ford."), c.text ? 1 : 0) << c.phase;
        EXPECT_EQ(e.w->s.count("speech SAMPLES EV99_01"), c.text ? 1 : 0) << c.phase;
    }
    // Only lines the phase skips: not run.
    Events e(section(1, {"AddSpecialUnit(EnemyUnit,2,1620,0,5,-)"}));
    EXPECT_EQ(e.run(see_place, EVENT_PHASE_NO_UNITS), 0);
}

TEST(Events, AnOffViewTextMovesTheViewFirstAndActsOnlyOnTheRerun) {
    Events e(section(1, {"AddSpecialUnit(EnemyUnit,2,1620,0,5,-)", "PlayCANAnimation(MOV1)",
                         "EventText(EV99_01)"}),
             {{"EV99_01", "Raiders at the ford."}});
    // Centred on (20, 40): column 20 - (11 - 1) / 2 = 15, row 40 - 400 / 48 - 1 = 31, made even 32.
    EXPECT_EQ(e.run(see_place), EVENT_MOVE_VIEW);
    EXPECT_EQ(e.col, 15);
    EXPECT_EQ(e.row, 32);
    EXPECT_EQ(+battle_units[50].slot_id, 0) << "nothing added yet";
    EXPECT_TRUE(Events::media.empty()) << "no movie yet";
    EXPECT_EQ(e.w->v.count_prefix("notice"), 0);
    // The view now stands where the first run put it, so the same event goes through. Had the
    // first run already acted, the unit and the movie would come twice.
    EXPECT_EQ(e.run(see_place), EVENT_RAN);
    EXPECT_EQ(+battle_units[50].slot_id, 51);
    EXPECT_EQ(Events::media, (std::vector<std::string>{"music stop", "movie MOV1"})) << "once";
    EXPECT_EQ(e.w->v.count("notice Raiders at the ford."), 1);
}

// A mission start has target 0, which is also the number of the top left cell. It must not be
// taken for a place: the view stays at (3, 4) and the text appears on the first run.
TEST(Events, AMissionStartHasNoCellToMoveTo) {
    Events e(section(1, {"PlayCANAnimation(MOV1)", "EventText(EV99_01)"}), {{"EV99_01", "Begin."}});
    const BattleEvent start{0, 100, BATTLE_EVENT_MISSION_START, 1};
    e.col = 3;
    e.row = 4;
    EXPECT_EQ(e.run(start), EVENT_RAN);
    EXPECT_EQ(e.col, 3);
    EXPECT_EQ(e.row, 4);
    EXPECT_EQ(e.w->v.count("notice Begin."), 1);
}

// The arguments are kind, type, cell, rank, strength and name, where "-" gives the type's name.
// The kind decides the slot: EnemyUnit goes to 50, SpecUnit1 to 48 and MissionUnit to the first
// free one. A slot_id is the slot number plus one, and 0 marks a free slot.
TEST(Events, TheUnitsAnEventAdds) {
    Events e(
        section(1, {"AddSpecialUnit(EnemyUnit,2,1620,3,50,Raider)", "AddSpecialUnit(SpecUnit1,2,1700,2,4,-)",
                    "AddSpecialUnit(MissionUnit,2,1702,1,4,Guide)"}));
    enemy_rank_floor = 5;
    e.col = 15;
    e.row = 32;
    unit_types[2].strength_max = 10;
    EXPECT_EQ(e.run(see_place), EVENT_RAN);
    const BattleUnit& raider = battle_units[50];
    EXPECT_EQ(raider.slot_id, 51);
    // Rank 3 raised to the floor 5; its experience is rolled for level 5, the band of
    // rank 4, which its derived values then follow.
    EXPECT_EQ(+raider.rank, 4) << "from the other side's floor";
    EXPECT_EQ(raider.strength, 10) << "at most the type's maximum";
    EXPECT_STREQ(raider.name, "Raider");
    EXPECT_EQ(+raider.army_index, ARMY_INDEX_NONE);
    EXPECT_EQ(+map_cells[1620].ground_unit, 51);
    EXPECT_EQ(Events::groups, std::vector<int>{50}) << "a group of its own";
    EXPECT_EQ(+battle_units[48].slot_id, 49);
    EXPECT_STREQ(battle_units[48].name, "Type 2");
    EXPECT_EQ(+battle_units[48].rank, 1) << "experience of level 2, the band of rank 1";
    EXPECT_EQ(+battle_units[0].slot_id, 1) << "a mission unit takes the first free slot";
    EXPECT_STREQ(battle_units[0].name, "Guide");
    EXPECT_EQ(e.w->v.count("load 50 0"), 1) << "drawn";
    // The floor is a global that the fixture does not reset, so it is cleared here for the tests
    // that follow.
    enemy_rank_floor = 0;
}

// ArmyUnit is refused once 32 records are active, VoluntUnit once 16 are event-granted. The cases
// stand on both sides of each limit: with 31 active records the new one becomes record 31, with 32
// nothing is added.
TEST(Events, ArmyUnitsAreRecordsOfTheArmyUpToTheirLimits) {
    struct Case {
        const char* kind;
        int active, granted; // records already there
        bool added;
        uint16_t flags;
    } cases[] = {
        {"ArmyUnit", 31, 0, true, ARMY_ACTIVE},
        {"ArmyUnit", 32, 0, false, 0},
        {"VoluntUnit", 0, 15, true, ARMY_EVENT_GRANTED},
        {"VoluntUnit", 0, 16, false, 0},
    };
    for (const Case& c : cases) {
        Events e(section(1, {std::string("AddSpecialUnit(") + c.kind + ",2,1620,4,6,Scouts)",
                             "EventText(EV99_01)"}),
                 {{"EV99_01", "More."}});
        campaign_reset_records();
        int r = 0;
        for (int i = 0; i < c.active; ++i) army_units[r++].flags = ARMY_ACTIVE;
        for (int i = 0; i < c.granted; ++i) army_units[r++].flags = ARMY_EVENT_GRANTED;
        battle_event_count = 3;
        // Events 0 and 1 share a target but differ in section and event 2 lies elsewhere, which
        // shows that a refusal silences events by their cell and not by their section.
        battle_events[0] = see_place;
        battle_events[1] = {see_place.target, 40, BATTLE_EVENT_SEE_PLACE, 2};
        battle_events[2] = {cell(1, 1), 40, BATTLE_EVENT_SEE_PLACE, 3};
        e.col = 15;
        e.row = 32;
        EXPECT_EQ(e.run(see_place), EVENT_RAN) << c.kind;
        if (c.added) {
            const ArmyUnit& a = army_units[r];
            EXPECT_EQ(+a.flags, c.flags) << c.kind;
            EXPECT_EQ(+a.type, 2);
            EXPECT_EQ(+a.rank, 4);
            EXPECT_EQ(a.strength, 6);
            EXPECT_EQ(+a.position, -1);
            EXPECT_STREQ(a.name, "Scouts");
            EXPECT_EQ(+battle_units[0].army_index, r) << c.kind;
            EXPECT_EQ(+battle_units[0].slot_id, 1);
            EXPECT_EQ(e.w->v.count("notice More."), 1) << c.kind;
        } else {
            EXPECT_EQ(+army_units[r].flags, 0) << c.kind;
            EXPECT_EQ(+battle_units[0].slot_id, 0) << c.kind;
            EXPECT_EQ(e.w->v.count_prefix("notice"), 0) << c.kind << ": the event ends at once";
            EXPECT_EQ(+battle_events[0].chance, 0);
            EXPECT_EQ(+battle_events[1].chance, 0) << "the same place falls silent";
            EXPECT_EQ(+battle_events[2].chance, 40);
        }
    }
}

TEST(Events, NineTakenCellsDisplaceTheUnitOnTheCell) {
    Events e(section(1, {"AddSpecialUnit(EnemyUnit,2,1620,0,5,Newcomer)"}));
    const int c = 1620; // (20, 40), an even row
    // The cell itself and its eight candidates. On this even row the neighbours in the rows above
    // and below are at the same column and the one after it: c - 40 and c - 39, c + 40 and c + 41.
    const int around[] = {c, c - 80, c + 80, c - 1, c + 1, c - 40, c + 40, c - 39, c + 41};
    int slot = 60;
    // Slot 60 gets the first entry, the target cell itself, so it is the unit that has to give
    // way.
    for (int n : around) e.w->f.unit(slot++, 2, n % 40, n / 40);
    mission_objective_count = 2;
    mission_objectives[0] = {OBJECTIVE_DESTROY_UNIT, 60, 0, "The old"};
    mission_objectives[1] = {OBJECTIVE_DESTROY_UNIT, 60, 0, "Again"};
    e.col = 15;
    e.row = 32;
    EXPECT_EQ(e.run(see_place), EVENT_RAN);
    EXPECT_EQ(+battle_units[60].slot_id, 0) << "taken off the map";
    EXPECT_EQ(battle_stats.enemy_class0_lost, 0u) << "not a loss";
    EXPECT_EQ(+mission_objectives[0].argument, -1);
    EXPECT_EQ(+mission_objectives[1].argument, 60) << "the first objective only";
    EXPECT_EQ(+map_cells[c].ground_unit, 51);
    EXPECT_EQ(+battle_units[50].cell, c);
}

// Each step blocks the candidate just returned, so the next answer shows the order: two rows up,
// two rows down, then the cell to the left.
TEST(Events, AFreeCandidateTakesTheUnitInOrder) {
    Events e(section(1, {}));
    const int c = 1620;
    e.w->f.unit(60, 2, 20, 40);
    EXPECT_EQ(event_find_free_cell(2, c, 0, 0), c - 80) << "two rows up first";
    e.w->f.unit(61, 2, 20, 38);
    EXPECT_EQ(event_find_free_cell(2, c, 0, 0), c + 80);
    map_cells[c + 80].object = 0x9001; // type 2 may not enter it
    EXPECT_EQ(event_find_free_cell(2, c, 0, 0), c - 1);
    // On the map's edge the candidates off the map are passed over.
    e.w->f.unit(62, 2, 0, 0);
    EXPECT_EQ(event_find_free_cell(2, 0, 0, 0), 80) << "two rows down";
}

// A bad type or cell drops only its own line, and the lines after it still run. Cell 3200 is the
// first one past the map. Rank -3 becomes 0, strength 0 becomes 1, and the name of 34 letters is
// cut to 29.
TEST(Events, LinesOfDamagedMissionsAreMended) {
    Events e(section(1, {"AddSpecialUnit(EnemyUnit,90,1620,0,5,-)", "AddSpecialUnit(EnemyUnit,2,3200,0,5,-)",
                         "AddSpecialUnit(EnemyUnit,2,1620,-3,0,ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgh)",
                         "AddSpecialUnit(EnemyUnit,2,1621,20,5,-)", "AddSpecialUnit(Nobody,2,1622,0,5,-)"}));
    e.col = 15;
    e.row = 32;
    EXPECT_EQ(e.run(see_place), EVENT_RAN);
    EXPECT_NE(e.game.error_log().find("type or cell outside"), std::string::npos);
    EXPECT_EQ(+battle_units[50].slot_id, 51) << "the type and the cell lines were skipped";
    EXPECT_EQ(+battle_units[50].rank, 0);
    EXPECT_EQ(+battle_units[50].strength, 1);
    EXPECT_STREQ(battle_units[50].name, "ABCDEFGHIJKLMNOPQRSTUVWXYZabc");
    EXPECT_EQ(+battle_units[51].rank, STATS_MAX_RANK - 1) << "20 clamped to 11: experience of level 11";
    EXPECT_EQ(+battle_units[52].slot_id, 0) << "an unknown kind adds nothing";
}

// SpecUnit2 has the fixed slot 49. With that taken there is no search for another: the event stops
// before its text and puts nothing on the cell, yet still returns EVENT_RAN.
TEST(Events, ASpecialUnitAlreadyThereEndsTheEvent) {
    Events e(section(1, {"AddSpecialUnit(SpecUnit2,2,1620,0,5,-)", "EventText(EV99_01)"}),
             {{"EV99_01", "Never."}});
    e.w->f.unit(49, 2, 3, 3);
    e.col = 15;
    e.row = 32;
    EXPECT_EQ(e.run(see_place), EVENT_RAN);
    EXPECT_EQ(e.w->v.count_prefix("notice"), 0);
    EXPECT_EQ(+map_cells[1620].ground_unit, 0);
}

TEST(Events, RemovingMovesTheLaterOnesDown) {
    BattleFixture f;
    battle_event_count = 3;
    for (int i = 0; i < 3; ++i) battle_events[i] = {i, 10, BATTLE_EVENT_SEE_PLACE, int16_t(i)};
    // With three events, 3 is one past the last index. It and -1 must leave the list as it is.
    event_remove(3);
    event_remove(-1);
    EXPECT_EQ(battle_event_count, 3);
    // Targets 0, 1, 2 become 0, 2: the order is kept, and the index of each later event drops by
    // one.
    event_remove(1);
    EXPECT_EQ(battle_event_count, 2);
    EXPECT_EQ(+battle_events[0].target, 0);
    EXPECT_EQ(+battle_events[1].target, 2);
}

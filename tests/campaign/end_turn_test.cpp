// The end of turn: time limits, event countdowns, attacks, due events, research,
// jobs, offers and the income, and the calls that stop and continue a turn.
#include "end_turn_fixture.h"

#include "campaign/screens.h"
#include "campaign/officer_names.h"
#include "platform/pointer.h"

#include <cstdio>

using tvtest::EndTurnTest;
using tvtest::RngReplay;

namespace {

const uint8_t TIMER = TERRITORY_TIME_RUNS;

// rfind with start 0 can only match at the front, so this is a starts-with test; the matching
// calls keep their order.
std::vector<std::string> with_prefix(const std::vector<std::string>& calls, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

// A seed whose first draw below `bound` gives `value`.
uint32_t seed_drawing(uint32_t bound, uint32_t value) {
    // Tries the seeds from 1 upwards. `value` must be below `bound`, or the search never ends.
    // Only the first draw is fixed, so the code under test must make no other draw before the one
    // being steered.
    for (uint32_t s = 1;; ++s) {
        RngReplay r(s);
        if (r.below(bound) == value) return s;
    }
}

TEST_F(EndTurnTest, ATimedMissionThatRunsOutIsLostWithItsEndBadEventsAndFollowUp) {
    struct Case {
        const char* why;
        const char* mission;
        int32_t time;
        uint8_t flags;
        const char* want_mission;
        int32_t want_time;
        std::vector<int> armed;
    };
    const Case cases[] = {
        {"time 1 runs out: events 4 and 6, M05_3B with its Time(5)", "M05_03", 1, TIMER, "M05_3B", 5, {4, 6}},
        {"a follow-up of \"NoNe\" is none in any case", "M05_04", 1, TIMER, "M05_04", -1, {7}},
        {"time 2 counts down", "M05_03", 2, TIMER, "M05_03", 1, {}},
        {"a held territory keeps its time", "M05_03", 1, TIMER | TERRITORY_HELD, "M05_03", 1, {}},
        {"no timer, no countdown", "M05_03", 1, 0, "M05_03", 1, {}},
        {"time 0 is not above 0", "M05_03", 0, TIMER, "M05_03", 0, {}},
    };
    for (const Case& c : cases) {
        // The cases share one set-up, so the events armed by the case before have to be wiped
        // here.
        std::memset(level_events, 0, sizeof level_events);
        for (LevelEvent& e : level_events) e.countdown = 9; // armed ones do not fall due
        std::strcpy(ter(3).mission, c.mission);
        ter(3).time = c.time;
        ter(3).flags = c.flags;
        EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED) << c.why;
        EXPECT_STREQ(ter(3).mission, c.want_mission) << c.why;
        // The follow-up's Time(5) is still 5 after this end: it is read once the old time has run
        // out and is not counted down in the same end. A loss without a follow-up leaves -1.
        EXPECT_EQ(int(ter(3).time), c.want_time) << c.why;
        std::vector<int> armed;
        for (int n = 0; n < LEVEL_EVENT_COUNT; ++n)
            if (level_events[n].flags & EVENT_ARMED) armed.push_back(n);
        EXPECT_EQ(armed, c.armed) << c.why;
    }
}

TEST_F(EndTurnTest, AnEventArmedWithCountdownCFallsDueAtTheEndOfTurnCPlusOne) {
    // The four values are the countdown, the flags, the waiting bits and the mask of territories
    // waited for.
    level_events[0] = {0, EVENT_ARMED, 0, 0}; // RunEvents(20)
    level_events[1] = {2, EVENT_ARMED, 0, 0}; // RunEvents(21)
    level_events[12] = {0, 0, 0, 0};          // not armed: never due
    // Waits for territories 2 and 3 (bits 1 and 2); only 2 is held at first.
    level_events[13] = {0, 0, 0, 0x0006};
    ter(2).flags = TERRITORY_HELD;
    struct Turn {
        int32_t countdown0, countdown1;
        bool done0, done1, armed20, armed21;
    };
    // An event falls due when its countdown passes below 0, so event 1 goes 2, 1, 0, -1 over three
    // ends. The countdown then rests at -1, and the armed flag stays set beside the done flag.
    const Turn turns[] = {
        {-1, 1, true, false, true, false}, // the first end: 0 falls due and arms 20
        {-1, 0, true, false, true, false},
        {-1, -1, true, true, true, true}, // the third end: 1 falls due and arms 21
    };
    for (size_t i = 0; i < std::size(turns); ++i) {
        EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED);
        const Turn& w = turns[i];
        EXPECT_EQ(int(level_events[0].countdown), w.countdown0) << "end " << i + 1;
        EXPECT_EQ(int(level_events[1].countdown), w.countdown1) << "end " << i + 1;
        EXPECT_EQ(bool(level_events[0].flags & EVENT_DONE), w.done0) << "end " << i + 1;
        EXPECT_EQ(bool(level_events[1].flags & EVENT_DONE), w.done1) << "end " << i + 1;
        EXPECT_EQ(bool(level_events[20].flags & EVENT_ARMED), w.armed20) << "end " << i + 1;
        EXPECT_EQ(bool(level_events[21].flags & EVENT_ARMED), w.armed21) << "end " << i + 1;
    }
    EXPECT_EQ(int(level_events[12].countdown), 0) << "an unarmed event keeps its countdown";
    EXPECT_EQ(int(level_events[13].flags), 0) << "territory 3 is not held: left alone";
    ter(3).flags = TERRITORY_HELD;
    EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED);
    EXPECT_EQ(int(level_events[13].flags), EVENT_ARMED | EVENT_DONE) << "both held: armed and due at once";
    // The due list holds this end's events alone, in event order; 0 and 1, due at earlier ends,
    // are no longer in it.
    EXPECT_EQ(std::vector<int>(due_events, due_events + due_event_count), (std::vector<int>{13, 21}))
        << "21, armed by the third end with countdown 0, falls due at the fourth";
}

// Territory 1 held beside unheld 2, grace 3 and step 10, the last attack at turn
// 10, first attack list {1, 2}, armies of exactly 2, post-attack grace 7, step 4.
void set_up_random_attacks(int d) {
    campaign_level.attack_grace = 3;
    campaign_level.attack_step = 10;
    campaign_level.last_win_turn = 10;
    // d is the number of turns since last_win_turn, which also takes the turn of the last attack:
    // d 5 is turn 15 against turn 10.
    campaign_level.turn = uint16_t(10 + d);
    campaign_level.attack_unit_count = 2;
    campaign_level.attack_units[0] = 1;
    campaign_level.attack_units[1] = 2;
    campaign_level.attack_flags[0] = 2;
    campaign_level.attack_flags[1] = 2;
    // After an attack these two become the attacked territory's own grace and step, which the test
    // below checks as 7 and 4.
    campaign_level.attack_flag_6 = 7;
    campaign_level.attack_flag_5 = 4;
    campaign_level.territories[1].flags = TERRITORY_HELD;
    // An attack needs a held territory with an unheld neighbour. This is the only one, so the
    // choice of target is a draw among one.
    campaign_level.territories[1].neighbours = 1 << 2;
    offer_cooldown = 5; // no offer draw at the turn's end
}

TEST_F(EndTurnTest, ARandomAttackComesWithChanceDMinusGraceMinusOneTimesTheStep) {
    struct Case {
        int d;
        int draw; // the percent draw; -1: none is made
        bool attack;
    };
    // Chance (d - 3 - 1) x 10: 0 at d 4, 10 at d 5, 20 at d 6; the draw attacks below it.
    const Case cases[] = {{3, -1, false}, {4, 0, false},  {5, 9, true},  {5, 10, false},
                          {6, 19, true},  {6, 20, false}, {2, -1, false}};
    for (const Case& c : cases) {
        // Each case gets a whole fresh fixture, made by hand inside the pair the framework already
        // runs around the test. Both ways through the loop body therefore end in TearDown, the
        // early one before its continue.
        SetUp();
        set_up_random_attacks(c.d);
        // Where no draw is expected any seed will do: the check is that the generator still holds
        // it afterwards.
        uint32_t seed = c.draw < 0 ? 4242 : seed_drawing(100, uint32_t(c.draw));
        rng_set_state(seed);
        RngReplay replay(seed);
        int32_t result = campaign_end_turn();
        // The draw is spent whether or not it leads to an attack. At d 4 the chance is 0, so even
        // a draw of 0 is not below it, but the generator has moved on.
        if (c.draw >= 0) replay.below(100);
        if (!c.attack) {
            EXPECT_EQ(result, END_TURN_COMPLETED) << "d " << c.d << " draw " << c.draw;
            EXPECT_EQ(rng_get_state(), replay.state)
                << "d " << c.d << ": a draw only when the grace is below d";
            EXPECT_TRUE(record.armies.empty());
            TearDown();
            continue;
        }
        // The army: two distinct types from {1, 2}, a size of 2 + rng(1), per unit
        // the percent draw and a type; then the attacked territory among one candidate.
        uint16_t list[2] = {1, 2};
        uint16_t drawn[2];
        // The second type comes from what is left of the list: with two entries, a first draw of 1
        // gives the types in the order 2, 1.
        uint32_t r0 = replay.below(2);
        drawn[0] = list[r0];
        drawn[1] = list[1 - r0];
        // A bound of 1 can only give 0 but still steps the generator, so leaving this call out
        // would shift every later draw of the replay.
        replay.below(1);
        int size = 2 + int(replay.below(1));
        std::vector<uint16_t> army;
        for (int i = 0; i < size; ++i) {
            // Only the step matters here; the value of the percent draw is not used in working out
            // the expected army.
            replay.below(100);
            army.push_back(drawn[replay.below(2)]);
        }
        replay.below(1);
        EXPECT_EQ(result, END_TURN_ATTACK) << "d " << c.d;
        EXPECT_EQ(rng_get_state(), replay.state) << "d " << c.d << ": the draws in their order";
        EXPECT_EQ(end_turn_in_progress, 1);
        EXPECT_EQ(int(enemy_attack.territory), 1);
        EXPECT_STREQ(ter(1).mission, "R0501");
        EXPECT_EQ(int(ter(1).attack_grace), 7);
        EXPECT_EQ(int(ter(1).attack_step), 4);
        // The attack moves last_win_turn up to the present turn, so d starts again from 0.
        EXPECT_EQ(int(campaign_level.last_win_turn), 10 + c.d) << "the turn of the last attack";
        EXPECT_EQ(record.armies, std::vector<std::vector<uint16_t>>{army});
        EXPECT_EQ(attack_event_text[0], 0) << "a random attack has no event text";
        TearDown();
    }
}

TEST_F(EndTurnTest, AnEventArmyAttacksOnceATurnAndTheNextCallGoesOn) {
    set_up_random_attacks(0);
    campaign_level.attack_grace = 0;
    campaign_level.attack_step = 100;
    // With grace 0, step 100 and d 50 the chance comes to (50 - 0 - 1) x 100 = 4900 percent.
    campaign_level.last_win_turn = 0;
    campaign_level.turn = 50; // a random attack would be certain, were it tried
    // Both army events fall due in this same end. The lower number gets the attack, and the turn
    // allows no second one.
    level_events[3] = {0, EVENT_ARMED | EVENT_HAS_ARMY | EVENT_HAS_TEXT, 0, 0}; // Army(1,2,2)
    level_events[5] = {0, EVENT_ARMED | EVENT_HAS_ARMY | EVENT_HAS_TEXT, 0, 0}; // Army(2)
    rng_set_state(99);
    RngReplay replay(99);
    EXPECT_EQ(campaign_end_turn(), END_TURN_ATTACK);
    replay.below(1); // the attacked territory, one candidate
    EXPECT_EQ(rng_get_state(), replay.state) << "an event's army takes no random draws";
    EXPECT_STREQ(attack_event_text, "EV_ARMY");
    EXPECT_EQ(record.armies, (std::vector<std::vector<uint16_t>>{{1, 2, 2}}));
    EXPECT_TRUE(level_events[3].flags & EVENT_DONE);
    // The call stops at the attack, before the other due events are carried out, so event 5 is
    // left for the next call.
    EXPECT_FALSE(level_events[5].flags & EVENT_DONE);
    EXPECT_EQ(end_turn_result, END_TURN_ATTACK);

    // The second call goes on with the same turn. It makes no draw either, because the cooldown of
    // 5 from the set-up keeps the offer draw away.
    EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED) << "the attack was decided this turn";
    EXPECT_EQ(rng_get_state(), replay.state) << "no second decision";
    EXPECT_EQ(record.armies.size(), 1u);
    EXPECT_TRUE(level_events[5].flags & EVENT_DONE) << "the second army event is carried out as a plain one";
    EXPECT_EQ(attack_event_text[0], 0) << "emptied at every call";
    EXPECT_EQ(end_turn_in_progress, 0);
}

TEST_F(EndTurnTest, NoHeldTerritoryBesideTheEnemyMeansNoAttack) {
    level_events[3] = {0, EVENT_ARMED | EVENT_HAS_ARMY, 0, 0};
    // With an empty neighbour mask there is no candidate to attack, so event 3's army finds no
    // target and the first call completes the turn.
    ter(1).flags = TERRITORY_HELD; // no neighbours
    EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED);
    EXPECT_TRUE(record.armies.empty());
    EXPECT_TRUE(level_events[3].flags & EVENT_DONE) << "the event stays done";
}

// The turn takes three calls. The first only marks the event as announced, the second grants the
// units and shows the text, and the third completes the turn. Until then end_turn_in_progress
// stays 1.
TEST_F(EndTurnTest, AnEventsUnitsStopTheTurnWithTwoThenAreGrantedWithThree) {
    level_events[2] = {0, EVENT_ARMED | EVENT_HAS_UNITS | EVENT_HAS_TEXT, 0, 0};
    // An offer is drawn for only at cooldown 0, so 5 keeps its draw and its message out of this
    // turn.
    offer_cooldown = 5;
    EXPECT_EQ(campaign_end_turn(), END_TURN_UNITS_DUE);
    EXPECT_EQ(level_events[2].flags & (EVENT_UNITS_ANNOUNCED | EVENT_DONE), EVENT_UNITS_ANNOUNCED);
    EXPECT_EQ(end_turn_in_progress, 1);
    EXPECT_EQ(int(army_units[0].flags), 0) << "nothing granted yet";
    EXPECT_TRUE(record.messages.empty());

    army_units[1].flags = ARMY_ACTIVE; // the second unit goes to the next free slot
    // Read after the first call, so that the replay begins with the first draw of the grant.
    uint32_t seed = rng_get_state();
    EXPECT_EQ(campaign_end_turn(), END_TURN_UNITS_GRANTED);
    // AddUnitToPlayer(1,2,100,-): rank 1, experience f(2) + rng(f(3) - f(2)) / 2) =
    // 100 + rng(57) with f(3) = 2 x 100 + 1000 x 0.125^2 = 215; the second at rank 0:
    // 0 + rng(100 / 2).
    RngReplay replay(seed);
    // The 1000 in f(3) is exp_t2 - exp_t1. f(3) is 215.625 cut to 215, and (215 - 100) / 2 gives
    // 57, so the experience lies between 100 and 156. The units draw in the order of the event's
    // lines.
    int32_t e0 = 100 + int32_t(replay.below(57));
    int32_t e2 = int32_t(replay.below(50));
    const ArmyUnit& a = army_units[0];
    EXPECT_STREQ(a.name, "Pikemen") << "'-' takes the type's name";
    EXPECT_EQ(int(a.type), 1);
    EXPECT_EQ(int(a.rank), 1);
    EXPECT_EQ(int(a.experience), e0);
    EXPECT_EQ(int(a.strength), 10);
    EXPECT_EQ(int(a.strength_max), 10);
    // A granted unit carries this flag alone, without ARMY_ACTIVE, and so has no position either.
    EXPECT_EQ(int(a.flags), ARMY_EVENT_GRANTED);
    EXPECT_EQ(int(a.position), -1);
    const ArmyUnit& b = army_units[2];
    EXPECT_STREQ(b.name, "Second Guard");
    EXPECT_EQ(int(b.rank), 0);
    EXPECT_EQ(int(b.experience), e2);
    EXPECT_EQ(unit_type_availability[1], UNIT_TYPE_AVAILABLE);
    EXPECT_TRUE(level_events[2].flags & EVENT_DONE);
    // The file's text is "Units arrive."; the line end is added when the event shows it.
    EXPECT_EQ(record.messages, std::vector<std::string>{"Units arrive.\r\n"});
    EXPECT_EQ(end_turn_in_progress, 1) << "3: the turn is still in progress";

    EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED);
    EXPECT_EQ(int(campaign_level.turn), 1);
}

TEST_F(EndTurnTest, WithSixteenGrantedUnitsTheFirstCallGivesThreeAndGrantsNothing) {
    level_events[2] = {0, EVENT_ARMED | EVENT_HAS_UNITS | EVENT_HAS_TEXT, 0, 0};
    // Slots 0 to 15 are taken by earlier grants, which puts the count at its limit. Slot 16 is
    // free, so it is the limit and not a full table that stops the grant.
    for (int i = 0; i < EVENT_UNITS_MAX; ++i) army_units[i].flags = ARMY_EVENT_GRANTED;
    EXPECT_EQ(campaign_end_turn(), END_TURN_UNITS_GRANTED);
    EXPECT_EQ(int(army_units[16].flags), 0);
    // The event counts as done although it gave nothing, so it does not come up again for its
    // units.
    EXPECT_TRUE(level_events[2].flags & EVENT_DONE);
    EXPECT_TRUE(record.messages.empty()) << "no unit granted: no text";
    EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED);
}

TEST_F(EndTurnTest, AFinishedResearchPaysItsSparePointsAndTellsWhatItOpened) {
    struct Case {
        uint16_t time;
        int32_t money;
        uint16_t progress;
        const char* text; // empty: no box
    };
    // Progress 40 and 25 points gather 65.
    const Case cases[] = {
        {50, 145, 0, "Research done.\r\n~\x01\x7cLance\r\nSpare points pay 45."}, // 3 x 15
        {65, 100, 0, "Research done.\r\n~\x01\x7cLance"},                         // nothing spare
        {66, 100, 65, ""},                                                        // not yet
    };
    for (const Case& c : cases) {
        SetUp();
        research_count = 1;
        ResearchItem& r = research_items[0];
        r.time = c.time;
        std::strcpy(r.name, "Lance");
        player_state.research_chosen = 0;
        // The item is finished when the gathered points reach its time, equality included: 65 ends
        // a time of 50 or 65 but not 66, where the 65 is kept for the next turn.
        player_state.research_progress = 40;
        player_state.research_points = 25;
        // No territory is held, so there is no income, and a change in the money can only be the
        // pay for spare points.
        player_state.money = 100;
        offer_cooldown = 5;
        EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED);
        EXPECT_EQ(int(player_state.money), c.money) << c.time;
        EXPECT_EQ(int(player_state.research_progress), c.progress) << c.time;
        bool done = c.text[0] != 0;
        // Finishing clears the choice to -1, since 0 is itself a valid item; an unfinished item
        // stays chosen.
        EXPECT_EQ(int(player_state.research_chosen), done ? -1 : 0) << c.time;
        EXPECT_EQ(bool(r.flags & RESEARCH_DONE), done) << c.time;
        EXPECT_EQ(campaign_lists_changed, done ? 1 : 0) << c.time;
        EXPECT_EQ(record.messages, done ? std::vector<std::string>{c.text} : std::vector<std::string>{})
            << c.time;
        TearDown();
    }
}

TEST_F(EndTurnTest, AFinishedResearchOpensItsUpgradeOrItsRaceAndWhatTheRaceTurnsInto) {
    struct Case {
        const char* why;
        uint8_t group, kind;
        // The number of an upgrade for an upgrade item, of a unit type for a race.
        uint16_t data;
        uint16_t ability;
        uint8_t turns_into;
        std::vector<int> available_types; // with bit 1
        int upgrade_flag;                 // the flag word of upgrade 5
        bool logged;
    };
    // The numbers outside the tables are logged and skipped. In the transformation to type 95 only
    // the second step is lost: type 1 itself still becomes available.
    const Case cases[] = {
        {"an upgrade item", 3, RESEARCH_KIND_UPGRADE, 5, 0, 0, {}, 1, false},
        {"an upgrade outside the 36", 3, RESEARCH_KIND_UPGRADE, 36, 0, 0, {}, 0, true},
        {"a race", RESEARCH_GROUP_RACES, RESEARCH_KIND_UNIT_TYPE, 1, 0, 3, {1}, 0, false},
        {"a race that changes form",
         RESEARCH_GROUP_RACES,
         RESEARCH_KIND_UNIT_TYPE,
         1,
         ABILITY_CHANGE_FORM,
         3,
         {1, 3},
         0,
         false},
        {"one that takes off",
         RESEARCH_GROUP_RACES,
         RESEARCH_KIND_UNIT_TYPE,
         1,
         ABILITY_TAKE_OFF,
         4,
         {1, 4},
         0,
         false},
        {"the second change",
         RESEARCH_GROUP_RACES,
         RESEARCH_KIND_UNIT_TYPE,
         1,
         ABILITY_CHANGE_FORM_2,
         5,
         {1, 5},
         0,
         false},
        {"a change back opens nothing more",
         RESEARCH_GROUP_RACES,
         RESEARCH_KIND_UNIT_TYPE,
         1,
         ABILITY_CHANGE_BACK,
         3,
         {1},
         0,
         false},
        {"a transformation outside the table",
         RESEARCH_GROUP_RACES,
         RESEARCH_KIND_UNIT_TYPE,
         1,
         ABILITY_TAKE_OFF,
         95,
         {1},
         0,
         true},
        {"a race outside the table", RESEARCH_GROUP_RACES, RESEARCH_KIND_UNIT_TYPE, 90, 0, 0, {}, 0, true},
    };
    for (const Case& c : cases) {
        SetUp();
        research_count = 1;
        ResearchItem& r = research_items[0];
        // Time 1 against the single research point below finishes the item at the first end of
        // turn.
        r.group = c.group, r.kind = c.kind, r.data = c.data, r.time = 1;
        unit_types[1].ability = c.ability;
        // The target type is read only with an ability that changes form or takes off. The plain
        // race has 3 here as well, yet opens nothing but type 1.
        unit_types[1].ability_param_b = c.turns_into;
        player_state.research_chosen = 0;
        player_state.research_points = 1;
        EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED) << c.why;
        std::vector<int> available;
        for (int t = 0; t < UNIT_TYPE_COUNT; ++t)
            if (unit_type_availability[t] & UNIT_TYPE_AVAILABLE) available.push_back(t);
        EXPECT_EQ(available, c.available_types) << c.why;
        EXPECT_EQ(int(upgrades[5].flags), c.upgrade_flag) << c.why;
        // SetUp deletes the log file, so a line found here was written by this case.
        EXPECT_EQ(log().find("outside the table") != std::string::npos, c.logged) << c.why << log();
        TearDown();
        // SetUp does not write this field of the global type table, so it is put back by hand for
        // the tests that follow.
        unit_types[1].ability = 0;
    }
}

TEST_F(EndTurnTest, RepairsFillTheUnitUpWithRecruitsOfTheirKind) {
    struct Case {
        uint16_t kind;
        int32_t experience; // 1000 / 10 per member: 8 x 100, + 2 x 100 x 0.5, or kept
    };
    // The kind decides what the two recruits bring: nothing for 0, half a member's 100 for 1, the
    // full 100 for 2. All three repairs run in one end of turn, each in its own slot.
    const Case cases[] = {{0, 800}, {1, 900}, {2, 1000}};
    for (int i = 0; i < 3; ++i) {
        ArmyUnit& u = army_units[i];
        u.type = 1, u.strength = 8, u.strength_max = 10, u.experience = 1000;
        // after_battle holds the turns the job still needs. At 1 the repair ends now, and the
        // repair flag is taken off while the active one stays.
        u.flags = ARMY_ACTIVE | ARMY_IN_REPAIR, u.job_option = cases[i].kind, u.after_battle = 1,
        u.job_price = 7;
    }
    EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED);
    for (int i = 0; i < 3; ++i) {
        const ArmyUnit& u = army_units[i];
        EXPECT_EQ(int(u.experience), cases[i].experience) << "kind " << cases[i].kind;
        EXPECT_EQ(int(u.strength), 10) << "kind " << cases[i].kind;
        EXPECT_EQ(int(u.flags), ARMY_ACTIVE) << "kind " << cases[i].kind;
        EXPECT_EQ(int(u.job_price), 0);
    }
}

TEST_F(EndTurnTest, ABoughtUnitIsAnOrdinaryUnitAfterTheSecondEndOfTurn) {
    ArmyUnit& u = army_units[4];
    u.type = 1, u.strength = 10, u.strength_max = 10;
    // Bits 0, 3 and 9 are set. The job needs two ends, so the flags stay whole after the first,
    // and only bit 0 is left after the second.
    u.flags = 0x0209, u.after_battle = 2, u.upgrades[0] = 3, u.job_price = 40;
    commanders[0].flags = COMMANDER_EXISTS, commanders[0].busy_turns = 1;
    commanders[1].flags = 0, commanders[1].busy_turns = 3; // no officer: left alone
    EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED);
    EXPECT_EQ(int(u.flags), 0x0209);
    EXPECT_EQ(int(u.after_battle), 1);
    EXPECT_EQ(int(u.job_price), 0) << "cleared at every end of turn";
    EXPECT_EQ(int(commanders[0].busy_turns), 0);
    EXPECT_EQ(int(commanders[1].busy_turns), 3);
    EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED);
    EXPECT_EQ(int(u.flags), 0x0001);
    EXPECT_EQ(int(u.after_battle), 0);
    EXPECT_EQ(int(u.type), 1) << "a delivery changes nothing";
    EXPECT_EQ(int(u.upgrades[0]), 3);
    EXPECT_EQ(int(commanders[0].busy_turns), 0) << "never below 0";
}

TEST_F(EndTurnTest, DueEventsGrantOfficersSetResearchFlagsAndChangeMissions) {
    research_count = 2;
    research_items[0].group = RESEARCH_GROUP_RACES, research_items[0].data = 1;
    research_items[1].group = RESEARCH_GROUP_RACES, research_items[1].data = 95;
    level_events[8] = {0, EVENT_ARMED | EVENT_HAS_COMMANDERS | EVENT_HAS_TEXT, 0, 0};
    // Event 9 names three items: item 0 opens unit type 1, item 1 points at type 95 outside the
    // table, and item 7 is beyond the two that exist. The bad ones are logged and the rest is
    // still carried out.
    level_events[9] = {0, EVENT_ARMED, 0, 0}; // SetResearchFlag(0,1,7)
    level_events[10] = {0, EVENT_ARMED | EVENT_HAS_CHANGE_MISSION | EVENT_HAS_TEXT, 0, 0};
    level_events[0] = {0, EVENT_ARMED | EVENT_HAS_CHANGE_MISSION, 0, 0}; // none in the file: territory -1
    std::strcpy(ter(6).mission, "M05_OLD");
    ter(6).time = 4;
    offer_cooldown = 5;
    uint32_t seed = rng_get_state();
    EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED);
    // Kapitan is rank 2: experience 400 + rng((900 - 400) / 4).
    RngReplay replay(seed);
    const Commander& c = commanders[0];
    EXPECT_STREQ(c.name, "Ilsa Brand");
    EXPECT_EQ(int(c.rank), 2);
    // The fixture gives rank r the experience 100 x r x r, so ranks 2 and 3 stand at 400 and 900.
    // A quarter of the gap is 125, and the officer starts between 400 and 524.
    EXPECT_EQ(int(c.experience), 400 + int(replay.below(125)));
    EXPECT_EQ(int(c.flags), COMMANDER_EXISTS);
    // A new officer has no command and rides nothing. Both are -1, because 0 would name the first
    // unit.
    EXPECT_EQ(int(c.command_slot), -1);
    EXPECT_EQ(int(c.unit), -1);
    EXPECT_EQ(rng_get_state(), replay.state);
    EXPECT_EQ(int(research_items[0].flags), RESEARCH_DONE | RESEARCH_AVAILABLE);
    EXPECT_EQ(int(research_items[1].flags), RESEARCH_DONE | RESEARCH_AVAILABLE);
    EXPECT_EQ(unit_type_availability[1], UNIT_TYPE_OWNED | UNIT_TYPE_AVAILABLE) << "a race's type";
    EXPECT_NE(log().find("research flag of item 7 outside the 2 items"), std::string::npos) << log();
    EXPECT_NE(log().find("unit type 95 outside the table"), std::string::npos) << log();
    EXPECT_EQ(campaign_lists_changed, 1);
    EXPECT_STREQ(ter(6).mission, "M05_NEW") << "an unseen territory takes the new mission";
    // The test level has no block for M05_NEW, so no Time is found and the old 4 gives way to -1.
    EXPECT_EQ(int(ter(6).time), -1) << "its timing read again";
    EXPECT_EQ(record.messages, (std::vector<std::string>{"An officer joins.\r\n", "The plans change.\r\n"}))
        << "in event order: 0 shows no text, 8, 9 none, 10";
}

TEST_F(EndTurnTest, AVisibleTerritoryKeepsItsMissionAndAFullOfficerTableTakesNone) {
    level_events[8] = {0, EVENT_ARMED | EVENT_HAS_COMMANDERS | EVENT_HAS_TEXT, 0, 0};
    level_events[10] = {0, EVENT_ARMED | EVENT_HAS_CHANGE_MISSION | EVENT_HAS_TEXT, 0, 0};
    // With each record in use there is no free place for event 8's officer.
    for (Commander& c : commanders) c.flags = COMMANDER_EXISTS;
    std::strcpy(ter(6).mission, "M05_OLD");
    // Being discovered is enough to keep the old mission; the territory need not be held. The
    // event's text is shown all the same, unlike an officer's, which needs an officer to have been
    // granted.
    ter(6).flags = TERRITORY_DISCOVERED;
    EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED);
    EXPECT_STREQ(ter(6).mission, "M05_OLD");
    EXPECT_EQ(record.messages, std::vector<std::string>{"The plans change.\r\n"})
        << "no officer granted: no text";
}

TEST_F(EndTurnTest, AnEventWaitingForResearchIsArmedWhenTheTurnCompletes) {
    research_count = 3;
    research_items[0].flags = RESEARCH_DONE;
    level_events[11] = {5, 0, EVENT_WAITS_FOR_RESEARCH, 0}; // WaitForResearch(0,1)
    EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED);
    // The wait needs both items of WaitForResearch(0,1), and only item 0 is done so far.
    EXPECT_EQ(int(level_events[11].flags), 0) << "item 1 is not researched";
    research_items[1].flags = RESEARCH_DONE;
    EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED);
    EXPECT_EQ(int(level_events[11].flags), EVENT_ARMED);
    EXPECT_EQ(int(level_events[11].countdown), 4) << "armed in the first phase: counted down once";
    // The territory and the research flag of event 11 have taken effect already, while the event
    // itself is only armed and has 4 left on its countdown.
    EXPECT_EQ(int(ter(12).flags), TERRITORY_HELD | TERRITORY_DISCOVERED);
    EXPECT_EQ(int(research_items[2].flags), RESEARCH_DONE | RESEARCH_AVAILABLE);
}

TEST_F(EndTurnTest, OffersExpireAndANewOneIsDrawnOnlyAtCooldownZeroWithAFreeSlot) {
    struct Case {
        const char* why;
        int32_t cooldown;
        bool slots_full;
        int draw; // the percent draw; -1 none
        bool offered;
        int32_t want_cooldown;
    };
    const Case cases[] = {
        {"cooldown 2 counts down", 2, false, -1, false, 1},
        {"every slot open", 0, true, -1, false, 0},
        {"a draw of 19 offers", 0, false, 19, true, 6},
        {"a draw of 20 does not", 0, false, 20, false, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        offer_cooldown = c.cooldown;
        // A slot is free when its turns_left is 0. Five turns go down to four in this end, so none
        // expires and no slot opens up.
        if (c.slots_full)
            for (OfficerOffer& o : officer_offers) o.turns_left = 5;
        // The chance of an offer is 20 percent: 19 is the highest draw that brings one and 20 the
        // lowest that does not.
        uint32_t seed = c.draw < 0 ? 31 : seed_drawing(100, uint32_t(c.draw));
        rng_set_state(seed);
        RngReplay replay(seed);
        EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED) << c.why;
        EXPECT_EQ(offer_cooldown, c.want_cooldown) << c.why;
        if (c.draw >= 0) replay.below(100);
        if (c.offered) {
            const OfficerOffer& o = officer_offers[0];
            EXPECT_STREQ(o.name, "Alda Venn") << c.why;
            // The checks replay the real draws in their order, turns before price, so these two
            // lines cannot change places. The offer lasts 6 to 15 turns and costs 10 to 15.
            EXPECT_EQ(int(o.turns_left), 6 + int(replay.below(10))) << c.why;
            EXPECT_EQ(int(o.price), 10 + int(replay.below(6))) << c.why;
            EXPECT_EQ(int(o.rank), 1);
            // The index has moved past the name just used, so the next search starts at the second
            // one.
            EXPECT_EQ(officer_name_index, 1);
            EXPECT_EQ(record.messages, std::vector<std::string>{"An officer offers his service."});
        } else {
            EXPECT_TRUE(record.messages.empty()) << c.why;
            // With every slot open slot 0 holds an offer of its own, so only the other cases can
            // expect it to be empty.
            if (!c.slots_full) {
                EXPECT_EQ(int(officer_offers[0].turns_left), 0) << c.why;
            }
        }
        EXPECT_EQ(rng_get_state(), replay.state) << c.why;
        TearDown();
    }
}

TEST_F(EndTurnTest, AnExpiringOfferIsAnnouncedAndItsSlotServesTheNextOffer) {
    // The first value is the turns left: the 1 runs out in this end, the 3 goes down to 2.
    officer_offers[0] = {1, 1, 12, "Old Soldier"};
    officer_offers[1] = {3, 1, 11, "Young Soldier"};
    rng_set_state(seed_drawing(100, 5));
    EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED);
    // Expiry comes before the new offer, which is how slot 0 can be used again within one end. The
    // first message is the officer's name set between the fixture's texts 42 and 44.
    EXPECT_EQ(record.messages,
              (std::vector<std::string>{"Officer Old Soldier has gone.", "An officer offers his service."}));
    EXPECT_STREQ(officer_offers[0].name, "Alda Venn") << "the first free slot";
    EXPECT_EQ(int(officer_offers[1].turns_left), 2);
}

TEST_F(EndTurnTest, WithEveryNameTakenNoOfferIsMadeAndNothingMoreIsDrawn) {
    // These match the five names of the list despite differences in case and trailing spaces. The
    // long last one is taken on its first 29 characters.
    const char* taken[] = {"Alda Venn", "Bram Holt", "cara lind  ", "DORN", "Edmund Aurelian Fitzwilliam H"};
    for (int i = 0; i < 5; ++i) {
        commanders[i].flags = COMMANDER_EXISTS;
        std::strcpy(commanders[i].name, taken[i]);
    }
    // A draw of 0 would bring an offer, so only the lack of a free name can prevent it.
    uint32_t seed = seed_drawing(100, 0);
    rng_set_state(seed);
    RngReplay replay(seed);
    replay.below(100);
    EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED);
    EXPECT_EQ(rng_get_state(), replay.state);
    EXPECT_EQ(int(officer_offers[0].turns_left), 0);
    // The cooldown is not started by a failed offer, so the next end of turn may draw again.
    EXPECT_EQ(offer_cooldown, 0);
    EXPECT_TRUE(record.messages.empty());
}

TEST_F(EndTurnTest, ACompletedTurnUsesUpReservesBeforeTheIncomeAndEndsInOrder) {
    ter(1).flags = TERRITORY_HELD, ter(1).production = 10, ter(1).reserve = 5;
    ter(2).flags = TERRITORY_HELD, ter(2).production = 6, ter(2).reserve = 100;
    ter(3).production = 50, ter(3).reserve = 50; // not held
    player_state.money = 100;
    player_state.flags = PLAYER_MISSION_STARTED;
    campaign_level.turn = 7;
    research_count = 2;
    // Only an unfinished item with kept progress ages: item 0 goes from 2 to 3, while the finished
    // item 1 stays at 0.
    research_items[0].kept_progress = 5, research_items[0].abandoned_turns = 2;
    research_items[1].kept_progress = 5, research_items[1].flags = RESEARCH_DONE;
    offer_cooldown = 3;
    EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED);
    EXPECT_EQ(int(ter(1).reserve), 0) << "never below 0";
    EXPECT_EQ(int(ter(2).reserve), 94);
    EXPECT_EQ(int(ter(3).reserve), 50);
    // Territory 1 uses 10 from a reserve of 5, is left with 0 and so earns nothing; territory 2
    // brings 6. Paying the income first would have given 116.
    EXPECT_EQ(int(player_state.money), 106) << "territory 1's reserve is used up before the income";
    EXPECT_EQ(int(player_state.flags), 0);
    EXPECT_EQ(int(campaign_level.turn), 8);
    EXPECT_EQ(end_turn_in_progress, 0);
    EXPECT_EQ(end_turn_result, END_TURN_COMPLETED);
    EXPECT_EQ(int(research_items[0].abandoned_turns), 3) << "set aside: one more turn";
    EXPECT_EQ(int(research_items[1].abandoned_turns), 0);
    // A turn without news makes these three calls alone, with the status box last. The number
    // after "wait" is end_turn_countdown at that call.
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"sample", "wait 28", "status"}));
}

TEST_F(EndTurnTest, MessagesPulseRedOnTheBigMapAndGreenElsewhereAndClicksAreDropped) {
    for (int big_map : {1, 0}) {
        SetUp();
        on_big_map = big_map;
        // An offer in its last turn gives exactly one message, and the cooldown of 5 keeps a new
        // offer from adding a second.
        officer_offers[0] = {1, 1, 10, "Old Soldier"};
        offer_cooldown = 5;
        left_click.latched = 1;
        right_click.latched = 1;
        EXPECT_EQ(campaign_end_turn(), END_TURN_COMPLETED);
        // The recorder writes the two colours of the pulse as three numbers each, parted by a
        // slash; the text and the other calls are filtered out.
        EXPECT_EQ(with_prefix(record.calls, "pulse"),
                  std::vector<std::string>{big_map ? "pulse 180,0,0/80,0,0" : "pulse 0,146,0/0,212,0"});
        EXPECT_EQ(left_click.latched, 0);
        EXPECT_EQ(right_click.latched, 0);
        TearDown();
    }
}

} // namespace

namespace {

TEST_F(EndTurnTest, TheCatchUpGrantsTheUnitsOfAnEventABattleInterruptedOnce) {
    // A countdown of -1 without the done flag marks an event that fell due but was never carried
    // out. Each of the three events below lacks one condition: units, being due, or being armed.
    level_events[2] = {-1, EVENT_ARMED | EVENT_HAS_UNITS | EVENT_HAS_TEXT, 0, 0}; // fell due, not carried out
    level_events[3] = {-1, EVENT_ARMED | EVENT_HAS_ARMY, 0, 0};                   // no units: left alone
    level_events[4] = {0, EVENT_ARMED | EVENT_HAS_UNITS, 0, 0};                   // not due yet
    level_events[5] = {-1, EVENT_HAS_UNITS, 0, 0};                                // not armed
    campaign_catch_up_event_units();
    EXPECT_EQ(campaign_count_event_units(), 2) << "Event(2)'s two units";
    // The army is empty, so the two units take slots 0 and 1 in the order of the event's lines.
    EXPECT_STREQ(army_units[1].name, "Second Guard");
    EXPECT_TRUE(level_events[2].flags & EVENT_DONE);
    for (int n : {3, 4, 5}) EXPECT_FALSE(level_events[n].flags & EVENT_DONE) << n;
    // The first call set the done flag, and that is what keeps this one from granting the units
    // again.
    campaign_catch_up_event_units();
    EXPECT_EQ(campaign_count_event_units(), 2) << "once";
    EXPECT_TRUE(record.messages.empty()) << "the catch-up shows no text";
}

} // namespace

// The campaign services of the main flow: visibility, research availability,
// the selection record, a territory's mission, job completion and production.
#include "campaign/state/records.h"
#include "campaign/services.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/archive.h"
#include "tests/support/test_host.h"
#include "tests/support/require.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each test fills the global campaign tables by hand, calls the services and reads the outcome
// from the same globals, the return values or the error log in the temporary directory. The
// fixture starts a headless host and zeroes the level, research, availability and army tables, so
// an entry a test does not set is zero. It leaves unit_types and campaign_selection as they are;
// tests that rely on those fill them first.
class Services : public ::testing::Test {
  protected:
    tvtest::TempDir dir;
    void SetUp() override {
        tvtest::start_headless(dir.path());
        archive_close_current();
        std::memset(&campaign_level, 0, sizeof campaign_level);
        std::memset(research_items, 0, sizeof research_items);
        std::memset(research_prereqs, 0, sizeof research_prereqs);
        std::memset(unit_type_availability, 0, sizeof unit_type_availability);
        std::memset(army_units, 0, sizeof army_units);
        research_count = 0;
        research_prereqs_loaded = 1; // the table is set by the test
    }
    void TearDown() override {
        archive_close_current();
        host_stop();
    }
    Territory& t(int i) { return campaign_level.territories[i]; }
};

TEST_F(Services, VisibilityOfHeldTerritoriesAndTheirNeighboursAndTheFirstSmallestGrace) {
    for (int i = 0; i < TERRITORY_COUNT; ++i) {
        t(i).attack_grace = 10000;
        t(i).flags = TERRITORY_VISIBLE; // stale: cleared unless held or neighbouring
    }
    t(2).flags = TERRITORY_HELD;
    // Bit n of the mask stands for territory n, so this names 4, 5 and 9, the last of which is
    // held too.
    t(2).neighbours = (1 << 4) | (1 << 5) | (1 << 9);
    t(9).flags = TERRITORY_HELD;
    t(4).attack_grace = 6, t(4).attack_step = 11;
    t(5).attack_grace = 6, t(5).attack_step = 22; // as small, met later: not taken
    t(9).attack_grace = 1, t(9).attack_step = 33; // held: its grace does not count
    // Of the neighbours only the unheld 4 and 5 compete; both have 6, and the step of 11 shows
    // that the lower index won.
    EXPECT_EQ(campaign_update_visibility(&campaign_level), 6);
    EXPECT_EQ(int(campaign_level.attack_grace), 6);
    EXPECT_EQ(int(campaign_level.attack_step), 11);
    const uint8_t shown = TERRITORY_VISIBLE | TERRITORY_TIME_RUNS | TERRITORY_DISCOVERED;
    for (int i : {2, 4, 5, 9}) EXPECT_EQ(int(t(i).flags & shown), int(shown)) << i;
    for (int i : {0, 1, 3, 6, 31}) EXPECT_EQ(int(t(i).flags & TERRITORY_VISIBLE), 0) << i;

    std::memset(&campaign_level, 0, sizeof campaign_level);
    t(7).flags = TERRITORY_HELD; // no neighbours
    // Every grace is 0 here, yet 10000 comes back: without an unheld neighbour nothing competes,
    // and the zero of an unrelated territory must not be taken for the smallest.
    EXPECT_EQ(campaign_update_visibility(&campaign_level), 10000);
    EXPECT_EQ(int(campaign_level.attack_step), 0);
}

TEST_F(Services, ResearchBecomesAvailableByLevelKindPrerequisitesAndUnitTypes) {
    campaign_level.level = 2;
    research_count = 8;
    auto item = [](int i, uint8_t kind, uint8_t level, uint16_t time, uint16_t data = 0) {
        research_items[i].kind = kind;
        research_items[i].level = level;
        research_items[i].time = time;
        research_items[i].data = data;
    };
    item(0, 4, 1, 0);    // no prerequisites, time 0: researched at once
    item(1, 4, 2, 5);    // needs 0: available in a later pass of the same call
    item(2, 4, 3, 5);    // level too high
    item(3, 1, 1, 5);    // special: never
    item(4, 3, 1, 5, 7); // unit type 7, owned (bit 0): available
    item(5, 3, 1, 5, 8); // unit type 8 not owned: not available
    item(6, 3, 1, 5, 9); // unit type 9 marked available (bit 1): researched
    item(7, 4, 1, 5);    // needs (1 or 2) and (0): 1 is not researched
    // The list holds the number of groups, then for each group a count and that many item numbers
    // from 0. Here it is one group of one alternative, item 0; the closing 0 is an item and not an
    // end mark.
    research_prereqs[1][0] = 1, research_prereqs[1][1] = 1, research_prereqs[1][2] = 0;
    uint16_t* r7 = research_prereqs[7];
    // Two groups: the first has two alternatives, items 1 and 2, the second has one, item 0. One
    // researched item in each group is enough.
    r7[0] = 2, r7[1] = 2, r7[2] = 1, r7[3] = 2, r7[4] = 1, r7[5] = 0;
    unit_type_availability[7] = 1;
    unit_type_availability[9] = 2;
    // The fixture does not reset this field, and some values would keep item 4 shut, as the loop
    // further down shows.
    unit_types[7].ability = 0;
    research_update_availability();
    // Bit 0 means researched and bit 1 available, so 3 is both and 2 is open but not yet
    // researched.
    auto flags = [](int i) { return research_items[i].flags & 3; };
    EXPECT_EQ(flags(0), 3);
    EXPECT_EQ(flags(1), 2);
    EXPECT_EQ(flags(2), 0);
    EXPECT_EQ(flags(3), 0);
    EXPECT_EQ(flags(4), 2);
    EXPECT_EQ(flags(5), 0);
    EXPECT_EQ(flags(6) & 1, 1);
    EXPECT_EQ(flags(7), 0);

    research_items[1].flags |= 1; // researched later: 7 opens
    research_update_availability();
    EXPECT_EQ(flags(7), 2);

    for (uint16_t ability : {3, 8, 17}) {
        // Clearing the flags makes the result come from this call and not from the 2 left by an
        // earlier one.
        research_items[4].flags = 0;
        unit_types[7].ability = ability;
        research_update_availability();
        EXPECT_EQ(flags(4), 0) << ability;
    }
    unit_types[7].ability = 0;
}

TEST_F(Services, SelectionResetAndProductionSum) {
    campaign_selection[0] = 5, campaign_selection[6] = 3;
    campaign_reset_selection();
    EXPECT_EQ(std::vector<int16_t>(campaign_selection, campaign_selection + 7),
              (std::vector<int16_t>{0, -1, 0, 0, 0, -1, -1}));
    t(1).flags = TERRITORY_HELD, t(1).reserve = 30;
    t(2).flags = TERRITORY_HELD, t(2).reserve = 0;
    t(3).reserve = 500; // not held
    t(4).flags = TERRITORY_HELD, t(4).reserve = 12;
    // The sum is 30 + 0 + 12; territory 3 adds nothing although its reserve is the largest.
    EXPECT_EQ(campaign_sum_production(), 42);
}

TEST_F(Services, ATerritoryMissionThatCannotBeReadIsReported) {
    MissionRecord m{};
    EXPECT_EQ(campaign_load_territory_mission(32, &m), -1);
    EXPECT_EQ(campaign_load_territory_mission(-1, &m), -1);
    EXPECT_NE(dir.read("TARNVALE.ERR").find("Error loading mission: territory 32"), std::string::npos);
    // With the bundled level 2: a mission it has no section for, and one it has.
    TV_REQUIRE(tvtest::install_bundled_game(dir), "the bundled data");
    archive_close_current();
    campaign_level.level = 2;
    // The index is valid now, so the log names the mission and not the territory number.
    std::strcpy(t(3).mission, "M_NONE");
    EXPECT_EQ(campaign_load_territory_mission(3, &m), -1);
    EXPECT_NE(dir.read("TARNVALE.ERR").find("Error loading mission: M_NONE"), std::string::npos);
    std::strcpy(t(3).mission, "M02_04");
    EXPECT_EQ(campaign_load_territory_mission(3, &m), 0);
    EXPECT_STREQ(m.name, "M02_04");
    EXPECT_STREQ(m.ok_mission, "M02_09");
}

TEST_F(Services, JobsCompleteWorkshopThenRepair) {
    UnitType& old_type = unit_types[1];
    UnitType& new_type = unit_types[2];
    std::strcpy(old_type.name, "Scout");
    std::strcpy(new_type.name, "Ranger");
    old_type.strength_max = 10, old_type.exp_t1 = 100, old_type.exp_t2 = 1100;
    new_type.strength_max = 8, new_type.exp_t1 = 200, new_type.exp_t2 = 2200;

    ArmyUnit& u = army_units[0]; // a type change
    // Differs from the type's name only in case and still counts as that name, so the change of
    // type renames the unit to Ranger.
    std::strcpy(u.name, "scout");
    u.type = 1, u.experience = 300, u.strength = 5, u.strength_max = 10;
    u.flags = ARMY_ACTIVE | ARMY_IN_WORKSHOP, u.after_battle = 3;
    // pending_type holds the type plus one, so 3 asks for type 2 and 0 means no change.
    u.pending_type = 3, u.upgrades[0] = 4, u.job_price = 9;

    ArmyUnit& e = army_units[1]; // equipment
    e.type = 1, e.flags = ARMY_ACTIVE | ARMY_IN_WORKSHOP;
    // Only slots with a pending value change: slot 0 keeps 1, 5 replaces 2 in slot 1, and 6 fills
    // the empty slot 2.
    e.upgrades[0] = 1, e.upgrades[1] = 2, e.pending_upgrades[1] = 5, e.pending_upgrades[2] = 6;

    ArmyUnit& n = army_units[2]; // a bought unit in delivery
    n.type = 1, n.flags = ARMY_ACTIVE | ARMY_IN_WORKSHOP | ARMY_NEW, n.pending_upgrades[0] = 3;

    // What is left of an experience of 100 after a repair of kind 0, 1 and 2; the strength is
    // filled to 10 by each of them.
    int32_t kinds_experience[3] = {40, 70, 100};
    for (int k = 0; k < 3; ++k) {
        ArmyUnit& r = army_units[3 + k];
        r.type = 1, r.flags = ARMY_ACTIVE | ARMY_IN_REPAIR, r.job_option = uint16_t(k);
        r.experience = 100, r.strength = 4, r.strength_max = 10;
    }
    army_units[9].type = 200; // out of the table: left alone
    army_units[9].flags = ARMY_ACTIVE | ARMY_IN_REPAIR;

    campaign_apply_upgrades();
    EXPECT_EQ(int(u.type), 2);
    EXPECT_STREQ(u.name, "Ranger");
    EXPECT_EQ(int(u.rank), 1);
    EXPECT_EQ(int(u.experience), 396);
    // Strength keeps its share of the maximum: 5 of 10 becomes 4 of 8.
    EXPECT_EQ(int(u.strength), 4);
    EXPECT_EQ(int(u.strength_max), 8);
    EXPECT_EQ(int(u.upgrades[0]), 0);
    EXPECT_EQ(int(u.pending_type), 0);
    EXPECT_EQ(int(u.job_price), 0);
    EXPECT_EQ(int(u.after_battle), 0);
    EXPECT_EQ(int(u.flags), ARMY_ACTIVE | ARMY_IN_WORKSHOP) << "the flags are left for the caller";

    EXPECT_EQ((std::vector<int>{e.upgrades[0], e.upgrades[1], e.upgrades[2]}), (std::vector<int>{1, 5, 6}));
    EXPECT_EQ(int(e.pending_upgrades[1]), 0);
    EXPECT_EQ(int(n.upgrades[0]), 0) << "a delivery changes nothing";
    EXPECT_EQ(int(n.pending_upgrades[0]), 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(int(army_units[3 + k].experience), kinds_experience[k]) << "repair kind " << k;
        EXPECT_EQ(int(army_units[3 + k].strength), 10);
    }
}

} // namespace

#include "battle/command.h"
#include "tests/support/battle_fixture.h"

#include <gtest/gtest.h>

namespace {

// Army records 0-7, two per company 0-3 at positions 4k and 4k + 1, each in the
// battle slot of its number. Officers: 0 regiment 0 (rides record 7), 1 battalion 0
// (record 1), 2 battalion 1 (record 7), 3-6 companies 0-3 (records 0, 2, 4, 6).
void regiment(BattleFixture& f) {
    f.type(12);
    for (int rec = 0; rec < 8; ++rec) {
        f.army(rec, 12, 4 * (rec / 2) + rec % 2);
        f.army_unit(rec, rec, 2 + 2 * rec, 10);
    }
    f.officer(0, 256, 7);
    f.officer(1, 128, 1);
    f.officer(2, 129, 7);
    for (int k = 0; k < 4; ++k) f.officer(3 + k, 64 + k, 2 * k);
}

// Two units in company k at positions 4k and 4k + 2, records and slots 2k and 2k + 1.
void company(BattleFixture& f, int k) {
    f.type(12);
    f.army(2 * k, 12, 4 * k);
    f.army(2 * k + 1, 12, 4 * k + 2);
    f.army_unit(2 * k, 2 * k, 2 + 4 * k, 12);
    f.army_unit(2 * k + 1, 2 * k + 1, 4 + 4 * k, 12);
}

int vary(RngReplay& r, int a) {
    return 3 * a / 4 + static_cast<int>(r.below(static_cast<uint32_t>(2 * (a - 3 * a / 4))));
}

} // namespace

TEST(Command, LoneUnitInACompanyGetsNoCommand) {
    BattleFixture f;
    f.type(12);
    f.army(0, 12, 0);
    f.army_unit(0, 0, 5, 10);
    f.officer(0, 64, 0);
    command_build_hierarchy();
    EXPECT_EQ(+battle_units[0].command_level, 0);
    EXPECT_EQ(+battle_units[0].commanders[0], 255);
    EXPECT_EQ(+battle_units[0].command_mark, MARK_CARRIES_OFFICER); // carries him, commands nothing
    EXPECT_EQ(commanders[0].flags & COMMANDER_ACTIVE, 0);

    // A second unit of the company present: the company is in force.
    f.army(1, 12, 3);
    f.army_unit(1, 1, 7, 10);
    command_build_hierarchy();
    EXPECT_EQ(+battle_units[0].command_level, 1);
    EXPECT_EQ(+battle_units[1].command_level, 1);
    EXPECT_EQ(+battle_units[1].commanders[0], 0);
    EXPECT_EQ(+battle_units[0].command_mark, 1 | MARK_CARRIES_OFFICER | MARK_OFFICER_AT_LEVEL);
    EXPECT_EQ(+battle_units[1].command_mark, 1);
    EXPECT_NE(commanders[0].flags & COMMANDER_ACTIVE, 0);

    // The second unit present but not in the army any more: only one position counts.
    army_units[1].flags = 0;
    command_build_hierarchy();
    EXPECT_EQ(+battle_units[0].command_level, 0);
    EXPECT_EQ(+commanders[0].flags, COMMANDER_EXISTS);
}

TEST(Command, BattalionNeedsBothCompaniesAndItsOwnOfficer) {
    struct Case {
        bool officer_company_0, officer_company_1, officer_battalion;
        int want_level_0, want_level_2; // units of companies 0 and 1
    } cases[] = {
        {true, true, true, 2, 2},
        {true, true, false, 1, 1},
        {true, false, true, 1, 0},
        {false, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        BattleFixture f;
        company(f, 0);
        company(f, 1);
        if (c.officer_company_0) f.officer(0, 64, 0);
        if (c.officer_company_1) f.officer(1, 65, 2);
        if (c.officer_battalion) f.officer(2, 128, 3);
        command_build_hierarchy();
        SCOPED_TRACE(testing::Message() << c.officer_company_0 << c.officer_company_1 << c.officer_battalion);
        EXPECT_EQ(+battle_units[0].command_level, c.want_level_0);
        EXPECT_EQ(+battle_units[1].command_level, c.want_level_0);
        EXPECT_EQ(+battle_units[2].command_level, c.want_level_2);
        EXPECT_EQ(+battle_units[3].command_level, c.want_level_2);
        EXPECT_EQ((commanders[2].flags & COMMANDER_ACTIVE) != 0, c.want_level_0 == 2);
        if (c.want_level_0 == 2) {
            EXPECT_EQ(+battle_units[2].commanders[1], 2);
            // Officer 2 is the highest in force: his group number, 2 x 0 + 1.
            EXPECT_EQ(battle_units[2].command_mark & MARK_GROUP_MASK, 1);
            // Unit 3 carries the battalion officer at its own level.
            EXPECT_EQ(+battle_units[3].command_mark, 1 | MARK_CARRIES_OFFICER | MARK_OFFICER_AT_LEVEL);
        }
    }
}

TEST(Command, RegimentLevelsMarksAndOfficerBits) {
    BattleFixture f;
    regiment(f);
    command_build_hierarchy();
    for (int s = 0; s < 8; ++s) {
        SCOPED_TRACE(s);
        const BattleUnit& u = battle_units[s];
        EXPECT_EQ(+u.command_level, 3);
        EXPECT_EQ(+u.commanders[0], 3 + s / 4 * 2 + (s / 2) % 2);
        EXPECT_EQ(+u.commanders[1], s < 4 ? 1 : 2);
        EXPECT_EQ(+u.commanders[2], 0);
        EXPECT_EQ(u.command_mark & MARK_GROUP_MASK,
                  s / 2 + 1); // the company officers have the higher numbers
    }
    EXPECT_EQ(battle_units[0].command_mark & 0x30,
              MARK_CARRIES_OFFICER); // a company officer on a level-3 unit
    EXPECT_EQ(battle_units[1].command_mark & 0x30, MARK_CARRIES_OFFICER);
    EXPECT_EQ(battle_units[7].command_mark & 0x30,
              MARK_CARRIES_OFFICER | MARK_OFFICER_AT_LEVEL); // the regiment officer
    EXPECT_EQ(battle_units[5].command_mark & 0x30, 0);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(+commanders[k].flags, COMMANDER_EXISTS | COMMANDER_ACTIVE) << k;
}

TEST(Command, OfficersOnInactiveOrUnplacedRecordsStillCommand) {
    BattleFixture f;
    company(f, 0);
    f.army(5, 12, -1); // no position
    f.army_unit(5, 5, 10, 10);
    f.officer(0, 64, 5);
    command_build_hierarchy();
    EXPECT_EQ(+battle_units[0].command_level, 1);
    EXPECT_EQ(+battle_units[1].commanders[0], 0);
    EXPECT_EQ(+battle_units[5].command_level, 0); // not in the company itself
    EXPECT_EQ(+battle_units[5].command_mark, 0);  // and its officer bits are given by position only

    army_units[5].flags = 0; // inactive record
    army_units[5].position = 1;
    command_build_hierarchy();
    EXPECT_EQ(+battle_units[0].command_level, 1);
}

TEST(Command, TwoOfficersOnOneSlotTheHigherIndexCommands) {
    BattleFixture f;
    company(f, 2);
    f.officer(3, 66, 4);
    f.officer(7, 66, 5);
    command_build_hierarchy();
    EXPECT_EQ(+battle_units[4].commanders[0], 7);
    EXPECT_EQ(+battle_units[5].commanders[0], 7);
    EXPECT_EQ(+battle_units[4].command_mark, 3 | MARK_CARRIES_OFFICER | MARK_OFFICER_AT_LEVEL);
    EXPECT_EQ(commanders[3].flags & COMMANDER_ACTIVE, 0);
    EXPECT_NE(commanders[7].flags & COMMANDER_ACTIVE, 0);
}

TEST(Command, DamagedSaveValuesAreNeverIndexes) {
    BattleFixture f;
    company(f, 0);
    f.officer(0, 72, 0); // a company-range slot the hierarchy never gives
    f.officer(1, 132, 1);
    f.officer(2, 64, 60); // rides no army record there is
    f.officer(3, 300, 0);
    army_units[0].position = 40;
    command_build_hierarchy();
    EXPECT_EQ(+battle_units[0].command_level, 0);
    EXPECT_EQ(+battle_units[1].command_level, 0);
    EXPECT_EQ(+battle_units[0].command_mark, 0);                    // record 0 holds no valid position
    EXPECT_EQ(+battle_units[1].command_mark, MARK_CARRIES_OFFICER); // officer 1 exists, without a command
    EXPECT_EQ(command_release_commanders(60, nullptr), 0);

    // A unit naming an officer beyond the table falls back to nothing.
    battle_units[1].commanders[0] = 200;
    battle_units[1].commanders[1] = 1; // his slot 132 is no battalion slot
    command_update_bonuses();
    EXPECT_EQ(+battle_units[1].command_level, 0);
}

TEST(Command, LossCascadeFallsBackToTheCompany) {
    BattleFixture f;
    regiment(f);
    command_build_hierarchy();
    battle_units[6].morale = 10;
    rng_set_state(99);
    RngReplay r(99);

    // Company 2's officer rides record 4: units 4 and 5 lose him; their level stays 3.
    uint8_t lost[COMMANDER_COUNT];
    ASSERT_EQ(command_release_commanders(4, lost), 1);
    EXPECT_EQ(lost[0], 5);
    EXPECT_EQ(+commanders[5].flags, 0);
    int m4 = 100 - vary(r, 20), m5 = 100 - vary(r, 20);
    EXPECT_EQ(rng_get_state(), r.state);
    EXPECT_EQ(+battle_units[5].command_level, 3);
    EXPECT_EQ(+battle_units[5].commanders[0], 255);
    EXPECT_EQ(+battle_units[5].morale, m5);
    command_update_bonuses();
    EXPECT_EQ(+battle_units[5].command_level, 3);

    // Record 7 carries the regiment officer and battalion 1's: every unit loses its
    // regiment (level 3 falls to 0), units 4-7 their battalion as well.
    ASSERT_EQ(command_release_commanders(7, lost), 2);
    EXPECT_EQ(lost[0], 0);
    EXPECT_EQ(lost[1], 2);
    int m[8] = {100, 100, 100, 100, m4, m5, 10, 100};
    for (int s = 0; s < 8; ++s) m[s] = std::max(0, m[s] - vary(r, 40));
    for (int s = 4; s < 8; ++s) m[s] = std::max(0, m[s] - vary(r, 30));
    EXPECT_EQ(rng_get_state(), r.state);
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(+battle_units[s].morale, m[s]) << s;
        EXPECT_EQ(+battle_units[s].command_level, 0) << s;
        EXPECT_EQ(+battle_units[s].command_mark, 0) << s;
    }
    EXPECT_EQ(+battle_units[6].morale, 0);

    command_update_bonuses();
    struct Want {
        int level, mark;
    } want[8] = {
        {2, 1 | MARK_CARRIES_OFFICER},
        {2, 1 | MARK_CARRIES_OFFICER | MARK_OFFICER_AT_LEVEL}, // battalion 0 is left
        {2, 1 | MARK_CARRIES_OFFICER},
        {2, 1},
        {0, 0},
        {0, 0}, // company 2 lost its officer
        {1, 4 | MARK_CARRIES_OFFICER | MARK_OFFICER_AT_LEVEL},
        {1, 4}, // company 3's mark
    };
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(+battle_units[s].command_level, want[s].level) << s;
        EXPECT_EQ(+battle_units[s].command_mark, want[s].mark) << s;
    }
    EXPECT_EQ(rng_get_state(), r.state); // falling back draws nothing
}

/*
 * Checks objective_check_all on small battles built from scratch. Each test makes an Objectives,
 * which sets up a BattleFixture and empties the global objective list, then places units or marks
 * cells and adds entries. The check reads that shared state and gives its answer twice: as a
 * return value, 1 when nothing blocks the win, and in the done field of each entry.
 */
#include "battle/objectives.h"
#include "battle/losses.h"
#include "gamedata/scripts/mission.h"
#include "tests/support/battle_fixture.h"

#include <gtest/gtest.h>

namespace {

struct Objectives {
    BattleFixture f;
    Objectives() {
        f.type(1);
        mission_objective_count = 0;
    }
    // The returned reference points into the global table, so a test sees in it what a later check
    // writes to done.
    MissionObjective& add(int kind, int argument) {
        MissionObjective& o = mission_objectives[mission_objective_count++];
        o = MissionObjective{kind, argument, 0, ""};
        return o;
    }
};

} // namespace

TEST(Objectives, NoneMeansWon) {
    Objectives w;
    EXPECT_EQ(objective_check_all(), 1);
}

TEST(Objectives, EachKindWhenMetAndWhenNot) {
    struct Case {
        const char* why;
        int kind;
        bool met;
    } cases[] = {
        {"all enemies destroyed", OBJECTIVE_DESTROY_ALL_UNITS, true},
        {"an enemy left", OBJECTIVE_DESTROY_ALL_UNITS, false},
        {"the place seen", OBJECTIVE_SEE_PLACE, true},
        {"the place unseen", OBJECTIVE_SEE_PLACE, false},
        {"the unit gone", OBJECTIVE_DESTROY_UNIT, true},
        {"the unit there", OBJECTIVE_DESTROY_UNIT, false},
        {"the object down", OBJECTIVE_DESTROY_OBJECT, true},
        {"the object standing", OBJECTIVE_DESTROY_OBJECT, false},
        {"on the escape square", OBJECTIVE_TRANSPORT_UNIT, true},
        {"off the escape square", OBJECTIVE_TRANSPORT_UNIT, false},
        {"on the start square", OBJECTIVE_SAVE_UNIT, true},
        {"off the start square", OBJECTIVE_SAVE_UNIT, false},
    };
    for (const Case& c : cases) {
        Objectives w;
        const int cell = BattleFixture::cell(5, 10);
        int argument = cell;
        switch (c.kind) {
        case OBJECTIVE_DESTROY_ALL_UNITS:
            // Slot 70 is on the enemy's side and slot 3 on the player's. In the met case slot 3 is
            // the sole unit placed, so counting it would turn the result to 0.
            if (!c.met) w.f.unit(70, 1, 8, 8);
            w.f.unit(3, 1, 2, 2); // the player's units never count
            break;
        case OBJECTIVE_SEE_PLACE: map_cells[cell].seen_player = c.met ? 1 : 0; break;
        case OBJECTIVE_DESTROY_UNIT:
            w.f.unit(60, 1, 5, 10);
            // An argument of -1 marks the unit as gone, even though unit 60 still stands here.
            // Other negative numbers do not mean this: -5 is passed over in the last test.
            argument = c.met ? -1 : 60;
            break;
        case OBJECTIVE_DESTROY_OBJECT: map_cells[cell].object_strength = c.met ? 0 : 5; break;
        default:
            w.f.unit(48, 1, 5, c.met ? 10 : 12);
            // The marked cell is the same in both cases; only the unit's row, 10 or 12, decides
            // the result.
            map_cells[cell].cell_flags =
                c.kind == OBJECTIVE_TRANSPORT_UNIT ? CELL_OBJECTIVE : CELL_START_SQUARE;
            argument = 48;
            break;
        }
        MissionObjective& o = w.add(c.kind, argument);
        EXPECT_EQ(objective_check_all(), c.met ? 1 : 0) << c.why;
        EXPECT_EQ(o.done, c.met ? 1 : 0) << c.why;
    }
}

TEST(Objectives, APlaceSeenOnceStaysDoneAndASquareMustBeHeld) {
    Objectives w;
    const int place = BattleFixture::cell(5, 10), escape = BattleFixture::cell(7, 10);
    map_cells[escape].cell_flags = CELL_OBJECTIVE;
    MissionObjective& see = w.add(OBJECTIVE_SEE_PLACE, place);
    MissionObjective& carry = w.add(OBJECTIVE_TRANSPORT_UNIT, 48);
    BattleUnit& u = w.f.unit(48, 1, 7, 10);
    map_cells[place].seen_player = 1;
    EXPECT_EQ(objective_check_all(), 1);
    map_cells[place].seen_player = 0;
    EXPECT_EQ(objective_check_all(), 1) << "the place was seen";
    EXPECT_EQ(see.done, 1);
    // Off the square again: undone.
    map_cells[escape].ground_unit = 0;
    // The position is held twice, in the cell's ground_unit and in the unit's cell, so both are
    // changed to keep them in agreement.
    u.cell = static_cast<uint16_t>(BattleFixture::cell(7, 12));
    EXPECT_EQ(objective_check_all(), 0);
    EXPECT_EQ(carry.done, 0);
}

// The objective is met first and the unit removed afterwards, so a done value of 1 left from the
// earlier check would show up here.
TEST(Objectives, ATransportedUnitDestroyedOnItsSquareStaysUnmet) {
    Objectives w;
    map_cells[BattleFixture::cell(7, 10)].cell_flags = CELL_OBJECTIVE;
    w.add(OBJECTIVE_TRANSPORT_UNIT, 48);
    w.f.unit(48, 1, 7, 10);
    EXPECT_EQ(objective_check_all(), 1);
    battle_remove_destroyed_unit(48);
    EXPECT_EQ(objective_check_all(), 0);
    EXPECT_EQ(+mission_objectives[0].done, 0);
}

TEST(Objectives, ArgumentsOutsideTheTablesArePassedOver) {
    const int kinds[] = {OBJECTIVE_SEE_PLACE,
                         OBJECTIVE_DESTROY_OBJECT,
                         OBJECTIVE_TRANSPORT_UNIT,
                         OBJECTIVE_SAVE_UNIT,
                         OBJECTIVE_DESTROY_UNIT,
                         7,
                         0};
    for (int kind : kinds) {
        for (int argument : {-5, 1 << 20, 100}) {
            // 100 is one past the last unit slot but a valid cell number, so it is out of range
            // for the unit kinds alone.
            if (argument == 100 && (kind == OBJECTIVE_SEE_PLACE || kind == OBJECTIVE_DESTROY_OBJECT))
                continue;
            Objectives w;
            MissionObjective& o = w.add(kind, argument);
            EXPECT_EQ(objective_check_all(), 1) << kind << " " << argument;
            // An entry passed over does not block the win, yet it is not marked done either.
            EXPECT_EQ(o.done, 0) << kind << " " << argument;
        }
    }
}

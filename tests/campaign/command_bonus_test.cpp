// The command bonus over the army's positions and the officers' commands.
#include "campaign/command_bonus.h"
#include "campaign/state/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Lays out a small army in the global unit and commander tables, clearing both first so no case
// sees the one before it. Units take table slots in the order they are made, so with only
// company() calls the unit in slot n also stands on position n; the cases count on this when they
// pass plain numbers as the officer's unit.
struct Army {
    int next_unit = 0;
    Army() {
        std::memset(army_units, 0, sizeof army_units);
        std::memset(commanders, 0, sizeof commanders);
        // After the memset each unit would stand on position 0, which is a real position of
        // company 0; -1 takes them off the board.
        for (ArmyUnit& u : army_units) u.position = -1;
    }
    // A new active unit on a position (-1 none); busy units have a job running.
    int unit(int position, bool busy = false) {
        ArmyUnit& u = army_units[next_unit];
        u.flags = uint16_t(ARMY_ACTIVE | (busy ? ARMY_IN_REPAIR : 0));
        u.position = int16_t(position);
        return next_unit++;
    }
    // A company's four positions filled, none busy.
    void company(int c) {
        // Company c covers positions 4c to 4c + 3, so company 2 fills 8 to 11.
        for (int k = 0; k < 4; ++k) unit(4 * c + k);
    }
    // In the cases slot 64 + c commands company c, 128 and 129 the battalions of two companies
    // each, 256 and 257 the regiments. `rides` is an index into army_units, not a position, and -1
    // means no unit.
    void officer(int index, int slot, int rides, int busy_turns = 0) {
        Commander& o = commanders[index];
        o.flags = COMMANDER_EXISTS;
        o.command_slot = int16_t(slot);
        o.unit = int16_t(rides);
        o.busy_turns = int16_t(busy_turns);
    }
};

bool bonus(int officer) {
    return (commanders[officer].flags & COMMANDER_BONUS) != 0;
}

struct Case {
    const char* why;
    std::function<void(Army&)> build;
    std::vector<int> with_bonus; // officers 0-13 that get it; the rest do not
};

const std::vector<Case>& cases() {
    static const std::vector<Case> c = {
        {"3 units, 2 not busy, the officer on a unit that is not busy",
         [](Army& a) {
             // The least that passes: three filled positions of company 0, two of them not busy.
             // The cases after it each take away one condition.
             int u = a.unit(0);
             a.unit(1, true);
             a.unit(2);
             a.officer(0, 64, u);
         },
         {0}},
        {"2 busy units of 3",
         [](Army& a) {
             int u = a.unit(4);
             a.unit(5, true);
             a.unit(6, true);
             a.officer(0, 65, u);
         },
         {}},
        {"2 units only",
         [](Army& a) {
             int u = a.unit(0);
             a.unit(1);
             a.officer(0, 64, u);
         },
         {}},
        {"the officer's unit is busy",
         [](Army& a) {
             a.unit(0);
             a.unit(1);
             int u = a.unit(2, true);
             a.officer(0, 64, u);
         },
         {}},
        {"the officer rides no unit",
         [](Army& a) {
             a.company(0);
             a.officer(0, 64, -1);
         },
         {}},
        {"an officer riding outside his command still gives it",
         [](Army& a) {
             a.company(0);
             // Position 20 belongs to company 5, so the officer's unit is outside the company he
             // commands through slot 64.
             int u = a.unit(20);
             a.officer(0, 64, u);
         },
         {0}},
        {"a busy officer gives none",
         [](Army& a) {
             a.company(0);
             // Unit 0 is there and not busy, so the two busy turns alone cost him the bonus.
             a.officer(0, 64, 0, 2);
         },
         {}},
        {"a battalion only when both its companies have it",
         [](Army& a) {
             a.company(0);
             a.company(1);
             a.officer(0, 64, 0);
             a.officer(1, 65, 4);
             a.officer(2, 128, 1);
             a.company(2);
             a.company(3);
             a.officer(3, 66, 8); // company 3 has no officer: battalion 129 has no bonus
             a.officer(4, 129, 9);
         },
         {0, 1, 2, 3}},
        {"a whole regiment in order",
         [](Army& a) {
             for (int c = 0; c < 4; ++c) {
                 a.company(c);
                 a.officer(c, 64 + c, 4 * c);
             }
             a.officer(4, 128, 1);
             a.officer(5, 129, 5);
             a.officer(6, 256, 2);
             a.officer(7, 257, 3); // regiment 257 has no companies
         },
         {0, 1, 2, 3, 4, 5, 6}},
        {"a regiment whose battalion officer is busy",
         [](Army& a) {
             for (int c = 0; c < 4; ++c) {
                 a.company(c);
                 a.officer(c, 64 + c, 4 * c);
             }
             a.officer(4, 128, 1);
             // The lack goes upwards only: slot 129 fails and takes regiment 256 with it, while
             // companies 2 and 3 below it keep theirs.
             a.officer(5, 129, 5, 1);
             a.officer(6, 256, 2);
         },
         {0, 1, 2, 3, 4}},
        {"a later unit on a position replaces the earlier one",
         [](Army& a) {
             a.unit(0, true);
             a.unit(1);
             a.unit(2, true);
             a.unit(2); // the first on position 2 was busy, this one is not
             // With the busy first unit on position 2 only one of three would be free; with its
             // replacement two are, and the bonus is given.
             a.officer(0, 64, 1);
         },
         {0}},
        {"inactive units hold no position",
         [](Army& a) {
             a.company(0);
             // The two units keep their positions in the records, but only two active ones remain,
             // one short of three.
             army_units[1].flags = 0;
             army_units[2].flags = 0;
             a.officer(0, 64, 0);
         },
         {}},
        {"a later officer on a slot replaces the earlier one",
         [](Army& a) {
             a.company(0);
             a.officer(0, 64, 0);
             // Officer 1 rides no unit, so the slot fails, and officer 0 loses a bonus he would
             // have had alone.
             a.officer(1, 64, -1);
         },
         {}},
    };
    return c;
}

TEST(CommandBonus, ByTheStateOfTheCommand) {
    for (const Case& c : cases()) {
        Army a;
        c.build(a);
        for (Commander& o : commanders) o.flags |= COMMANDER_BONUS; // an earlier result must not survive
        // Records without an officer carry the flag too, so the update has to clear the whole
        // table and not just the officers it looks at.
        for (int i = 0; i < COMMANDER_COUNT; ++i)
            if (!(commanders[i].flags & COMMANDER_EXISTS)) commanders[i].flags = COMMANDER_BONUS;
        hierarchy_update_bonuses();
        for (int i = 0; i < COMMANDER_COUNT; ++i) {
            bool want = false;
            for (int w : c.with_bonus) want = want || w == i;
            EXPECT_EQ(bonus(i), want) << c.why << ": officer " << i;
        }
    }
}

} // namespace

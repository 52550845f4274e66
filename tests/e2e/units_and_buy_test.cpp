// The units and buy screens end to end, reached by their F-keys from the big map: a
// repair and a workshop order paid, one order taken back, the jobs done after the
// turns they take; a type change and a dismissal; a unit bought and an offered
// officer hired, whom the hierarchy lists; an event's units falling due while the
// buy screen ends a turn, granted on the units screen.
#include "tests/e2e/strategic_steps.h"

#include <cstring>

using e2e::BOX_OPEN_MS;
using e2e::BOX_UP_MS;
using e2e::Campaign;
using e2e::Game;
using e2e::SCREEN_MS;

namespace {

constexpr int FRAME_AFTER_CONTINUE_MS = 3000;
constexpr int ROW_H = 12; // the bundled font's height: the list's rows

enum : size_t {
    UNIT_SIZE = 66,
    AT_UPGRADES = 9408, // 36 records of 142 bytes: + 44 the flags, bit 0 researched
    AT_OFFERS = 20793,
    AT_EVENT_FLAGS = e2e::AT_EVENTS + 4,
};
enum : uint16_t { ACTIVE = 0x1, GRANTED = 0x2, BUSY = 0x1C, NEW = 0x200 };
enum { RIFLES = 0, GRENADIERS = 1, SCOUT_CAR = 2, FIELD_GUN = 6, ENGINE_UPGRADE = 0 };

uint8_t* unit(Campaign& c, int slot) {
    return &c.b[e2e::AT_ARMY + UNIT_SIZE * size_t(slot)];
}
uint16_t word(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void put_word(uint8_t* p, uint16_t v) {
    std::memcpy(p, &v, 2);
}
// The active list's entry of an army slot (the list is in slot order), -1 none.
int entry_of(Campaign& c, int slot) {
    int n = 0;
    for (int i = 0; i < slot; ++i) n += (word(unit(c, i) + 38) & ACTIVE) ? 1 : 0;
    return (word(unit(c, slot) + 38) & ACTIVE) ? n : -1;
}
int slot_of_type(Campaign& c, int type) {
    for (int i = 0; i < 48; ++i)
        if ((word(unit(c, i) + 38) & ACTIVE) && word(unit(c, i) + 30) == type) return i;
    return -1;
}

// Screen points of the two screens.
tvtest::MenuPoint army_row(int entry) {
    return {60 + 152 * (entry / 16), 18 + 19 * (entry % 16)};
}
tvtest::MenuPoint list_row(int row) {
    return {450, 5 + 6 + ROW_H * row + ROW_H / 2};
}
const tvtest::MenuPoint CARRY_OUT = {530, 452}, BUY = {530, 452}, UPGRADE_MODE = {373, 235};
const tvtest::MenuPoint DISMISS = {381, 452};
const tvtest::MenuPoint RESTING = {3, 476}; // no quick help there

void end_turn(tvtest::MenuScript& m) {
    m.line("key down ENTER").wait(50).line("key up ENTER").wait(BOX_UP_MS);
    m.wait(BOX_OPEN_MS).key("SPACE").wait(BOX_OPEN_MS).key("SPACE");
}

TEST(UnitsAndBuyScreens, RepairsAndWorkshopOrdersArePaidTakenBackAndDoneAfterTheirTurns) {
    Game g;
    REQUIRE_INSTALLED(g);
    Campaign c;
    ASSERT_TRUE(e2e::new_campaign(g, c));
    int rifles = slot_of_type(c, RIFLES), car = slot_of_type(c, SCOUT_CAR);
    ASSERT_GE(rifles, 0);
    ASSERT_GE(car, 0);
    // The riflemen down to 4 of 10, the engine upgrade researched, 1000 to spend.
    unit(c, rifles)[42] = 4;
    c.b[AT_UPGRADES + 142 * ENGINE_UPGRADE + 44] |= 1;
    c.money(1000);
    g.write_work("BIG_MAP.SAV", c.b);

    tvtest::MenuScript m(false);
    m.continue_game().wait(FRAME_AFTER_CONTINUE_MS).move(RESTING).key("F4").wait(SCREEN_MS);
    m.click(army_row(entry_of(c, rifles))).move(RESTING).picture("units_repair");
    m.click(CARRY_OUT).move(RESTING).picture("units_repair_ordered");
    m.click(UPGRADE_MODE).click(army_row(entry_of(c, car)));
    m.click(list_row(1)).move(RESTING).picture("units_upgrade"); // the engine, under its heading
    m.click(CARRY_OUT);
    m.click(army_row(entry_of(c, car)), "right"); // taken back in its turn: refunded
    m.move(RESTING).picture("units_upgrade_cancelled");
    m.click(list_row(1)).click(CARRY_OUT);
    for (int k = 0; k < 3; ++k) end_turn(m);
    m.move(RESTING).picture("units_jobs_done");
    m.key("ESC").wait(3000);
    e2e::run_cleanly(g, m);
    e2e::expect_reference(g, "units_repair", "units_repair.png");
    e2e::expect_reference(g, "units_repair_ordered", "units_repair_ordered.png");
    e2e::expect_reference(g, "units_upgrade", "units_upgrade.png");
    Campaign after;
    ASSERT_TRUE(g.read_campaign("BIG_MAP.SAV", after));
    // Option 0 of a type priced 120 at 4 of 10: 120 x (1 - 0.4) = 72; the engine 200.
    // Three turns of 20 income.
    EXPECT_EQ(after.money(), 1000 - 72 - 200 + 3 * 20);
    EXPECT_EQ(unit(after, rifles)[42], 10) << "refilled";
    EXPECT_EQ(word(unit(after, rifles) + 38) & BUSY, 0);
    EXPECT_EQ(word(unit(after, car) + 48), ENGINE_UPGRADE + 1) << "the engine fitted";
    EXPECT_EQ(word(unit(after, car) + 38) & BUSY, 0);
}

// Riflemen at full strength change into grenadiers (priced 160, all of it kept), and
// the field gun is dismissed after its question.
TEST(UnitsAndBuyScreens, ATypeChangeIsDoneAfterTwoTurnsAndADismissedUnitLeavesItsSlot) {
    Game g;
    REQUIRE_INSTALLED(g);
    Campaign c;
    ASSERT_TRUE(e2e::new_campaign(g, c));
    int rifles = slot_of_type(c, RIFLES), gun = slot_of_type(c, FIELD_GUN);
    ASSERT_GE(rifles, 0);
    ASSERT_GE(gun, 0);
    c.money(1000);
    g.write_work("BIG_MAP.SAV", c.b);

    tvtest::MenuScript m(false);
    m.continue_game().wait(FRAME_AFTER_CONTINUE_MS).move(RESTING).key("F4").wait(SCREEN_MS);
    m.click(UPGRADE_MODE).click(army_row(entry_of(c, rifles)));
    // Nothing is researched: the Infantry heading, the riflemen (their own type), the
    // grenadiers.
    m.click(list_row(2)).move(RESTING).picture("units_type_change");
    m.click(CARRY_OUT);
    m.click(army_row(entry_of(c, gun))).click(DISMISS).key("Y");
    for (int k = 0; k < 2; ++k) end_turn(m);
    m.key("ESC").wait(3000);
    e2e::run_cleanly(g, m);
    e2e::expect_reference(g, "units_type_change", "units_type_change.png");
    Campaign after;
    ASSERT_TRUE(g.read_campaign("BIG_MAP.SAV", after));
    EXPECT_EQ(word(unit(after, rifles) + 30), GRENADIERS) << "the new type";
    EXPECT_EQ(word(unit(after, rifles) + 38) & BUSY, 0);
    EXPECT_EQ(word(unit(after, gun) + 38), 0) << "the slot is free";
    EXPECT_EQ(int16_t(word(unit(after, gun) + 46)), -1) << "and placed nowhere";
    EXPECT_EQ(after.money(), 1000 - 160 + 2 * 20);
}

TEST(UnitsAndBuyScreens, AUnitBoughtAnOfficerHiredAndAnEventsUnitsGrantedOnTheUnitsScreen) {
    Game g;
    REQUIRE_INSTALLED(g);
    Campaign c;
    ASSERT_TRUE(e2e::new_campaign(g, c));
    c.money(1000);
    // An open offer: 5 turns left, rank 1, price 30.
    uint8_t* offer = &c.b[AT_OFFERS];
    put_word(offer, 5);
    put_word(offer + 2, 1);
    put_word(offer + 4, 30);
    std::strcpy(reinterpret_cast<char*>(offer + 6), "Tamsin Vale");
    // Rank 3 allows two officers: the new game's one and the hired.
    put_word(&c.b[e2e::AT_PLAYER + 2], 3);
    int32_t prestige = 90;
    std::memcpy(&c.b[e2e::AT_PRESTIGE], &prestige, 4);
    g.write_work("BIG_MAP.SAV", c.b);
    int active_before = 0;
    for (int i = 0; i < 48; ++i) active_before += (word(unit(c, i) + 38) & ACTIVE) ? 1 : 0;

    tvtest::MenuScript m(false);
    m.continue_game().wait(FRAME_AFTER_CONTINUE_MS).move(RESTING).key("F5").wait(SCREEN_MS);
    // Infantry (2 rows), Tanks: the light tank on row 5.
    m.click(list_row(5)).move(RESTING).picture("buy_focused");
    m.click(BUY).move(RESTING).picture("buy_bought");
    m.click(list_row(14)).click(BUY).move(RESTING).picture("buy_hired");       // the officers' row
    m.key("F3").wait(SCREEN_MS).move(RESTING).picture("hierarchy_with_hired"); // he is listed
    m.key("F4").wait(SCREEN_MS).move(RESTING).picture("units_with_bought");
    m.key("F5").wait(SCREEN_MS);
    // Event 0's unit falls due at the fourth end: the buy screen gives the turn to
    // the units screen, which grants it.
    for (int k = 0; k < 4; ++k) end_turn(m);
    m.move(RESTING).picture("units_granted");
    m.key("ESC").wait(3000);
    e2e::run_cleanly(g, m);
    e2e::expect_reference(g, "buy_bought", "buy_bought.png");
    e2e::expect_reference(g, "hierarchy_with_hired", "hierarchy_with_hired.png");
    e2e::expect_reference(g, "units_with_bought", "units_with_bought.png");
    e2e::expect_reference(g, "units_granted", "units_granted.png");
    Campaign after;
    ASSERT_TRUE(g.read_campaign("BIG_MAP.SAV", after));
    int tank = -1, granted = 0, active = 0;
    for (int i = 0; i < 48; ++i) {
        uint16_t f = word(unit(after, i) + 38);
        active += (f & ACTIVE) ? 1 : 0;
        granted += (f & GRANTED) ? 1 : 0;
        if ((f & ACTIVE) && word(unit(after, i) + 30) == 3 && word(unit(c, i) + 38) == 0) tank = i;
    }
    ASSERT_GE(tank, 0) << "a light tank in a slot that was free";
    EXPECT_EQ(active, active_before + 1);
    EXPECT_EQ(word(unit(after, tank) + 38) & (BUSY | NEW), 0) << "delivered after its 2 turns";
    EXPECT_EQ(granted, 1) << "the event's unit";
    EXPECT_TRUE(after.b[AT_EVENT_FLAGS] & 0x20) << "event 0 is done";
    // The officer: the offer freed, his name in the first free slot.
    EXPECT_STRNE(reinterpret_cast<const char*>(&after.b[AT_OFFERS + 6]), "Tamsin Vale");
    bool hired = false;
    for (int i = 0; i < 14; ++i) {
        const uint8_t* o = &after.b[e2e::AT_COMMANDERS + 44 * size_t(i)];
        if ((word(o + 30) & 1) && std::strcmp(reinterpret_cast<const char*>(o), "Tamsin Vale") == 0) {
            hired = true;
            EXPECT_EQ(word(o + 34), 1) << "rank 1";
        }
    }
    EXPECT_TRUE(hired);
    // 400 for the tank, 30 for the officer, four turns of 20.
    EXPECT_EQ(after.money(), 1000 - 400 - 30 + 4 * 20);
}

} // namespace

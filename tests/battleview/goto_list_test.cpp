// The go-to list: its grids in the three modes, the strip and its buttons, paging,
// the clicks that pick and those that do not, and what a unit's card shows; each run
// headless with scripted clicks and keys.
#include "battleview/goto_list.h"

#include "gamedata/unit_type.h"
#include "host/timer.h"
#include "platform/tick.h"
#include "platform/ui_button.h"
#include "battleview/view_setup.h"
#include "tests/battleview/bar_fixture.h"
#include "tests/battleview/bar_reference_fixture.h"
#include "tests/support/ui_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using bartest::plain;

enum : uint8_t {
    BACKGROUND = 9, // the battle screen under the list
    DARK = 3,       // what the darkening makes of every colour
    FRAME = 20,
    STRIP = 21,
    PORTRAIT = 130,
    FACE_NORMAL = 100,
    FACE_DISABLED = 101,
    FACE_HOVER = 102,
    FACE_PRESSED = 103,
};

// The bar's world in a mode, with the list's pictures, the button pictures of a
// colour each, a darkening table, the battle screen of one colour, and the timers
// that play a test's input.
class GotoWorld : public bartest::BarWorld {
  public:
    int32_t width, height;

    explicit GotoWorld(uint16_t mode = SCREEN_MODE_640) : BarWorld(mode) {
        width = screen_width;
        height = screen_height;
        entry("GU_LISTA.LZ", plain(GOTO_CARD_W, GOTO_CARD_H, FRAME));
        entry("GOTOLSTA.LZ", plain(GOTO_STRIP_W, GOTO_STRIP_H, STRIP));
        entry("P_TANK.LZ", plain(60, 50, PORTRAIT));
        entry("MAINB__N.BTN", uitest::block_picture(35, 29, FACE_NORMAL));
        entry("MAINB__D.BTN", uitest::block_picture(35, 29, FACE_DISABLED));
        entry("MAINB__A.BTN", uitest::block_picture(35, 29, FACE_HOVER));
        entry("MAINB__P.BTN", uitest::block_picture(35, 29, FACE_PRESSED));
        write_common();
        for (int i = 0; i < 256; ++i) colour_remap_table[i] = DARK;
        const std::vector<uint8_t> screen(size_t(width) * size_t(height), BACKGROUND);
        screen_put_rect(0, 0, width, height, screen.data(), width);
        pointer_x = 0;
        pointer_y = 0;
        uitest::start_scripted_input();
        button_press_ticks = 0;
    }
    ~GotoWorld() { uitest::stop_scripted_input(); }

    // n units of the player's side in the slots given (every second from `first`).
    void units(int n, int first = 0, int step = 1) {
        for (int k = 0; k < n; ++k) unit(first + step * k);
        std::memcpy(unit_types[1].portrait, "P_TANK", 7);
    }
    std::vector<uint8_t> screen() const {
        std::vector<uint8_t> s(size_t(width) * size_t(height));
        screen_get_rect(0, 0, width, height, s.data());
        return s;
    }
    uint8_t at(const std::vector<uint8_t>& s, int x, int y) const {
        return s[size_t(y) * size_t(width) + size_t(x)];
    }
    int32_t strip_x() const { return (width - 640) / 2 + 233; }
    int32_t strip_y() const { return height - GOTO_STRIP_H; }
    // Inside button i of the strip (previous, next, close).
    void click_button(uint32_t tick, int i) {
        const int xs[3] = {13, 49, 121};
        uitest::click_at(tick, true, strip_x() + xs[i] + 10, strip_y() + 17 + 10);
    }
    // The picture a button shows on the screen.
    uint8_t button(const std::vector<uint8_t>& s, int i) const {
        const int xs[3] = {13, 49, 121};
        return at(s, strip_x() + xs[i] + 3, strip_y() + 17 + 3);
    }
};

} // namespace

TEST(GotoList, TheGridOfEachModeAndTheStrip) {
    struct Case {
        uint16_t mode;
        int32_t left, top, columns, rows;
    };
    const Case cases[] = {
        {SCREEN_MODE_640, 2, 3, 4, 4}, {SCREEN_MODE_800, 1, 3, 5, 5}, {SCREEN_MODE_1024, 32, 16, 6, 7}};
    for (const Case& c : cases) {
        GotoWorld w(c.mode);
        const int page = c.columns * c.rows;
        w.units(page - 1); // the last slot of the page stays empty
        std::vector<uint8_t> s;
        uitest::at_tick(2, [&] { s = w.screen(); });
        uitest::key_at(3, {27});
        EXPECT_EQ(hud_run_goto_list(), -1) << "Esc";
        ASSERT_FALSE(s.empty());
        for (int k = 0; k < page; ++k) {
            const int x = c.left + 163 * (k % c.columns), y = c.top + 96 * (k / c.columns);
            EXPECT_EQ(w.at(s, x, y), k < page - 1 ? FRAME : DARK) << c.mode << " card " << k;
            EXPECT_EQ(w.at(s, x + 144, y + 77), k < page - 1 ? FRAME : DARK) << c.mode << " card " << k;
            EXPECT_EQ(w.at(s, x + 145, y), DARK) << c.mode << " the gap right of card " << k;
            EXPECT_EQ(w.at(s, x, y + 78), DARK) << c.mode << " the gap below card " << k;
        }
        EXPECT_EQ(w.at(s, w.strip_x() + 2, w.strip_y() + 2), STRIP) << c.mode;
        EXPECT_EQ(w.at(s, w.strip_x() - 1, w.strip_y() + 2), DARK) << c.mode << " left of the strip";
        EXPECT_EQ(w.button(s, 0), FACE_DISABLED) << c.mode << " no page before the first";
        EXPECT_EQ(w.button(s, 1), FACE_DISABLED) << c.mode << " one page only";
        EXPECT_EQ(w.button(s, 2), FACE_NORMAL) << c.mode;
    }
}

// Twenty units in every second slot from 1: the first page holds 16, the last the
// other 4; a press shows until its 16 ticks are over, its action runs at once.
TEST(GotoList, PagingToTheLastPageAndBack) {
    GotoWorld w;
    w.units(20, 1, 2);
    std::vector<uint8_t> start, pressed, last, back;
    uitest::at_tick(2, [&] { start = w.screen(); });
    w.click_button(3, 1);
    uitest::at_tick(5, [&] { pressed = w.screen(); });
    uitest::at_tick(25, [&] { last = w.screen(); });
    uitest::click_at(26, true, 2 + 163 * 0 + 10, 3 + 96 * 1 + 10); // an empty slot of the last page
    w.click_button(27, 0);
    uitest::at_tick(50, [&] { back = w.screen(); });
    uitest::click_at(51, true, 2 + 163 * 2 + 10, 3 + 10); // the third card of the first page
    EXPECT_EQ(hud_run_goto_list(), 5) << "the third unit in use";
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(w.button(start, 0), FACE_DISABLED);
    EXPECT_EQ(w.button(start, 1), FACE_NORMAL);
    EXPECT_EQ(w.button(pressed, 1), FACE_PRESSED) << "shown pressed while its ticks run";
    EXPECT_EQ(w.at(pressed, 2 + 163 * 3, 3), FRAME) << "the last page: four cards";
    EXPECT_EQ(w.at(pressed, 2, 3 + 96), DARK) << "and the empty slots show the darkened screen";
    EXPECT_EQ(w.button(last, 0), FACE_NORMAL);
    EXPECT_EQ(w.button(last, 1), FACE_DISABLED) << "released: no page after the last";
    EXPECT_EQ(w.button(back, 0), FACE_DISABLED) << "back at the first page";
    EXPECT_EQ(w.at(back, 2, 3 + 96 * 3), FRAME) << "with its sixteen cards";
}

// A button still shown pressed takes a second click once its action has run: two
// quick clicks on the next page go on two pages. (A click before the action has run
// cannot come: the action runs first thing in the pass after the press, and a pass
// takes at most the one click the pointer's latch holds.)
TEST(GotoList, ASecondClickWhileTheButtonStillShowsPressedTurnsAnotherPage) {
    GotoWorld w;
    w.units(40); // pages of 16, 16 and 8
    std::vector<uint8_t> s;
    w.click_button(3, 1);
    w.click_button(5, 1); // the first press shows until tick 19
    uitest::at_tick(8, [&] { s = w.screen(); });
    uitest::key_at(9, {27});
    EXPECT_EQ(hud_run_goto_list(), -1);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(w.at(s, 2 + 163 * 3, 3 + 96), FRAME) << "the third page's eighth card";
    EXPECT_EQ(w.at(s, 2, 3 + 96 * 2), DARK) << "and no ninth: not the second page";
}

TEST(GotoList, ExactlyOnePageHasNoNextPage) {
    GotoWorld w;
    w.units(16);
    std::vector<uint8_t> start, after;
    uitest::at_tick(2, [&] { start = w.screen(); });
    w.click_button(3, 1);
    uitest::at_tick(6, [&] { after = w.screen(); });
    uitest::key_at(7, {27});
    EXPECT_EQ(hud_run_goto_list(), -1);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(w.button(start, 1), FACE_DISABLED);
    EXPECT_EQ(w.button(after, 1), FACE_DISABLED) << "a click on it presses nothing";
    EXPECT_EQ(w.at(after, 2 + 163 * 3, 3 + 96 * 3), FRAME) << "the sixteenth card stays";
}

TEST(GotoList, ClicksOffTheCardsPickNothing) {
    GotoWorld w;
    w.units(20);
    uitest::click_at(3, true, 2 + 145 + 5, 3 + 10);                     // between two cards
    uitest::click_at(4, true, 2 + 10, 3 + 78 + 5);                      // between two rows
    uitest::click_at(5, true, 2 + 10, 3 + 4 * 96 + 1);                  // below the grid
    uitest::click_at(6, true, w.strip_x() + 1, w.strip_y() + 20);       // the strip beside its buttons
    uitest::click_at(7, true, w.strip_x() + 13, w.strip_y() + 20);      // a button's edge
    uitest::click_at(8, true, w.strip_x() + 13 + 10, w.strip_y() + 20); // the disabled previous page
    uitest::at_tick(9, [] { right_click.latched = 1; });
    EXPECT_EQ(hud_run_goto_list(), -1) << "the right button ends it";
}

TEST(GotoList, TheCloseButtonEndsItAfterItsPress) {
    GotoWorld w;
    w.units(3);
    std::vector<uint8_t> s;
    w.click_button(3, 2);
    EXPECT_EQ(hud_run_goto_list(), -1);
    s = w.screen();
    EXPECT_EQ(w.button(s, 2), FACE_PRESSED) << "the screen is left as it was";
    EXPECT_EQ(w.at(s, 2, 3), FRAME) << "with its cards";
}

TEST(GotoList, NoUnitInUse) {
    GotoWorld w;
    std::vector<uint8_t> s;
    uitest::at_tick(2, [&] { s = w.screen(); });
    w.click_button(3, 1);
    uitest::key_at(6, {27});
    EXPECT_EQ(hud_run_goto_list(), -1);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(w.button(s, 0), FACE_DISABLED);
    EXPECT_EQ(w.button(s, 1), FACE_DISABLED);
    EXPECT_EQ(w.at(s, 2, 3), DARK) << "no card";
}

TEST(GotoList, WhatACardMeasures) {
    GotoWorld w;
    struct Case {
        const char* why;
        std::function<void(BattleUnit&, UnitType&)> set;
        GotoCardMeasures want; // morale, AP, strength, reserve, lamps, lit
    };
    const Case cases[] = {
        {"the fixture's unit: 50 morale, 12 of 12 AP at 4 an attack, 10 of 10",
         [](BattleUnit&, UnitType&) {},
         {20, 41, 41, 0, 3, 3}},
        {"no lamp for 0 AP an attack",
         [](BattleUnit& u, UnitType&) { u.ap_attack = 0; },
         {20, 41, 41, 0, 0, 0}},
        {"ability 15: one attack at most",
         [](BattleUnit& u, UnitType& t) { t.ability = ABILITY_SURE_SHOT, u.ap_attack = 1; },
         {20, 41, 41, 0, 1, 1}},
        {"255 AP at 1 an attack: the 10 lamps the card holds",
         [](BattleUnit& u, UnitType&) { u.ap_max = u.ap = 255, u.ap_attack = 1; },
         {20, 41, 41, 0, 10, 10}},
        {"a single member without damage: the full bar",
         [](BattleUnit& u, UnitType&) { u.strength_max = u.strength = 1, u.damage = 0; },
         {20, 41, 41, 0, 3, 3}},
        {"a single member at 400 damage",
         [](BattleUnit& u, UnitType&) { u.strength_max = u.strength = 1, u.damage = 400; },
         {20, 41, 24, 17, 3, 3}},
        {"a squad with its reserve making up the maximum",
         [](BattleUnit& u, UnitType&) { u.strength = 5, u.strength_reserve = 5; },
         {20, 41, 20, 21, 3, 3}},
        {"a small reserve still shows a row",
         [](BattleUnit& u, UnitType&) { u.strength_max = 100, u.strength = 50, u.strength_reserve = 1; },
         {20, 41, 20, 1, 3, 3}},
        {"current and reserve above the maximum keep to the 41 rows",
         [](BattleUnit& u, UnitType&) { u.strength = 8, u.strength_reserve = 8; },
         {20, 41, 32, 9, 3, 3}},
        {"negative morale: no bar",
         [](BattleUnit& u, UnitType&) { u.morale = uint8_t(-20); },
         {0, 41, 41, 0, 3, 3}},
        {"AP above the turn's keep to the bar",
         [](BattleUnit& u, UnitType&) { u.ap = 30, u.ap_attack = 0; },
         {20, 41, 41, 0, 0, 0}},
        {"no AP a turn and no maximum strength: no bars",
         [](BattleUnit& u, UnitType&) { u.ap_max = 0, u.ap = 5, u.strength_max = 0; },
         {20, 0, 0, 0, 0, 0}},
        {"spent AP: the lamps dark", [](BattleUnit& u, UnitType&) { u.ap = 5; }, {20, 17, 41, 0, 3, 1}},
    };
    for (const Case& c : cases) {
        BattleUnit& u = w.unit(0);
        unit_types[1].ability = 0;
        c.set(u, unit_types[1]);
        const GotoCardMeasures m = goto_card_measures(0);
        EXPECT_EQ(m.morale_rows, c.want.morale_rows) << c.why;
        EXPECT_EQ(m.ap_rows, c.want.ap_rows) << c.why;
        EXPECT_EQ(m.strength_rows, c.want.strength_rows) << c.why;
        EXPECT_EQ(m.reserve_rows, c.want.reserve_rows) << c.why;
        EXPECT_EQ(m.lamps, c.want.lamps) << c.why;
        EXPECT_EQ(m.lamps_lit, c.want.lamps_lit) << c.why;
    }
}

// The first card drawn: a single member of full strength, 255 AP at 1 an attack; the
// second of a type without a portrait.
TEST(GotoList, ACardsBarsLampsAndPortrait) {
    GotoWorld w;
    w.units(2);
    BattleUnit& a = battle_units[0];
    a.strength_max = a.strength = 1;
    a.damage = 0;
    a.ap_max = a.ap = 255;
    a.ap_attack = 1;
    a.rank = 2;
    unit_types[2] = unit_types[1];
    unit_types[2].portrait[0] = 0;
    battle_units[1].type = 2;
    std::vector<uint8_t> s;
    uitest::at_tick(2, [&] { s = w.screen(); });
    uitest::key_at(3, {27});
    EXPECT_EQ(hud_run_goto_list(), -1);
    ASSERT_FALSE(s.empty());
    const int X = 2, Y = 3;
    int strength = 0;
    for (int y = 24; y <= 64; ++y)
        for (int x = 52; x < 58; ++x) strength += w.at(s, X + x, Y + y) == 235;
    EXPECT_EQ(strength, 41 * 6) << "the full 41-row bar";
    EXPECT_EQ(w.at(s, X + 52, Y + 23), FRAME) << "and no more";
    int lamps = 0;
    for (int i = 0; i <= 10; ++i) lamps += w.at(s, X + 37, Y + 49 - 5 * i + 1) == 40;
    EXPECT_EQ(lamps, 10) << "ten lit lamps";
    int pips = 0;
    for (int j = 0; j < 12; ++j) pips += w.at(s, X + 4 + 9 * j + 4, Y + 66 + 4) == 43;
    EXPECT_EQ(pips, 3) << "rank 2: three pips";
    EXPECT_EQ(w.at(s, X + 82 + 30, Y + 24 + 25), PORTRAIT);
    EXPECT_EQ(w.at(s, X + 163 + 82 + 30, Y + 24 + 25), FRAME) << "no portrait: none, not the card before's";
}

// The bundled list at 640 x 480 over the darkened war map and its bar: six units of
// bundled types, one worn down, one without action points left, one of high rank.
TEST(GotoList, TheBundledListMatchesItsReference) {
    REQUIRE_BUNDLED_DATA();
    bartest::BundledBar b;
    ASSERT_TRUE(b.ready);
    std::filesystem::copy_file(tvtest::BUNDLED_CD + "/DATA/TERRAIN1.FS", b.dir.file("DATA/TERRAIN1.FS"));
    archive_close_current();
    view_load_shade_tables("TERRAIN1");
    uitest::start_scripted_input();
    const struct {
        int slot, type;
        const char* name;
    } units[] = {{0, 4, "2nd Armoured Coy"}, {1, 0, "Harrow Rifles"},   {3, 3, "Bren Section"},
                 {4, 5, "Long Tom"},         {7, 10, "Kestrel Flight"}, {9, 13, "Sapper Team"}};
    for (const auto& u : units) bartest::BundledBar::unit(u.slot, u.type, 4 + 2 * u.slot, 20, u.name);
    battle_units[1].strength = uint8_t(battle_units[1].strength_max / 2);
    battle_units[1].strength_reserve = 1;
    battle_units[3].ap = 0;
    battle_units[4].rank = 9;
    battle_units[7].morale = 30;
    // The war map under the list: a field of the terrain colours, the bar below it.
    std::vector<uint8_t> view(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) view[size_t(y * 640 + x)] = uint8_t(16 + ((x / 40 + y / 24) % 8) * 4);
    screen_put_rect(0, 0, 640, 480, view.data(), 640);
    bartest::BundledBar::shown();
    std::vector<uint8_t> s(640 * 480);
    uitest::at_tick(2, [&] { screen_get_rect(0, 0, 640, 480, s.data()); });
    uitest::key_at(3, {27});
    EXPECT_EQ(hud_run_goto_list(), -1);
    host_timer_release_all();
    bartest::expect_reference("goto_list.png", s, 640, 480);
}

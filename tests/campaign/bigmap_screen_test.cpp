// The big map screen, headless: the marks drawn over the map, the choice of a
// territory to attack, the limit of units per mission, the defence, and the level
// events that came due before the screen opened.
#include "campaign/bigmap.h"
#include "campaign/end_turn.h"
#include "campaign/frame.h"
#include "campaign/screens.h"
#include "campaign/state/records.h"
#include "campaign/territory_map.h"
#include "gamedata/loaders.h"
#include "gamedata/scripts/level.h"
#include "gamedata/tables.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_host.h"
#include "tests/support/ui_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Four strips across the map, territories 1 to 4, each with a border column at
// both of its sides; from row `band` down, territory 5 across the whole width.
constexpr int STRIP_X[5] = {0, 95, 190, 285, 379};

std::string strip_map(int band = CLK_MAP_HEIGHT) {
    std::string m;
    auto put16 = [&](int v) {
        m.push_back(char(v & 0xFF));
        m.push_back(char((v >> 8) & 0xFF));
    };
    const int rows = CLK_MAP_HEIGHT;
    auto runs = [&](int r) { return r < band ? 12 : 4; };
    put16(rows);
    put16(CLK_MAP_WIDTH);
    int at = 4 + 2 * rows;
    for (int r = 0; r < rows; ++r) {
        put16(at);
        at += 2 * runs(r);
    }
    auto strip = [&](int t, int w) {
        put16(1 | ((t | 0x80) << 8));
        put16((w - 2) | (t << 8));
        put16(1 | ((t | 0x80) << 8));
    };
    for (int r = 0; r < rows; ++r) {
        if (r >= band) { // a run holds at most 255 pixels
            put16(1 | ((5 | 0x80) << 8));
            put16(200 | (5 << 8));
            put16((CLK_MAP_WIDTH - 202) | (5 << 8));
            put16(1 | ((5 | 0x80) << 8));
            continue;
        }
        for (int t = 1; t <= 4; ++t) strip(t, STRIP_X[t] - STRIP_X[t - 1]);
    }
    return m;
}

// A run picture of w x h pixels of one colour.
std::vector<uint8_t> solid_icon(int w, int h, uint8_t colour) {
    std::vector<uint8_t> p = {0, 0, 0, 0, uint8_t(w), 0, uint8_t(h)};
    for (int r = 0; r < h; ++r) {
        p.push_back(0);
        p.push_back(uint8_t(w));
        for (int i = 0; i < w; ++i) p.push_back(colour);
        p.push_back(0xFF);
    }
    return p;
}

void no_message(char*, const uint8_t*, const uint8_t*) {}
void nothing() {}
void no_mission(int, const uint16_t*, int) {}

// Screen points.
struct Point {
    int x, y;
};
Point in_territory(int t) {
    return {BIGMAP_MAP_X + (STRIP_X[t - 1] + STRIP_X[t]) / 2, BIGMAP_MAP_Y + 100};
}
// The list's rows with no officer listed: 0 heading, 1 all, 2 none, 3 blank,
// 4 army heading, 5 on the units. The test font is 8 high.
Point list_row(int row) {
    return {BIGMAP_LIST_X + 30, BIGMAP_LIST_Y + 6 + 8 * row + 4};
}
constexpr int FIRST_UNIT_ROW = 5;
Point start_button() {
    return {BIGMAP_START_X + 10, BIGMAP_BUTTONS_Y + 10};
}
Point cancel_button() {
    return {BIGMAP_CANCEL_X + 10, BIGMAP_BUTTONS_Y + 10};
}

class BigMapTest : public uitest::UiTest {
  protected:
    int32_t chosen = 0;
    uint32_t tick = 150; // after the screen's fades
    void SetUp() override {
        UiTest::SetUp();
        dir.write("DATA/COMMON.FS", tvtest::fs_image({{"LEVEL_01.CLK", strip_map()}}));
        dir.write("DATA/TEXTS.FS", tvtest::fs_image({{"MSG0000", "Attack"},
                                                     {"MSG0001", "Lost"},
                                                     {"MSG0002", "Give up?"},
                                                     {"MSG0008", "Nobody"},
                                                     {"MSG0011", "Already"},
                                                     {"MSG0026", "%d too many"},
                                                     {"EVTXT", "An event"}}));
        archive_close_current();
        campaign_reset_records();
        std::memset(&campaign_level, 0, sizeof campaign_level);
        std::memset(level_events, 0, sizeof level_events);
        campaign_level.level = 1;
        // 1 held, bordering 2 and 3; 2 borders 1, 3 borders nothing held; 4 unseen.
        auto& t = campaign_level.territories;
        for (int i = 0; i < TERRITORY_COUNT; ++i) t[i].time = -1;
        t[1].flags = TERRITORY_HELD;
        t[1].neighbours = (1 << 2) | (1 << 3);
        t[2].neighbours = 1 << 1;
        // Rank 0 takes two units on a mission; nobody is promoted.
        std::memset(rank_records, 0, sizeof rank_records);
        for (int r = 1; r < RANK_RECORD_COUNT; ++r) rank_records[r].prestige_needed = 1000;
        rank_records[0].units_per_mission = 2;
        player_state.rank = 0;
        player_state.prestige = 0;
        player_state.flags = 0;
        player_state.research_points = 0;
        for (int u = 0; u < 4; ++u) {
            army_units[u].flags = ARMY_ACTIVE;
            std::snprintf(army_units[u].name, sizeof army_units[u].name, "Unit %d", u);
            army_units[u].position = -1;
        }
        end_turn_in_progress = 0;
        end_turn_result = 0;
        enemy_attack = EnemyAttack{};
        attack_event_text[0] = 0;
        end_turn_services = {no_message, nothing, nothing, nothing, no_mission};
        screen_full_fade = 1;
        pointer_x = 200;
        pointer_y = 400;
    }
    void TearDown() override {
        end_turn_services = END_TURN_REAL_SERVICES;
        end_turn_in_progress = 0;
        UiTest::TearDown();
    }
    // A fresh host and records for the next case of a table.
    void fresh() {
        TearDown();
        SetUp();
        tick = 150;
    }

  public:
    // A left click at the next step of the script, the pointer moved there first.
    BigMapTest& click(Point p, bool left = true) {
        uitest::at_tick(tick, [p] {
            pointer_x = uint16_t(p.x);
            pointer_y = uint16_t(p.y);
        });
        uitest::click_at(tick + 2, left, p.x, p.y);
        tick += 30;
        return *this;
    }
    // A key that closes a message box, or does nothing when none is up.
    BigMapTest& key(uint8_t k) {
        uitest::key_at(tick, {k});
        tick += 30;
        return *this;
    }
    int32_t run() {
        // Boxes close with a key; the host asks to quit at the end.
        for (uint32_t k = tick; k < tick + 120; k += 20) uitest::key_at(k, {' '});
        uitest::at_tick(tick + 140, [] { host_request_quit(); });
        return bigmap_run_screen(&chosen);
    }

  protected:
    bool cancel_enabled() { return !(bigmap_panel_buttons[BIGMAP_CANCEL_BUTTON].flags & BUTTON_DISABLED); }
    bool start_enabled() { return !(bigmap_panel_buttons[BIGMAP_START_BUTTON].flags & BUTTON_DISABLED); }
};

TEST_F(BigMapTest, OnlyAVisibleUnheldTerritoryBesideAHeldOneCanBeAttacked) {
    struct Case {
        const char* what;
        Point at;
        uint8_t extra_flags2; // added to territory 2
        int32_t want_chosen;
        bool want_selection;
    };
    const Case cases[] = {
        {"held", in_territory(1), 0, 0, false},
        {"no held neighbour of its own", in_territory(3), 0, 0, false},
        {"never seen", in_territory(4), 0, 0, false},
        {"special", in_territory(2), TERRITORY_SPECIAL, 0, false},
        {"outside the map", {BIGMAP_MAP_X - 5, BIGMAP_MAP_Y + 100}, 0, 0, false},
        {"beside a held one", in_territory(2), 0, 2, true},
    };
    for (const Case& c : cases) {
        fresh();
        campaign_level.territories[2].flags |= c.extra_flags2;
        click(c.at);
        EXPECT_EQ(run(), SCREEN_LEAVE) << c.what;
        EXPECT_EQ(chosen, c.want_chosen) << c.what;
        EXPECT_EQ(cancel_enabled(), c.want_selection) << c.what;
    }
}

TEST_F(BigMapTest, AMissionStartedThisTurnKeepsTheMapInBrowsing) {
    player_state.flags = PLAYER_MISSION_STARTED;
    click(in_territory(2));
    EXPECT_EQ(run(), SCREEN_LEAVE);
    EXPECT_FALSE(cancel_enabled()) << "no selection";
}

TEST_F(BigMapTest, NoUnitAbleToGoLeavesTheMapAsItWas) {
    for (int u = 0; u < 4; ++u) army_units[u].flags |= ARMY_IN_REPAIR;
    click(in_territory(2));
    EXPECT_EQ(run(), SCREEN_LEAVE);
    EXPECT_FALSE(cancel_enabled());
}

TEST_F(BigMapTest, StartNeedsOneToTheRanksLimitOfUnits) {
    struct Case {
        int rows; // unit rows clicked, from the first
        bool start;
    };
    const Case cases[] = {{0, false}, {1, true}, {2, true}, {3, false}};
    for (const Case& c : cases) {
        fresh();
        click(in_territory(2));
        for (int r = 0; r < c.rows; ++r) click(list_row(FIRST_UNIT_ROW + r));
        EXPECT_EQ(run(), SCREEN_LEAVE) << c.rows;
        EXPECT_EQ(start_enabled(), c.start) << c.rows << " chosen, limit 2";
    }
}

TEST_F(BigMapTest, StartSendsTheChosenUnitsInRowOrderButNotTheBusyOnes) {
    army_units[1].flags |= ARMY_IN_WORKSHOP;
    click(in_territory(2)).click(list_row(1)); // the all row: units 0, 2 and 3, one too many
    click(list_row(FIRST_UNIT_ROW + 3));       // unit 3 off again
    click(start_button());
    EXPECT_EQ(run(), SCREEN_START_MISSION);
    EXPECT_EQ(chosen, 2);
    ASSERT_EQ(mission_unit_count, 2);
    EXPECT_EQ(mission_unit_list[0], 0);
    EXPECT_EQ(mission_unit_list[1], 2);
}

TEST_F(BigMapTest, CancelGoesBackToBrowsing) {
    click(in_territory(2)).click(list_row(FIRST_UNIT_ROW)).click(cancel_button());
    EXPECT_EQ(run(), SCREEN_LEAVE);
    EXPECT_FALSE(cancel_enabled());
    EXPECT_FALSE(start_enabled());
}

// An attack on territory 1 waits for the player's choice.
void attack_pending() {
    end_turn_in_progress = 1;
    end_turn_result = END_TURN_ATTACK;
    enemy_attack.territory = 1;
    enemy_attack.flags = ENEMY_ATTACK_DECIDED;
}

TEST_F(BigMapTest, ADefenceWithNobodyToDefendLosesTheTerritory) {
    campaign_level.territories[2].flags = TERRITORY_HELD; // another one is still held
    for (int u = 0; u < 4; ++u) army_units[u].flags |= ARMY_IN_REPAIR;
    attack_pending();
    EXPECT_EQ(run(), SCREEN_LEAVE);
    EXPECT_FALSE(campaign_level.territories[1].flags & TERRITORY_HELD);
    EXPECT_EQ(int32_t(campaign_level.territories[1].time), -1);
    EXPECT_EQ(end_turn_in_progress, 0) << "the turn went on to its end";
    EXPECT_EQ(int(campaign_level.turn), 1);
}

TEST_F(BigMapTest, TheLastTerritoryLostInADefenceEndsTheCampaign) {
    struct Case {
        const char* what;
        bool busy;
    };
    for (const Case& c : {Case{"nobody to defend", true}, Case{"given up", false}}) {
        fresh();
        if (c.busy)
            for (int u = 0; u < 4; ++u) army_units[u].flags |= ARMY_IN_REPAIR;
        attack_pending();
        if (!c.busy) key(' ').click(cancel_button()).key('A'); // the attack's box closed; Yes
        EXPECT_EQ(run(), SCREEN_CAMPAIGN_LOST) << c.what;
        EXPECT_FALSE(campaign_level.territories[1].flags & TERRITORY_HELD) << c.what;
    }
}

TEST_F(BigMapTest, ADefenceStartsTheMissionOfTheAttackedTerritory) {
    player_state.flags = PLAYER_MISSION_STARTED; // a defence comes all the same
    attack_pending();
    key(' ').click(list_row(FIRST_UNIT_ROW)).click(start_button()); // after the attack's box
    EXPECT_EQ(run(), SCREEN_START_MISSION);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(end_turn_result, 0);
    ASSERT_EQ(mission_unit_count, 1);
    EXPECT_EQ(mission_unit_list[0], 0);
}

// The thumb drag: the pointer is held at (240, 240), every move scrolls |dy| / 10 + 1
// rows, the drawn cursor stays on the thumb, and the pointer comes back there when
// the button is up.
TEST_F(BigMapTest, TheDraggedThumbScrollsByTheMovesAndTakesTheCursorAlong) {
    // 14 officers and 48 units: 67 rows, of which (429 - 12) / 8 = 52 show. The track
    // of 429 - 2 x 28 = 373 holds a thumb of 373 x 52 / 67 = 289, which travels 84
    // pixels over 15 rows: 5.6 a row.
    for (int u = 0; u < ARMY_UNIT_COUNT; ++u) {
        army_units[u].flags = ARMY_ACTIVE;
        std::snprintf(army_units[u].name, sizeof army_units[u].name, "Unit %d", u);
        army_units[u].position = -1;
    }
    const int16_t slots[COMMANDER_COUNT] = {64, 65, 66, 67, 68, 69, 70, 71, 128, 129, 130, 131, 256, 257};
    for (int o = 0; o < COMMANDER_COUNT; ++o) {
        commanders[o].flags = COMMANDER_EXISTS;
        commanders[o].command_slot = slots[o];
        commanders[o].unit = int16_t(o);
    }
    const Point thumb = {BIGMAP_LIST_X + 144 + 8, BIGMAP_LIST_Y + BIGMAP_LIST_ARROW_H + 10};
    struct Seen {
        int x = -1, y = -1;
    };
    Seen after_down, after_up, released;
    auto move_to = [](int y) { return [y] { pointer_y = uint16_t(y); }; };
    uitest::at_tick(tick - 1, [] { pointer_buttons[0] = 1; });
    click(thumb);
    uitest::at_tick(tick, move_to(240 + 25));
    uitest::at_tick(tick + 15, [&] { after_down = {pointer_drawn_x, pointer_drawn_y}; });
    uitest::at_tick(tick + 30, move_to(240 - 5));
    uitest::at_tick(tick + 45, [&] { after_up = {pointer_drawn_x, pointer_drawn_y}; });
    uitest::at_tick(tick + 60, [] { pointer_buttons[0] = 0; });
    uitest::at_tick(tick + 75, [&] { released = {pointer_x, pointer_y}; });
    tick += 90;
    pointer_show();
    EXPECT_EQ(run(), SCREEN_LEAVE);
    pointer_hide();
    // 25 down: 3 rows, the thumb 16 pixels lower (3 x 5.6); 5 up: 1 row back, 11 (2 x 5.6).
    EXPECT_EQ(after_down.x, thumb.x);
    EXPECT_EQ(after_down.y, thumb.y + 16);
    EXPECT_EQ(after_up.x, thumb.x);
    EXPECT_EQ(after_up.y, thumb.y + 11);
    EXPECT_EQ(released.x, thumb.x) << "the pointer is back on the thumb";
    EXPECT_EQ(released.y, thumb.y + 11);
}

// Event 0 fell due in a turn's end.
void event_due() {
    level_events[0].countdown = -1;
    level_events[0].flags = EVENT_ARMED | EVENT_HAS_TEXT;
}

TEST_F(BigMapTest, EventsThatFellDueAreCarriedOutOnceUnlessATurnEndHasThem) {
    // With no turn's end running the screen carries the event out and marks it done.
    event_due();
    EXPECT_EQ(run(), SCREEN_LEAVE);
    EXPECT_TRUE(level_events[0].flags & EVENT_DONE);
    // While a turn's end runs (here waiting for a defence) the event stays its own.
    fresh();
    event_due();
    attack_pending();
    EXPECT_EQ(run(), SCREEN_LEAVE);
    EXPECT_FALSE(level_events[0].flags & EVENT_DONE);
}

// ---- the marks over the map ----

class BigMapMarks : public uitest::UiTest {
  protected:
    std::vector<uint8_t> digits[10];
    std::vector<uint8_t> marker = solid_icon(16, 6, 70);
    std::vector<uint8_t> buffer = std::vector<uint8_t>(BIGMAP_MAP_BYTES, 0);
    void SetUp() override {
        UiTest::SetUp();
        dir.write("DATA/COMMON.FS", tvtest::fs_image({{"LEVEL_01.CLK", strip_map()}}));
        archive_close_current();
        ASSERT_TRUE(territory_map_load(1));
        std::memset(&campaign_level, 0, sizeof campaign_level);
        for (int d = 0; d < 10; ++d) {
            digits[d] = solid_icon(5, 7, uint8_t(50 + d));
            digit_icons[d] = digits[d].data();
        }
        last_territory_icon = marker.data();
    }
    void TearDown() override {
        for (auto& d : digit_icons) d = nullptr;
        last_territory_icon = nullptr;
        UiTest::TearDown();
    }
    int count(uint8_t colour) const { return int(std::count(buffer.begin(), buffer.end(), colour)); }
    uint8_t at(int x, int y) const { return buffer[size_t(y) * BIGMAP_MAP_W + size_t(x)]; }
};

TEST_F(BigMapMarks, ACounterShowsOnlyOnAVisibleUnheldTerritoryWithTimeLeft) {
    struct Case {
        uint8_t flags;
        int32_t time;
        bool shown;
    };
    const Case cases[] = {
        {TERRITORY_VISIBLE, 12, true},
        {TERRITORY_VISIBLE, 0, false},
        {TERRITORY_VISIBLE, -1, false},
        {TERRITORY_VISIBLE | TERRITORY_HELD, 12, false},
        {0, 12, false},
    };
    for (const Case& c : cases) {
        std::fill(buffer.begin(), buffer.end(), 0);
        campaign_level.territories[2].flags = c.flags;
        campaign_level.territories[2].time = c.time;
        bigmap_draw_counter(2, territory_map, buffer.data());
        EXPECT_EQ(count(51) > 0, c.shown) << int(c.flags) << " " << c.time;
    }
}

TEST_F(BigMapMarks, TheDigitsAreCentredOnTheTerritory) {
    campaign_level.territories[2].flags = TERRITORY_VISIBLE;
    campaign_level.territories[2].time = 12;
    bigmap_draw_counter(2, territory_map, buffer.data());
    // Territory 2's border runs start at columns 95 and 188 on rows 0-258: its centre
    // is (94 + 96 / 2, -1 + 261 / 2) = (142, 129). Two digits of 5: from x 137, y 126.
    EXPECT_EQ(count(51), 35);
    EXPECT_EQ(count(52), 35);
    EXPECT_EQ(at(137, 126), 51);
    EXPECT_EQ(at(141, 132), 51);
    EXPECT_EQ(at(142, 126), 52);
    EXPECT_EQ(at(136, 126), 0);
    EXPECT_EQ(at(137, 125), 0);
}

TEST_F(BigMapMarks, MarksNearTheBottomAreClippedToTheMap) {
    // Territory 5 holds rows 250-258: its centre is (-1 + 380 / 2, 249 + 10 / 2) =
    // (189, 254). Marks 20 high start at row 244; rows 259-263 lie below the map.
    dir.write("DATA/COMMON.FS", tvtest::fs_image({{"LEVEL_01.CLK", strip_map(250)}}));
    archive_close_current();
    ASSERT_TRUE(territory_map_load(1));
    std::vector<uint8_t> tall = solid_icon(5, 20, 51);
    digit_icons[1] = tall.data();
    std::vector<uint8_t> tall_marker = solid_icon(16, 20, 70);
    last_territory_icon = tall_marker.data();
    campaign_level.territories[5].flags = TERRITORY_VISIBLE;
    campaign_level.territories[5].time = 1;
    campaign_level.end_territory = 5;
    // The buffer's last row is followed by a guard that must stay untouched.
    buffer.resize(BIGMAP_MAP_BYTES + 10 * BIGMAP_MAP_W, 0);
    bigmap_draw_counter(5, territory_map, buffer.data());
    EXPECT_EQ(count(51), 5 * 15);
    EXPECT_EQ(at(187, 244), 51);
    EXPECT_EQ(at(187, 258), 51);
    bigmap_draw_last_marker(territory_map, buffer.data());
    EXPECT_EQ(count(70), 16 * 15);
    EXPECT_EQ(at(181, 244), 70);
    for (size_t i = BIGMAP_MAP_BYTES; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0) << i;
}

TEST_F(BigMapMarks, TheEndMarkerShowsOnlyWhenItsTerritoryIsVisible) {
    campaign_level.end_territory = 3;
    bigmap_draw_last_marker(territory_map, buffer.data());
    EXPECT_EQ(count(70), 0);
    campaign_level.territories[3].flags = TERRITORY_VISIBLE;
    bigmap_draw_last_marker(territory_map, buffer.data());
    // Centre (189 + 96 / 2, 129) = (237, 129): from x 229, y 126.
    EXPECT_EQ(count(70), 16 * 6);
    EXPECT_EQ(at(229, 126), 70);
    EXPECT_EQ(at(228, 126), 0);
}

} // namespace

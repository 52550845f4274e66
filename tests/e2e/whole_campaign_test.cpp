// The whole campaign end to end, from a new game chosen in the menu: the level's
// territories won one by one on the big map (the battles answered by
// TARNVALE_BATTLE), an attack on a held territory defended, turns ended with their
// messages, research finished, an event's units granted, a unit repaired and one
// bought, an officer placed, every strategic screen seen, the game saved in the
// first slot, left to the menu and loaded there, and the End territory won:
// the credits, the closing movie and exit code 0. The campaign state is pinned after
// every stage (the script's end closes the window, which saves it), and two runs
// repeat each other exactly.
#include "tests/support/game_run.h"

#include <algorithm>
#include <cstring>
#include <functional>

using e2e::Campaign;
using e2e::Game;
using e2e::GameResult;

namespace {

constexpr int FRAME_AFTER_NEW_GAME_MS = 5000;
constexpr int SCREEN_MS = 1500;           // a screen's fades
constexpr int BACK_FROM_BATTLE_MS = 8000; // a battle answered, its boxes up
constexpr int BOX_READY_MS = 2000;        // a turn's first box takes a key by then
constexpr int BOX_STEP_MS = 450;
constexpr int CLOSING_MS = 30000; // the credits and the closing movie

// Screen points of the big map: a point deep inside each territory of level 2 (from
// its click map; the map lies at (17, 19)), the list's first unit rows (below the
// headings, All, None and a blank row), the start button.
constexpr tvtest::MenuPoint TERRITORY[10] = {{0, 0},     {66, 146},  {128, 91}, {128, 207}, {198, 52},
                                             {195, 149}, {198, 245}, {270, 91}, {270, 207}, {346, 145}};
constexpr tvtest::MenuPoint START_BUTTON = {456, 453};
tvtest::MenuPoint unit_row(int k) {
    return {460, 77 + 12 * k};
}
constexpr tvtest::MenuPoint RESTING = {3, 476}; // no quick help there
// The lists at the right of the hierarchy, research and buy screens.
tvtest::MenuPoint list_row(int k) {
    return {470, 17 + 12 * k};
}
tvtest::MenuPoint place(int i) {
    return {60, 33 + 23 * i + 12 * (i / 4)};
}
constexpr tvtest::MenuPoint CHOOSE_RESEARCH = {339, 450};
constexpr tvtest::MenuPoint RAISE_RESEARCH = {238, 430};
constexpr tvtest::MenuPoint FIRST_COMPANY = {200, 59};
constexpr tvtest::MenuPoint GRENADIERS = {60, 56}; // the units screen's third army row
constexpr tvtest::MenuPoint CARRY_OUT = {530, 452}, BUY = {530, 452};
constexpr tvtest::MenuPoint KESTREL = {450, 71};         // the buy list's light tank
constexpr tvtest::MenuPoint UNIT_INFO_MODE = {373, 265}; // the units screen's third mode row
// The options screen's first slot's save button and its way back to the menu.
constexpr tvtest::MenuPoint SAVE_FIRST_SLOT = {524, 36};
constexpr tvtest::MenuPoint BACK_TO_MENU = {381, 453};
constexpr int MENU_AGAIN_MS = 3000; // the fade out, the save, the menu's fade in

enum : size_t {
    RESEARCH_SIZE = 47,
    AT_RESEARCH = 4,
    UNIT_SIZE = 66,
    AT_EVENT_FLAGS = e2e::AT_EVENTS + 4, // + 8 n: event n's flags
    AT_TURN = e2e::AT_LEVEL + 1,
    AT_CHOSEN_RESEARCH = e2e::AT_PLAYER + 8,
};
enum : uint16_t { ACTIVE = 0x1, GRANTED = 0x2, IN_REPAIR = 0x4, BOUGHT = 0x209 };
enum { FIELD_DRILL = 18, STAFF_COLLEGE = 20, GRENADIERS_SLOT = 2, EVENT_DONE = 0x20 };

int16_t word(const Campaign& c, size_t at) {
    int16_t v;
    std::memcpy(&v, &c.b[at], 2);
    return v;
}
const uint8_t* unit(const Campaign& c, int slot) {
    return &c.b[e2e::AT_ARMY + UNIT_SIZE * size_t(slot)];
}
uint16_t unit_flags(const Campaign& c, int slot) {
    return uint16_t(word(c, e2e::AT_ARMY + UNIT_SIZE * size_t(slot) + 38));
}
int units_with(const Campaign& c, uint16_t flags) {
    int n = 0;
    for (int i = 0; i < 48; ++i) n += (unit_flags(c, i) & flags) == flags ? 1 : 0;
    return n;
}
bool researched(const Campaign& c, int item) {
    return c.b[AT_RESEARCH + RESEARCH_SIZE * size_t(item) + 4] & 1;
}
uint32_t held_mask(Campaign& c) {
    uint32_t m = 0;
    for (int t = 1; t <= 9; ++t) m |= c.is_held(t) ? 1u << t : 0;
    return m;
}
uint32_t held(std::initializer_list<int> ts) {
    uint32_t m = 0;
    for (int t : ts) m |= 1u << t;
    return m;
}

// ---- the stages ----

void close_boxes(tvtest::MenuScript& m, int keys) {
    for (int i = 0; i < keys; ++i) m.wait(BOX_STEP_MS).key("SPACE");
}

// A territory attacked with the army's first four units, the battle answered and its
// boxes (a promotion, a text) closed.
void attack(tvtest::MenuScript& m, int t) {
    m.click(TERRITORY[t]);
    for (int k = 0; k < 4; ++k) m.click(unit_row(k));
    m.move(RESTING).click(START_BUTTON).move(RESTING).wait(BACK_FROM_BATTLE_MS);
    close_boxes(m, 4);
}

// The turn ended by Enter and its boxes closed; an attack on a held territory is met
// with the first two units. Due units bring the units screen: F2 goes back to the map.
void end_turn(tvtest::MenuScript& m, bool defend = false) {
    m.key("ENTER").wait(BOX_READY_MS);
    if (defend) {
        m.key("SPACE").click(unit_row(0)).click(unit_row(1)).move(RESTING).click(START_BUTTON);
        m.move(RESTING).wait(BACK_FROM_BATTLE_MS);
    }
    close_boxes(m, 12);
    m.key("F2").wait(SCREEN_MS);
}

// Production moved to research, Field Drill (the research list's second row) chosen.
void start_research(tvtest::MenuScript& m) {
    m.key("F8").wait(SCREEN_MS).click(RAISE_RESEARCH, "right");
    m.key("F6").wait(SCREEN_MS).click(list_row(1)).click(CHOOSE_RESEARCH).key("F2").wait(SCREEN_MS);
}

// The army's work and every screen's picture: the first unit and Edda Marrow on the
// first company, the grenadiers' repair, a light tank bought, the next research
// (Staff College, the list's first row), then each screen by its key, and the unit
// information of the units screen's chosen unit (the grenadiers), left by Esc.
void army_work(tvtest::MenuScript& m) {
    m.key("F3").wait(SCREEN_MS).click(list_row(1)).click(place(0)).click(list_row(9)).click(FIRST_COMPANY);
    m.key("F4").wait(SCREEN_MS).click(GRENADIERS).click(CARRY_OUT);
    m.key("F5").wait(SCREEN_MS).click(KESTREL).click(BUY);
    m.key("F6").wait(SCREEN_MS).click(list_row(1)).click(CHOOSE_RESEARCH);
    const char* screens[] = {"F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9"};
    for (const char* key : screens)
        m.key(key).move(RESTING).wait(SCREEN_MS).picture(std::string("screen_") + key);
    m.key("F7").wait(SCREEN_MS).click(list_row(1)).move(RESTING).wait(300).picture("screen_F7_read");
    m.key("F4").wait(SCREEN_MS).click(UNIT_INFO_MODE).move(RESTING);
    m.wait(SCREEN_MS).picture("screen_unit_info").key("ESC").wait(SCREEN_MS);
    m.key("F2").wait(SCREEN_MS);
}

// Saved in the first slot under the clock's name, back to the menu (asked first),
// and the slot loaded there: the campaign goes on where it was saved.
void save_leave_and_load(tvtest::MenuScript& m) {
    m.key("F10").wait(SCREEN_MS).click(SAVE_FIRST_SLOT).key("ENTER").wait(BOX_READY_MS).key("SPACE");
    m.move(RESTING).wait(300).picture("screen_F10");
    m.click(BACK_TO_MENU).wait(BOX_READY_MS).key("Y").wait(MENU_AGAIN_MS);
    m.load(0).wait(FRAME_AFTER_NEW_GAME_MS).move(RESTING);
}

// What the army's work leaves.
void check_army_work(Campaign& c) {
    EXPECT_TRUE(unit_flags(c, GRENADIERS_SLOT) & IN_REPAIR);
    EXPECT_EQ(units_with(c, BOUGHT), 1) << "the light tank on its way";
    EXPECT_EQ(word(c, e2e::AT_COMMANDERS + 40), 64) << "Edda Marrow on the first company";
    EXPECT_EQ(word(c, e2e::AT_ARMY + 46), 0) << "the first unit on the first place";
    EXPECT_EQ(word(c, AT_CHOSEN_RESEARCH), STAFF_COLLEGE);
    EXPECT_EQ(word(c, AT_TURN), 3);
}

struct Stage {
    const char* name;
    std::function<void(tvtest::MenuScript&)> play;
    std::function<void(Campaign&)> check; // the campaign state after it
};

const std::vector<Stage>& stages() {
    static const std::vector<Stage> all = {
        {"Brackenfold won",
         [](tvtest::MenuScript& m) {
             start_research(m);
             attack(m, 2);
             end_turn(m);
         },
         [](Campaign& c) {
             EXPECT_EQ(held_mask(c), held({1, 2}));
             EXPECT_EQ(word(c, AT_TURN), 1);
             EXPECT_EQ(word(c, AT_CHOSEN_RESEARCH), FIELD_DRILL);
         }},
        {"Millroad won, Brackenfold defended",
         [](tvtest::MenuScript& m) {
             attack(m, 3);
             end_turn(m, true);
         },
         [](Campaign& c) {
             EXPECT_EQ(held_mask(c), held({1, 2, 3}));
             EXPECT_EQ(word(c, AT_TURN), 2);
             EXPECT_TRUE(c.b[AT_EVENT_FLAGS + 8 * 1] & EVENT_DONE) << "the enemy's army came";
         }},
        {"the bridge at Harrow taken, Field Drill researched",
         [](tvtest::MenuScript& m) {
             attack(m, 5);
             end_turn(m);
         },
         [](Campaign& c) {
             EXPECT_EQ(held_mask(c), held({1, 2, 3})) << "Harrow's second mission follows";
             EXPECT_EQ(c.mission_of(5), "M02_09");
             EXPECT_EQ(word(c, AT_TURN), 3);
             EXPECT_TRUE(researched(c, FIELD_DRILL));
             EXPECT_EQ(word(c, AT_CHOSEN_RESEARCH), -1);
         }},
        {"the army's work", [](tvtest::MenuScript& m) { army_work(m); }, check_army_work},
        {"saved in the first slot, left to the menu and loaded there", save_leave_and_load, check_army_work},
        {"Harrow held, the surgeons granted",
         [](tvtest::MenuScript& m) {
             attack(m, 5);
             end_turn(m);
         },
         [](Campaign& c) {
             EXPECT_EQ(held_mask(c), held({1, 2, 3, 5}));
             EXPECT_EQ(word(c, AT_TURN), 4);
             EXPECT_TRUE(c.b[AT_EVENT_FLAGS + 8 * 0] & EVENT_DONE);
             EXPECT_EQ(units_with(c, GRANTED), 1);
             EXPECT_TRUE(unit_flags(c, GRENADIERS_SLOT) & IN_REPAIR) << "the repair takes two turns";
         }},
        {"Signal Hill won",
         [](tvtest::MenuScript& m) {
             attack(m, 4);
             end_turn(m);
         },
         [](Campaign& c) {
             EXPECT_EQ(held_mask(c), held({1, 2, 3, 4, 5}));
             EXPECT_EQ(word(c, AT_TURN), 5);
             EXPECT_EQ(unit(c, GRENADIERS_SLOT)[42], unit(c, GRENADIERS_SLOT)[43]) << "repaired";
             EXPECT_FALSE(unit_flags(c, GRENADIERS_SLOT) & IN_REPAIR);
         }},
        {"Thornwick won",
         [](tvtest::MenuScript& m) {
             attack(m, 7);
             end_turn(m);
         },
         [](Campaign& c) {
             EXPECT_EQ(held_mask(c), held({1, 2, 3, 4, 5, 7}));
             EXPECT_EQ(word(c, AT_TURN), 6);
         }},
        {"Reedmere won",
         [](tvtest::MenuScript& m) {
             attack(m, 6);
             end_turn(m);
         },
         [](Campaign& c) {
             EXPECT_EQ(held_mask(c), held({1, 2, 3, 4, 5, 6, 7}));
             EXPECT_EQ(word(c, AT_TURN), 7);
         }},
        {"Cairnmoor won",
         [](tvtest::MenuScript& m) {
             attack(m, 8);
             end_turn(m);
         },
         [](Campaign& c) {
             EXPECT_EQ(held_mask(c), held({1, 2, 3, 4, 5, 6, 7, 8}));
             EXPECT_EQ(word(c, AT_TURN), 8);
         }},
    };
    return all;
}

// A new game chosen in the menu, then the first n stages.
tvtest::MenuScript played(size_t n) {
    tvtest::MenuScript m(true);
    m.new_game(1).wait(FRAME_AFTER_NEW_GAME_MS).move(RESTING);
    for (size_t k = 0; k < n && k < stages().size(); ++k) stages()[k].play(m);
    return m;
}

const char* const BATTLES = "TARNVALE_BATTLE=1,1,1,1,1,1,1,1,1,1";
const std::vector<std::string> BATTLE_TRACE = {
    "battle M02_01 1", "battle M02_02 1", "battle R0202 1",  "battle M02_04 1", "battle M02_09 1",
    "battle M02_03 1", "battle M02_06 1", "battle M02_05 1", "battle M02_07 1", "battle M02_08 1"};

// The campaign state saved when the window closes after the first n stages.
bool saved_after(size_t n, Campaign& c) {
    Game g;
    if (!g.installed) return false;
    g.env = BATTLES;
    tvtest::MenuScript m = played(n);
    m.wait(1000); // the script's end closes the window: the campaign is saved
    g.script = m.text();
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
    return r.code == 0 && g.read_campaign("BIG_MAP.SAV", c);
}

TEST(WholeCampaign, EveryStageLeavesTheCampaignItShouldAndTwoRunsLeaveTheSame) {
    Game probe;
    REQUIRE_INSTALLED(probe);
    Campaign last;
    for (size_t k = 1; k <= stages().size(); ++k) {
        const char* name = stages()[k - 1].name;
        SCOPED_TRACE(name);
        Campaign c;
        ASSERT_TRUE(saved_after(k, c));
        stages()[k - 1].check(c);
        last = c;
    }
    Campaign again;
    ASSERT_TRUE(saved_after(stages().size(), again));
    EXPECT_TRUE(again.b == last.b) << "the same campaign, byte for byte";
}

// The whole run: the End territory (Greywater Keep) won after the stages, then the
// three credit pictures in order and the closing movie, and the program ends with 0
// and an empty work directory. A second run repeats it picture for picture.
TEST(WholeCampaign, FromANewGameToTheClosingMovieAndTheSameTwice) {
    std::vector<std::string> shots;
    for (const char* key : {"F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9"})
        shots.push_back(std::string("screen_") + key);
    shots.push_back("screen_F7_read");
    shots.push_back("screen_unit_info");
    shots.push_back("screen_F10");
    std::vector<std::string> closing;
    auto play = [&](Game& g) {
        g.env = BATTLES;
        tvtest::MenuScript m = played(stages().size());
        m.click(TERRITORY[9]);
        for (int k = 0; k < 4; ++k) m.click(unit_row(k));
        m.move(RESTING).click(START_BUTTON);
        closing.clear();
        for (int t = 0; t < CLOSING_MS; t += 250) {
            closing.push_back("c" + std::to_string(t));
            m.wait(250).picture(closing.back());
        }
        g.script = m.text();
        return g.run();
    };
    Game g;
    REQUIRE_INSTALLED(g);
    GameResult r = play(g);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(g.trace(), BATTLE_TRACE);
    EXPECT_EQ(g.work_file_count(), 0u) << "the campaign is over";
    // The first slot keeps the campaign saved after the army's work, under the name of
    // the run's clock (2000-01-01 00:00 when the run starts).
    EXPECT_EQ(g.dir.read("SAVE/SAVE0000/NAME.SAV").rfind("\x01January 1 - 0:", 0), 0u);
    std::string slot = g.dir.read("SAVE/SAVE0000/BIG_MAP.SAV");
    std::vector<uint8_t> plain(e2e::CAMPAIGN_SIZE + 16);
    ASSERT_EQ(lzw_unpack(slot.data(), uint32_t(slot.size()), plain.data(), uint32_t(plain.size())),
              int32_t(e2e::CAMPAIGN_SIZE));
    Campaign saved;
    std::memcpy(saved.b.data(), plain.data(), e2e::CAMPAIGN_SIZE);
    check_army_work(saved);
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
    for (const std::string& s : shots) e2e::expect_reference(g, s, "campaign_" + s.substr(7) + ".png");
    // The credits in order, then the closing movie's picture of its last words.
    std::vector<int> seen;
    std::string movie;
    for (const std::string& c : closing) {
        e2e::Picture pic;
        if (!e2e::read_png(g.pictures.file(c + ".png"), pic)) break; // the program has ended
        bool credit = false;
        for (int k = 0; k < 3; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "CRED_%02d", k + 1);
            if (e2e::match(pic, name) == 1.0) {
                credit = true;
                if (seen.empty() || seen.back() != k) seen.push_back(k);
            }
        }
        if (!credit && seen.size() == 3 && movie.empty()) movie = c;
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2})) << "the three credit pictures in order";
    ASSERT_FALSE(movie.empty()) << "the closing movie after the credits";
    // Two and a half seconds into the movie: its words over the valley.
    size_t at = size_t(std::find(closing.begin(), closing.end(), movie) - closing.begin()) + 10;
    ASSERT_LT(at, closing.size());
    e2e::expect_reference(g, closing[at], "campaign_closing_movie.png");
    Game again;
    GameResult r2 = play(again);
    ASSERT_EQ(r2.code, 0) << r2.out;
    EXPECT_EQ(again.trace(), BATTLE_TRACE);
    for (const std::string& s : shots)
        EXPECT_EQ(again.pictures.read(s + ".png"), g.pictures.read(s + ".png")) << s;
    for (const std::string& c : closing) {
        bool a = g.pictures.exists(c + ".png"), b = again.pictures.exists(c + ".png");
        EXPECT_EQ(a, b) << c;
        if (a && b) {
            EXPECT_EQ(again.pictures.read(c + ".png"), g.pictures.read(c + ".png")) << c;
        }
    }
}

} // namespace

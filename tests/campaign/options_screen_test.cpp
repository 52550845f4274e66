// The options screen: the slots as their files stand, dated names, the sliders'
// steps, limits and knob, the resolution and quick-help choices, and saving and
// loading through the slot buttons, a save that fails at any step included.
#include "campaign/end_turn.h"
#include "campaign/options_screen.h"
#include "campaign/screens.h"
#include "campaign/state/records.h"
#include "gamedata/config.h"
#include "gamedata/loaders.h"
#include "gamedata/ret_data.h"
#include "gamedata/scripts/level.h"
#include "host/dos_faults.h"
#include "host/vesa.h"
#include "platform/palette.h"
#include "platform/screen.h"
#include "platform/ui_help.h"
#include "platform/ui_services.h"
#include "tests/campaign/slot_screen_fixture.h"
#include "tests/support/archive_builder.h"

#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<int32_t>& g_samples = slottest::samples();
const char* other_text(int32_t n) {
    return n == 39 ? "Empty" : "";
}
UiTextSource g_texts = {other_text, nullptr, nullptr, nullptr, nullptr, slottest::record_sample};

// The messages shown, and the answers the questions get (Yes when none is left).
std::vector<std::string> g_messages;
// Answers are taken from the front, one per question; 0 is No and 1 is Yes. Plain messages use
// none up.
std::deque<int32_t> g_answers;
// Takes the place of the message box through options_message, so a script never has to wait for
// one or close it. Messages and questions go into the same list in the order they appear, which
// lets a test check the whole exchange.
int32_t record_message(const char* name, int32_t, bool question) {
    g_messages.push_back(name);
    if (!question) return 0;
    if (g_answers.empty()) return 1;
    int32_t a = g_answers.front();
    g_answers.pop_front();
    return a;
}

struct Point {
    int x, y;
};
// A point inside the button: the buttons stand 31 rows apart, so slot 6 gives y = 22 + 186 + 14 =
// 222. The save buttons share these rows in a column further right.
Point load_button(int n) {
    return {22 + 35, 22 + 31 * n + 14};
}
Point save_button(int n) {
    return {489 + 35, 22 + 31 * n + 14};
}
constexpr Point QUIT = {346 + 35, 439 + 14};
constexpr Point MUSIC_PLUS = {187 + 8, 401 + 8};

// Some tests call the screen's functions directly. The others queue a script and hand it to
// options_run_screen, and such a script has to end with F2 or a button that leaves the screen.
class OptionsTest : public ::testing::Test {
  protected:
    tvtest::TempDir dir;
    uint32_t next_tick = 40; // the first event, after the fade-in

    void SetUp() override {
        next_tick = 40;
        campaign_reset_records();
        std::memset(&campaign_level, 0, sizeof campaign_level);
        campaign_level.level = 2;
        dir.write("DATA/COMMON.FS", tvtest::build_fs({{"LEVEL_02.DEF", "LevelInit {\n}\n"}}));
        dir.write("DATA/TEXTS.FS", tvtest::build_fs({{"X", "x"}}));
        ASSERT_NO_FATAL_FAILURE(slottest::start_host(dir, &g_texts));
        g_messages.clear();
        g_answers.clear();
        // Set before any test body runs and taken back in TearDown, since the hook is a global
        // that would otherwise outlast the test.
        options_message = record_message;
        // Only January and March get a name; the table counts months from 0, so March is entry 2.
        std::memset(month_names, 0, sizeof month_names);
        std::strcpy(month_names[0], "January");
        std::strcpy(month_names[2], "March");
        gamma_level = 10;
        big_map_music_volume = 64;
        big_map_sound_volume = 64;
        // 0x101 is the mode for 640x480, which the resolution test relies on as the current
        // choice.
        war_map_resolution = 0x101;
        quick_help_on = 1;
        end_turn_in_progress = 0;
    }
    void TearDown() override {
        options_message = nullptr;
        slottest::stop_host();
    }

    // A slot's files as a save leaves them: NAME.SAV (the bytes given) and, for a
    // campaign, BIG_MAP.SAV written by the game at difficulty d.
    void slot(int n, const std::string& name, int campaign_difficulty = -1) {
        // The path has room for a single digit, so n has to be 0 to 9.
        dir.write("SAVE/SAVE000" + std::to_string(n) + "/NAME.SAV", name);
        // Without a difficulty the slot gets its name only: it then counts as in use but cannot be
        // loaded.
        if (campaign_difficulty < 0) return;
        // The global keeps this value, and BIG_MAP.SAV stays behind in the work directory. A test
        // that needs a difficulty of its own sets it after calling slot().
        difficulty = campaign_difficulty;
        ASSERT_EQ(save_write_campaign("BIG_MAP.SAV"), 0);
        std::filesystem::copy_file(dir.file("SAVE/WORKDIR/BIG_MAP.SAV"),
                                   dir.file("SAVE/SAVE000" + std::to_string(n) + "/BIG_MAP.SAV"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Events one after the other, `gap` game ticks apart.
    void then(std::function<void()> fn, uint32_t gap = 40) {
        uitest::at_tick(next_tick, std::move(fn));
        next_tick += gap;
    }
    void click(Point p) {
        // The pointer arrives 40 ticks before the press. With the 60 ticks after it, a click takes
        // up 100 ticks of the script.
        then([p] {
            pointer_x = uint16_t(p.x);
            pointer_y = uint16_t(p.y);
        });
        uitest::click_at(next_tick, true, p.x, p.y);
        next_tick += 60;
    }
    void key(std::vector<uint8_t> bytes) {
        uitest::key_at(next_tick, std::move(bytes));
        next_tick += 60;
    }
    // A function key arrives as two bytes, a zero and then its scan code; 0x3C is F2.
    void leave_with_f2() { key({0, 0x3C}); }
    int count_of(int32_t sample) const {
        int n = 0;
        for (int32_t s : g_samples) n += s == sample;
        return n;
    }
};

TEST_F(OptionsTest, SlotsAreInUseByTheirNameAndLoadableByTheirCampaign) {
    slot(1, "Only a name");
    slot(2, std::string(100, 'N'));
    // The leading byte 1 marks a name made from the date. The length 16 counts that mark, the 14
    // visible characters and the closing zero.
    slot(3, std::string("\x01March 5 - 9:07\0", 16), 1);
    OptionsSlots s;
    options_read_slots(s);
    options_enable_slot_buttons(s);
    struct Case {
        int slot;
        bool in_use, loadable;
        std::string shown;
    };
    const Case cases[] = {
        {0, false, false, "Empty"},
        {1, true, false, "Only a name"},        // a name without a campaign cannot be loaded
        {2, true, false, std::string(80, 'N')}, // a longer file gives its first 80 bytes
        {3, true, true, "March 5 - 9:07"},      // the date's mark is never shown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.in_use[c.slot], c.in_use) << c.slot;
        EXPECT_EQ(s.loadable[c.slot], c.loadable) << c.slot;
        EXPECT_EQ(options_shown_name(s, c.slot), c.shown) << c.slot;
        EXPECT_EQ(bool(options_slot_buttons[c.slot].flags & BUTTON_DISABLED), !c.loadable) << c.slot;
        // The save buttons follow the load buttons in the same array, so slot 2's is at
        // OPTIONS_SLOT_COUNT + 2. They stay enabled whatever the slot holds, because an empty slot
        // can be saved to.
        EXPECT_FALSE(options_slot_buttons[OPTIONS_SLOT_COUNT + c.slot].flags & BUTTON_DISABLED)
            << "save " << c.slot;
    }
    char start[OPTIONS_NAME_SIZE];
    // Starting from an empty field means that pressing on without typing gives a fresh date, as
    // options_accept_edit turns an empty text into one.
    options_edit_start(s.names[3], start);
    EXPECT_STREQ(start, "") << "a dated name is edited from an empty field";
    options_edit_start(s.names[1], start);
    EXPECT_STREQ(start, "Only a name");
}

TEST_F(OptionsTest, AnEmptyNameIsTheDateAndAnyOtherTextStandsAsTyped) {
    char name[OPTIONS_NAME_SIZE];
    // The arguments are month, day, hour and minute, with the month counted from 0: 2 is March.
    // Minutes are padded to two digits and hours are not, hence 9:07.
    options_dated_name(name, 2, 5, 9, 7);
    EXPECT_STREQ(name, "\x01March 5 - 9:07");
    // The host's clock of a headless run starts at 2000-01-01T00:00.
    options_accept_edit("", name);
    EXPECT_STREQ(name, "\x01January 1 - 0:00");
    options_accept_edit("Before the river", name);
    EXPECT_STREQ(name, "Before the river");
    // Twelve is the first month past the table's 0 to 11. The mark and the rest of the date are
    // still written.
    options_dated_name(name, 12, 1, 0, 0);
    EXPECT_STREQ(name, "\x01 1 - 0:00") << "a month outside the table has no name";
}

TEST_F(OptionsTest, EightyCharactersSurviveASaveAndReadingBack) {
    OptionsSlots s;
    options_read_slots(s);
    const std::string name(80, 'z');
    // Copies 81 bytes with the closing zero, the longest name the screen shows.
    std::strcpy(s.names[4], name.c_str());
    ASSERT_TRUE(options_save_to_slot(s, 4, 0, nullptr));
    EXPECT_EQ(g_messages, std::vector<std::string>{"MSG0017"});
    // A second structure, filled from the files alone, so that the name cannot simply be the one
    // still in s.
    OptionsSlots again;
    options_read_slots(again);
    EXPECT_EQ(std::string(again.names[4]), name);
    EXPECT_TRUE(again.loadable[4]);
}

// Knobs at (g - 10) x 125 / 10 and v x 125 / 127, truncated.
TEST_F(OptionsTest, KnobsStandWhereTheirValuesPutThem) {
    // 13 gives 3 x 125 / 10 = 37.5 and so 37; only the top value, 20, reaches 125.
    const int gammas[][2] = {{10, 0}, {13, 37}, {19, 112}, {20, 125}};
    for (auto [g, k] : gammas) EXPECT_EQ(options_knob_of_gamma(g), k) << g;
    // 64 gives 8000 / 127 = 62.99 and so 62, and 1 gives 0.98 and so 0: the knob does not leave
    // the end for the first step.
    const int volumes[][2] = {{0, 0}, {1, 0}, {64, 62}, {126, 124}, {127, 125}};
    for (auto [v, k] : volumes) EXPECT_EQ(options_knob_of_volume(v), k) << v;
}

TEST_F(OptionsTest, PressesAndDragsChangeTheSettingsWithinTheirRanges) {
    struct Case {
        const char* what;
        int slider, before, change;
        bool drag;
        int after, knob;
        std::vector<int32_t> samples;
    };
    // Volumes move one unit per pixel and stop at 0 and 127: 120 + 11 ends at 127. Gamma moves one
    // step however large the change, so 40 to the right takes 12 to 13. A press sounds even at the
    // limit. A drag is silent for music and gamma, while a sound drag plays its sample only if the
    // value changed.
    const Case cases[] = {
        {"music 120 plus", OPTIONS_SLIDER_MUSIC, 120, 11, false, 127, 125, {34}},
        {"music 5 minus", OPTIONS_SLIDER_MUSIC, 5, -11, false, 0, 0, {34}},
        {"music dragged 30 left", OPTIONS_SLIDER_MUSIC, 100, -30, true, 70, 68, {}},
        {"sound 127 plus", OPTIONS_SLIDER_SOUND, 127, 11, false, 127, 125, {35}},
        {"sound dragged past 0", OPTIONS_SLIDER_SOUND, 3, -10, true, 0, 0, {35}},
        {"sound dragged at 0", OPTIONS_SLIDER_SOUND, 0, -10, true, 0, 0, {}},
        {"gamma 20 plus", OPTIONS_SLIDER_GAMMA, 20, 11, false, 20, 125, {33}},
        {"gamma 15 minus", OPTIONS_SLIDER_GAMMA, 15, -11, false, 14, 50, {33}},
        {"gamma dragged 40 right", OPTIONS_SLIDER_GAMMA, 12, 40, true, 13, 37, {}},
    };
    for (const Case& c : cases) {
        gamma_level = uint16_t(c.slider == OPTIONS_SLIDER_GAMMA ? c.before : 10);
        big_map_music_volume = c.slider == OPTIONS_SLIDER_MUSIC ? c.before : 64;
        big_map_sound_volume = c.slider == OPTIONS_SLIDER_SOUND ? c.before : 64;
        g_samples.clear();
        EXPECT_EQ(options_change_slider(c.slider, c.change, c.drag), c.after != c.before) << c.what;
        EXPECT_EQ(options_slider_value(c.slider), c.after) << c.what;
        EXPECT_EQ(options_slider_knob(c.slider), c.knob) << c.what;
        EXPECT_EQ(g_samples, c.samples) << c.what;
    }
}

TEST_F(OptionsTest, AKnobDraggedThirtyPixelsLeftLowersTheMusicByThirty) {
    big_map_music_volume = 100;
    // The knob of volume 100 is at 100 x 125 / 127 = 98, so x is 147 and the script takes hold of
    // it at 149.
    const int knob_x = 49 + options_knob_of_volume(100);
    then([=] {
        pointer_x = uint16_t(knob_x + 2);
        pointer_y = 401 + 8;
        // The button is marked as held as well as clicked: the latch starts the drag, and the held
        // state keeps it going until the event that clears it.
        pointer_buttons[0] = 1;
    });
    uitest::click_at(next_tick, true, knob_x + 2, 401 + 8);
    next_tick += 20;
    // Relative to where the pointer is when the event runs. One pixel is one unit of volume, so
    // 100 becomes 70.
    then([] { pointer_x = uint16_t(pointer_x - 30); });
    then([] { pointer_buttons[0] = 0; });
    leave_with_f2();
    EXPECT_EQ(options_run_screen(), SCREEN_BIGMAP);
    EXPECT_EQ(big_map_music_volume, 70);
    EXPECT_EQ(count_of(OPTIONS_SAMPLE_MUSIC), 0) << "a drag plays no music sample";
    EXPECT_FALSE(pointer_frozen) << "the release ends the drag";
}

TEST_F(OptionsTest, ChoosingAnotherResolutionOrHelpSettingSoundsAndTheCurrentOneDoesNot) {
    click({300, 360 + 2});  // 640x480, the current one
    click({300, 376 + 2});  // 800x600
    click({300, 392 + 15}); // 1024x768, the row's last pixel
    click({470, 360 + 2});  // quick help on, as it is
    click({470, 376 + 2});  // off
    leave_with_f2();
    EXPECT_EQ(options_run_screen(), SCREEN_BIGMAP);
    EXPECT_EQ(war_map_resolution, 0x105);
    EXPECT_EQ(quick_help_on, 0);
    // 800x600, 1024x768 and quick help off; the two clicks on a current setting add nothing.
    EXPECT_EQ(count_of(OPTIONS_SAMPLE_CHOICE), 3);
}

TEST_F(OptionsTest, WithNoSlotEveryLoadButtonIsDisabledAndTakesNoClick) {
    for (int n : {0, 4, 8}) click(load_button(n));
    leave_with_f2();
    EXPECT_EQ(options_run_screen(), SCREEN_BIGMAP);
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(count_of(OPTIONS_SAMPLE_LOAD), 0);
    for (int n = 0; n < OPTIONS_SLOT_COUNT; ++n)
        EXPECT_TRUE(options_slot_buttons[n].flags & BUTTON_DISABLED) << n;
}

TEST_F(OptionsTest, NoToTheOverwriteQuestionKeepsTheSlot) {
    slot(2, std::string("Kept\0", 5), 1);
    const std::string before = dir.read("SAVE/SAVE0002/BIG_MAP.SAV");
    g_answers = {0};
    click(save_button(2));
    leave_with_f2();
    EXPECT_EQ(options_run_screen(), SCREEN_BIGMAP);
    EXPECT_EQ(g_messages, std::vector<std::string>{"MSG0003"});
    // The press sounds before the question is answered, so a refused overwrite still counts one.
    EXPECT_EQ(count_of(OPTIONS_SAMPLE_SAVE), 1);
    EXPECT_EQ(dir.read("SAVE/SAVE0002/NAME.SAV"), std::string("Kept\0", 5));
    EXPECT_EQ(dir.read("SAVE/SAVE0002/BIG_MAP.SAV"), before);
}

TEST_F(OptionsTest, SavingWithATypedNameThenLoadingItLeavesForTheLoadedGame) {
    difficulty = 2;
    click(save_button(6));
    key({'H', 'i', 'l', 'l', 13});
    // Slot 6 was empty when the screen opened, so its load button takes this click only if the
    // save has enabled it during the same run.
    click(load_button(6));
    EXPECT_EQ(options_run_screen(), SCREEN_GAME_LOADED);
    EXPECT_EQ(campaign_leaving_state(SCREEN_GAME_LOADED), RET_LOADED);
    // An empty slot brings no overwrite question: the list is the report of the save and then the
    // question before loading, answered Yes because g_answers is empty.
    EXPECT_EQ(g_messages, (std::vector<std::string>{"MSG0017", "MSG0004"}));
    EXPECT_EQ(dir.read("SAVE/SAVE0006/NAME.SAV"), std::string("Hill\0", 5));
    EXPECT_EQ(dir.read("SAVE/WORKDIR/NAME.SAV"), std::string("Hill\0", 5))
        << "the slot is the work directory";
}

TEST_F(OptionsTest, ALoadTheSlotRefusesSaysSoAndTheCampaignStays) {
    slot(1, std::string("Broken\0", 7));
    // The file's presence is enough to enable the load button; that its content is no campaign
    // comes out only when the load is tried.
    dir.write("SAVE/SAVE0001/BIG_MAP.SAV", "not a campaign");
    dir.write("SAVE/WORKDIR/OWN.MAP", "running");
    click(load_button(1));
    leave_with_f2();
    EXPECT_EQ(options_run_screen(), SCREEN_BIGMAP);
    EXPECT_EQ(g_messages, (std::vector<std::string>{"MSG0004", "MSG0033"}));
    EXPECT_EQ(dir.read("SAVE/WORKDIR/OWN.MAP"), "running");
    EXPECT_TRUE(options_slot_buttons[1].flags & BUTTON_DISABLED) << "the refused file is set aside";
}

TEST_F(OptionsTest, QuitAsksAndLeavesForTheMenuOnlyOnYes) {
    g_answers = {0, 1};
    click(QUIT);
    click(QUIT);
    EXPECT_EQ(options_run_screen(), SCREEN_LEAVE);
    EXPECT_EQ(g_messages, (std::vector<std::string>{"MSG0019", "MSG0019"}));
    EXPECT_EQ(count_of(OPTIONS_SAMPLE_MENU), 3) << "one for each press and one for the Yes";
}

TEST_F(OptionsTest, APressOfPlusRaisesTheMusicByElevenOnTheScreen) {
    click(MUSIC_PLUS);
    leave_with_f2();
    EXPECT_EQ(options_run_screen(), SCREEN_BIGMAP);
    // The plus button adds 11, and 64 + 11 = 75.
    EXPECT_EQ(big_map_music_volume, 75);
    EXPECT_EQ(count_of(OPTIONS_SAMPLE_MUSIC), 1);
}

TEST_F(OptionsTest, ASaveThatFailsAtAnyStepSaysSoAndKeepsTheOldSlot) {
    slot(5, std::string("Old\0", 4), 1);
    OptionsSlots s;
    options_read_slots(s);
    difficulty = 2;
    std::strcpy(s.names[5], "New");
    // The first, faultless save only measures how many file calls there are, which sets the range
    // of the loop below.
    dos_faults_arm(DosFaults{}); // counts the calls of a whole save
    ASSERT_EQ(save_campaign_to_slot(5, "New"), 0);
    const int32_t steps = dos_faults_calls();
    dos_faults_disarm();
    ASSERT_GT(steps, 5);
    for (int32_t at = 0; at < steps; ++at) {
        // Rebuilt in each round, because a round whose fault hits only the tidying has already
        // replaced the old slot.
        slot(5, std::string("Old\0", 4), 1);
        difficulty = 2;
        options_read_slots(s);
        // The new name stands in the list before the save begins, as it does after typing. A
        // failed save therefore has to bring the old name back as well as keep the old files.
        std::strcpy(s.names[5], "New");
        g_messages.clear();
        DosFaults f;
        f.fail_call = at;
        dos_faults_arm(f);
        const bool saved = options_save_to_slot(s, 5, 0, nullptr);
        dos_faults_disarm();
        if (saved) { // a fault in the tidying after the swap
            EXPECT_EQ(g_messages, std::vector<std::string>{"MSG0017"}) << at;
            EXPECT_STREQ(s.names[5], "New") << at;
            continue;
        }
        EXPECT_EQ(g_messages, std::vector<std::string>{"MSG0032"}) << at;
        EXPECT_STREQ(s.names[5], "Old") << at;
        EXPECT_TRUE(s.loadable[5]) << at;
        // The old slot is proved by loading it: the work directory is emptied, the slot restored
        // and the campaign read. Difficulty is cleared before the read, so the 1 can only come
        // from the old file, while the failed save carried a 2.
        save_clear_workdir();
        ASSERT_EQ(save_restore_slot(5), 0) << at;
        difficulty = 0;
        EXPECT_EQ(save_read_campaign("BIG_MAP.SAV"), 1) << at;
        EXPECT_EQ(difficulty, 1) << at << ": the old campaign";
    }
}

} // namespace

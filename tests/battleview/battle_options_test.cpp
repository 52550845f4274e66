// The battle options and the help screen, each run headless with scripted clicks
// and keys: the saves counter, saving and loading MISSION.SAV (a failed write, a
// damaged file), the sliders at their ends, the resolution list, and what closes
// the help screen over the guide of each mode.
#include "battleview/battle_options.h"
#include "battleview/help_screen.h"

#include "battle/state/battle_state.h"
#include "campaign/state/records.h"
#include "gamedata/scripts/level.h"
#include "gamedata/saves/saves.h"
#include "gamedata/scripts/mission.h"
#include "host/dos_faults.h"
#include "host/timer.h"
#include "platform/palette.h"
#include "platform/tick.h"
#include "platform/ui_services.h"
#include "tests/battleview/bar_fixture.h"
#include "tests/support/ui_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace {

using bartest::plain;

enum : uint8_t {
    MAP = 9, // the war map under the dialog
    DARK = 3,
    DIALOG = 20,
    KNOB = 21,
    GUIDE = 22,
    FACE_NORMAL = 100,
    FACE_DISABLED = 101,
    FACE_HOVER = 102,
    FACE_PRESSED = 103,
    COUNTER_INK = 211,
    MESSAGE_INK = 255, // the text of a message box over the view
};
enum { X0 = 102, Y0 = 12 }; // the dialog's place at 640 x 480

std::vector<int32_t> g_samples;
const char* sample_name(int32_t n) {
    g_samples.push_back(n);
    return "";
}
const char* other_text(int32_t n) {
    static char t[16];
    std::snprintf(t, sizeof t, "T%d", int(n));
    return t;
}
const char* button_text(int32_t label) {
    return label == OPTIONS_LABEL_SAVE ? "Save" : label == OPTIONS_LABEL_LOAD ? "Load" : "";
}
const UiTextSource g_texts = {other_text, nullptr, nullptr, button_text, nullptr, sample_name};

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The bar's world with the dialog's pictures and buttons (a colour each), the two
// messages, a work directory and the timers that play a test's input.
class OptionsWorld : public bartest::BarWorld {
  public:
    uint32_t pending = 7, mode = 0;
    int32_t selected = 3, col = 4, row = 6;

    explicit OptionsWorld(uint16_t screen_mode = SCREEN_MODE_640) : BarWorld(screen_mode) {
        // The dialog with two see-through holes: one over the shadow, one beside it.
        std::string dialog = plain(OPTIONS_W, OPTIONS_H, DIALOG);
        for (int y = 20; y < 24; ++y)
            for (int x : {2, 3, 200, 201}) dialog[size_t(y * OPTIONS_W + x)] = 0;
        entry("MAP_OPT.LZ", dialog);
        entry("OPT_BAR.LZ", plain(OPTIONS_KNOB_W, OPTIONS_KNOB_H, KNOB));
        for (const char* style : {"WMMIN_", "WMPLS_", "WMOPT_", "WMHLP"}) {
            const int w = style[2] == 'O' || style[2] == 'H' ? 47 : 16, h = w == 47 ? 25 : 16;
            const std::pair<const char*, uint8_t> faces[] = {
                {"_N", FACE_NORMAL}, {"_D", FACE_DISABLED}, {"_A", FACE_HOVER}, {"_P", FACE_PRESSED}};
            for (const auto& [suffix, face] : faces)
                entry(std::string(style) + suffix + ".BTN", uitest::block_picture(w, h, face));
        }
        // A campaign the battle state's reader takes: officers without commands in a
        // level whose file is in the data.
        for (Commander& c : commanders) c = Commander{}, c.unit = -1, c.command_slot = -1;
        campaign_level = CampaignLevel{};
        entry("LEVEL_00.DEF", "\r\n");
        write_common();
        dir.write("DATA/TEXTS.FS", tvtest::fs_image({{"MSG0030", "Not saved."}, {"MSG0031", "Not loaded."}}));
        std::filesystem::create_directories(dir.path() + "/SAVE/WORKDIR");
        ui_set_text_source(&g_texts);
        g_samples.clear();
        for (int i = 0; i < 256; ++i) colour_remap_table[i] = DARK;
        const std::vector<uint8_t> map(size_t(WORK_BUFFER_SIZE), MAP);
        std::memcpy(work_buffer, map.data(), map.size());
        pointer_x = 0;
        pointer_y = 0;
        uitest::start_scripted_input();
        button_press_ticks = 0;
        battle_saves_left = 5;
        battle_tutorial_pending = 0;
        mission_objective_count = 0;
        gamma_level = 10;
        war_map_music_volume = 64;
        war_map_sound_volume = 64;
        battle_options_link = {&pending, &mode};
    }
    ~OptionsWorld() {
        dos_faults_disarm();
        battle_options_link = {nullptr, nullptr};
        ui_set_text_source(nullptr);
        uitest::stop_scripted_input();
    }

    void run() { hud_run_options(&selected, &col, &row); }
    std::string mission_save() const { return read_file(dir.path() + "/SAVE/WORKDIR/MISSION.SAV"); }

    static std::vector<uint8_t> screen() {
        std::vector<uint8_t> s(size_t(screen_width) * size_t(screen_height));
        screen_get_rect(0, 0, screen_width, screen_height, s.data());
        return s;
    }
    static uint8_t at(const std::vector<uint8_t>& s, int x, int y) {
        return s[size_t(y) * size_t(screen_width) + size_t(x)];
    }
    static int count(const std::vector<uint8_t>& s, int x, int y, int w, int h, uint8_t colour) {
        int n = 0;
        for (int r = y; r < y + h; ++r)
            for (int c = x; c < x + w; ++c) n += at(s, c, r) == colour;
        return n;
    }
    // The ink of the saves counter: the test font's glyphs are 3 + c % 4 wide and 8
    // high, all set, and the counter has no shadow.
    static int counter_ink(const std::vector<uint8_t>& s) {
        return count(s, X0 + 89, Y0 + 288, 24, 17, COUNTER_INK);
    }
    // Clicks inside a button of the dialog (x, y its top-left there).
    static void click(uint32_t tick, int x, int y) { uitest::click_at(tick, true, X0 + x + 8, Y0 + y + 8); }
    static void click_save(uint32_t tick) { click(tick, 34, 284); }
    static void click_load(uint32_t tick) { click(tick, 121, 284); }
    static uint8_t save_face(const std::vector<uint8_t>& s) { return at(s, X0 + 34 + 2, Y0 + 284 + 2); }
    static uint8_t load_face(const std::vector<uint8_t>& s) { return at(s, X0 + 121 + 2, Y0 + 284 + 2); }
    static void snap(uint32_t tick, std::vector<uint8_t>& into) {
        uitest::at_tick(tick, [&into] { into = screen(); });
    }
};

// "05" is 3 + 4 columns of 8 rows, "04" 3 + 3, "--" 4 + 4.
constexpr int INK_05 = (3 + 4) * 8, INK_04 = (3 + 3) * 8, INK_NONE_LEFT = (4 + 4) * 8;

} // namespace

TEST(BattleOptions, CounterAndButtonsAsTheDialogOpens) {
    struct Case {
        uint32_t saves;
        bool file;
        int ink;
        uint8_t save, load;
    };
    const Case cases[] = {
        {0, false, INK_NONE_LEFT, FACE_DISABLED, FACE_DISABLED},
        {5, false, INK_05, FACE_NORMAL, FACE_DISABLED},
        {5, true, INK_05, FACE_NORMAL, FACE_NORMAL},
    };
    for (const Case& c : cases) {
        OptionsWorld w;
        if (c.file) {
            ASSERT_EQ(save_write_battle("MISSION.SAV", 0, 0, 0), 0);
        }
        battle_saves_left = c.saves;
        std::vector<uint8_t> s;
        OptionsWorld::snap(2, s);
        uitest::key_at(3, {'A'}); // any key closes the dialog
        w.run();
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(OptionsWorld::counter_ink(s), c.ink) << c.saves;
        EXPECT_EQ(OptionsWorld::count(s, X0 + 89, Y0 + 288, 24, 17, TEXT_SHADOW_COLOUR), 0) << "no shadow";
        EXPECT_EQ(OptionsWorld::save_face(s), c.save) << c.saves << " " << c.file;
        EXPECT_EQ(OptionsWorld::load_face(s), c.load) << c.saves << " " << c.file;
        EXPECT_EQ(OptionsWorld::at(s, X0 + 200, Y0 + 150), DIALOG);
        EXPECT_EQ(OptionsWorld::at(s, X0 + 200, Y0 + 21), DARK) << "the shadow under the dialog";
        EXPECT_EQ(OptionsWorld::at(s, X0 + 2, Y0 + 21), MAP) << "the map beside the shadow";
    }
}

// A save writes MISSION.SAV with the lowered count, shows 04, disables itself and
// enables the load.
TEST(BattleOptions, ASaveLowersTheCounterAndEnablesTheLoad) {
    OptionsWorld w;
    std::vector<uint8_t> after;
    OptionsWorld::click_save(3);
    OptionsWorld::snap(30, after);
    uitest::key_at(31, {27});
    w.run();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(battle_saves_left, 4u);
    EXPECT_EQ(OptionsWorld::counter_ink(after), INK_04);
    EXPECT_EQ(OptionsWorld::save_face(after), FACE_DISABLED);
    EXPECT_EQ(OptionsWorld::load_face(after), FACE_NORMAL);
    ASSERT_FALSE(w.mission_save().empty());
    battle_saves_left = 1;
    int32_t sel = -5, col = -5, row = -5;
    ASSERT_EQ(save_read_battle("MISSION.SAV", &sel, &col, &row), 1);
    EXPECT_EQ(battle_saves_left, 4u) << "the file holds the lowered count";
    EXPECT_EQ(sel, 3);
    EXPECT_EQ(col, 4);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(g_samples.front(), OPTIONS_SAMPLE_BUTTON);
}

// A write that fails keeps the count, the old file and both buttons, and says so.
TEST(BattleOptions, AFailedWriteKeepsCounterFileAndButtons) {
    OptionsWorld w;
    ASSERT_EQ(save_write_battle("MISSION.SAV", 1, 1, 1), 0);
    const std::string old = w.mission_save();
    battle_saves_left = 3;
    uitest::at_tick(2, [] {
        DosFaults f;
        f.watched = DOS_CALL_WRITE;
        f.fail_call = 0;
        dos_faults_arm(f);
    });
    std::vector<uint8_t> message, after;
    OptionsWorld::click_save(3);
    OptionsWorld::snap(12, message);
    uitest::key_at(140, {27}); // the message's box
    OptionsWorld::snap(170, after);
    uitest::key_at(171, {27});
    w.run();
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(dos_faults_struck());
    EXPECT_EQ(battle_saves_left, 3u);
    EXPECT_EQ(w.mission_save(), old);
    EXPECT_GT(OptionsWorld::count(message, 0, 0, 640, 400, MESSAGE_INK), 0) << "the message shows";
    EXPECT_EQ(OptionsWorld::count(after, 0, 0, 640, 400, MESSAGE_INK), 0) << "and goes";
    EXPECT_EQ(OptionsWorld::counter_ink(after), (3 + 6) * 8) << "03";
    EXPECT_EQ(OptionsWorld::save_face(after), FACE_NORMAL);
    EXPECT_EQ(OptionsWorld::load_face(after), FACE_NORMAL);
}

// A load replaces the battle and the three values and ends the dialog; a damaged
// or missing file changes nothing, says so and keeps the dialog open.
TEST(BattleOptions, ALoadTakesOnlyAnIntactSave) {
    enum File { INTACT, BIT_FLIPPED, MISSING };
    for (File f : {INTACT, BIT_FLIPPED, MISSING}) {
        OptionsWorld w;
        battle_saves_left = 2;
        ASSERT_EQ(save_write_battle("MISSION.SAV", 8, 9, 10), 0);
        std::string bytes = w.mission_save();
        if (f == BIT_FLIPPED) {
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x10);
            w.dir.write("SAVE/WORKDIR/MISSION.SAV", bytes);
        }
        battle_saves_left = 5;
        battle_tutorial_pending = 1;
        bool open_after = false;
        OptionsWorld::click_load(3);
        if (f == MISSING)
            uitest::at_tick(2, [&w] { std::filesystem::remove(w.dir.path() + "/SAVE/WORKDIR/MISSION.SAV"); });
        uitest::key_at(140, {27}); // the message's box, if any
        uitest::at_tick(170, [&open_after] { open_after = true; });
        uitest::key_at(171, {27});
        w.run();
        if (f == INTACT) {
            EXPECT_EQ(battle_saves_left, 2u);
            EXPECT_EQ(w.selected, 8);
            EXPECT_EQ(w.col, 9);
            EXPECT_EQ(w.row, 10);
            EXPECT_EQ(battle_tutorial_pending, 0u);
            EXPECT_FALSE(open_after) << "the dialog ends with the load";
        } else {
            EXPECT_EQ(battle_saves_left, 5u) << f;
            EXPECT_EQ(w.selected, 3) << f;
            EXPECT_EQ(w.col, 4) << f;
            EXPECT_EQ(w.row, 6) << f;
            EXPECT_EQ(battle_tutorial_pending, 1u) << f;
            EXPECT_TRUE(open_after) << f;
        }
    }
}

// The sliders keep to their ranges; the knob sits at value x 84 / 127, and gamma
// at its lowest plays its sample and stays.
TEST(BattleOptions, SlidersStopAtTheirEnds) {
    struct Case {
        int slider; // 0 gamma, 1 music, 2 effects
        bool plus;
        int32_t before, after, knob_after;
        int32_t sample;
    };
    const Case cases[] = {
        {1, true, 120, 127, 84, OPTIONS_SAMPLE_MUSIC}, {1, false, 5, 0, 0, OPTIONS_SAMPLE_MUSIC},
        {2, true, 60, 71, 46, OPTIONS_SAMPLE_EFFECTS}, {0, false, 10, 10, 0, OPTIONS_SAMPLE_GAMMA},
        {0, true, 19, 20, 84, OPTIONS_SAMPLE_GAMMA},
    };
    const int track_y[3] = {133, 182, 232};
    for (const Case& c : cases) {
        OptionsWorld w;
        int32_t* value = c.slider == 1 ? &war_map_music_volume : &war_map_sound_volume;
        if (c.slider == 0)
            gamma_level = uint16_t(c.before);
        else
            *value = c.before;
        std::vector<uint8_t> s;
        OptionsWorld::click(3, c.plus ? 148 : 32, track_y[c.slider]);
        OptionsWorld::snap(6, s);
        uitest::key_at(7, {27});
        w.run();
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(c.slider == 0 ? int32_t(gamma_level) : *value, c.after) << c.slider << " " << c.before;
        const int ky = Y0 + track_y[c.slider] + 2;
        EXPECT_EQ(OptionsWorld::at(s, X0 + 51 + c.knob_after, ky), KNOB) << c.slider << " " << c.before;
        EXPECT_EQ(OptionsWorld::at(s, X0 + 51 + c.knob_after + 9, ky + 11), KNOB);
        EXPECT_NE(OptionsWorld::at(s, X0 + 51 + c.knob_after - 1, ky), KNOB);
        EXPECT_NE(OptionsWorld::at(s, X0 + 51 + c.knob_after + 10, ky), KNOB);
        EXPECT_EQ(std::count(g_samples.begin(), g_samples.end(), c.sample), 1) << c.slider << " " << c.before;
    }
    EXPECT_EQ(options_volume_knob(120), 79);
    EXPECT_EQ(options_gamma_knob(15), 42);
}

// A choice of a resolution row stores its mode and marks a change only for a mode
// other than the battle's; each choice plays sample 33.
TEST(BattleOptions, TheResolutionChoice) {
    struct Case {
        std::vector<int> rows; // chosen in this order
        uint32_t mode, pending;
    };
    const Case cases[] = {
        {{0}, SCREEN_MODE_640, 0},
        {{1}, SCREEN_MODE_800, 1},
        {{2}, SCREEN_MODE_1024, 1},
        {{1, 0}, SCREEN_MODE_640, 0},
    };
    for (const Case& c : cases) {
        OptionsWorld w;
        uint32_t tick = 3;
        for (int r : c.rows) uitest::click_at(tick++, true, X0 + 250, Y0 + 292 + 16 * r + 5);
        uitest::key_at(tick + 2, {27});
        w.run();
        EXPECT_EQ(w.mode, c.mode) << c.rows.size();
        EXPECT_EQ(w.pending, c.pending) << c.rows.size();
        EXPECT_EQ(std::count(g_samples.begin(), g_samples.end(), OPTIONS_SAMPLE_GAMMA), int(c.rows.size()));
        EXPECT_EQ(uint32_t(war_map_resolution), uint32_t(SCREEN_MODE_640)) << "the battle's own stays";
    }
}

TEST(BattleOptions, AMovementRowChoosesThatSidesAnimation) {
    OptionsWorld w;
    movement_type_alliance = 0;
    movement_type_other_side = 0;
    uitest::click_at(3, true, X0 + 17 + 40, Y0 + 54 + 16 * 2 + 4); // Jump for the player
    uitest::click_at(5, true, X0 + 103 + 40, Y0 + 54 + 16 + 4);    // Fast for the other side
    uitest::at_tick(8, [] { right_click.latched = 1; });
    w.run();
    EXPECT_EQ(movement_type_alliance, 2);
    EXPECT_EQ(movement_type_other_side, 1);
    EXPECT_EQ(std::count(g_samples.begin(), g_samples.end(), OPTIONS_SAMPLE_GAMMA), 2);
}

// A knob dragged by the pointer moves its value by the distance (no sample), the
// drawn cursor stays on the knob, and the pointer comes back there at the release.
TEST(BattleOptions, AKnobDragFollowsThePointer) {
    OptionsWorld w;
    war_map_music_volume = 0;
    const int sx = X0 + 51 + 3, sy = Y0 + 182 + 5; // on the music knob at 0
    uitest::at_tick(3, [=] {
        pointer_buttons[0] = 1;
        left_click.x = uint16_t(sx);
        left_click.y = uint16_t(sy);
        left_click.latched = 1;
    });
    uitest::at_tick(5, [=] { pointer_x = uint16_t(sx + 20); });
    uitest::at_tick(9, [] { pointer_buttons[0] = 0; });
    uitest::key_at(12, {27});
    w.run();
    EXPECT_EQ(war_map_music_volume, 20);
    EXPECT_EQ(options_volume_knob(20), 13);
    EXPECT_EQ(pointer_x, sx + 13) << "back where the cursor was drawn, on the knob";
    EXPECT_EQ(pointer_frozen, 0);
    EXPECT_TRUE(g_samples.empty()) << "a drag plays no sample";
}

// ---- the help screen ----

namespace {

struct HelpCase {
    uint16_t mode;
    const char* entry;
    int w, h, bx, by;
};
const HelpCase HELP_MODES[] = {{SCREEN_MODE_640, "HELP640.LZ0", 640, 480, 565, 424},
                               {SCREEN_MODE_800, "HELP800.LZ0", 800, 600, 716, 540},
                               {SCREEN_MODE_1024, "HELP1024.LZ0", 1024, 768, 937, 705}};

} // namespace

TEST(HelpScreen, TheGuideOfEachModeWithItsBackButton) {
    for (const HelpCase& c : HELP_MODES) {
        OptionsWorld w(c.mode);
        w.entry(c.entry, tvtest::packed(plain(c.w, c.h, GUIDE)));
        w.write_common();
        std::vector<uint8_t> s;
        OptionsWorld::snap(60, s); // the fade in is over
        uitest::click_at(61, true, c.bx + 10, c.by + 10);
        hud_show_help();
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(OptionsWorld::at(s, 0, 0), GUIDE) << c.w;
        EXPECT_EQ(OptionsWorld::at(s, c.w - 1, c.h - 1), GUIDE) << c.w;
        EXPECT_EQ(OptionsWorld::at(s, c.bx + 2, c.by + 2), FACE_NORMAL) << c.w;
        EXPECT_EQ(OptionsWorld::at(s, c.bx - 1, c.by + 2), GUIDE) << c.w;
        EXPECT_EQ(g_samples, std::vector<int32_t>{38}) << "the back button ends it";
    }
}

// A guide of the wrong size, none, or a mode without one: a cleared screen with the
// back button.
TEST(HelpScreen, WithoutItsGuideTheScreenIsClearedAroundTheButton) {
    struct Case {
        const char* what;
        std::string entry;
        uint32_t mode;
        int bx, by;
    };
    const Case cases[] = {
        {"a row short", tvtest::packed(plain(640, 479, GUIDE)), SCREEN_MODE_640, 565, 424},
        {"a byte long", tvtest::packed(plain(640 * 480 + 1, 1, GUIDE)), SCREEN_MODE_640, 565, 424},
        {"not packed", plain(640, 480, GUIDE), SCREEN_MODE_640, 565, 424},
        {"missing", "", SCREEN_MODE_640, 565, 424},
        {"another mode", tvtest::packed(plain(640, 480, GUIDE)), 0x100, 640 - 75, 480 - 56},
    };
    for (const Case& c : cases) {
        OptionsWorld w;
        if (!c.entry.empty()) w.entry("HELP640.LZ0", c.entry);
        w.write_common();
        war_map_resolution = int32_t(c.mode);
        std::vector<uint8_t> s;
        OptionsWorld::snap(60, s);
        uitest::key_at(61, {27});
        hud_show_help();
        ASSERT_FALSE(s.empty()) << c.what;
        EXPECT_EQ(OptionsWorld::at(s, 0, 0), 0) << c.what;
        EXPECT_EQ(OptionsWorld::at(s, 639, 479), 0) << c.what;
        EXPECT_EQ(OptionsWorld::at(s, c.bx + 2, c.by + 2), FACE_NORMAL) << c.what;
    }
}

// Only Esc, the back button and a right click close it; other keys and clicks
// beside the button do not.
TEST(HelpScreen, WhatClosesIt) {
    struct Case {
        const char* what;
        std::function<void(uint32_t)> close;
    };
    const Case cases[] = {
        {"Esc", [](uint32_t t) { uitest::key_at(t, {27}); }},
        {"the back button", [](uint32_t t) { uitest::click_at(t, true, 575, 434); }},
        {"a right click", [](uint32_t t) { uitest::click_at(t, false, 100, 100); }},
    };
    for (const Case& c : cases) {
        OptionsWorld w;
        w.entry("HELP640.LZ0", tvtest::packed(plain(640, 480, GUIDE)));
        w.write_common();
        bool running = false;
        uitest::key_at(60, {'A', 13, ' '});
        uitest::click_at(61, true, 300, 200);
        uitest::click_at(62, true, 565, 424); // the button's edge
        uitest::at_tick(80, [&running] { running = true; });
        c.close(81);
        hud_show_help();
        EXPECT_TRUE(running) << c.what;
    }
}

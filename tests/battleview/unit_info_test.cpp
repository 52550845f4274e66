// The unit information screen on battle units, headless with scripted clicks and
// keys: the result, the description and its fall-back, the text buttons at 20 and 21
// lines, the word list's pictures, stepping through a side's units, the rename box,
// long texts cut safely, the palettes, and the values column's officer lines, army
// state and hidden action points.
#include "battleview/unit_info.h"

#include "battle/state/records.h"
#include "battleview/render_core.h"
#include "campaign/state/records.h"
#include "gamedata/config.h"
#include "gamedata/loaders.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "host/timer.h"
#include "platform/font.h"
#include "platform/palette.h"
#include "platform/picture.h"
#include "platform/screen.h"
#include "platform/tick.h"
#include "platform/ui_services.h"
#include "tests/battleview/bar_fixture.h"
#include "tests/battleview/bar_reference_fixture.h"
#include "tests/support/require.h"
#include "tests/support/ui_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using bartest::plain;

enum : uint8_t {
    PANEL = 200,
    ROW = 201,
    BOX = 202,
    BACKGROUND = 203,
    FACE_NORMAL = 100,
    FACE_DISABLED = 101,
    FACE_HOVER = 102,
    FACE_PRESSED = 103,
    TEXT_INK = 1,
    OFFICER_INK = 247,
    HEADING_INK = 248,
};

std::vector<int32_t> g_samples;
const char* sample_name(int32_t n) {
    g_samples.push_back(n);
    return "";
}
const char* button_text(int32_t) {
    return "B";
}
const UiTextSource g_texts = {nullptr, nullptr, nullptr, button_text, nullptr, sample_name};

// n lines "Line k", ended by CR LF.
std::string lines_of(int n) {
    std::string t;
    for (int k = 0; k < n; ++k) t += "Line " + std::to_string(k) + "\r\n";
    return t;
}

// The bar's world with the screen's INFO archive (a panel, a row plate and a rename
// box of a colour each, the types' pictures of their own colours), the row's button
// pictures of a colour each, and the timers that play a test's input.
class InfoWorld : public bartest::BarWorld {
  public:
    std::map<std::string, std::string> info;

    explicit InfoWorld(uint16_t mode = SCREEN_MODE_640) : BarWorld(mode) {
        const std::pair<const char*, uint8_t> faces[] = {
            {"_N", FACE_NORMAL}, {"_D", FACE_DISABLED}, {"_A", FACE_HOVER},    {"_P", FACE_PRESSED},
            {"LN", FACE_NORMAL}, {"RN", FACE_NORMAL},   {"LD", FACE_DISABLED}, {"RD", FACE_DISABLED}};
        for (const auto& [suffix, face] : faces)
            entry(std::string("IINFO_") + suffix + ".BTN", uitest::block_picture(42, 26, face));
        entry("IEXIT__N.BTN", uitest::block_picture(42, 26, FACE_NORMAL));
        entry("IEXIT__P.BTN", uitest::block_picture(42, 26, FACE_PRESSED));
        entry("CURSOR.PAL", std::string(18, char(0x3C)));
        write_common();
        std::string nrm(768, '\0');
        for (int i = 0; i < 768; ++i) nrm[size_t(i)] = char(0x40);
        info["PALETA.NRM"] = nrm;
        info["PALETA.LGH"] = std::string(256, char(7));
        info["PALETA.DRK"] = std::string(256, char(8));
        info["INFOPAN.LZ"] = tvtest::packed(plain(640, 480, PANEL));
        info["INFOLSTA.LZ"] = tvtest::packed(plain(433, 64, ROW));
        info["NAMELSTA.LZ"] = tvtest::packed(plain(200, 80, BOX));
        info["IBG_600.LZ"] = tvtest::packed(plain(800, 600, BACKGROUND));
        info["NO_INFO.ENG"] = "Nothing known\r\n";
        picture("TYPEA", 30);
        write_info();
        for (int n = 0; n < INFO_TEXT_COUNT; ++n) std::snprintf(info_texts[n], INFO_TEXT_SIZE, "I%d", n + 1);
        std::memcpy(language_suffix, "ENG", 4);
        std::memset(army_units, 0, sizeof army_units);
        for (Commander& c : commanders) c = Commander{}, c.unit = -1, c.command_slot = -1;
        std::memset(unit_type_availability, 0, sizeof unit_type_availability);
        std::memset(strategic_base_palette, 0x11, sizeof strategic_base_palette);
        ui_set_text_source(&g_texts);
        g_samples.clear();
        pointer_x = 0;
        pointer_y = 0;
        uitest::start_scripted_input();
        button_press_ticks = 0;
    }
    ~InfoWorld() {
        ui_set_text_source(nullptr);
        uitest::stop_scripted_input();
    }

    // A type's picture of one colour and its palette of 192 colours.
    void picture(const std::string& name, uint8_t colour) {
        info[name + ".LZ"] = tvtest::packed(plain(UNITINFO_PICTURE_W, UNITINFO_PICTURE_H, colour));
        info[name + ".PAL"] = std::string(192 * 3, char(0x20));
    }
    void write_info() {
        tvtest::FsFiles files(info.begin(), info.end());
        dir.write("DATA/INFO.FS", tvtest::fs_image(files));
        archive_close_current();
    }
    // A unit in a slot of a type whose information name is given.
    BattleUnit& info_unit(int slot, int type, const char* name) {
        BattleUnit& u = unit(slot, type);
        std::snprintf(unit_types[type].name + UNIT_TYPE_INFO_OFFSET, UNIT_TYPE_INFO_SIZE, "%s", name);
        u.army_index = ARMY_INDEX_NONE;
        return u;
    }

    int32_t ox() const { return (screen_width - 640) / 2; }
    int32_t oy() const { return (screen_height - 480) / 2; }
    uint8_t at(int x, int y) const {
        uint8_t v = 0;
        screen_get_rect(x, y, 1, 1, &v);
        return v;
    }
    // The face a row button shows, and its place for a click.
    uint8_t face(int i) const { return at(ox() + 18 + unitinfo_buttons[i].x + 3, oy() + 410 + 3 + 3); }
    uint8_t picture_at(int x, int y) const { return at(ox() + 13 + x, oy() + 11 + y); }
    // Clicks button i, then takes the pointer off the row again.
    void press(uint32_t tick, int i) {
        const int x = ox() + 18 + unitinfo_buttons[i].x + 10, y = oy() + 410 + 3 + 10;
        uitest::at_tick(tick, [x, y] {
            pointer_x = uint16_t(x);
            pointer_y = uint16_t(y);
            left_click.x = uint16_t(x);
            left_click.y = uint16_t(y);
            left_click.latched = 1;
        });
        uitest::at_tick(tick + 30, [] {
            pointer_x = 0;
            pointer_y = 0;
        });
    }
    // The text ink on the page's line k (the first at row 16, 18 rows apart).
    int ink_on_line(int k) const {
        int n = 0;
        for (int x = 31; x < 31 + 100; ++x) n += picture_at(x, 16 + 18 * k + 2) == TEXT_INK;
        return n;
    }
};

// The row button that carries `label` as the screen opens (the text button's label
// changes while a picture is shown).
int row_button(uint16_t label) {
    for (int i = 0; i < UNITINFO_BUTTONS; ++i)
        if (unitinfo_buttons[i].label == label) return i;
    ADD_FAILURE() << "no row button carries label " << label;
    return 0;
}
const int B_UP = row_button(UNITINFO_LABEL_UP), B_DOWN = row_button(UNITINFO_LABEL_DOWN),
          B_PREVIOUS = row_button(UNITINFO_LABEL_PREVIOUS_UNIT),
          B_NEXT = row_button(UNITINFO_LABEL_NEXT_UNIT), B_PICTURE = row_button(UNITINFO_LABEL_NEXT_PICTURE),
          B_RENAME = row_button(UNITINFO_LABEL_RENAME), B_CHOOSE = row_button(UNITINFO_LABEL_CHOOSE),
          B_TEXT = row_button(UNITINFO_LABEL_TEXT), B_LEAVE = row_button(UNITINFO_LABEL_LEAVE);

} // namespace

TEST(UnitInfo, TheWaysOutAndTheirResults) {
    struct Case {
        const char* what;
        std::function<void(InfoWorld&)> script;
        int32_t result;
    };
    const Case cases[] = {
        {"Esc", [](InfoWorld&) { uitest::key_at(60, {27}); }, -1},
        {"a right click", [](InfoWorld&) { uitest::click_at(60, false, 5, 5); }, -1},
        {"the leave button", [](InfoWorld& w) { w.press(60, B_LEAVE); }, -1},
        {"the choose button", [](InfoWorld& w) { w.press(60, B_CHOOSE); }, 7},
    };
    for (const Case& c : cases) {
        InfoWorld w;
        w.info_unit(7, 1, "TYPEA");
        c.script(w);
        uitest::key_at(400, {27}); // ends a script that did not end the screen
        EXPECT_EQ(unitinfo_run_screen(7), c.result) << c.what;
    }
    InfoWorld w;
    w.info_unit(7, 1, "TYPEA");
    for (int32_t unit : {-1, 100, 5000})
        EXPECT_EQ(unitinfo_run_screen(unit), -1) << unit << " returns at once";
}

TEST(UnitInfo, OpensOnThePanelWithTheTypesPictureAndItsButtons) {
    InfoWorld w;
    w.info_unit(7, 1, "TYPEA");
    uitest::key_at(60, {27});
    EXPECT_EQ(unitinfo_run_screen(7), -1);
    EXPECT_EQ(w.at(w.ox() + 5, w.oy() + 5), PANEL);
    EXPECT_EQ(w.picture_at(0, 0), 30);
    EXPECT_EQ(w.picture_at(436, 389), 30);
    EXPECT_EQ(w.at(w.ox() + 18 + 2, w.oy() + 410 + 40), ROW);
    EXPECT_EQ(w.face(B_UP), FACE_DISABLED) << "no text shown";
    EXPECT_EQ(w.face(B_DOWN), FACE_DISABLED);
    EXPECT_EQ(w.face(B_PREVIOUS), FACE_DISABLED) << "the only unit of its side";
    EXPECT_EQ(w.face(B_NEXT), FACE_DISABLED);
    EXPECT_EQ(w.face(B_PICTURE), FACE_DISABLED) << "no word list";
    EXPECT_EQ(w.face(B_RENAME), FACE_DISABLED) << "no army record";
    EXPECT_EQ(w.face(B_CHOOSE), FACE_NORMAL);
    EXPECT_EQ(w.face(B_TEXT), FACE_NORMAL);
    EXPECT_EQ(w.face(B_LEAVE), FACE_NORMAL);
}

// The wide screens put their background around the centred panel.
TEST(UnitInfo, TheWideScreenShowsItsBackgroundAroundThePanel) {
    InfoWorld w(SCREEN_MODE_800);
    w.info_unit(7, 1, "TYPEA");
    uitest::key_at(60, {27});
    EXPECT_EQ(unitinfo_run_screen(7), -1);
    EXPECT_EQ(w.at(3, 3), BACKGROUND);
    EXPECT_EQ(w.at(80 + 5, 60 + 5), PANEL) << "the panel at (80, 60)";
    EXPECT_EQ(w.picture_at(0, 0), 30);
}

// An enemy type the campaign has not met shows NO_INFO; once available, its own;
// a type without a text falls back to NO_INFO, and without that to an empty page.
TEST(UnitInfo, TheDescriptionAndItsFallBacks) {
    struct Case {
        const char* what;
        int slot;
        bool available, own_text, no_info;
        int lines_shown; // 1: NO_INFO's line, 3: the type's
    };
    const Case cases[] = {
        {"an unmet enemy type", 60, false, true, true, 1},
        {"a met enemy type", 60, true, true, true, 3},
        {"a player's unit of an unmet type", 7, false, true, true, 3},
        {"a type without a text", 7, true, false, true, 1},
        {"and without NO_INFO", 7, true, false, false, 0},
    };
    for (const Case& c : cases) {
        InfoWorld w;
        BattleUnit& u = w.info_unit(c.slot, 1, "TYPEA");
        u.flags |= UNIT_VISIBLE;
        if (c.available) unit_type_availability[1] = UNIT_TYPE_AVAILABLE;
        if (c.own_text) w.info["TYPEA.ENG"] = lines_of(3);
        if (!c.no_info) w.info.erase("NO_INFO.ENG");
        w.write_info();
        w.press(60, B_TEXT);
        uitest::key_at(300, {27});
        EXPECT_EQ(unitinfo_run_screen(c.slot), -1);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(w.ink_on_line(k) > 0, k < c.lines_shown) << c.what << ", line " << k;
        EXPECT_EQ(w.picture_at(0, 0), 30) << c.what << ": the page lies over the picture";
    }
}

// 20 lines fill the page: neither text button; 21 lines: down once, then up.
TEST(UnitInfo, TheTextButtonsAtTwentyAndTwentyOneLines) {
    for (int n : {20, 21}) {
        InfoWorld w;
        w.info_unit(7, 1, "TYPEA");
        w.info["TYPEA.ENG"] = lines_of(n);
        w.write_info();
        uint8_t up_shown = 0, down_shown = 0, up_after = 0, down_after = 0;
        w.press(60, B_TEXT);
        uitest::at_tick(200, [&] { up_shown = w.face(B_UP), down_shown = w.face(B_DOWN); });
        w.press(210, B_DOWN);
        uitest::at_tick(350, [&] { up_after = w.face(B_UP), down_after = w.face(B_DOWN); });
        uitest::key_at(360, {27});
        EXPECT_EQ(unitinfo_run_screen(7), -1);
        EXPECT_EQ(up_shown, FACE_DISABLED) << n;
        EXPECT_EQ(down_shown, n == 21 ? FACE_NORMAL : FACE_DISABLED) << n;
        EXPECT_EQ(up_after, n == 21 ? FACE_NORMAL : FACE_DISABLED) << n << " after down";
        EXPECT_EQ(down_after, FACE_DISABLED) << n << " after down";
        EXPECT_EQ(w.ink_on_line(19) > 0, true) << n << ": the page is full";
    }
}

// "A B" shows A, B, the type's own picture, then A again.
TEST(UnitInfo, TheWordListCyclesThroughItsPicturesAndBack) {
    InfoWorld w;
    w.info_unit(7, 1, "TYPEA");
    w.picture("A", 41);
    w.picture("B", 42);
    w.info["TYPEA.LST"] = "A B\r\n";
    w.write_info();
    std::vector<uint8_t> seen;
    for (int k = 0; k < 4; ++k) {
        w.press(60 + 120 * uint32_t(k), B_PICTURE);
        uitest::at_tick(160 + 120 * uint32_t(k), [&] { seen.push_back(w.picture_at(5, 5)); });
    }
    uitest::key_at(600, {27});
    EXPECT_EQ(unitinfo_run_screen(7), -1);
    EXPECT_EQ(seen, (std::vector<uint8_t>{41, 42, 30, 41}));
}

// Next and previous step through the side's units with wrap-around; the other
// side's unseen units are passed by; with one unit the arrows come back to it.
TEST(UnitInfo, SteppingThroughTheSidesUnits) {
    {
        InfoWorld w;
        w.info_unit(60, 1, "TYPEA").flags |= UNIT_VISIBLE;
        w.info_unit(75, 2, "TYPEB").flags |= UNIT_VISIBLE;
        w.info_unit(90, 1, "TYPEA"); // not seen
        w.info_unit(3, 2, "TYPEB");  // the other side
        w.picture("TYPEB", 50);
        w.write_info();
        std::vector<uint8_t> seen;
        w.press(60, B_NEXT); // 75
        uitest::at_tick(170, [&] { seen.push_back(w.picture_at(5, 5)); });
        w.press(180, B_NEXT); // wraps to 60
        uitest::at_tick(290, [&] { seen.push_back(w.picture_at(5, 5)); });
        uitest::key_at(300, {0, 0x4B}); // left: back to 75
        uitest::at_tick(410, [&] { seen.push_back(w.picture_at(5, 5)); });
        w.press(420, B_CHOOSE);
        EXPECT_EQ(unitinfo_run_screen(60), 75);
        EXPECT_EQ(seen, (std::vector<uint8_t>{50, 30, 50}));
    }
    {
        InfoWorld w;
        w.info_unit(12, 1, "TYPEA");
        w.info["TYPEA.ENG"] = lines_of(3);
        w.write_info();
        int lines_after = -1;
        w.press(60, B_TEXT);
        uitest::key_at(200, {0xE0, 0x4D}); // grey right: the same unit again, its page from line 0
        uitest::at_tick(330, [&] { lines_after = w.ink_on_line(2) > 0 ? 3 : 0; });
        w.press(340, B_CHOOSE);
        EXPECT_EQ(unitinfo_run_screen(12), 12);
        EXPECT_EQ(lines_after, 3);
    }
}

// A unit with an army record may be renamed: a cancel keeps the name, an accepted
// edit keeps at most 29 characters.
TEST(UnitInfo, TheRenameBox) {
    struct Case {
        const char* what;
        std::vector<uint8_t> keys;
        std::string name;
    };
    const int32_t spacing = letter_spacing;
    const std::string d31(31, 'D');
    std::vector<uint8_t> typed(d31.begin(), d31.end());
    typed.push_back(13);
    const Case cases[] = {
        {"cancelled", {'X', 'Y', 27}, "Unit 4"},
        {"31 typed", typed, std::string(29, 'D')},
        {"short", {'T', 'D', 13}, "TD"},
    };
    for (const Case& c : cases) {
        InfoWorld w;
        letter_spacing = 0; // 29 characters within 130 pixels
        w.info_unit(4, 1, "TYPEA").army_index = 2;
        uint8_t rename_face = 0, box = 0;
        uitest::at_tick(50, [&] { rename_face = w.face(B_RENAME); });
        w.press(60, B_RENAME);
        uitest::at_tick(150, [&] { box = w.at(w.ox() + 140 + 2, w.oy() + 300 + 2); });
        uitest::key_at(160, c.keys);
        uitest::key_at(400, {27});
        EXPECT_EQ(unitinfo_run_screen(4), -1);
        EXPECT_EQ(rename_face, FACE_NORMAL) << c.what;
        EXPECT_EQ(box, BOX) << c.what << ": the box over the screen";
        EXPECT_EQ(std::string(battle_units[4].name), c.name) << c.what;
        EXPECT_EQ(w.picture_at(127 + 2, 289 + 2), 30) << c.what << ": the picture drawn again under the box";
        letter_spacing = spacing;
    }
}

// A text of 30000 bytes is cut at 19999; one of 500 lines at 400, and its last page
// starts at line 380.
TEST(UnitInfo, LongTextsAreCutAtTheirAreas) {
    InfoWorld w;
    w.info["LONG.ENG"] = std::string(30000, 'x');
    w.info["MANY.ENG"] = lines_of(500);
    w.write_info();
    static char text[UNITINFO_TEXT_SIZE + 16];
    std::memset(text, 'z', sizeof text);
    EXPECT_EQ(unitinfo_load_text("LONG", text), UNITINFO_TEXT_SIZE - 1);
    EXPECT_EQ(text[UNITINFO_TEXT_SIZE - 1], 0);
    EXPECT_EQ(text[UNITINFO_TEXT_SIZE], 'z') << "nothing written past the area";
    int32_t offsets[UNITINFO_LINES_MAX + 8];
    std::fill(std::begin(offsets), std::end(offsets), -7);
    EXPECT_EQ(unitinfo_split_lines(text, offsets), 1);
    unitinfo_load_text("MANY", text);
    EXPECT_EQ(unitinfo_split_lines(text, offsets), UNITINFO_LINES_MAX);
    EXPECT_EQ(offsets[UNITINFO_LINES_MAX], -7) << "the table holds 400";
    EXPECT_STREQ(text + offsets[399], "Line 399");

    // On the screen: scrolled to the end by the key, the last page shows 380-399.
    w.info_unit(7, 1, "TYPEA");
    w.info["TYPEA.ENG"] = lines_of(500);
    w.write_info();
    w.press(60, B_TEXT);
    std::vector<uint8_t> keys; // down 105 times, four times over (the key ring holds 255 bytes)
    for (int k = 0; k < 105; ++k) keys.push_back(0), keys.push_back(0x50);
    for (uint32_t t : {200u, 300u, 400u, 500u}) uitest::key_at(t, keys);
    uint8_t down = 0;
    uitest::at_tick(700, [&] { down = w.face(B_DOWN); });
    uitest::key_at(710, {27});
    EXPECT_EQ(unitinfo_run_screen(7), -1);
    EXPECT_EQ(down, FACE_DISABLED) << "at the last page";
    EXPECT_GT(w.ink_on_line(19), 0);
}

TEST(UnitInfo, SplittingLines) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\r\nb\nc", {"a", "b", "c"}},
        {"a\n\nb", {"a", "b"}},     // LF LF ends one line
        {"a\r\rb", {"a", "", "b"}}, // CR CR: an empty line between
        {"a\r\n", {"a"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::string t = c.text;
        int32_t offsets[UNITINFO_LINES_MAX];
        const int32_t n = unitinfo_split_lines(t.data(), offsets);
        std::vector<std::string> got;
        for (int32_t k = 0; k < n; ++k) got.push_back(t.c_str() + offsets[k]);
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

// 192 colours of the type's palette at most; entry 1 the text colour; the cursor's
// colours from CURSOR.PAL over the strategic ones; the screen's tables while it is
// up and the war map's back after it.
TEST(UnitInfo, ThePalettesAndTables) {
    InfoWorld w;
    w.info_unit(7, 1, "TYPEA");
    w.info["TYPEA.PAL"] = std::string(768, char(0x20));
    w.write_info();
    uint8_t darker_up = 0, dark_up = 0;
    uitest::at_tick(50, [&] { darker_up = shade_darker[3], dark_up = shade_dark[3]; });
    uitest::key_at(60, {27});
    std::memset(shade_darker, 1, 256);
    std::memset(shade_dark, 2, 256);
    EXPECT_EQ(unitinfo_run_screen(7), -1);
    EXPECT_EQ(screen_palette[3 * 100], 0x20);
    EXPECT_EQ(screen_palette[3 * 191 + 2], 0x20);
    EXPECT_EQ(screen_palette[3 * 192], 0x40) << "the screen's own colours stay";
    EXPECT_EQ(screen_palette[3 * 1], 0xA9);
    EXPECT_EQ(screen_palette[3 * 1 + 1], 0xC4);
    EXPECT_EQ(screen_palette[3 * 1 + 2], 0xA1);
    EXPECT_EQ(screen_palette[3 * 250], 0x3C) << "CURSOR.PAL";
    EXPECT_EQ(darker_up, 7);
    EXPECT_EQ(dark_up, 8);
}

// The officers riding the unit, under their heading, only for an active army
// record; no heading at all for the mission's special slots.
TEST(UnitInfo, TheValuesColumnsOfficerLines) {
    struct Case {
        const char* what;
        int slot;
        uint16_t army_flags;
        bool heading, officer;
    };
    const Case cases[] = {
        {"active", 5, ARMY_ACTIVE, true, true},
        {"inactive", 5, 0, true, false},
        {"a special slot", 48, ARMY_ACTIVE, false, false},
    };
    for (const Case& c : cases) {
        InfoWorld w;
        w.info_unit(c.slot, 1, "TYPEA").army_index = 9;
        army_units[9].flags = c.army_flags;
        commanders[2].flags = COMMANDER_EXISTS;
        commanders[2].unit = 9;
        std::snprintf(commanders[2].name, sizeof commanders[2].name, "Brann");
        std::snprintf(rank_records[0].short_name, sizeof rank_records[0].short_name, "Lt");
        uitest::key_at(60, {27});
        EXPECT_EQ(unitinfo_run_screen(c.slot), -1);
        auto count = [&](int row, uint8_t ink) {
            int n = 0;
            for (int x = 0; x < 150; ++x) n += w.at(w.ox() + 452 + 20 + x, w.oy() + row + 3) == ink;
            return n;
        };
        EXPECT_EQ(count(374, HEADING_INK) > 0, c.heading) << c.what;
        EXPECT_EQ(count(387, OFFICER_INK) > 0, c.officer) << c.what;
        EXPECT_EQ(count(400, OFFICER_INK), 0) << c.what << ": one officer";
    }
}

// The battle column's lines that the army record's column lacks: the army state
// under the type's name (from the record, "no army" for the other side), and the
// action points, which stay hidden for the other side's units.
TEST(UnitInfo, TheValuesColumnsArmyStateAndHiddenPoints) {
    struct Case {
        const char* what;
        int slot;
        int army; // -1: none
        uint16_t army_flags;
        const char* state; // info texts 33-35
        const char* first_points;
    };
    const Case cases[] = {
        {"an active record", 5, 9, ARMY_ACTIVE, "I33", "17"},
        {"an inactive record", 5, 9, 0, "I34", "17"},
        {"no record", 5, -1, 0, "I35", "17"},
        {"the other side", 60, -1, 0, "I35", "?"},
    };
    // A line as the column draws it over the panel's colour, and as the screen shows it.
    auto drawn = [](const std::string& line, int x, uint8_t colour) {
        std::vector<uint8_t> px(UNITINFO_COLUMN_W * 10, PANEL);
        const uint8_t shadow = text_shadow;
        text_shadow = TEXT_SHADOW_NONE;
        picture_register_buffer(px.data(), UNITINFO_COLUMN_W, 10);
        text_draw(line.c_str(), px.data() + x, UNITINFO_COLUMN_W, colour);
        picture_unregister_buffer(px.data());
        text_shadow = shadow;
        return px;
    };
    for (const Case& c : cases) {
        InfoWorld w;
        BattleUnit& u = w.info_unit(c.slot, 1, "TYPEA");
        u.flags |= UNIT_VISIBLE;
        u.ap = 17; // two characters against the one of "?"
        if (c.army >= 0) {
            u.army_index = uint16_t(c.army);
            army_units[c.army].flags = c.army_flags;
        }
        std::vector<uint8_t> state_row(UNITINFO_COLUMN_W * 10), points_row(UNITINFO_COLUMN_W * 10);
        uitest::at_tick(50, [&] {
            screen_get_rect(w.ox() + 452, w.oy() + 48, UNITINFO_COLUMN_W, 10, state_row.data());
            screen_get_rect(w.ox() + 452, w.oy() + 143, UNITINFO_COLUMN_W, 10, points_row.data());
        });
        uitest::key_at(60, {27});
        EXPECT_EQ(unitinfo_run_screen(c.slot), -1);
        EXPECT_EQ(state_row, drawn(c.state, 20, OFFICER_INK)) << c.what;
        EXPECT_EQ(points_row, drawn(std::string("I14: \x01\xF9") + c.first_points, 40, OFFICER_INK))
            << c.what;
    }
}

// The bundled screen on a Warden of the active army with its officer, its
// description shown over the picture: the whole 640 x 480 screen against its
// reference (TV_UPDATE_REFERENCE=1 writes it anew).
TEST(UnitInfo, TheBundledScreenMatchesItsReference) {
    TV_REQUIRE(tvtest::have_bundled_data(), "the bundled CD tree");
    bartest::BundledBar b;
    ASSERT_TRUE(b.ready);
    std::filesystem::copy_file(tvtest::BUNDLED_CD + "/DATA/INFO.FS", b.dir.file("DATA/INFO.FS"));
    archive_close_current();
    uitest::start_scripted_input();
    std::memset(army_units, 0, sizeof army_units);
    for (Commander& c : commanders) c = Commander{}, c.unit = -1, c.command_slot = -1;
    BattleUnit& u = bartest::BundledBar::unit(0, 4, 6, 20, "2nd Armoured Coy");
    u.army_index = 3;
    u.experience = 140;
    u.strength = uint8_t(u.strength_max - 2);
    u.strength_reserve = 1;
    army_units[3].flags = ARMY_ACTIVE;
    commanders[0].flags = COMMANDER_EXISTS;
    commanders[0].unit = 3;
    commanders[0].rank = 1;
    std::snprintf(commanders[0].name, sizeof commanders[0].name, "Edda Vask");
    bartest::BundledBar::unit(1, 0, 8, 20, "Harrow Rifles");
    pointer_x = 0;
    pointer_y = 0;
    std::vector<uint8_t> s(640 * 480), palette;
    const int x = 18 + unitinfo_buttons[7].x + 10, y = 410 + 3 + 10;
    uitest::at_tick(60, [x, y] {
        pointer_x = uint16_t(x);
        pointer_y = uint16_t(y);
        left_click.latched = 1;
    });
    uitest::at_tick(250, [&] {
        screen_get_rect(0, 0, 640, 480, s.data());
        palette.assign(screen_palette, screen_palette + 768);
    });
    uitest::key_at(260, {27});
    EXPECT_EQ(unitinfo_run_screen(0), -1);
    host_timer_release_all();
    const std::string path = std::string(TV_SOURCE_DIR) + "/tests/battleview/reference/unit_info.png";
    const char* update = std::getenv("TV_UPDATE_REFERENCE");
    if (update && *update == '1') {
        ASSERT_TRUE(pngio::write(path, s, 640, 480, palette)) << path;
        return;
    }
    std::vector<uint8_t> want;
    int rw = 0, rh = 0;
    ASSERT_TRUE(pngio::read(path, want, rw, rh))
        << "no reference " << path << "; run with TV_UPDATE_REFERENCE=1";
    ASSERT_EQ(rw, 640);
    ASSERT_EQ(rh, 480);
    size_t differ = 0;
    for (size_t i = 0; i < want.size(); ++i) differ += want[i] != s[i];
    EXPECT_EQ(differ, 0u) << "the screen no longer matches " << path;
}

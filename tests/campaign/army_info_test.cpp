// The strategic unit information screen on army records, headless with scripted
// clicks and keys: stepping over the 48 slots with wrapping, a single unit, the
// rename, NO_INFO, the officers' heading of an inactive record, the values column's
// rank parts and next level, the dispatcher's code 10 with the music loop stopped
// while the temporary unit lies in the battle-unit table, and slots outside 0-47.
#include "campaign/army_info.h"

#include "battle/state/records.h"
#include "battle/state/sound_link.h"
#include "battle/stats.h"
#include "campaign/screens.h"
#include "campaign/services.h"
#include "campaign/state/records.h"
#include "gamedata/config.h"
#include "gamedata/loaders.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "host/audio.h"
#include "host/timer.h"
#include "platform/archive.h"
#include "platform/font.h"
#include "platform/picture.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/sound_world.h"
#include "platform/tick.h"
#include "platform/ui_services.h"
#include "tests/support/archive_builder.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/ui_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// One flat colour per picture lets a single pixel tell which picture is on the screen.
enum : uint8_t {
    PANEL = 200,
    FACE_NORMAL = 100,
    FACE_DISABLED = 101,
    FACE_HOVER = 102,
    FACE_PRESSED = 103,
    TEXT_INK = 1,
};
// Indexes into unitinfo_buttons, as face() and press() take them.
enum { B_PREVIOUS = 2, B_NEXT = 3, B_RENAME = 5, B_CHOOSE = 6, B_TEXT = 7 };

const char* sample_name(int32_t) {
    return "";
}
const char* button_text(int32_t) {
    return "B";
}
const UiTextSource g_texts = {nullptr, nullptr, nullptr, button_text, nullptr, sample_name};

// Bare pixels without a header, w * h bytes; the caller packs them for the archive.
std::string plain(int w, int h, uint8_t colour) {
    return std::string(size_t(w * h), char(colour));
}

// The screen's archives (pictures of a colour each, type A's picture of colour 30 and
// type B's of 50), the army's types, the timers that play a test's input.
class ArmyInfoWorld {
  public:
    tvtest::TempDir dir;
    std::map<std::string, std::string> common, info;

    // Builds the state a screen run reads, most of it global, so each test or loop pass makes a
    // new world and starts from the same values. The archive maps must be filled before write(),
    // which puts them on disk.
    ArmyInfoWorld() {
        tvtest::start_screen_host(dir.path());
        EXPECT_TRUE(tvtest::enter_mode(0x101));
        uitest::load_test_font();
        text_shadow = TEXT_SHADOW_DROP;
        const std::pair<const char*, uint8_t> faces[] = {
            {"_N", FACE_NORMAL}, {"_D", FACE_DISABLED}, {"_A", FACE_HOVER},    {"_P", FACE_PRESSED},
            {"LN", FACE_NORMAL}, {"RN", FACE_NORMAL},   {"LD", FACE_DISABLED}, {"RD", FACE_DISABLED}};
        // The suffix completes the file name: "_N" gives IINFO__N.BTN and "LD" gives IINFO_LD.BTN.
        for (const auto& [suffix, face] : faces)
            common[std::string("IINFO_") + suffix + ".BTN"] = uitest::block_picture(42, 26, face);
        common["IEXIT__N.BTN"] = uitest::block_picture(42, 26, FACE_NORMAL);
        common["IEXIT__P.BTN"] = uitest::block_picture(42, 26, FACE_PRESSED);
        info["PALETA.NRM"] = std::string(768, char(0x40));
        info["INFOPAN.LZ"] = tvtest::packed(plain(640, 480, PANEL));
        info["INFOLSTA.LZ"] = tvtest::packed(plain(433, 64, 201));
        info["NAMELSTA.LZ"] = tvtest::packed(plain(200, 80, 202));
        info["NO_INFO.ENG"] = "Nothing known\r\n";
        info["TYPEA.LZ"] = tvtest::packed(plain(437, 390, 30));
        info["TYPEB.LZ"] = tvtest::packed(plain(437, 390, 50));
        // Type A alone gets a description. Type B has a picture but no text, which is what sends
        // it to NO_INFO.
        info["TYPEA.ENG"] = "One\r\nTwo\r\nThree\r\n";
        write();
        std::memset(unit_types, 0, sizeof unit_types);
        for (int t : {1, 2}) {
            UnitType& u = unit_types[t];
            std::snprintf(u.name, sizeof u.name, "Type %d", t);
            // The name array also holds the stem of the type's files, from UNIT_TYPE_INFO_OFFSET
            // on. The display name goes in first and is short, so the two strings stay apart. The
            // stem "TYPEA" leads to TYPEA.LZ and TYPEA.ENG.
            std::snprintf(u.name + UNIT_TYPE_INFO_OFFSET, UNIT_TYPE_INFO_SIZE, "%s",
                          t == 1 ? "TYPEA" : "TYPEB");
            // The values test expects ap_max, 12, on the column's first AP line.
            u.strength_max = 10, u.ap_max = 12, u.ap_attack = 4, u.ap_step = 2, u.sight = 5;
            u.attack[0] = 11, u.attack[1] = 12, u.attack[2] = 13, u.defence = 14, u.class_bits = 0x10;
            u.exp_t1 = 100, u.exp_t2 = 1000;
        }
        std::memset(battle_units, 0, sizeof battle_units);
        std::memset(army_units, 0, sizeof army_units);
        // A zeroed commander would name army slot 0 as its unit, so the links are set to -1 after
        // the reset.
        for (Commander& c : commanders) c = Commander{}, c.unit = -1, c.command_slot = -1;
        // The labels count from 1 while the array counts from 0: info_texts[22] reads "I23".
        for (int n = 0; n < INFO_TEXT_COUNT; ++n) std::snprintf(info_texts[n], INFO_TEXT_SIZE, "I%d", n + 1);
        std::memcpy(language_suffix, "ENG", 4);
        ui_set_text_source(&g_texts);
        // The pointer rests in the corner, off the button row, so no button starts out hovered.
        pointer_x = 0;
        pointer_y = 0;
        uitest::start_scripted_input();
        button_press_ticks = 0;
    }
    // The globals outlive the world, so the text source and the scripted input are taken out here.
    // The archive is closed before dir is destroyed, since members go after this body has run.
    ~ArmyInfoWorld() {
        ui_set_text_source(nullptr);
        uitest::stop_scripted_input();
        archive_close_current();
        host_stop();
    }
    // Closing the current archive makes the next read open the files just written.
    void write() {
        dir.write("DATA/COMMON.FS", tvtest::fs_image(tvtest::FsFiles(common.begin(), common.end())));
        dir.write("DATA/INFO.FS", tvtest::fs_image(tvtest::FsFiles(info.begin(), info.end())));
        archive_close_current();
    }
    // An army record of type 1 or 2.
    ArmyUnit& record(int slot, int type = 1, const char* name = nullptr) {
        // Resets the whole record first, so nothing stays from an earlier test. The returned
        // reference lets a caller change single fields, such as the flags.
        ArmyUnit& a = army_units[slot];
        a = ArmyUnit{};
        a.type = uint16_t(type);
        a.flags = ARMY_ACTIVE;
        a.strength = a.strength_max = 10;
        a.position = -1;
        // The temporary string behind c_str() lives until the end of this full expression, long
        // enough for snprintf to copy it.
        std::snprintf(a.name, sizeof a.name, "%s", name ? name : ("Army " + std::to_string(slot)).c_str());
        return a;
    }

    // Reads the screen as it is at the time of the call, so a test that wants a passing state
    // calls it from at_tick while the screen runs.
    static uint8_t at(int x, int y) {
        uint8_t v = 0;
        screen_get_rect(x, y, 1, 1, &v);
        return v;
    }
    // Samples 3 pixels in from the button's top left corner. Only the button's x comes from the
    // table; the row is fixed at 410 + 3.
    static uint8_t face(int i) { return at(18 + unitinfo_buttons[i].x + 3, 410 + 3 + 3); }
    // Queues a click and returns at once; it takes effect when the screen reaches the tick. The
    // pointer leaves 30 ticks later, so a face or picture read after that is not a hovered one: a
    // press at 60 is over at 90.
    static void press(uint32_t tick, int i) {
        const int x = 18 + unitinfo_buttons[i].x + 10, y = 410 + 3 + 10;
        // The coordinates are captured by value because the callback runs after press() has
        // returned.
        uitest::at_tick(tick, [x, y] {
            pointer_x = uint16_t(x);
            pointer_y = uint16_t(y);
            left_click.latched = 1;
        });
        uitest::at_tick(tick + 30, [] {
            pointer_x = 0;
            pointer_y = 0;
        });
    }
    // The values column's row as the screen shows it, and as a line drawn over the
    // panel's colour at x would look.
    static std::vector<uint8_t> column_row(int row) {
        // From x 452 the column's 188 pixels reach the screen's right edge at 640; 10 rows hold
        // one line of text.
        std::vector<uint8_t> px(188 * 10);
        screen_get_rect(452, row, 188, 10, px.data());
        return px;
    }
    // Draws the expected line into a panel of its own with the same text routine, so the
    // comparison needs no stored pixels. The result has the size column_row() returns, 188 x 10
    // bytes.
    static std::vector<uint8_t> drawn(const std::string& line, int x, uint8_t colour, int row = 0) {
        std::vector<uint8_t> px(188 * 480, PANEL);
        const uint8_t shadow = text_shadow;
        // The column's lines are compared as drawn without a shadow, while the world sets a drop
        // shadow. The old setting is put back, as the screen under test reads the same global.
        text_shadow = TEXT_SHADOW_NONE;
        // The buffer is registered only while text is drawn into it and is unregistered before px
        // is freed.
        picture_register_buffer(px.data(), 188, 480);
        text_draw(line.c_str(), px.data() + size_t(row) * 188 + size_t(x), 188, colour);
        picture_unregister_buffer(px.data());
        text_shadow = shadow;
        return std::vector<uint8_t>(px.begin() + row * 188, px.begin() + (row + 10) * 188);
    }
    // "%s: " with the label, the colour switch to 249, the value.
    static std::string value_line(const char* label, const std::string& value) {
        // The value is appended at run time: inside the literal, digits right after \xF9 would be
        // read as part of the hex escape.
        return std::string(label) + ": \x01\xF9" + value;
    }
};

} // namespace

// With units in 3 and 40 only, next from 40 shows 3 and previous from 3 shows 40;
// the walk covers all 48 slots.
TEST(ArmyInfo, TheSlotWalkWrapsOverTheArmy) {
    ArmyInfoWorld w;
    w.record(3);
    // The other type gives slot 40 a picture of colour 50, so the 30 read later proves that the
    // screen moved to slot 3.
    w.record(40, 2);
    EXPECT_EQ(armyinfo_step(40, 1), 3);
    EXPECT_EQ(armyinfo_step(3, -1), 40);
    EXPECT_EQ(armyinfo_step(3, 1), 40);
    EXPECT_EQ(armyinfo_count_shown(3), 2);
    w.record(47);
    w.record(0);
    EXPECT_EQ(armyinfo_step(47, 1), 0) << "47 wraps to 0";
    EXPECT_EQ(armyinfo_step(0, -1), 47) << "0 wraps to 47";

    uint8_t after_next = 0;
    // The input is queued before the run, which blocks until a choice: next at 60, the picture
    // read at 170, choose at 180.
    ArmyInfoWorld::press(60, B_NEXT);
    uitest::at_tick(170, [&] { after_next = ArmyInfoWorld::at(13 + 5, 11 + 5); });
    ArmyInfoWorld::press(180, B_CHOOSE);
    // The two end slots are switched off again; with 47 active, next from 40 would stop there and
    // not at 3.
    army_units[0].flags = army_units[47].flags = 0;
    EXPECT_EQ(armyinfo_run_screen(40), 3) << "next from 40, then chosen";
    EXPECT_EQ(after_next, 30) << "slot 3's type";
}

// One unit: previous and next disabled; the arrow keys come back to it.
TEST(ArmyInfo, ASingleUnitKeepsTheArrowsOnIt) {
    ArmyInfoWorld w;
    w.record(12);
    uint8_t previous = 0, next = 0, rename = 0;
    // Read before the first arrow key at 60, so these are the faces the screen opens with.
    uitest::at_tick(50, [&] {
        previous = ArmyInfoWorld::face(B_PREVIOUS);
        next = ArmyInfoWorld::face(B_NEXT);
        rename = ArmyInfoWorld::face(B_RENAME);
    });
    // An arrow key arrives as two bytes, a lead byte and a scan code: 0x4B is left, 0x4D is right.
    // The two calls use the two lead bytes, 0 and 0xE0.
    uitest::key_at(60, {0, 0x4B});
    uitest::key_at(120, {0xE0, 0x4D});
    ArmyInfoWorld::press(200, B_CHOOSE);
    EXPECT_EQ(armyinfo_run_screen(12), 12);
    EXPECT_EQ(previous, FACE_DISABLED);
    EXPECT_EQ(next, FACE_DISABLED);
    EXPECT_EQ(rename, FACE_NORMAL) << "the rename is always offered";
}

// An accepted rename changes the record and the column's name at once; a cancelled
// one keeps it.
TEST(ArmyInfo, TheRenameChangesTheRecordAndTheColumn) {
    struct Case {
        const char* what;
        std::vector<uint8_t> keys;
        std::string name;
    };
    // 13 is Enter and 27 is Escape. The typed letters replace the old name and are not added to
    // it: the result is "NEW".
    const Case cases[] = {{"accepted", {'N', 'E', 'W', 13}, "NEW"}, {"cancelled", {'N', 27}, "Old name"}};
    for (const Case& c : cases) {
        ArmyInfoWorld w;
        w.record(5, 1, "Old name");
        std::vector<uint8_t> name_row;
        ArmyInfoWorld::press(60, B_RENAME);
        uitest::key_at(150, c.keys);
        // Read between the end of the rename and the Escape at 310 that leaves the screen with -1,
        // so a column redrawn only on leaving would fail.
        uitest::at_tick(300, [&] { name_row = ArmyInfoWorld::column_row(8); });
        uitest::key_at(310, {27});
        EXPECT_EQ(armyinfo_run_screen(5), -1);
        EXPECT_EQ(std::string(army_units[5].name), c.name) << c.what;
        std::vector<uint8_t> want(188 * 10, PANEL);
        {
            // The name is centred, which drawn() cannot do, so the expected rows 8 to 17 are made
            // here in the same way.
            std::vector<uint8_t> px(188 * 480, PANEL);
            text_shadow = TEXT_SHADOW_NONE;
            picture_register_buffer(px.data(), 188, 480);
            text_draw_centred(c.name.c_str(), px.data() + 8 * 188, 188, 188, 253);
            picture_unregister_buffer(px.data());
            text_shadow = TEXT_SHADOW_DROP;
            want.assign(px.begin() + 8 * 188, px.begin() + 18 * 188);
        }
        EXPECT_EQ(name_row, want) << c.what << ": the column's name";
    }
}

// A type without a description shows NO_INFO (no availability test); an inactive
// record shows the officers' heading without its officer.
TEST(ArmyInfo, NoInfoAndTheOfficersOfAnInactiveRecord) {
    for (bool active : {true, false}) {
        ArmyInfoWorld w;
        // Type 2 has no description file. The record in repair is still shown, but its officer's
        // line must stay empty.
        w.record(8, 2).flags = active ? ARMY_ACTIVE : ARMY_IN_REPAIR;
        commanders[1].flags = COMMANDER_EXISTS;
        // The link is the army slot, 8. The commander's rank is still 0 from the reset, so its
        // title comes from rank_records[0], giving "Lt Brann".
        commanders[1].unit = 8;
        std::snprintf(commanders[1].name, sizeof commanders[1].name, "Brann");
        std::snprintf(rank_records[0].short_name, sizeof rank_records[0].short_name, "Lt");
        ArmyInfoWorld::press(60, B_TEXT);
        // -1 tells a callback that did not run from one that found no ink; both would otherwise
        // read 0.
        int second_line = -1;
        uitest::at_tick(250, [&] {
            second_line = 0;
            // Counts ink along 100 pixels of screen row 47, which crosses the second text line. A
            // type with several lines would leave some there.
            for (int x = 31; x < 131; ++x)
                second_line += ArmyInfoWorld::at(13 + x, 11 + 16 + 18 + 2) == TEXT_INK;
        });
        uitest::key_at(260, {27});
        EXPECT_EQ(armyinfo_run_screen(8), -1);
        EXPECT_GT(second_line, -1);
        EXPECT_EQ(second_line, 0) << "NO_INFO has one line";
        EXPECT_EQ(ArmyInfoWorld::column_row(373), ArmyInfoWorld::drawn("I30:", 20, 248)) << active;
        EXPECT_EQ(ArmyInfoWorld::column_row(386),
                  active ? ArmyInfoWorld::drawn("Lt Brann", 30, 247) : std::vector<uint8_t>(188 * 10, PANEL))
            << active;
    }
}

// Next level "-" at rank 11, the threshold of rank + 2 below it; defence and attack
// as their total and rank part; the first AP line the turn's points.
TEST(ArmyInfo, TheValuesColumn) {
    for (int rank : {11, 3}) {
        ArmyInfoWorld w;
        ArmyUnit& a = w.record(2);
        a.rank = uint16_t(rank);
        // The roll and the threshold count ranks one higher than the field does: rank 3 rolls for
        // 4, and its next level is the threshold of 5. The assertion on u.rank below confirms that
        // the experience gives the rank meant.
        a.experience = stats_roll_experience(unit_types[1], rank + 1, 0);
        uitest::key_at(60, {27});
        EXPECT_EQ(armyinfo_run_screen(2), -1);
        // The temporary unit is still in slot 0 after the screen returns, so the expected numbers
        // are computed from the very unit that was shown.
        const BattleUnit& u = battle_units[0];
        ASSERT_EQ(int(u.rank), rank);
        const std::string next =
            rank == 11 ? "-" : std::to_string(stats_calc_rank_threshold(unit_types[1], rank + 2));
        EXPECT_EQ(ArmyInfoWorld::column_row(216),
                  ArmyInfoWorld::drawn(ArmyInfoWorld::value_line("I23", next), 20, 248))
            << rank;
        // The first number already includes the rank part, and the brackets repeat it: parts 14,
        // 0, 0 and 2 read "16 (+2)".
        const StatParts d = stats_get_defence_parts(0);
        const std::string defence = std::to_string(d.base + d.equipment + d.formation + d.level) + " (+" +
                                    std::to_string(d.level) + ")";
        EXPECT_EQ(ArmyInfoWorld::column_row(291),
                  ArmyInfoWorld::drawn(ArmyInfoWorld::value_line("I22", defence), 20, 248))
            << rank;
        const StatParts s = stats_get_attack_parts(0, 0);
        const std::string soft = std::to_string(s.base + s.equipment + s.formation + s.level) + " (+" +
                                 std::to_string(s.level) + ")";
        EXPECT_EQ(ArmyInfoWorld::column_row(319),
                  ArmyInfoWorld::drawn(ArmyInfoWorld::value_line("I19", soft), 30, 247))
            << rank;
        EXPECT_EQ(ArmyInfoWorld::column_row(132),
                  ArmyInfoWorld::drawn(ArmyInfoWorld::value_line("I14", "12"), 30, 247))
            << "the turn's points on the first line";
        EXPECT_EQ(int(u.army_index), 2) << "the temporary unit in slot 0";
        EXPECT_EQ(int(u.slot_id), 1);
    }
}

TEST(ArmyInfo, SlotsOutsideTheArmyReturnAtOnce) {
    ArmyInfoWorld w;
    w.record(3);
    // No input is queued, so each call must return before it waits. 48 is the first slot past the
    // army, -1 the last before it.
    for (int32_t slot : {-1, 48, 49, 1000}) EXPECT_EQ(armyinfo_run_screen(slot), -1) << slot;
}

// The dispatcher's code 10: the music loop stopped while slot 0 holds the temporary
// unit (the loop's memory), played again from its reloaded sound after the screen;
// the chosen unit selected and the units screen next.
TEST(ArmyInfo, TheDispatcherPausesTheMusicLoopAroundTheScreen) {
    ArmyInfoWorld w;
    std::string m0, m1;
    // Each half is 800 bytes, and every second byte is 1 in the first and 2 in the second, so
    // halves loaded in the wrong order would not match.
    for (int k = 0; k < 400; ++k) m0 += char(k % 7), m0 += char(1);
    for (int k = 0; k < 400; ++k) m1 += char(k % 5), m1 += char(2);
    w.dir.write("DATA/SAMPLES.FS", tvtest::fs_image({{"MAINM0", m0}, {"MAINM1", m1}}));
    w.dir.write("DRIVERS/DIG.INI", "driver=silent\nrate=11025\n");
    // The samples were written after the world was built, so the open archive is dropped before
    // sound reads them.
    archive_close_current();
    sound_world = SoundWorld{};
    battle_connect_sound();
    // What sound_init prints is captured and dropped, to keep it out of the test's output.
    testing::internal::CaptureStdout();
    sound_init();
    testing::internal::GetCapturedStdout();
    tick_lock_and_alloc();
    music_start_menu_loop();
    // Without a loop playing here, the later check that it stopped would pass for no reason.
    ASSERT_EQ(host_sample_status(special_sample), HOST_SAMPLE_PLAYING);
    w.record(6);
    int status_inside = -1, slot_inside = -1;
    // Runs while the screen is up, 10 ticks before the choice. Both values start at -1, so a
    // callback that did not run fails the slot check.
    uitest::at_tick(100, [&] {
        status_inside = host_sample_status(special_sample);
        slot_inside = battle_units[0].slot_id;
    });
    ArmyInfoWorld::press(110, B_CHOOSE);
    // Cleared first, so the 6 found afterwards was written by the screen function.
    campaign_selection[0] = 0;
    int32_t unit = 6;
    EXPECT_EQ(campaign_screen_function(SCREEN_UNIT_INFO)(&unit), SCREEN_UNITS);
    EXPECT_EQ(campaign_selection[0], 6);
    EXPECT_EQ(screen_full_fade, 1);
    EXPECT_EQ(slot_inside, 1) << "slot 0 held the temporary unit";
    EXPECT_NE(status_inside, HOST_SAMPLE_PLAYING) << "the loop stopped before slot 0 was written";
    EXPECT_EQ(host_sample_status(special_sample), HOST_SAMPLE_PLAYING) << "and plays after the screen";
    // The loop's sound lies at the start of the battle-unit table, where the temporary unit
    // overwrote it. Equality over all 1600 bytes shows that it was loaded again and not just
    // restarted.
    EXPECT_EQ(std::memcmp(battle_units, (m0 + m1).data(), m0.size() + m1.size()), 0)
        << "from its sound loaded again";
    // 100 frames of two values fill the 200; one value other than zero is enough to show that the
    // loop is mixed.
    std::vector<int16_t> out(200);
    host_audio_render(out.data(), 100);
    bool sound = false;
    for (int16_t v : out) sound |= v != 0;
    EXPECT_TRUE(sound) << "the silent driver mixes the loop again";
    // Taken down in reverse: the loop ends while its memory and the sound system still exist, then
    // the memory is released, then sound is shut down.
    music_end_menu_loop();
    tick_unlock_and_free();
    sound_shutdown();
    sound_world = SoundWorld{};
}

// Damaged state refused whole: the mission and return records of a left battle,
// a level the data does not hold, files and slots kept aside rather than dropped.
#include "gamedata/saves/resume.h"
#include "gamedata/saves/saves.h"

#include "platform/log.h"
#include "tests/support/script_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

using tvtest::ScriptWorld;

namespace {

// Level 2 with the mission M02_01 and the tutorial file TUTOR01.DEF in the data.
struct ResumeWorld : ScriptWorld {
    // The data files and the level are in place before start() runs. The level number has to match
    // LEVEL_02.DEF, or reading a saved state back would be refused.
    ResumeWorld() {
        common["LEVEL_02.DEF"] = "LevelInit {\n}\n";
        common["M02_01.DEF"] = "MissionParameters {\n}\n";
        common["TUT01.DEF"] = "MissionParameters {\n}\n";
        common["TUTOR01.DEF"] = "";
        campaign_level.level = 2;
        for (Commander& c : commanders) c.command_slot = c.unit = -1;
        for (ArmyUnit& u : army_units) u.position = -1;
        start();
    }
    std::string log() const { return dir.read("TARNVALE.ERR"); }
    bool has(const std::string& rel) const { return dir.exists(rel); }
};

// Builds a record that passes the check as long as its missions exist: the text names are "none"
// and the zeroed event counts mean no events. The strings are copied without a length check, so a
// name must fit its field together with its zero byte.
MissionRecord record(const char* name, const char* ok = "none", const char* bad = "none") {
    MissionRecord r{};
    std::strcpy(r.name, name);
    std::strcpy(r.ok_mission, ok);
    std::strcpy(r.bad_mission, bad);
    for (char* s : {r.music, r.start_text, r.ok_text, r.bad_text}) std::strcpy(s, "none");
    return r;
}

TEST(ResumeFiles, AMissionRecordNamesMissionsThatExistAndStaysInItsTables) {
    ResumeWorld w;
    struct Case {
        const char* what;
        MissionRecord r;
        bool valid;
    };
    // A random mission is R, two digits of the level and two of the territory, so R0231 is level
    // 2, territory 31, the last one accepted. "none" in either case is fine for a follow-up
    // mission but not for the mission itself.
    std::vector<Case> cases = {
        {"a mission of the data", record("M02_01"), true},
        {"a random mission on territory 7", record("R0207"), true},
        {"a random mission on territory 31, then another mission", record("R0231", "M02_01", "NONE"), true},
        {"a tutorial mission", record("TUT01"), true},
        {"a mission the data does not hold", record("M02_09"), false},
        {"no name at all", record(""), false},
        {"none for the mission itself", record("none"), false},
        {"a random mission on territory 32", record("R0232"), false},
        {"a random name without its digits", record("R02"), false},
        {"a random name with letters", record("R02x7"), false},
        {"a follow-up the data does not hold", record("M02_01", "M02_09"), false},
        {"a follow-up after a loss the data does not hold", record("M02_01", "none", "R9"), false},
    };
    MissionRecord t = record("M02_01");
    std::strcpy(t.tutorial_file, "TUTOR01.DEF");
    cases.push_back({"a tutorial file of the data", t, true});
    std::strcpy(t.tutorial_file, "TUTOR99.DEF");
    cases.push_back({"a tutorial file the data does not hold", t, false});
    // The array has 14 bytes with its zero, and sizeof u.name copies the first 13, so the field is
    // filled to its last byte and no terminator follows.
    const char MISSION_FIELD[] = "M02_01M02_01M";
    MissionRecord u = record("M02_01");
    std::memcpy(u.name, MISSION_FIELD, sizeof u.name); // 13 characters, no end
    cases.push_back({"a name without its end", u, false});
    u = record("M02_01");
    std::memset(u.bad_text, 'x', sizeof u.bad_text);
    cases.push_back({"a text name without its end", u, false});
    MissionRecord e = record("M02_01");
    e.ok_event_count = 16;
    // Fills the table from 39 down to 24. Both limits are met exactly: sixteen entries, and 39 as
    // the highest event number, since 40 is refused below.
    for (int i = 0; i < 16; ++i) e.ok_events[i] = int16_t(39 - i);
    cases.push_back({"sixteen events of 24-39", e, true});
    // push_back copied the record, so changing e from here on does not alter the cases already
    // listed.
    e.ok_event_count = 17;
    cases.push_back({"seventeen events", e, false});
    e = record("M02_01");
    e.bad_event_count = 1;
    e.bad_events[0] = 40;
    cases.push_back({"level event 40", e, false});
    e.bad_events[0] = -1;
    cases.push_back({"level event -1", e, false});
    e.bad_event_count = 0; // what stands past the count is not read
    cases.push_back({"an event past the count", e, true});
    for (const Case& c : cases) {
        // Starts each case without a log, so that the check for an empty log speaks of this record
        // alone. Removing a file that does not exist is not an error.
        std::filesystem::remove(w.dir.file("TARNVALE.ERR"));
        EXPECT_EQ(save_check_mission_record(c.r), c.valid) << c.what;
        EXPECT_EQ(w.log().empty(), c.valid) << c.what << ": a refusal is logged, a pass is not: " << w.log();
    }
}

TEST(ResumeFiles, AReturnRecordIsABattleBeingPlayedOnATerritory) {
    // Both fields have to pass: the state must be RET_PLAY_MISSION and the territory 0 to 31.
    // 65535 is the largest value the 16-bit field can hold.
    struct Case {
        uint8_t state;
        uint16_t territory;
        bool valid;
    } cases[] = {
        {RET_PLAY_MISSION, 0, true},
        {RET_PLAY_MISSION, 31, true},
        {RET_PLAY_MISSION, 32, false},
        {RET_PLAY_MISSION, 65535, false},
        {RET_KEY_MISSION_WON, 1, false},
        {RET_MENU, 1, false},
        {0, 1, false},
    };
    ResumeWorld w;
    for (const Case& c : cases) {
        RetData r{c.state, c.territory};
        EXPECT_EQ(save_check_ret_data(r), c.valid) << int(c.state) << " " << c.territory;
    }
}

TEST(ResumeFiles, AStateInALevelTheDataDoesNotHoldIsRefused) {
    struct Case {
        // The data holds LEVEL_02.DEF alone. 102 shares its last two digits with level 2, so it
        // would slip through if the number were shortened to two digits.
        uint8_t level;
        bool valid;
    } cases[] = {{2, true}, {3, false}, {102, false}, {200, false}, {0, false}};
    for (const Case& c : cases) {
        ResumeWorld w;
        campaign_level.level = c.level;
        ASSERT_EQ(save_write_campaign("BIG_MAP.SAV"), 0);
        ASSERT_EQ(save_write_battle("MAP.CNT", -1, 0, 0), 0);
        // A marker that differs from the levels in the table: if a refused read had already copied
        // the level, it would no longer be 9. The writers accept an unknown level; the check
        // belongs to reading, where the campaign reader answers 0 and the battle reader -1.
        campaign_level.level = 9;
        int32_t s, col, row;
        EXPECT_EQ(save_read_campaign("BIG_MAP.SAV"), c.valid ? 1 : 0) << int(c.level);
        EXPECT_EQ(save_read_battle("MAP.CNT", &s, &col, &row), c.valid ? 1 : -1) << int(c.level);
        EXPECT_EQ(campaign_level.level, c.valid ? c.level : 9) << "nothing is taken from a refused state";
        if (!c.valid) {
            EXPECT_NE(w.log().find("level " + std::to_string(c.level)), std::string::npos) << w.log();
        }
    }
}

TEST(ResumeFiles, TheSetOfALeftBattleIsReadWholeOrKeptAside) {
    const char* const set[] = {"MISSION.CNT", "RET_DATA.CNT", "MAP.CNT", "BIG_MAP.CNT"};
    // Writes the four files of a left battle into the work directory. The ASSERTs return from the
    // lambda only, so the test itself goes on after a failure here.
    auto write_set = [](const MissionRecord& m, RetData r) {
        ASSERT_EQ(save_write_file("MISSION.CNT", &m, sizeof m), 0);
        ASSERT_EQ(save_write_file("RET_DATA.CNT", &r, sizeof r), 0);
        ASSERT_EQ(save_write_battle("MAP.CNT", -1, 0, 0), 0);
        ASSERT_EQ(save_write_campaign("BIG_MAP.CNT"), 0);
    };
    {
        ResumeWorld w;
        write_set(record("M02_01"), RetData{RET_PLAY_MISSION, 5});
        MissionRecord m{};
        RetData r{};
        ASSERT_EQ(save_read_resume_files(&m, &r), 1) << w.log();
        EXPECT_STREQ(m.name, "M02_01");
        uint16_t territory = r.territory; // a packed field: read by value
        EXPECT_EQ(territory, 5);
        for (const char* f : set)
            EXPECT_TRUE(w.has(std::string("SAVE/WORKDIR/") + f)) << "left for their readers";
        // An incomplete set counts as no set: the answer is 0 rather than -1, and nothing is
        // logged.
        save_delete_file("MAP.CNT");
        EXPECT_EQ(save_read_resume_files(&m, &r), 0) << "three of four";
        EXPECT_TRUE(w.log().empty()) << w.log();
    }
    ResumeWorld w;
    // Only the territory is wrong, 40 being past 31, yet the four files must be moved aside
    // together so that no part of the set is used alone.
    write_set(record("M02_01"), RetData{RET_PLAY_MISSION, 40});
    // The outputs start with values that differ from the files, so a reader that filled them
    // before finishing its checks would be noticed.
    MissionRecord m = record("R0201");
    RetData r{RET_MENU, 3};
    EXPECT_EQ(save_read_resume_files(&m, &r), -1);
    EXPECT_STREQ(m.name, "R0201") << "the outputs stay as they were";
    EXPECT_EQ(r.state, RET_MENU);
    for (const char* f : set) {
        // Room for an 8.3 name: eight characters, the dot, three more and the zero byte.
        char aside[13];
        save_aside_name(f, aside);
        EXPECT_FALSE(w.has(std::string("SAVE/WORKDIR/") + f)) << f;
        EXPECT_TRUE(w.has(std::string("SAVE/WORKDIR/") + aside)) << aside;
        EXPECT_NE(w.log().find(std::string(f) + " kept aside as " + aside), std::string::npos) << w.log();
    }
    EXPECT_NE(w.log().find("territory 40"), std::string::npos) << w.log();
    // A set kept aside before is replaced by the next one; the files stay out of a slot.
    write_set(record("M02_01"), RetData{RET_PLAY_MISSION, 40});
    EXPECT_EQ(save_read_resume_files(&m, &r), -1);
    ASSERT_EQ(save_store_slot(1, "One"), 0);
    EXPECT_FALSE(w.has("SAVE/SAVE0001/MISSION.BAD"));
}

TEST(ResumeFiles, KeptAsideNames) {
    // The extension is replaced by BAD, or added where there is none. A slot folder such as
    // SAVE0003 goes through the same rule.
    struct Case {
        const char* name;
        const char* aside;
    } cases[] = {
        {"BIG_MAP.SAV", "BIG_MAP.BAD"},
        {"MISSION.CNT", "MISSION.BAD"},
        {"RET_DATA.CNT", "RET_DATA.BAD"},
        {"A.B", "A.BAD"},
        {"NAME", "NAME.BAD"},
        {"SAVE0003", "SAVE0003.BAD"},
    };
    for (const Case& c : cases) {
        char out[13];
        save_aside_name(c.name, out);
        EXPECT_STREQ(out, c.aside) << c.name;
        EXPECT_TRUE(save_is_aside_name(out)) << out;
        EXPECT_FALSE(save_is_aside_name(c.name)) << c.name;
    }
}

TEST(ResumeFiles, TheLatestFileKeptAsideReplacesAnOlderOne) {
    ResumeWorld w;
    w.dir.write("SAVE/WORKDIR/BIG_MAP.BAD", "older");
    ::chmod(w.dir.file("SAVE/WORKDIR/BIG_MAP.BAD").c_str(), 0444);
    w.dir.write("SAVE/WORKDIR/BIG_MAP.SAV", "newer");
    // An older kept file is in the way and is read-only as well, so it has to be replaced despite
    // its mode. The newest damaged file is the one that survives.
    EXPECT_TRUE(save_keep_aside("BIG_MAP.SAV"));
    EXPECT_EQ(w.dir.read("SAVE/WORKDIR/BIG_MAP.BAD"), "newer");
    EXPECT_FALSE(w.has("SAVE/WORKDIR/BIG_MAP.SAV"));
    EXPECT_NE(w.log().find("SAVE\\WORKDIR\\BIG_MAP.SAV kept aside as BIG_MAP.BAD"), std::string::npos)
        << w.log();
    // With no file to move the answer is false, and the failure is logged.
    EXPECT_FALSE(save_keep_aside("NONE.SAV"));
    EXPECT_NE(w.log().find("NONE.SAV could not be kept aside"), std::string::npos) << w.log();
}

TEST(ResumeFiles, SlotRepairsAreLoggedAndKeepTheSlotsFiles) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files; // under SAVE/
        const char* title;                                      // the slot's afterwards, nullptr: empty
        // NAME.SAV marks a slot as whole. Without it the slot's files go to SAVE0006.BAD and a
        // whole .OLD or .NEW copy takes the place, while a .NEW without a title is dropped. A
        // whole slot wins over a leftover .OLD copy. An empty slot folder has nothing to keep, so
        // no .BAD folder appears.
        std::vector<std::string> kept;                          // under SAVE/SAVE0006.BAD/
    } cases[] = {
        {"a slot without its title and an old copy",
         {{"SAVE0006/A.MAP", "a"}, {"SAVE0006.OLD/NAME.SAV", std::string("Old\0", 4)}},
         "Old",
         {"A.MAP"}},
        {"a slot without its title and a half-built new one",
         {{"SAVE0006/A.MAP", "a"}, {"SAVE0006/B.MIS", "b"}, {"SAVE0006.NEW/BIG_MAP.SAV", "half"}},
         nullptr,
         {"A.MAP", "B.MIS"}},
        {"a whole slot and a leftover old one",
         {{"SAVE0006/NAME.SAV", std::string("Mine\0", 5)},
          {"SAVE0006.OLD/NAME.SAV", std::string("Old\0", 4)}},
         "Mine",
         {}},
        {"an empty slot folder made in the middle of a swap",
         {{"SAVE0006.NEW/NAME.SAV", std::string("New\0", 4)}},
         "New",
         {}},
    };
    for (const Case& c : cases) {
        ResumeWorld w;
        // Replaces whatever start() left for slot 6 with an empty folder, so that the files of the
        // case are the only content.
        std::filesystem::remove_all(w.dir.file("SAVE/SAVE0006"));
        std::filesystem::create_directories(w.dir.file("SAVE/SAVE0006"));
        for (const auto& [rel, content] : c.files) w.dir.write("SAVE/" + rel, content);
        save_recover_slots();
        char title[SAVE_TITLE_MAX + 1];
        EXPECT_EQ(save_read_slot_title(6, title), c.title != nullptr) << c.what;
        if (c.title) {
            EXPECT_STREQ(title, c.title) << c.what;
        }
        for (const std::string& f : c.kept)
            EXPECT_TRUE(w.has("SAVE/SAVE0006.BAD/" + f)) << c.what << ": " << f << " kept";
        // The folder must be absent when nothing was kept, not merely empty.
        EXPECT_EQ(w.has("SAVE/SAVE0006.BAD"), !c.kept.empty()) << c.what;
        EXPECT_FALSE(w.has("SAVE/SAVE0006.OLD")) << c.what;
        EXPECT_FALSE(w.has("SAVE/SAVE0006.NEW")) << c.what;
        EXPECT_NE(w.log().find("Save: slot 6 "), std::string::npos) << c.what << ": the repair is logged";
    }
}

} // namespace

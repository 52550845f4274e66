// tvkit's level commands: the neighbour file, the name check of a level and the
// checks of its missions on their maps.
#include "tests/support/test_host.h"
#include "tests/support/game_binary.h"
#include "tests/support/archive_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// Returns the tool's exit status, or -1 if it did not end by exiting. The messages are copied out
// only when the caller passes err.
int tvkit(const std::string& args, const tvtest::TempDir& t, std::string* err = nullptr) {
    std::string errfile = t.file("stderr.txt");
    int rc = std::system((tvtest::TVKIT_BINARY + " " + args + " 2>" + errfile).c_str());
    if (err) *err = t.read("stderr.txt");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(LevelKit, NeighbourFileFromBothSides) {
    tvtest::TempDir t;
    // Each line gives a territory and its neighbours, and each neighbour becomes one bit: "0: 1 2"
    // gives 2 + 4 = 6, while "1: 0" and "2: 0" give 1.
    t.write("n.txt", "# two borders\n0: 1 2\n1: 0\n2: 0\n");
    ASSERT_EQ(tvkit("level ssd " + t.file("n.txt") + " " + t.file("L.SSD"), t), 0);
    std::string ssd = t.read("L.SSD");
    // One 32-bit mask for each of 32 territories, with those not named in the text included.
    ASSERT_EQ(ssd.size(), 128u);
    int32_t m[32];
    std::memcpy(m, ssd.data(), 128);
    EXPECT_EQ(m[0], 6);
    EXPECT_EQ(m[1], 1);
    EXPECT_EQ(m[2], 1);
    std::string err;
    // Territory 0 names 1, but 1 has no line naming 0. The one-sided border is refused by its
    // pair, and no output file is left behind.
    t.write("bad.txt", "0: 1\n");
    EXPECT_EQ(tvkit("level ssd " + t.file("bad.txt") + " " + t.file("B.SSD"), t, &err), 1);
    EXPECT_NE(err.find("0-1"), std::string::npos) << err;
    EXPECT_FALSE(t.exists("B.SSD"));
}

TEST(LevelKit, CheckNamesWhatIsMissing) {
    tvtest::TempDir t;
    // Camp is the only music defined, so the level's second territory, which asks for Loud, has
    // none.
    t.write("c/fs/COMMON/MUSIC.DEF", "MusicFiles {\r\nAddMusic(Camp,2,C.XMI,C.MID)\r\n}\r\n");
    // A mix of good and bad names. M05_01 has both its section and its file, M05_02 lacks its
    // section, and M05_03 lacks both. The lower-case "here" must still meet the entry HERE.
    t.write("c/fs/COMMON/LEVEL_05.DEF",
            "LevelInit {\r\nTerritory(0,M05_01,MAP,Camp)\r\nTerritory(1,M05_02,MAP,"
            "Loud)\r\n  PlayStartDeltaAnim(GONE)\r\n  StartSpeaker(HEADX,HEADX.DP2)\r\n}\r\n"
            "Mission(M05_01) {\r\nEndOKMission(M05_03)\r\nEndOKDeltaAnim(here)\r\n}\r\n"
            "Event(1) {\r\nEventText(EV05_01)\r\nPlayDeltaAnimation(GONE2)\r\n}\r\n");
    // The mission's own file is followed too: a movie in its data, a text in one of its events,
    // and a special unit that is not accepted in this form.
    t.write("c/fs/COMMON/M05_01.DEF",
            "MissionParameters {\r\nMissionText(T05_01)\r\n}\r\nMissionData {\r\n"
            "PlayCANAnimation(GONE3)\r\n}\r\nEventData(4) {\r\nEventText(EV05_04)\r\n"
            "AddSpecialUnit(EnemyUnit,15,900)\r\n}\r\n");
    t.write("c/fs/TEXTS/T05_01", "Briefing\r\n");
    t.write("c/fs/MOVIE/HERE", "movie");
    // HEADX lies only in the generated tree, so it is found through --gen alone. HEADX.DP2 is in
    // neither tree.
    t.write("gen/fs/SPEAKER/HEADX", "clip");
    std::string err;
    // One run must report all of the faults below, so the check may not stop at the first.
    EXPECT_EQ(tvkit("level check " + t.file("c") + " LEVEL_05.DEF --gen " + t.file("gen"), t, &err), 1);
    for (const char* s :
         {"no Mission(M05_02) section", "music Loud", "no Mission(M05_03) section",
          "mission file M05_03.DEF is missing", "text EV05_01 is missing", "MOVIE entry GONE is missing",
          "MOVIE entry GONE2 is missing", "MOVIE entry GONE3 is missing",
          "SPEAKER entry HEADX.DP2 is missing", "EventData(4): text EV05_04 is missing",
          "AddSpecialUnit(EnemyUnit,15,900) is not kind"})
        EXPECT_NE(err.find(s), std::string::npos) << s << "\n" << err;
    // These names exist and must not be reported. "entry HEADX is" carries its last word so that
    // it does not match the complaint about HEADX.DP2, and EV05_01 does not contain T05_01.
    for (const char* s : {"T05_01", "HERE", "entry HEADX is"})
        EXPECT_EQ(err.find(s), std::string::npos) << s << err;
    // The bundled content is the counter-check: the same command with names that all exist ends
    // with 0.
    EXPECT_EQ(tvkit(std::string("level check ") + TV_SOURCE_DIR + "/datakit/content LEVEL_02.DEF --gen " +
                        tvtest::BUNDLED_GEN,
                    t, &err),
              0)
        << err;
}

// A mission names a start text, a text for success and one for failure. A tutorial also needs
// texts filed under its own name, here TUT05.S and TUT05.OK.
TEST(LevelKit, EveryMissionNamesItsThreeTextsAndATutorialHasItsOwn) {
    tvtest::TempDir t;
    t.write("c/fs/COMMON/MUSIC.DEF", "MusicFiles {\r\nAddMusic(Camp,2,C.XMI,C.MID)\r\n}\r\n");
    t.write("c/fs/COMMON/LEVEL_05.DEF", "LevelInit {\r\nTerritory(0,M05_01,MAP,Camp)\r\n}\r\n"
                                        "Mission(M05_01) {\r\n}\r\n");
    // "none" is a text: no start text shown. The failure text is not named at all.
    t.write("c/fs/COMMON/M05_01.DEF", "MissionParameters {\r\nMissionStartText(none)\r\n"
                                      "MissionEndOKText(T05_01.OK)\r\n}\r\nMissionData {\r\n}\r\n");
    // The tutorial is listed in a file of its own and not in LEVEL_05.DEF, yet checking that level
    // covers it as well.
    t.write("c/fs/COMMON/TUTORIAL.DEF", "Mission(TUT05) {\r\n}\r\n");
    t.write("c/fs/COMMON/TUT05.DEF", "MissionParameters {\r\nMissionStartText(none)\r\n"
                                     "MissionEndOKText(none)\r\nMissionEndBadText(none)\r\n}\r\n"
                                     "MissionData {\r\n}\r\n");
    // T05_01.OK and TUT05.S are the two texts that exist. TUT05.OK is left out on purpose and must
    // be reported.
    t.write("c/fs/TEXTS/T05_01.OK", "Won\r\n");
    t.write("c/fs/TEXTS/TUT05.S", "Welcome\r\n");
    std::string err;
    EXPECT_EQ(tvkit("level check " + t.file("c") + " LEVEL_05.DEF", t, &err), 1);
    for (const char* s : {"M05_01.DEF: no MissionEndBadText", "TUT05.DEF: tutorial text TUT05.OK is missing"})
        EXPECT_NE(err.find(s), std::string::npos) << s << "\n" << err;
    // "none" counts as a named text, so neither file may be told that its start text is lacking.
    // "TUT05.DEF: no" would match a complaint about any of the tutorial's three names.
    for (const char* s :
         {"no MissionStartText", "no MissionEndOKText", "TUT05.S is missing", "TUT05.DEF: no"})
        EXPECT_EQ(err.find(s), std::string::npos) << s << "\n" << err;
}

// The bundled CD's data with some of COMMON.FS's entries replaced, for the map checks.
struct PatchedCd {
    tvtest::TempDir dir;
    // Takes entry names with their new contents. The whole DATA folder is copied first, so the
    // bundled CD itself stays as it was for the other tests.
    explicit PatchedCd(const std::map<std::string, std::string>& replaced) {
        std::filesystem::copy(tvtest::BUNDLED_CD + "/DATA", dir.file("DATA"),
                              std::filesystem::copy_options::recursive);
        std::map<std::string, std::string> entries = tvtest::fs_entries(dir.read("DATA/COMMON.FS"));
        // An entry of the same name is replaced and a new name is added. The archive is then built
        // again from the full set.
        for (const auto& [name, text] : replaced) entries[name] = text;
        dir.write("DATA/COMMON.FS", tvtest::build_fs(entries));
    }
};

// A bundled mission file with one line replaced.
std::string bundled_with(const std::string& file, const std::string& line, const std::string& by) {
    // Reads the file from the source tree and changes the first place where the line occurs. If it
    // does not occur, the text comes back unchanged.
    std::ifstream f(std::string(TV_SOURCE_DIR) + "/datakit/content/fs/COMMON/" + file, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t at = s.find(line);
    if (at != std::string::npos) s.replace(at, line.size(), by);
    return s;
}

TEST(LevelKit, MapCheckRefusesAFirstPassWinTooFewStartSquaresAndAStepThatCannotBeMet) {
    tvtest::TempDir t;
    // Some of the searched texts are only the beginning of a line. Their replacements end in a
    // semicolon, so what is left of the old line stands behind it.
    PatchedCd cd({
        // Its only objective met by the deployment: a start square is seen from the start.
        {"M02_01.DEF", bundled_with("M02_01.DEF", "AddMissionObjective(DestroyUnit,",
                                    "AddMissionObjective(SeePlace,2498,Look)\n    ;")},
        // Three start squares for a rank that takes up to twelve units.
        {"M02_03.DEF", bundled_with("M02_03.DEF", "    AddStartSquare(2651", "    ;")},
        // A step waiting for cell 0, which holds nothing to destroy, and one off the map.
        {"TUTOR01.DEF", bundled_with("TUTOR01.DEF", "WaitObjDest(567)", "WaitObjDest(0)") +
                            "TutCommand(8) {\n    SeeSquare(20000)\n}\n"},
    });
    std::string err;
    // The content folder given first is the unchanged one, and the altered missions exist only on
    // the patched CD. The complaints below therefore show that the map checks read their files
    // from --cd.
    EXPECT_EQ(tvkit(std::string("level check ") + TV_SOURCE_DIR + "/datakit/content LEVEL_02.DEF --gen " +
                        tvtest::BUNDLED_GEN + " --cd " + cd.dir.path(),
                    t, &err),
              1);
    // Step 5 is the bundled step with its cell changed to 0. Step 8 is the one appended after the
    // file's own steps.
    for (const char* s : {"mission M02_01: its objectives are met during the deployment",
                          "mission M02_03 on SIGNAL: 3 start squares for up to 12 units",
                          "TUTOR01.DEF step 5 WaitObjDest cell 0 lies outside the playable area",
                          "TUTOR01.DEF step 8 cell 20000 lies outside the playable area"})
        EXPECT_NE(err.find(s), std::string::npos) << s << "\n" << err;
    // A mission that was not altered must stay out of the messages, so the faults do not spread
    // from one mission to the next.
    EXPECT_EQ(err.find("mission M02_02"), std::string::npos) << "the others pass\n" << err;
    // The bundled level passes them all.
    EXPECT_EQ(tvkit(std::string("level check ") + TV_SOURCE_DIR + "/datakit/content LEVEL_02.DEF --gen " +
                        tvtest::BUNDLED_GEN + " --cd " + tvtest::BUNDLED_CD,
                    t, &err),
              0)
        << err;
}

// A file of the bundled sources with each (line, replacement) pair applied once.
std::string bundled_source(const std::string& path,
                           std::initializer_list<std::pair<std::string, std::string>> changes) {
    // Like bundled_with, but it takes several changes and a path anywhere below datakit.
    std::ifstream f(std::string(TV_SOURCE_DIR) + "/datakit/" + path, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    for (const auto& [line, by] : changes) {
        const size_t at = s.find(line);
        // A line that is no longer in the source fails the test here. Otherwise the fault would
        // not be planted, and the later checks would fail for no visible reason.
        EXPECT_NE(at, std::string::npos) << path << ": " << line;
        if (at != std::string::npos) s.replace(at, line.size(), by);
    }
    return s;
}

TEST(LevelKit, ARandomMissionThatWouldHaveNoEnemyIsRefused) {
    tvtest::TempDir t;
    // The bundled level, given random missions where no attack brings them, and
    // attacks without units.
    std::filesystem::copy(std::string(TV_SOURCE_DIR) + "/datakit/content", t.file("c"),
                          std::filesystem::copy_options::recursive);
    // Each change plants one fault. R0207 stands on territory 2, but a random mission's name is
    // made of the level and the territory, which gives R0202. The AttackFlags change makes the
    // smallest attack 0, below the allowed 1.
    t.write("c/fs/COMMON/LEVEL_02.DEF", bundled_source("content/fs/COMMON/LEVEL_02.DEF",
                                                       {{"Territory(2,M02_01,", "Territory(2,R0207,"},
                                                        {"AttackUnits(15,16,17,20)", "LevelMusic(Campaign)"},
                                                        {"AttackFlags(2,4,", "AttackFlags(0,4,"},
                                                        {"EndOKMission(M02_09)", "EndOKMission(R0205)"},
                                                        {"ChangeMission(8,M02_07)", "ChangeMission(8,R0208)"},
                                                        {"Army(18,21,16,16)", "Army(90,-1)"}}));
    // Millroad with the start squares of a small army and no group entry cell.
    t.write("MILLROAD.txt",
            bundled_source("content-src/maps/MILLROAD.txt", {{"start 17,80 18,80 17,76 17,78 18,78 ",
                                                              "start 17,80 18,80 17,76 17,78 18,78\n#"},
                                                             {"entry ", "# entry "}}));
    // The map must build without complaint, since its faults are for the level check to find. The
    // new line and # cut the start list to five squares, and the # before "entry" takes the entry
    // cells out.
    ASSERT_EQ(tvkit("map build " + t.file("MILLROAD.txt") + " " + t.file("MILLROAD.DTA") + " --catalogue " +
                        TV_SOURCE_DIR + "/datakit/content-src/terrain/TERRAIN1.txt",
                    t),
              0);
    // The map reaches the check through the CD's archive, while the changed level is read from the
    // content folder "c".
    PatchedCd cd({{"MILLROAD.DTA", t.read("MILLROAD.DTA")}});
    std::string err;
    EXPECT_EQ(tvkit("level check " + t.file("c") + " LEVEL_02.DEF --gen " + tvtest::BUNDLED_GEN + " --cd " +
                        cd.dir.path(),
                    t, &err),
              1);
    // Status 1 alone would not show which fault was found, so each planted one is looked for by
    // its own message.
    for (const char* s :
         {"Territory(2): the random mission R0207 is named R0202 on this level and territory",
          "Territory(2): the random mission R0207 of a territory not held at the start would have no enemy",
          "LevelInit: no AttackUnits", "LevelInit: AttackFlags sizes 0-4 are not within 1-50",
          "Mission(M02_04): gives the random mission R0205", "Event(3): gives the random mission R0208",
          "Event(4): an Army line without units", "the level attacks with unit type 90, which does not exist",
          // The defence of Millroad: too few squares for the army, no way in for the attacker.
          "mission R0203 on MILLROAD: 5 start squares for up to 12 units",
          "mission R0203 on MILLROAD: no group entry cell, so the attacker's army never enters",
          "mission R0207 on MILLROAD: no group entry cell"})
        EXPECT_NE(err.find(s), std::string::npos) << s << "\n" << err;
    // The home camp's random mission, on a Start territory, and Ashford's entry cells pass.
    for (const char* s : {"Territory(1)", "mission R0201", "mission R0202", "on ASHFORD", "finds no cell"})
        EXPECT_EQ(err.find(s), std::string::npos) << s << "\n" << err;
}

} // namespace

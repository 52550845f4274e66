// tvkit's level commands: the neighbour file and the name check of a level.
#include "tests/support/test_host.h"
#include "tests/support/game_binary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int tvkit(const std::string& args, const tvtest::TempDir& t, std::string* err = nullptr) {
    std::string errfile = t.file("stderr.txt");
    int rc = std::system((tvtest::TVKIT_BINARY + " " + args + " 2>" + errfile).c_str());
    if (err) *err = t.read("stderr.txt");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(LevelKit, NeighbourFileFromBothSides) {
    tvtest::TempDir t;
    t.write("n.txt", "# two borders\n0: 1 2\n1: 0\n2: 0\n");
    ASSERT_EQ(tvkit("level ssd " + t.file("n.txt") + " " + t.file("L.SSD"), t), 0);
    std::string ssd = t.read("L.SSD");
    ASSERT_EQ(ssd.size(), 128u);
    int32_t m[32];
    std::memcpy(m, ssd.data(), 128);
    EXPECT_EQ(m[0], 6);
    EXPECT_EQ(m[1], 1);
    EXPECT_EQ(m[2], 1);
    std::string err;
    t.write("bad.txt", "0: 1\n");
    EXPECT_EQ(tvkit("level ssd " + t.file("bad.txt") + " " + t.file("B.SSD"), t, &err), 1);
    EXPECT_NE(err.find("0-1"), std::string::npos) << err;
    EXPECT_FALSE(t.exists("B.SSD"));
}

TEST(LevelKit, CheckNamesWhatIsMissing) {
    tvtest::TempDir t;
    t.write("c/fs/COMMON/MUSIC.DEF", "MusicFiles {\r\nAddMusic(Camp,2,C.XMI,C.MID)\r\n}\r\n");
    t.write("c/fs/COMMON/LEVEL_05.DEF",
            "LevelInit {\r\nTerritory(0,M05_01,MAP,Camp)\r\nTerritory(1,M05_02,MAP,"
            "Loud)\r\n  PlayStartDeltaAnim(GONE)\r\n  StartSpeaker(HEADX,HEADX.DP2)\r\n}\r\n"
            "Mission(M05_01) {\r\nEndOKMission(M05_03)\r\nEndOKDeltaAnim(here)\r\n}\r\n"
            "Event(1) {\r\nEventText(EV05_01)\r\nPlayDeltaAnimation(GONE2)\r\n}\r\n");
    t.write("c/fs/COMMON/M05_01.DEF",
            "MissionParameters {\r\nMissionText(T05_01)\r\n}\r\nMissionData {\r\n"
            "PlayCANAnimation(GONE3)\r\n}\r\nEventData(4) {\r\nEventText(EV05_04)\r\n"
            "AddSpecialUnit(EnemyUnit,15,900)\r\n}\r\n");
    t.write("c/fs/TEXTS/T05_01", "Briefing\r\n");
    t.write("c/fs/MOVIE/HERE", "movie");
    t.write("gen/fs/SPEAKER/HEADX", "clip");
    std::string err;
    EXPECT_EQ(tvkit("level check " + t.file("c") + " LEVEL_05.DEF --gen " + t.file("gen"), t, &err), 1);
    for (const char* s :
         {"no Mission(M05_02) section", "music Loud", "no Mission(M05_03) section",
          "mission file M05_03.DEF is missing", "text EV05_01 is missing", "MOVIE entry GONE is missing",
          "MOVIE entry GONE2 is missing", "MOVIE entry GONE3 is missing",
          "SPEAKER entry HEADX.DP2 is missing", "EventData(4): text EV05_04 is missing",
          "AddSpecialUnit(EnemyUnit,15,900) is not kind"})
        EXPECT_NE(err.find(s), std::string::npos) << s << "\n" << err;
    for (const char* s : {"T05_01", "HERE", "entry HEADX is"})
        EXPECT_EQ(err.find(s), std::string::npos) << s << err;
    EXPECT_EQ(tvkit(std::string("level check ") + TV_SOURCE_DIR + "/datakit/content LEVEL_02.DEF --gen " +
                        tvtest::BUNDLED_GEN,
                    t, &err),
              0)
        << err;
}

TEST(LevelKit, EveryMissionNamesItsThreeTextsAndATutorialHasItsOwn) {
    tvtest::TempDir t;
    t.write("c/fs/COMMON/MUSIC.DEF", "MusicFiles {\r\nAddMusic(Camp,2,C.XMI,C.MID)\r\n}\r\n");
    t.write("c/fs/COMMON/LEVEL_05.DEF", "LevelInit {\r\nTerritory(0,M05_01,MAP,Camp)\r\n}\r\n"
                                        "Mission(M05_01) {\r\n}\r\n");
    // "none" is a text: no start text shown. The failure text is not named at all.
    t.write("c/fs/COMMON/M05_01.DEF", "MissionParameters {\r\nMissionStartText(none)\r\n"
                                      "MissionEndOKText(T05_01.OK)\r\n}\r\nMissionData {\r\n}\r\n");
    t.write("c/fs/COMMON/TUTORIAL.DEF", "Mission(TUT05) {\r\n}\r\n");
    t.write("c/fs/COMMON/TUT05.DEF", "MissionParameters {\r\nMissionStartText(none)\r\n"
                                     "MissionEndOKText(none)\r\nMissionEndBadText(none)\r\n}\r\n"
                                     "MissionData {\r\n}\r\n");
    t.write("c/fs/TEXTS/T05_01.OK", "Won\r\n");
    t.write("c/fs/TEXTS/TUT05.S", "Welcome\r\n");
    std::string err;
    EXPECT_EQ(tvkit("level check " + t.file("c") + " LEVEL_05.DEF", t, &err), 1);
    for (const char* s : {"M05_01.DEF: no MissionEndBadText", "TUT05.DEF: tutorial text TUT05.OK is missing"})
        EXPECT_NE(err.find(s), std::string::npos) << s << "\n" << err;
    for (const char* s :
         {"no MissionStartText", "no MissionEndOKText", "TUT05.S is missing", "TUT05.DEF: no"})
        EXPECT_EQ(err.find(s), std::string::npos) << s << "\n" << err;
}

} // namespace

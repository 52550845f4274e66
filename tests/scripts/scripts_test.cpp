/*
 * Checks the animation scripts, which play movies and speaker clips at the start and end of levels
 * and missions, and the reader of tutorial steps. The media hooks are replaced by functions that
 * write their calls as text into the shared list calls, so a test can compare order as well as
 * content. hook_all() also empties that list, so it runs after start() and right before the step
 * to be observed. movies() narrows the list where the sound handling does not matter.
 */
#include "gamedata/scripts/scripts.h"

#include "gamedata/config.h"
#include "tests/support/script_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tvtest::lines;
using tvtest::ScriptWorld;

namespace {

std::vector<std::string> calls;

void hook_all() {
    calls.clear();
    script_media.movie_play = [](const char* n) {
        calls.push_back(std::string("movie ") + n);
        return 0;
    };
    // The hook gets the speech first and the clip second; the entry turns them round to match the
    // order of the script line.
    script_media.clip_play_speaker = [](const char* speech, const char* clip) {
        calls.push_back(std::string("clip ") + clip + " " + speech);
    };
    script_media.music_end_menu_loop = [] { calls.push_back("end loop"); };
    script_media.music_stop = [] { calls.push_back("stop"); };
    script_media.music_start_menu_loop = [] { calls.push_back("start loop"); };
    script_media.music_set_menu_loop_volume = [](int32_t v) {
        calls.push_back("loop volume " + std::to_string(v));
    };
    script_media.sound_set_volume_override = [](int32_t v) {
        calls.push_back("override " + std::to_string(v));
    };
    script_media.sound_set_effects_volume = [](int32_t v) {
        calls.push_back("effects " + std::to_string(v));
    };
}

std::vector<std::string> movies() {
    std::vector<std::string> m;
    // rfind with position 0 tests only whether the text begins with the prefix.
    for (const std::string& c : calls)
        if (c.rfind("movie ", 0) == 0 || c.rfind("clip ", 0) == 0) m.push_back(c);
    return m;
}

TEST(AnimationScripts, MoviesWaitForTheirResearch) {
    struct Case {
        bool r5, r7;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {false, false, {"movie INTRO2"}},
        {true, false, {"movie INTRO2"}},
        {true, true, {"movie INTRO2", "movie INTRO2B"}},
    };
    for (const Case& c : cases) {
        ScriptWorld w;
        w.common["LEVEL_02.DEF"] =
            lines({"LevelInit {", "PlayStartDeltaAnim(INTRO2)", "PlayStartCANAnim(INTRO2B,5,7)", "}"});
        w.start();
        research_items[5].flags = c.r5;
        // The numbers after the movie's name are research items that all have to be done. The
        // lowest bit of flags is what counts: 2 leaves item 7 open, 3 completes it.
        research_items[7].flags = c.r7 ? 3 : 2;
        hook_all();
        level_play_start_script(2);
        EXPECT_EQ(movies(), c.want) << c.r5 << c.r7;
    }
}

TEST(AnimationScripts, LevelStartPlaysInOrderAndRestartsTheMusicOnce) {
    ScriptWorld w;
    w.common["LEVEL_02.DEF"] =
        lines({"LevelInit {", "PlayStartDeltaAnim(A1)", "StartSpeaker(HEAD1,HEAD1.DP2)",
               "PlayStartCANAnim(A2)", "PlayEndDeltaAnim(E1)", "EndSpeaker(HEAD9,HEAD9.DP2)", "}"});
    w.start();
    big_map_sound_volume = 90;
    big_map_music_volume = 70;
    hook_all();
    level_play_start_script(2);
    // Before each movie or clip the menu loop ends and the effects volume takes the big map's 90.
    // The music comes back once, after the last item, at loop volume 70. The PlayEnd and
    // EndSpeaker lines of the same section wait for level_play_end_script.
    const std::vector<std::string> before = {"end loop", "override -1", "effects 90"};
    std::vector<std::string> want;
    for (const char* m : {"movie A1", "clip HEAD1 HEAD1.DP2", "movie A2"}) {
        want.insert(want.end(), before.begin(), before.end());
        want.push_back(m);
    }
    for (const char* s : {"stop", "effects 127", "override 90", "loop volume 70", "start loop"})
        want.push_back(s);
    EXPECT_EQ(calls, want);

    hook_all();
    level_play_end_script(2);
    EXPECT_EQ(movies(), (std::vector<std::string>{"movie E1", "clip HEAD9 HEAD9.DP2"}));
    hook_all();
    level_play_end_script(3); // no level file: nothing plays, the music is left alone
    EXPECT_TRUE(calls.empty());
}

TEST(AnimationScripts, MissionMomentsAndTheSecondStart) {
    ScriptWorld w;
    w.common["LEVEL_02.DEF"] =
        lines({"LevelInit {", "}", "Mission(M02_01) {", "PlayStartMissionDeltaAnim(S1)",
               "PlayStartMissionCANAnim(S2)", "EndOKDeltaAnim(W1)", "EndOKCANAnim(W2)", "EndBadDeltaAnim(L1)",
               "EndBadCANAnim(L2)", "}"});
    w.start();
    hook_all();
    mission_play_start_script("M02_01", 2);
    mission_play_won_script("M02_01", 2);
    mission_play_lost_script("M02_01", 2);
    // The mission operations leave the sound to main.
    EXPECT_EQ(calls, (std::vector<std::string>{"movie S1", "movie S2", "movie W1", "movie W2", "movie L1",
                                               "movie L2"}));
    // With the mission's .MIS file in the work directory the mission has been started before, so
    // its start script stays silent.
    w.dir.write("SAVE/WORKDIR/M02_01.MIS", "x");
    hook_all();
    mission_play_start_script("M02_01", 2);
    EXPECT_TRUE(calls.empty());
}

// Step n is read from the section TutCommand(n); a number without a section, such as 9, gives
// TUTORIAL_NONE. In section 7 the later SeeSquare line decides the kind over EventText.
TEST(TutorialSteps, CommandsFromTheirSections) {
    ScriptWorld w;
    w.common["TUT01.DEF"] = lines({
        "TutCommand(1) {",
        "EventText(TUT01_1)",
        "}",
        "TutCommand(2) {",
        "WaitForInput(a)",
        "WaitForInput(rmb)",
        "WaitForInput(Enter)",
        "WaitForInput(LMB)",
        "}",
        "TutCommand(3) {",
        "UnitToSquare(2,415)",
        "}",
        "TutCommand(4) {",
        "WaitObjDest(1)",
        "}",
        "TutCommand(5) {",
        "LClickOnSquare(300)",
        "}",
        "TutCommand(6) {",
        "CenterOnSquare(301)",
        "}",
        "TutCommand(7) {",
        "EventText(X)",
        "SeeSquare(302)",
        "}",
        "TutCommand(8) {",
        "TutorialEnd",
        "}",
    });
    w.start();
    struct Case {
        int n, kind, square, unit;
    };
    // square holds a command's single number whatever it means, so WaitObjDest(1) puts 1 there.
    // UnitToSquare(2,415) names the unit first and the square second.
    const Case cases[] = {{1, TUTORIAL_EVENT_TEXT, 0, 0},
                          {3, TUTORIAL_UNIT_TO_SQUARE, 415, 2},
                          {4, TUTORIAL_WAIT_OBJ_DEST, 1, 0},
                          {5, TUTORIAL_LCLICK_ON_SQUARE, 300, 0},
                          {6, TUTORIAL_CENTER_ON_SQUARE, 301, 0},
                          {7, TUTORIAL_SEE_SQUARE, 302, 0},
                          {8, TUTORIAL_END, 0, 0},
                          {9, TUTORIAL_NONE, 0, 0}};
    for (const Case& c : cases) {
        TutorialCommand cmd;
        tutorial_read_command(&cmd, "TUT01.DEF", c.n);
        EXPECT_EQ(+cmd.kind, c.kind) << c.n;
        EXPECT_EQ(+cmd.square, c.square) << c.n;
        EXPECT_EQ(+cmd.unit, c.unit) << c.n;
    }
    TutorialCommand cmd;
    tutorial_read_command(&cmd, "TUT01.DEF", 1);
    EXPECT_STREQ(cmd.text, "TUT01_1");
    tutorial_read_command(&cmd, "TUT01.DEF", 2);
    EXPECT_EQ(+cmd.kind, TUTORIAL_WAIT_FOR_INPUT);
    // Four lines give three keys: Enter is not a known key and is dropped without leaving a gap.
    // rmb and LMB show that mouse names match in either case.
    ASSERT_EQ(+cmd.key_count, 3);
    EXPECT_EQ(+cmd.keys[0], 'a');
    EXPECT_EQ(+cmd.keys[1], TUTORIAL_KEY_RMB);
    EXPECT_EQ(+cmd.keys[2], TUTORIAL_KEY_LMB);
    // The battle reads letters upper-cased: a step written with 'a' is met by A.
    EXPECT_TRUE(tutorial_key_matches(cmd, 'A'));
    EXPECT_TRUE(tutorial_key_matches(cmd, 'a'));
    EXPECT_TRUE(tutorial_key_matches(cmd, TUTORIAL_KEY_RMB));
    EXPECT_FALSE(tutorial_key_matches(cmd, 'B'));
    // cmd still holds step 2, so reading from a missing file has to reset the kind.
    tutorial_read_command(&cmd, "TUT77.DEF", 1);
    EXPECT_EQ(+cmd.kind, TUTORIAL_NONE);
}

} // namespace

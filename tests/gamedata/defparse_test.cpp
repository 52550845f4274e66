/*
 * Pins down how definition text is taken apart. def_find_section returns a pointer into the
 * caller's text where a section's body starts, def_section_line then hands out one line per call
 * from there, and the keyword and argument functions work on such a single line. The walking
 * functions return the place to continue from and null at the end, so callers loop by feeding the
 * result back in. Many cases fix tolerant matching rules that are easy to tighten by accident.
 */
#include "gamedata/parser/defparse.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>

#include <string>
#include <vector>

namespace {

// A null arg looks for a header by name alone; otherwise the header's argument has to match too.
struct HeaderCase {
    const char* text;
    const char* name;
    const char* arg;
    bool found;
};

TEST(DefParse, HeaderMatching) {
    // The name's first three letters are compared with case, so "mission" fails, while arguments
    // match in either case, as r1 and R1 do. Blanks before an argument are skipped, but one after
    // it belongs to it: "( 3)" matches 3 and "(3 )" does not.
    const HeaderCase cases[] = {
        {"Item( 3) {\nName(a)\n}\n", "Item", "3", true},
        {"Item(3 ) {\nName(a)\n}\n", "Item", "3", false},
        {"MissionX(r1) {\nx\n}\n", "Mission", "R1", true},
        {"MissioZ(R1) {\nx\n}\n", "Mission", "r1", true},
        {"mission(R1) {\nx\n}\n", "Mission", "R1", false},
        {"Ite {\nx\n}\n", "Item", nullptr, true}, // only the first three letters count
        {"It{\nx\n}\n", "Item", nullptr, false},  // shorter than the name
        {"Itex {\nx\n}\n", "Item", nullptr, true},
        {"Item {\nx\n}\n", "Item", "0", false}, // no '(' never matches an argument
        {"Item(0)\nx\n", "Item", "0", false},   // no '{': not a header
        {"  \tSoundSettings {\nx\n}\n", "SoundSettings", nullptr, true},
        {"Item(0) {\r\n\r\nName(b)\r\n}", "Item", "0", true},
    };
    for (const HeaderCase& c : cases) {
        const char* body = def_find_section(c.name, c.arg, c.text);
        EXPECT_EQ(body != nullptr, c.found) << c.text;
    }
    const char* text = "Item(0) {\r\n\r\nName(b)\r\n}";
    // The body starts after the header's line end and any blank line that follows, here directly
    // at "Name(b)".
    EXPECT_STREQ(def_find_section("Item", "0", text), "Name(b)\r\n}");
}

struct IntCase {
    const char* line;
    int n;
    int32_t want;
};

TEST(DefParse, IntegerArguments) {
    // Blanks and tabs before the number are skipped and reading stops at the first character that
    // is not a digit, so "5x" gives 5. In "- 5" the blank parts the sign from its digits and the
    // result is 0.
    const IntCase cases[] = {
        {"X( -5)", 1, -5},
        {"X(- 5)", 1, 0},
        {"X(5x)", 1, 5},
        {"X()", 1, 0},
        {"X(-)", 1, 0},
        {"X(1,\t 22)", 2, 22},
        {"X(1,2)", 3, 0},
        {"X", 1, 0},
        {"X(1,2,3)", 3, 3},
        {"X(2147483647)", 1, 2147483647},
        {"X(-2147483648)", 1, INT32_MIN},
    };
    for (const IntCase& c : cases) {
        // 99 is wanted by no case, so a missing argument passes only if 0 is really stored.
        int32_t v = 99;
        def_int_arg(c.n, &v, c.line);
        EXPECT_EQ(v, c.want) << c.line << " arg " << c.n;
    }
    // The old contents must be replaced by an empty string when the argument does not exist.
    char s[16] = "junk";
    def_str_arg(2, s, sizeof s, "X()");
    EXPECT_STREQ(s, "");
}

TEST(DefParse, StringArgumentsAreRawAndBounded) {
    const char* line = "AddMusic(Song, 3, a.xmi,b.xmi)";
    // Blanks after a comma stay part of a string argument, unlike in def_int_arg, which reads " 3"
    // as 3 below. Arguments count from 1, and the fifth, which does not exist, comes back empty.
    const char* want[] = {"Song", " 3", " a.xmi", "b.xmi", ""};
    for (int n = 1; n <= 5; ++n) {
        char s[32];
        def_str_arg(n, s, sizeof s, line);
        EXPECT_STREQ(s, want[n - 1]) << n;
    }
    int32_t v;
    def_int_arg(2, &v, line);
    EXPECT_EQ(v, 3);
    // The array starts without a terminating zero, so the comparison holds only if def_str_arg
    // writes one: three letters and the zero fill the four bytes.
    char small[4] = {'x', 'x', 'x', 'x'};
    def_str_arg(1, small, sizeof small, "Name(Longname)");
    EXPECT_STREQ(small, "Lon");
}

TEST(DefParse, CountArgs) {
    // An opening parenthesis alone makes one argument, even an empty one, and commas add more. A
    // comma that ends the text adds none, so "A(1,2,3," counts 3.
    const std::pair<const char*, int> cases[] = {
        {"A(1, 2)", 2}, {"A(1)", 1}, {"A()", 1}, {"A", 0}, {"A(1,2,3,", 3}, {"A(,)", 2},
    };
    for (const auto& [line, want] : cases) EXPECT_EQ(def_count_args(line), want) << line;
}

TEST(DefParse, KeywordMaps) {
    // The first letter must have the right case and the rest may have either. The whole word has
    // to match, and -1 means no match. Each map numbers its keywords on its own.
    EXPECT_EQ(def_script_keyword("EventText(1)"), 18);
    EXPECT_EQ(def_script_keyword("EVENTTEXT(1)"), 18);
    EXPECT_EQ(def_script_keyword("eventText(1)"), -1);
    EXPECT_EQ(def_script_keyword("Event(1)"), -1); // a prefix only
    EXPECT_EQ(def_script_keyword("EventTextX(1)"), -1);
    EXPECT_EQ(def_script_keyword("SeeSquare(1,2)"), 66);
    EXPECT_EQ(def_script_keyword("AddMusic(a)"), 44);
    EXPECT_EQ(def_script_keyword("  DefineCommander (1)"), 36);
    EXPECT_EQ(def_config_keyword("TutorialsDone(5)"), 10);
    EXPECT_EQ(def_config_keyword("gammaCorrection(5)"), -1);
    EXPECT_EQ(def_table_keyword("ORconnections(4, 7)"), 7);
    EXPECT_EQ(def_table_keyword("ORCONNECTIONS(4, 7)"), 7);
    // Attack is the beginning of AttackPT, so this pair shows that neither is taken for the other.
    EXPECT_EQ(def_table_keyword("AttackPT(2)"), 11);
    EXPECT_EQ(def_table_keyword("Attack(2)"), 10);
    EXPECT_EQ(def_bonus_keyword("Move(1)"), 4);
    EXPECT_EQ(def_bonus_keyword("Sight(1)"), -1);
    EXPECT_EQ(def_bonus_keyword(""), -1);
}

TEST(DefParse, TheScriptKeywordMapHoldsAll66Codes) {
    struct Entry {
        int code;
        const char* keyword;
    };
    const Entry entries[] = {
        {1, "Start"},
        {2, "Territory"},
        {3, "End"},
        {4, "EndOKMission"},
        {5, "EndBadMission"},
        {6, "EndOKEvent"},
        {7, "EndBadEvent"},
        {8, "Time"},
        {9, "AbsTime"},
        {10, "MissionMap"},
        {11, "AddUnit"},
        {12, "Army"},
        {13, "AddMissionObjective"},
        {14, "EndOK"},
        {15, "EndBad"},
        {16, "AddSpecialEvent"},
        {17, "AddSpecialUnit"},
        {18, "EventText"},
        {19, "MissionText"},
        {20, "MissionStartText"},
        {21, "MissionEndOKText"},
        {22, "MissionEndBadText"},
        {23, "AttackUnits"},
        {24, "AttackSpecialUnits"},
        {25, "AttackFlags"},
        {26, "WaitForTerritories"},
        {27, "ChangeMission"},
        {28, "AddUnitToPlayer"},
        {29, "AddStartSquare"},
        {30, "FrequencyOfRandomAttacks"},
        {31, "AddCommanderToPlayer"},
        {32, "LevelMusic"},
        {33, "MissionMusic"},
        {34, "SetResearchFlag"},
        {35, "RunEvents"},
        {36, "DefineCommander"},
        {37, "AddEscapeSquare"},
        {38, "AddTargetSquare"},
        {39, "NightMission"},
        {40, "DefineStrategicPoints"},
        {41, "SetSpecialTerritory"},
        {42, "WaitForResearch"},
        {43, "SetPlayersTerritory"},
        {44, "AddMusic"},
        {45, "PlayDeltaAnimation"},
        {46, "PlayCANAnimation"},
        {47, "PlayStartDeltaAnim"},
        {48, "PlayEndDeltaAnim"},
        {49, "PlayStartCANAnim"},
        {50, "PlayEndCANAnim"},
        {51, "EndOKDeltaAnim"},
        {52, "EndBadDeltaAnim"},
        {53, "EndOKCANAnim"},
        {54, "EndBadCANAnim"},
        {55, "StartSpeaker"},
        {56, "EndSpeaker"},
        {57, "PlayStartMissionDeltaAnim"},
        {58, "PlayStartMissionCANAnim"},
        {59, "TutorialFile"},
        {60, "TutorialEnd"},
        {61, "WaitForInput"},
        {62, "UnitToSquare"},
        {63, "WaitObjDest"},
        {64, "LClickOnSquare"},
        {65, "CenterOnSquare"},
        {66, "SeeSquare"},
    };
    // Keeps the table complete: dropping or adding a row stops the build.
    static_assert(std::size(entries) == 66);
    for (const Entry& e : entries) {
        std::string line = std::string(e.keyword) + "(1)";
        EXPECT_EQ(def_script_keyword(line.c_str()), e.code) << e.keyword;
        std::string upper = line;
        // The cast matters because toupper is undefined for negative values other than EOF, which
        // a plain char can hold.
        for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(def_script_keyword(upper.c_str()), e.code) << upper;
        // Every keyword starts with a capital, so lowering that one letter must make each of them
        // unknown.
        std::string lower_first = line;
        lower_first[0] = char(std::tolower(static_cast<unsigned char>(lower_first[0])));
        EXPECT_EQ(def_script_keyword(lower_first.c_str()), -1) << lower_first;
    }
}

// Collects the lines of section S. A missing section gives an empty result, because
// def_section_line answers a null position with null.
std::vector<std::string> body_lines(const char* text, int skip_blanks) {
    std::vector<std::string> out;
    const char* p = def_find_section("S", nullptr, text);
    char line[DEF_LINE_SIZE];
    while ((p = def_section_line(p, line, sizeof line, skip_blanks))) out.push_back(line);
    return out;
}

TEST(DefParse, SectionEnds) {
    // A section ends at a line whose first character after blanks is '}'. In "x }" the brace comes
    // later, so that line is data. With skip_blanks set, indentation and empty lines are dropped;
    // without it both are kept.
    const char* text = "S {\r\n  a(1)\r\n\r\n  x }\r\n   }\r\nb(2)\r\n";
    EXPECT_EQ(body_lines(text, 1), (std::vector<std::string>{"a(1)", "x }"}));
    EXPECT_EQ(body_lines(text, 0), (std::vector<std::string>{"  a(1)", "", "  x }"}));
    EXPECT_EQ(body_lines("S {\na\nb", 1), (std::vector<std::string>{"a", "b"})); // ends with the text
    EXPECT_EQ(def_section_line(nullptr, nullptr, 0, 1), nullptr);
}

TEST(DefParse, NextSectionVisitsEveryHeader) {
    const char* text = "Event(3) {\na\n}\nOther {\n}\nEvent(x) {\nb\n}\nEvent {\n}\n";
    std::vector<std::pair<std::string, int>> seen;
    const char* p = text;
    // def_next_section is given no size for this buffer, so it has to be DEF_ARG_SIZE long.
    char arg[DEF_ARG_SIZE];
    int32_t number;
    while ((p = def_next_section("Event", p, arg, &number))) seen.push_back({arg, number});
    // Other is passed over, while the Event without an argument still counts as the third. An
    // argument that is not a number, such as x, gives 0.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::pair<std::string, int>{"3", 3}));
    EXPECT_EQ(seen[1], (std::pair<std::string, int>{"x", 0}));
}

std::vector<std::string> line_values(const char* text) {
    std::vector<std::string> out;
    char line[64];
    for (const char* p = text; (p = def_next_line(line, sizeof line, p));) out.push_back(line);
    return out;
}

TEST(DefParse, LineFiles) {
    EXPECT_EQ(line_values("a\r\n\r\n;c\r\n  b\r\n"), (std::vector<std::string>{"a", "b"}));
    // A run of line ends after a line counts as one, and a lone CR is enough to end a line. A line
    // end at the very start has no line before it, so it yields an empty value.
    EXPECT_EQ(line_values("\na\rb\n\n"), (std::vector<std::string>{"", "a", "b"}));
    // The blanks break the run of line ends, so a line made only of blanks does yield an empty
    // value.
    EXPECT_EQ(line_values("x\n   \ny"), (std::vector<std::string>{"x", "", "y"}));
    EXPECT_EQ(line_values("  ;only\n;comments"), std::vector<std::string>{});
    EXPECT_EQ(line_values(""), std::vector<std::string>{});
}

TEST(DefParse, LongLinesStayInsideTheirBuffers) {
    std::string longline(300, 'k');
    std::string text = "S {\n" + longline + "(" + longline + ")\n}\n";
    const char* p = def_find_section("S", nullptr, text.c_str());
    ASSERT_NE(p, nullptr);
    char line[DEF_LINE_SIZE];
    p = def_section_line(p, line, sizeof line, 1);
    // The line is cut to fit, with one byte kept for the terminating zero, and the cut line must
    // still be fit to pass to a keyword lookup.
    EXPECT_EQ(std::string(line).size(), DEF_LINE_SIZE - 1u);
    EXPECT_EQ(def_table_keyword(line), -1);
}

} // namespace

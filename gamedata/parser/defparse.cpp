/*
 * Reads definition texts by moving a char pointer through them and copying pieces into fixed-size
 * buffers. A caller finds a section with def_find_section or def_next_section, then passes the
 * returned position to def_section_line until it gives null; line files are read with
 * def_next_line alone. The copied line then goes to a keyword lookup, which turns its first word
 * into a code, and to the argument readers, which pick values out of its parentheses. Text that
 * doesn't fit a buffer is cut, but the position still moves past the whole source line.
 */
#include "gamedata/parser/defparse.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
bool is_break(char c) {
    return c == '\r' || c == '\n';
}
bool at_line_end(char c) {
    return c == 0 || is_break(c);
}

// Needs no length, because the terminating NUL is not a blank and stops the loop; skip_breaks
// stops the same way.
const char* skip_blanks(const char* p) {
    while (is_blank(*p)) ++p;
    return p;
}
// Swallows a whole run of '\r' and '\n', so both line-ending styles work and empty lines vanish
// along with the break.
const char* skip_breaks(const char* p) {
    while (is_break(*p)) ++p;
    return p;
}
const char* line_end(const char* p) {
    while (!at_line_end(*p)) ++p;
    return p;
}

// Copies the line at p (at most DEF_LINE_SIZE - 1 characters) into buf.
void copy_line(char* buf, const char* p) {
    size_t n = 0;
    while (!at_line_end(p[n]) && n < DEF_LINE_SIZE - 1) ++n;
    std::memcpy(buf, p, n);
    buf[n] = 0;
}

// Header test on a copied line: name over its first (length - 1) characters.
bool header_matches(const char* line, const char* name) {
    // The brace must stand on the header's own line and within the copied 79 characters. Ordinary
    // body lines, having no brace, are rejected here.
    if (!std::strchr(line, '{')) return false;
    const char* start = skip_blanks(line);
    size_t len = std::strlen(name);
    // The zero test also protects the len - 1 below, which would wrap around for an empty name.
    if (len == 0 || std::strlen(start) < len) return false;
    return std::strncmp(start, name, len - 1) == 0;
}

// The header's argument: from after '(' (blanks skipped) to ')' or line end.
bool header_argument(const char* line, char* out) {
    const char* open = std::strchr(line, '(');
    if (!open) return false;
    // Only leading blanks go: "( 5 )" gives "5 " with its trailing blank, which matters when the
    // argument is compared as text.
    const char* p = skip_blanks(open + 1);
    size_t n = 0;
    while (p[n] && p[n] != ')' && n < DEF_ARG_SIZE - 1) ++n;
    std::memcpy(out, p, n);
    out[n] = 0;
    return true;
}

// Start of argument n (from 1) of a line, or null when the line ends first.
const char* arg_start(int n, const char* line) {
    const char* p = std::strchr(line, '(');
    if (!p || n < 1) return nullptr;
    p = p + 1;
    // Each pass steps over one argument and its delimiter. For "AddUnit(3,7)" and n = 2, p starts
    // at '3', stops at the comma and moves on to "7)". The result points into the line and isn't
    // terminated at the argument's end, so callers must stop at the delimiter themselves.
    for (int i = 1; i < n; ++i) {
        while (!at_line_end(*p) && *p != ',' && *p != ')') ++p;
        if (at_line_end(*p)) return nullptr;
        ++p;
    }
    return p;
}

// Takes letters, digits and underscores, so the word ends at '(' or a blank. The cast to unsigned
// char is needed because isalnum is undefined for negative char values.
void keyword_of(const char* line, char* out) {
    const char* p = skip_blanks(line);
    size_t n = 0;
    while ((std::isalnum(static_cast<unsigned char>(p[n])) || p[n] == '_') && n < DEF_KEYWORD_SIZE - 1) ++n;
    std::memcpy(out, p, n);
    out[n] = 0;
}

struct KeywordEntry {
    const char* word;
    int code;
};

// The first letter must match in case while the rest may differ: "ADDUNIT" finds AddUnit, but
// "addUnit" gives -1. Whole words are compared, so AttackPT is not taken for Attack. N comes from
// the array itself, so a table can grow without a separate count.
template <size_t N> int map_keyword(const char* line, const KeywordEntry (&map)[N]) {
    char word[DEF_KEYWORD_SIZE];
    keyword_of(line, word);
    if (!word[0]) return -1;
    for (const KeywordEntry& e : map)
        if (word[0] == e.word[0] && strcasecmp(word, e.word) == 0) return e.code;
    return -1;
}

// Codes are what callers see, and ScriptKeyword in the header repeats 36 and 44 from here, so
// renumbering a row means changing both.
const KeywordEntry SCRIPT_KEYWORDS[] = {
    {"Start", 1},
    {"Territory", 2},
    {"End", 3},
    {"EndOKMission", 4},
    {"EndBadMission", 5},
    {"EndOKEvent", 6},
    {"EndBadEvent", 7},
    {"Time", 8},
    {"AbsTime", 9},
    {"MissionMap", 10},
    {"AddUnit", 11},
    {"Army", 12},
    {"AddMissionObjective", 13},
    {"EndOK", 14},
    {"EndBad", 15},
    {"AddSpecialEvent", 16},
    {"AddSpecialUnit", 17},
    {"EventText", 18},
    {"MissionText", 19},
    {"MissionStartText", 20},
    {"MissionEndOKText", 21},
    {"MissionEndBadText", 22},
    {"AttackUnits", 23},
    {"AttackSpecialUnits", 24},
    {"AttackFlags", 25},
    {"WaitForTerritories", 26},
    {"ChangeMission", 27},
    {"AddUnitToPlayer", 28},
    {"AddStartSquare", 29},
    {"FrequencyOfRandomAttacks", 30},
    {"AddCommanderToPlayer", 31},
    {"LevelMusic", 32},
    {"MissionMusic", 33},
    {"SetResearchFlag", 34},
    {"RunEvents", 35},
    {"DefineCommander", 36},
    {"AddEscapeSquare", 37},
    {"AddTargetSquare", 38},
    {"NightMission", 39},
    {"DefineStrategicPoints", 40},
    {"SetSpecialTerritory", 41},
    {"WaitForResearch", 42},
    {"SetPlayersTerritory", 43},
    {"AddMusic", 44},
    {"PlayDeltaAnimation", 45},
    {"PlayCANAnimation", 46},
    {"PlayStartDeltaAnim", 47},
    {"PlayEndDeltaAnim", 48},
    {"PlayStartCANAnim", 49},
    {"PlayEndCANAnim", 50},
    {"EndOKDeltaAnim", 51},
    {"EndBadDeltaAnim", 52},
    {"EndOKCANAnim", 53},
    {"EndBadCANAnim", 54},
    {"StartSpeaker", 55},
    {"EndSpeaker", 56},
    {"PlayStartMissionDeltaAnim", 57},
    {"PlayStartMissionCANAnim", 58},
    {"TutorialFile", 59},
    {"TutorialEnd", 60},
    {"WaitForInput", 61},
    {"UnitToSquare", 62},
    {"WaitObjDest", 63},
    {"LClickOnSquare", 64},
    {"CenterOnSquare", 65},
    {"SeeSquare", 66},
};
// Checks the number of rows only; a duplicated or skipped code would still compile.
static_assert(sizeof(SCRIPT_KEYWORDS) / sizeof(SCRIPT_KEYWORDS[0]) == 66);

const KeywordEntry CONFIG_KEYWORDS[] = {
    {"WarMapMusicVolume", 1},        {"WarMapSoundVolume", 2}, {"BigMapMusicVolume", 3},
    {"BigMapSoundVolume", 4},        {"WarMapResolution", 5},  {"SetMovementTypeAlliance", 6},
    {"SetMovementTypeOtherSide", 7}, {"GammaCorrection", 8},   {"QuickHelp", 9},
    {"TutorialsDone", 10},
};

const KeywordEntry TABLE_KEYWORDS[] = {
    {"Name", 1},          {"File", 2},          {"Flags", 3},         {"Time", 4},   {"Group", 5},
    {"Data", 6},          {"ORconnections", 7}, {"Level", 8},         {"Range", 9},  {"Attack", 10},
    {"AttackPT", 11},     {"Defence", 12},      {"Move", 13},         {"Sight", 14}, {"SuitableTypes", 15},
    {"UnitsToGroup", 16}, {"UpgradeTime", 17},  {"UpgradePrice", 18},
};

// Codes have meaning only within their own table: Attack is 1 here but 10 in TABLE_KEYWORDS.
const KeywordEntry BONUS_KEYWORDS[] = {{"Attack", 1}, {"AttackPT", 2}, {"Defence", 3}, {"Move", 4}};

} // namespace

// Stops at a comma or ')', which lets def_int_arg hand it a pointer into the middle of a line.
int32_t def_parse_int(const char* text) {
    const char* p = skip_blanks(text);
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    uint32_t value = 0; // unsigned, so an over-long number wraps instead of overflowing
    while (*p >= '0' && *p <= '9') value = value * 10u + static_cast<uint32_t>(*p++ - '0');
    // Negation is done in unsigned arithmetic: "-12" builds 12, becomes 4294967284, and converts
    // back to -12.
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

void def_copy_text(char* dst, size_t size, const char* src) {
    // Without room for even the NUL nothing is written, and size - 1 below would wrap.
    if (size == 0) return;
    size_t n = 0;
    while (src[n] && n < size - 1) ++n;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

const char* def_find_section(const char* name, const char* arg, const char* text) {
    const char* p = text;
    char line[DEF_LINE_SIZE];
    char header_arg[DEF_ARG_SIZE];
    while (*p) {
        copy_line(line, p);
        // Moving on before the tests means a rejected line is already behind p, and an accepted
        // header leaves p on its first non-empty body line.
        p = skip_breaks(line_end(p));
        if (!header_matches(line, name)) continue;
        if (arg) {
            // With an argument requested, a header that has no '(' can't match and the search goes
            // on.
            if (!header_argument(line, header_arg)) continue;
            if (strcasecmp(header_arg, arg) != 0) continue;
        }
        return p;
    }
    return nullptr;
}

// Pass the returned position back in to walk through all sections of one name; body lines in
// between are passed over as non-headers.
const char* def_next_section(const char* name, const char* pos, char* arg_out, int32_t* arg_number_out) {
    if (!pos) return nullptr;
    const char* p = pos;
    char line[DEF_LINE_SIZE];
    char header_arg[DEF_ARG_SIZE];
    while (*p) {
        copy_line(line, p);
        p = skip_breaks(line_end(p));
        if (!header_matches(line, name)) continue;
        // A header without '(' still counts as found but leaves both outputs untouched, so set
        // them beforehand if that case matters.
        if (header_argument(line, header_arg)) {
            if (arg_out) std::memcpy(arg_out, header_arg, DEF_ARG_SIZE);
            if (arg_number_out) *arg_number_out = def_parse_int(header_arg);
        }
        return p;
    }
    return nullptr;
}

const char* def_section_line(const char* pos, char* line_out, size_t line_size, int skip_blanks_flag) {
    if (!pos) return nullptr;
    const char* first = skip_blanks(pos);
    // A line whose first non-blank character is '}' closes the section. The test comes before any
    // copying, so line_out keeps its earlier content when null is returned.
    if (*first == 0 || *first == '}') return nullptr;
    const char* start = skip_blanks_flag ? first : pos;
    const char* end = line_end(start);
    size_t n = static_cast<size_t>(end - start);
    if (line_size > 0) {
        if (n > line_size - 1) n = line_size - 1;
        std::memcpy(line_out, start, n);
        line_out[n] = 0;
    }
    if (skip_blanks_flag) return skip_breaks(end);
    // Consumes a single line break, "\r\n" counting as one, so empty lines inside the section come
    // back as empty strings in this mode.
    if (*end == '\r') ++end;
    if (*end == '\n') ++end;
    return end;
}

const char* def_next_line(char* line_out, size_t line_size, const char* pos) {
    if (!pos) return nullptr;
    const char* p = pos;
    // Loops only over lines starting with ';', which are skipped as comments. A ';' later in a
    // line is kept as part of the value.
    for (;;) {
        if (*p == 0) return nullptr;
        p = skip_blanks(p);
        if (*p != ';') break;
        p = skip_breaks(line_end(p));
    }
    const char* end = line_end(p);
    size_t n = static_cast<size_t>(end - p);
    if (line_size > 0) {
        if (n > line_size - 1) n = line_size - 1;
        std::memcpy(line_out, p, n);
        line_out[n] = 0;
    }
    // May return a position at the terminating NUL; it isn't null, and the next call is what
    // reports the end.
    return skip_breaks(end);
}

int def_count_args(const char* line) {
    const char* p = std::strchr(line, '(');
    if (!p) return 0;
    int count = 0;
    // Counts delimiters rather than values: "(3,7)" has one comma and one ')' and gives 2, while
    // "()" gives 1.
    for (++p; !at_line_end(*p); ++p)
        if (*p == ',' || *p == ')') ++count;
    return count;
}

// A missing argument stores 0, the same as a written 0; def_count_args can help tell them apart.
void def_int_arg(int n, int32_t* value_out, const char* line) {
    const char* p = arg_start(n, line);
    *value_out = p ? def_parse_int(p) : 0;
}

void def_str_arg(int n, char* out, size_t out_size, const char* line) {
    if (out_size == 0) return;
    // Cleared first, so a missing argument leaves an empty string instead of old content.
    out[0] = 0;
    const char* p = arg_start(n, line);
    if (!p) return;
    size_t len = 0;
    while (!at_line_end(p[len]) && p[len] != ',' && p[len] != ')') ++len;
    // The length is measured to the delimiter first and then cut to leave room for the NUL. Blanks
    // around the argument are kept.
    if (len > out_size - 1) len = out_size - 1;
    std::memcpy(out, p, len);
    out[len] = 0;
}

int def_script_keyword(const char* line) {
    return map_keyword(line, SCRIPT_KEYWORDS);
}
int def_config_keyword(const char* line) {
    return map_keyword(line, CONFIG_KEYWORDS);
}
int def_table_keyword(const char* line) {
    return map_keyword(line, TABLE_KEYWORDS);
}
int def_bonus_keyword(const char* line) {
    return map_keyword(line, BONUS_KEYWORDS);
}

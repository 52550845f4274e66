/*
 * Writes two plain text reports from the mission scripts and texts in the archives. collect
 * gathers the matching entry names into a shared table, then a Writer opens the report file and
 * the names are worked through in table order. For missions.txt, dump_one loads a script into
 * script_file_text, tallies its units by type and adds objectives, terrain and texts. For
 * missions.len, the description is laid out to a pixel width and its lines are counted. The name
 * table and the text buffers are overwritten as the work goes on, so the reports have to run one
 * after the other.
 */
#include "gamedata/scripts/dumps.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "gamedata/parser/defparse.h"
#include "gamedata/scripts/level.h"
#include "gamedata/scripts/mission.h"
#include "gamedata/scripts/script_keywords.h"
#include "gamedata/unit_type.h"
#include "host/dos.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/log.h"

namespace {

enum {
    DUMP_NAMES_MAX = 2600, // every entry of an archive
    DUMP_OBJECTIVES_TEXT = 4096,
    DUMP_TEXT_CAPACITY = 32768,
    DESCRIPTION_WIDTH = 354,
    DESCRIPTION_LINES_MAX = 9,
};

// Filled by collect and read by the report that called it; the next collect starts again at entry
// 0. The 13 bytes hold an 8.3 file name with its zero byte: 8 + 1 + 3 + 1.
char names[DUMP_NAMES_MAX][13];
int name_count;
char text_buffer[DUMP_TEXT_CAPACITY];

// The entries of an archive with the prefix that pass keep (the whole walk runs
// before anything else is loaded, which would end it).
template <typename Keep> void collect(const char* archive, const char* prefix, Keep keep) {
    name_count = 0;
    int32_t it = archive_find_prefix(archive, prefix);
    char name[13];
    // The room in the table is tested before the archive call, so a full table ends the walk
    // without another read. name_count grows just for the names that keep accepts, which leaves no
    // gaps.
    while (it >= 0 && name_count < DUMP_NAMES_MAX &&
           archive_next_with_prefix(prefix, scratch_buffer, SCRATCH_BUFFER_SIZE, &it, name) >= 0)
        if (keep(name)) std::strcpy(names[name_count++], name);
}

// An open report file with a sticky result: after the first failed or short write ok stays false
// and put does nothing more. The callers can therefore write without checks and ask close_report
// once at the end.
struct Writer {
    int handle;
    bool ok;
    void put(const char* s) {
        uint32_t n = static_cast<uint32_t>(std::strlen(s));
        if (ok && n && dos_write(handle, s, n) != static_cast<int>(n)) ok = false;
    }
    void putf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char line[512];
        va_list ap;
        va_start(ap, format);
        std::vsnprintf(line, sizeof line, format, ap);
        va_end(ap);
        put(line);
    }
};

bool open_report(Writer& w, const char* name) {
    w.handle = dos_open(name, DOS_OPEN_WRITE);
    w.ok = w.handle >= 0;
    if (!w.ok) log_errorf("Cannot create %s", name);
    return w.ok;
}

bool close_report(Writer& w) {
    // The file is closed even when a write has failed, so the handle is not left open. A failing
    // close also counts as a report not written whole.
    if (w.handle >= 0 && dos_close(w.handle) != 0) w.ok = false;
    return w.ok;
}

// Adds one to the type named by argument 2, which is where the type stands on the plain unit lines
// and on the special unit lines. A type outside the table is passed over, as it would index past
// counts.
void count_type(int32_t* counts, const char* line) {
    int32_t type;
    def_int_arg(2, &type, line);
    if (type >= 0 && type < UNIT_TYPE_COUNT) ++counts[type];
}

void put_list(Writer& w, const char* heading, const int32_t* counts) {
    // A list with no units writes nothing at all, not even its heading.
    bool any = false;
    for (int t = 0; t < UNIT_TYPE_COUNT; ++t) any = any || counts[t] > 0;
    if (!any) return;
    w.put(heading);
    int on_line = 0;
    for (int t = 0; t < UNIT_TYPE_COUNT; ++t) {
        if (!counts[t]) continue;
        w.putf(on_line == 0 ? "\t%dx %s" : ", %dx %s", counts[t], unit_types[t].name);
        // Four types go on a line. Six types give a line of four and a line of two, which the last
        // put ends; eight types fill two lines and leave on_line at 0, so no blank line follows.
        if (++on_line == 4) {
            w.put("\r\n");
            on_line = 0;
        }
    }
    if (on_line) w.put("\r\n");
}

const char* terrain_text(const char* map) {
    char file[24];
    std::snprintf(file, sizeof file, "%s.DTA", map);
    if (archive_stream_open("COMMON", file) < 0) return "";
    uint8_t head[26] = {};
    int32_t n = archive_stream_read(head, sizeof head);
    archive_stream_close();
    // The letter is the 14th byte of the file, so a shorter read cannot tell the terrain and gives
    // the same empty text as a missing map or an unknown letter.
    if (n < 14) return "";
    switch (head[13]) { // the first letter of the map's graphics set
    case 'D': return "Devastated environment - almost black, some sand and green parts\r\n";
    case 'P': return "Sandy environment - sands, plains, tropic trees\r\n";
    case 'T': return "Green environment - grass, trees, rivers\r\n";
    default: return "";
    }
}

void put_text(Writer& w, const char* heading, const char* name) {
    // A mission need not have each of its texts: when the load fails, the heading is left out as
    // well.
    if (archive_load_text(name, text_buffer, sizeof text_buffer, -1) < 0) return;
    w.put(heading);
    w.putf("%s\r\n", text_buffer);
}

void dump_one(Writer& w, const char* file) {
    char mission[13];
    def_copy_text(mission, sizeof mission, file);
    if (char* dot = std::strchr(mission, '.')) *dot = 0;
    // The two digits after the first letter are the level, so M07_X.DEF gives 0 * 10 + 7 = 7.
    // is_mission_file has already made sure that both are digits.
    int level = (file[1] - '0') * 10 + (file[2] - '0');
    w.putf("--->   Level: %d, Mission: %s\r\n", level, mission);
    // Static arrays keep their counts between calls, so they are cleared here for each mission;
    // otherwise the units of earlier missions would be added in.
    static int32_t enemy[UNIT_TYPE_COUNT], special[UNIT_TYPE_COUNT], voluntary[UNIT_TYPE_COUNT],
        army[UNIT_TYPE_COUNT];
    std::memset(enemy, 0, sizeof enemy);
    std::memset(special, 0, sizeof special);
    std::memset(voluntary, 0, sizeof voluntary);
    std::memset(army, 0, sizeof army);
    static char objectives[DUMP_OBJECTIVES_TEXT];
    objectives[0] = 0;
    char map[DEF_LINE_SIZE] = "";
    if (archive_load_def(file, script_file_text, SCRIPT_FILE_CAPACITY) >= 0) {
        const char* p = def_find_section("MissionData", nullptr, script_file_text);
        char line[DEF_LINE_SIZE];
        while ((p = def_section_line(p, line, sizeof line, 1))) {
            switch (def_script_keyword(line)) {
            case SCRIPT_ADD_UNIT: count_type(enemy, line); break;
            case SCRIPT_ADD_MISSION_OBJECTIVE: {
                char kind[DEF_LINE_SIZE], text[DEF_LINE_SIZE];
                def_str_arg(1, kind, sizeof kind, line);
                // The text of a DestroyAllUnits objective is argument 2; the other kinds carry one
                // more argument before it, so theirs is argument 3.
                def_str_arg(strcasecmp(kind, "DestroyAllUnits") == 0 ? 2 : 3, text, sizeof text, line);
                // The 3 covers the line end and the zero byte. An objective that does not fit is
                // left out whole, and a shorter one after it may still go in.
                if (std::strlen(objectives) + std::strlen(text) + 3 < sizeof objectives) {
                    std::strcat(objectives, text);
                    std::strcat(objectives, "\r\n");
                }
                break;
            }
            case SCRIPT_MISSION_MAP: def_str_arg(1, map, sizeof map, line); break;
            default: break;
            }
        }
        p = script_file_text;
        while ((p = def_next_section("EventData", p, nullptr, nullptr))) {
            // q walks the lines of this section while p stays at its place, from which the outer
            // loop looks for the next EventData section.
            const char* q = p;
            while ((q = def_section_line(q, line, sizeof line, 1))) {
                if (def_script_keyword(line) != SCRIPT_ADD_SPECIAL_UNIT) continue;
                char kind[DEF_LINE_SIZE];
                def_str_arg(1, kind, sizeof kind, line);
                // Three kinds share the list of mission units. EnemyUnit adds to the same counts
                // as the units placed in MissionData, so the enemy list is the sum of both.
                if (!strcasecmp(kind, "SpecUnit1") || !strcasecmp(kind, "SpecUnit2") ||
                    !strcasecmp(kind, "MissionUnit"))
                    count_type(special, line);
                else if (!strcasecmp(kind, "EnemyUnit"))
                    count_type(enemy, line);
                else if (!strcasecmp(kind, "ArmyUnit"))
                    count_type(army, line);
                else if (!strcasecmp(kind, "VoluntUnit"))
                    count_type(voluntary, line);
            }
        }
    }
    put_list(w, "Enemy units in the mission:\r\n", enemy);
    put_list(w, "Mission units for player:\r\n", special);
    put_list(w, "Voluntary units for player:\r\n", voluntary);
    put_list(w, "Army units for player:\r\n", army);
    w.put("\r\nMission objectives:\r\n");
    w.put(objectives);
    w.put("\r\nEnvironment:\r\n");
    w.putf("\t%s\r\n", map[0] ? terrain_text(map) : "");
    char briefing[13], name[20];
    def_copy_text(briefing, sizeof briefing, mission);
    // The texts of a mission have its name with T for M: M07_X has its briefing in T07_X and the
    // others in T07_X.S, T07_X.OK and T07_X.BAD.
    briefing[0] = 'T';
    put_text(w, "\r\n---- Briefing ----------------------------------\r\n", briefing);
    std::snprintf(name, sizeof name, "%s.S", briefing);
    put_text(w, "\r\n---- Mission start -----------------------------\r\n", name);
    std::snprintf(name, sizeof name, "%s.OK", briefing);
    put_text(w, "\r\n---- Mission end - OK --------------------------\r\n", name);
    std::snprintf(name, sizeof name, "%s.BAD", briefing);
    put_text(w, "\r\n---- Mission end - BAD -------------------------\r\n", name);
    w.put("\r\n\r\n");
}

// Accepts names such as M07_X.DEF, with the extension in either case. The length test comes first
// because the later tests read name[3] and the last four characters.
bool is_mission_file(const char* name) {
    size_t n = std::strlen(name);
    return n > 4 && name[3] == '_' && name[1] >= '0' && name[1] <= '9' && name[2] >= '0' && name[2] <= '9' &&
           strcasecmp(name + n - 4, ".DEF") == 0;
}

} // namespace

int dump_mission_list() {
    collect("COMMON", "M", is_mission_file);
    Writer w;
    if (!open_report(w, "missions.txt")) return -1;
    for (int i = 0; i < name_count; ++i) dump_one(w, names[i]);
    if (close_report(w)) return 0;
    log_errorf("missions.txt not written whole");
    return -1;
}

int dump_mission_text_lengths() {
    // Names with a dot are the start and end texts of a mission, so this keeps just the briefings.
    collect("TEXTS", "T", [](const char* name) {
        return std::strlen(name) > 3 && name[3] == '_' && !std::strchr(name, '.');
    });
    Writer w;
    if (!open_report(w, "missions.len")) return -1;
    for (int i = 0; i < name_count; ++i) {
        char mission[13];
        def_copy_text(mission, sizeof mission, names[i]);
        mission[0] = 'M';
        mission_load_text(text_buffer, mission, DESCRIPTION_WIDTH, sizeof text_buffer);
        // A text has one line more than it has line ends: "a", line end, "b" counts 2, and an
        // empty text counts 0. A line end at the very end of the text also adds one.
        int lines = text_buffer[0] ? 1 : 0;
        for (const char* p = text_buffer; (p = std::strstr(p, "\r\n")); p += 2) ++lines;
        if (lines > DESCRIPTION_LINES_MAX) w.putf("%s -> lines: %d\n", mission, lines);
    }
    if (close_report(w)) return 0;
    log_errorf("missions.len not written whole");
    return -1;
}

int dump_mission_reports() {
    // Both reports run before the results are looked at, so a failure of the first does not keep
    // the second from being written.
    int a = dump_mission_list();
    int b = dump_mission_text_lengths();
    return a == 0 && b == 0 ? 0 : -1;
}

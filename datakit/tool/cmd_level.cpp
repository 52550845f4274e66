// "level ssd IN.txt OUT.SSD": the 32 neighbour masks of a level from lines
// "territory: neighbour ...", every border listed from both sides.
// "level check DIR LEVEL_nn.DEF [--ssd FILE]": the names a level file uses exist in
// the content folder DIR (fs/COMMON and fs/TEXTS): its missions' sections and
// files, their texts and music, event texts, follow-up missions, tutorial files;
// the .SSD names only territories of the level. Battle maps are not checked.
#include "datakit/tool/command.h"
#include "datakit/tool/kit.h"
#include "gamedata/parser/defparse.h"
#include "gamedata/scripts/script_keywords.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <strings.h>

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

int level_ssd(const TvkitArgs& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tvkit level ssd IN.txt OUT.SSD\n");
        return 2;
    }
    try {
        std::istringstream in(kit::read_file(args[0]));
        int32_t masks[32] = {};
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t\r") == std::string::npos)
                continue;
            size_t colon = line.find(':');
            if (colon == std::string::npos)
                throw kit::Error(args[0] + ":" + std::to_string(number) + ": no ':'");
            int t = std::stoi(line.substr(0, colon));
            std::istringstream rest(line.substr(colon + 1));
            int n;
            while (rest >> n) {
                if (t < 0 || t > 31 || n < 0 || n > 31 || n == t)
                    throw kit::Error(args[0] + ":" + std::to_string(number) +
                                     ": territories are 0-31 and distinct");
                masks[t] |= int32_t(1u << n);
            }
        }
        for (int a = 0; a < 32; ++a)
            for (int b = 0; b < 32; ++b)
                if (((masks[a] >> b) & 1) != ((masks[b] >> a) & 1))
                    throw kit::Error(args[0] + ": the border " + std::to_string(a) + "-" + std::to_string(b) +
                                     " is listed from one side only");
        kit::write_file_atomic(args[1], std::string(reinterpret_cast<const char*>(masks), sizeof masks));
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit level ssd: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvkit level ssd: %s: %s\n", args[0].c_str(), e.what());
        return 1;
    }
    return 0;
}

struct Checker {
    kit::fs::path common, texts;
    std::set<std::string> music;
    std::vector<std::string> problems;

    bool has(const kit::fs::path& dir, const std::string& name) const {
        return kit::fs::exists(dir / upper(name)) || kit::fs::exists(dir / name);
    }
    std::string read(const std::string& name) const {
        kit::fs::path p = common / upper(name);
        if (!kit::fs::exists(p)) p = common / name;
        return kit::read_file(p);
    }
    void text(const std::string& name, const std::string& where) {
        if (!name.empty() && strcasecmp(name.c_str(), "none") != 0 && !has(texts, name))
            problems.push_back(where + ": text " + name + " is missing");
    }
    void song(const std::string& name, const std::string& where) {
        if (!name.empty() && strcasecmp(name.c_str(), "none") != 0 && !music.count(upper(name)))
            problems.push_back(where + ": music " + name + " is not in MUSIC.DEF");
    }
    static std::string arg(int n, const char* line) {
        char out[DEF_LINE_SIZE];
        def_str_arg(n, out, sizeof out, line);
        return out;
    }

    // A mission's file with its parameters, texts and data.
    void mission_file(const std::string& name, const std::string& where) {
        if (name.empty() || name[0] == 'R' || strcasecmp(name.c_str(), "none") == 0) return;
        std::string file = name + ".DEF";
        if (!has(common, file)) {
            problems.push_back(where + ": mission file " + upper(file) + " is missing");
            return;
        }
        std::string body = read(file);
        const char* p = def_find_section("MissionParameters", nullptr, body.c_str());
        if (!p) problems.push_back(file + ": no MissionParameters section");
        char line[DEF_LINE_SIZE];
        while ((p = def_section_line(p, line, sizeof line, 1))) {
            int kw = def_script_keyword(line);
            if (kw == SCRIPT_MISSION_TEXT || kw == SCRIPT_MISSION_START_TEXT ||
                kw == SCRIPT_MISSION_END_OK_TEXT || kw == SCRIPT_MISSION_END_BAD_TEXT)
                text(arg(1, line), file);
        }
        if (!def_find_section("MissionData", nullptr, body.c_str()))
            problems.push_back(file + ": no MissionData section");
    }

    // The Mission(name) section of a level or tutorial file, and what it names.
    void mission(const std::string& level_text, const std::string& name, const std::string& where,
                 std::set<std::string>& seen) {
        if (name.empty() || name[0] == 'R' || strcasecmp(name.c_str(), "none") == 0) return;
        if (!seen.insert(upper(name)).second) return;
        const char* p = def_find_section("Mission", name.c_str(), level_text.c_str());
        if (!p) {
            problems.push_back(where + ": no Mission(" + name + ") section");
        }
        char line[DEF_LINE_SIZE];
        while ((p = def_section_line(p, line, sizeof line, 1))) {
            int kw = def_script_keyword(line);
            if (kw == SCRIPT_END_OK_MISSION || kw == SCRIPT_END_BAD_MISSION)
                mission(level_text, arg(1, line), "Mission(" + name + ")", seen);
            else if (kw == SCRIPT_MISSION_MUSIC)
                song(arg(1, line), "Mission(" + name + ")");
            else if (kw == SCRIPT_TUTORIAL_FILE && !has(common, arg(1, line)))
                problems.push_back("Mission(" + name + "): tutorial file " + arg(1, line) + " is missing");
        }
        mission_file(name, "Mission(" + name + ")");
    }
};

int level_check(const TvkitArgs& args) {
    if (args.size() != 2 && args.size() != 4) {
        std::fprintf(stderr, "usage: tvkit level check DIR LEVEL_nn.DEF [--ssd FILE]\n");
        return 2;
    }
    try {
        Checker c;
        c.common = kit::fs::path(args[0]) / "fs" / "COMMON";
        c.texts = kit::fs::path(args[0]) / "fs" / "TEXTS";
        std::string music = c.read("MUSIC.DEF");
        const char* p = def_find_section("MusicFiles", nullptr, music.c_str());
        char line[DEF_LINE_SIZE];
        while ((p = def_section_line(p, line, sizeof line, 1)))
            if (def_script_keyword(line) == SCRIPT_ADD_MUSIC) c.music.insert(upper(Checker::arg(1, line)));
        const std::string level = c.read(args[1]);
        std::set<std::string> seen;
        std::set<int> territories;
        p = def_find_section("LevelInit", nullptr, level.c_str());
        if (!p) c.problems.push_back(args[1] + ": no LevelInit section");
        while ((p = def_section_line(p, line, sizeof line, 1))) {
            int kw = def_script_keyword(line);
            int32_t t;
            def_int_arg(1, &t, line);
            if (kw == SCRIPT_TERRITORY) {
                territories.insert(t);
                c.mission(level, Checker::arg(2, line), "Territory(" + std::to_string(t) + ")", seen);
                c.song(Checker::arg(4, line), "Territory(" + std::to_string(t) + ")");
            } else if (kw == SCRIPT_LEVEL_MUSIC) {
                c.song(Checker::arg(1, line), "LevelInit");
            }
        }
        p = level.c_str();
        int32_t n;
        while ((p = def_next_section("Event", p, nullptr, &n))) {
            const char* q = p;
            std::string where = "Event(" + std::to_string(n) + ")";
            while ((q = def_section_line(q, line, sizeof line, 1))) {
                int kw = def_script_keyword(line);
                if (kw == SCRIPT_EVENT_TEXT) c.text(Checker::arg(1, line), where);
                if (kw == SCRIPT_CHANGE_MISSION) c.mission(level, Checker::arg(2, line), where, seen);
            }
        }
        if (c.has(c.common, "TUTORIAL.DEF")) {
            std::string tutorial = c.read("TUTORIAL.DEF");
            for (const char* s = tutorial.c_str(); (s = def_next_section("Mission", s, line, nullptr));)
                c.mission(tutorial, line, "TUTORIAL.DEF", seen);
        }
        if (args.size() == 4) {
            std::string ssd = kit::read_file(args[3]);
            if (ssd.size() != 128) c.problems.push_back(args[3] + ": not 128 bytes");
            for (int t = 0; t < 32 && ssd.size() == 128; ++t) {
                int32_t m;
                std::memcpy(&m, ssd.data() + 4 * t, 4);
                if (m && !territories.count(t))
                    c.problems.push_back(args[3] + ": territory " + std::to_string(t) +
                                         " has neighbours but no Territory line");
                for (int b = 0; b < 32; ++b)
                    if (((m >> b) & 1) && !territories.count(b))
                        c.problems.push_back(args[3] + ": neighbour " + std::to_string(b) +
                                             " has no Territory line");
            }
        }
        for (const std::string& s : c.problems) std::fprintf(stderr, "tvkit level check: %s\n", s.c_str());
        return c.problems.empty() ? 0 : 1;
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit level check: %s\n", e.what());
        return 1;
    }
}

} // namespace

TVKIT_COMMAND("level ssd", "IN.txt OUT.SSD", level_ssd);
TVKIT_COMMAND("level check", "DIR LEVEL_nn.DEF [--ssd FILE]", level_check);

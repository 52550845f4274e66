// "level ssd IN.txt OUT.SSD": the 32 neighbour masks of a level from lines
// "territory: neighbour ...", every border listed from both sides.
// "level check DIR LEVEL_nn.DEF [--ssd FILE]": the names a level file uses exist in
// the content folder DIR (fs/COMMON and fs/TEXTS): its missions' sections and
// files, their texts (every mission names its start, success and failure texts or
// none; a tutorial has <name>.S and <name>.OK) and music, event texts (of the level and of the missions'
// events, whose AddSpecialUnit lines name all six values), follow-up missions,
// tutorial files;
// the .SSD names only territories of the level; every movie of the level, its
// events and its missions' files is a MOVIE entry, every talking head's clip and
// speech a SPEAKER entry (in DIR or, with --gen, in the generated folder GEN).
// A random mission's only enemy is the army of the attack that gives it, so only an
// attack may give one (a Territory line names one, R<level><territory>, only for a
// territory held at the start), and the level's attacks bring units.
// With --cd, the built CD tree's battle maps are loaded for every mission, and for
// every territory as its random mission, and checked (level_maps.h).
#include "datakit/tool/command.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/level_maps.h"
#include "gamedata/parser/defparse.h"
#include "gamedata/scripts/script_keywords.h"
#include "gamedata/unit_type.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <strings.h>

namespace {

enum { ENEMY_SLOTS = 50 }; // the other side's battle slots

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

bool is_movie_keyword(int kw) {
    return (kw >= SCRIPT_PLAY_DELTA_ANIMATION && kw <= SCRIPT_END_BAD_CAN_ANIM) ||
           kw == SCRIPT_PLAY_START_MISSION_DELTA_ANIM || kw == SCRIPT_PLAY_START_MISSION_CAN_ANIM;
}

struct Checker {
    kit::fs::path common, texts;
    std::vector<LevelMission> battles;
    std::vector<kit::fs::path> media_roots; // folders holding fs/MOVIE and fs/SPEAKER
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
    void entry(const char* archive, const std::string& name, const std::string& where) {
        for (const kit::fs::path& root : media_roots)
            if (has(root / "fs" / archive, name)) return;
        problems.push_back(where + ": " + archive + " entry " + upper(name) + " is missing");
    }
    // Every line that plays a movie or a talking head, in any section.
    void media(const std::string& text, const std::string& where) {
        std::istringstream in(text);
        std::string l;
        while (std::getline(in, l)) {
            size_t start = l.find_first_not_of(" \t");
            if (start == std::string::npos) continue;
            std::string t = l.substr(start);
            while (!t.empty() && (t.back() == '\r' || t.back() == ' ')) t.pop_back();
            int kw = def_script_keyword(t.c_str());
            if (is_movie_keyword(kw)) entry("MOVIE", arg(1, t.c_str()), where);
            if (kw == SCRIPT_START_SPEAKER || kw == SCRIPT_END_SPEAKER) {
                entry("SPEAKER", arg(1, t.c_str()), where);
                entry("SPEAKER", arg(2, t.c_str()), where);
            }
        }
    }
    static std::string arg(int n, const char* line) {
        char out[DEF_LINE_SIZE];
        def_str_arg(n, out, sizeof out, line);
        return out;
    }
    static int32_t int_arg(int n, const char* line) {
        int32_t v = -1;
        def_int_arg(n, &v, line);
        return v;
    }

    // A random mission is fought against the army of the enemy's attack that gave it
    // its name; one that a follow-up or an event gives finds no enemy and is won at once.
    void random_given(const std::string& name, const std::string& where) {
        if (!name.empty() && name[0] == 'R')
            problems.push_back(where + ": gives the random mission " + name +
                               ", which only an enemy attack brings: it would have no enemy");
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
        media(body, file);
        const char* p = def_find_section("MissionParameters", nullptr, body.c_str());
        if (!p) problems.push_back(file + ": no MissionParameters section");
        char line[DEF_LINE_SIZE];
        bool start = false, won = false, lost = false;
        while ((p = def_section_line(p, line, sizeof line, 1))) {
            int kw = def_script_keyword(line);
            if (kw == SCRIPT_MISSION_TEXT || kw == SCRIPT_MISSION_START_TEXT ||
                kw == SCRIPT_MISSION_END_OK_TEXT || kw == SCRIPT_MISSION_END_BAD_TEXT)
                text(arg(1, line), file);
            start |= kw == SCRIPT_MISSION_START_TEXT && !arg(1, line).empty();
            won |= kw == SCRIPT_MISSION_END_OK_TEXT && !arg(1, line).empty();
            lost |= kw == SCRIPT_MISSION_END_BAD_TEXT && !arg(1, line).empty();
        }
        // The battle shows these three at its start and end; "none" says there is none.
        if (!start) problems.push_back(file + ": no MissionStartText (a text or none)");
        if (!won) problems.push_back(file + ": no MissionEndOKText (a text or none)");
        if (!lost) problems.push_back(file + ": no MissionEndBadText (a text or none)");
        // A tutorial battle opens with <name>.S and, won, closes with <name>.OK.
        if (name[0] == 'T' || name[0] == 't') {
            const std::string stem = upper(name);
            if (!has(texts, stem + ".S"))
                problems.push_back(file + ": tutorial text " + stem + ".S is missing");
            if (!has(texts, stem + ".OK"))
                problems.push_back(file + ": tutorial text " + stem + ".OK is missing");
        }
        if (!def_find_section("MissionData", nullptr, body.c_str()))
            problems.push_back(file + ": no MissionData section");
        // The events' lines: their texts, and units given in full.
        int32_t n;
        for (const char* s = body.c_str(); (s = def_next_section("EventData", s, nullptr, &n));) {
            std::string where = file + " EventData(" + std::to_string(n) + ")";
            for (const char* q = s; (q = def_section_line(q, line, sizeof line, 1));) {
                int kw = def_script_keyword(line);
                if (kw == SCRIPT_EVENT_TEXT) text(arg(1, line), where);
                if (kw == SCRIPT_ADD_SPECIAL_UNIT && def_count_args(line) != 6)
                    problems.push_back(where + ": " + line +
                                       " is not kind, type, cell, rank, strength, name");
            }
        }
    }

    // The Mission(name) section of a level or tutorial file, and what it names.
    void mission(const std::string& level_text, const std::string& name, const std::string& where,
                 std::set<std::string>& seen) {
        if (name.empty() || name[0] == 'R' || strcasecmp(name.c_str(), "none") == 0) return;
        if (!seen.insert(upper(name)).second) return;
        battles.push_back({name, ""});
        const char* p = def_find_section("Mission", name.c_str(), level_text.c_str());
        if (!p) {
            problems.push_back(where + ": no Mission(" + name + ") section");
        }
        char line[DEF_LINE_SIZE];
        while ((p = def_section_line(p, line, sizeof line, 1))) {
            int kw = def_script_keyword(line);
            if (kw == SCRIPT_END_OK_MISSION || kw == SCRIPT_END_BAD_MISSION) {
                random_given(arg(1, line), "Mission(" + name + ")");
                mission(level_text, arg(1, line), "Mission(" + name + ")", seen);
            } else if (kw == SCRIPT_MISSION_MUSIC)
                song(arg(1, line), "Mission(" + name + ")");
            else if (kw == SCRIPT_TUTORIAL_FILE && !has(common, arg(1, line)))
                problems.push_back("Mission(" + name + "): tutorial file " + arg(1, line) + " is missing");
        }
        mission_file(name, "Mission(" + name + ")");
    }
};

int level_check(const TvkitArgs& args) {
    std::vector<std::string> plain;
    std::string ssd_file, gen, cd_dir;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--ssd" && i + 1 < args.size())
            ssd_file = args[++i];
        else if (args[i] == "--gen" && i + 1 < args.size())
            gen = args[++i];
        else if (args[i] == "--cd" && i + 1 < args.size())
            cd_dir = args[++i];
        else
            plain.push_back(args[i]);
    }
    if (plain.size() != 2) {
        std::fprintf(stderr,
                     "usage: tvkit level check DIR LEVEL_nn.DEF [--ssd FILE] [--gen GEN] [--cd CDDIR]\n");
        return 2;
    }
    try {
        Checker c;
        c.media_roots.push_back(plain[0]);
        if (!gen.empty()) c.media_roots.push_back(gen);
        c.common = kit::fs::path(plain[0]) / "fs" / "COMMON";
        c.texts = kit::fs::path(plain[0]) / "fs" / "TEXTS";
        std::string music = c.read("MUSIC.DEF");
        const char* p = def_find_section("MusicFiles", nullptr, music.c_str());
        char line[DEF_LINE_SIZE];
        while ((p = def_section_line(p, line, sizeof line, 1)))
            if (def_script_keyword(line) == SCRIPT_ADD_MUSIC) c.music.insert(upper(Checker::arg(1, line)));
        const std::string level = c.read(plain[1]);
        c.media(level, plain[1]);
        int level_number = 0;
        std::sscanf(kit::fs::path(plain[1]).filename().string().c_str(), "LEVEL_%d", &level_number);
        std::set<std::string> seen;
        std::set<int> territories, held;
        LevelAttack attack;
        int32_t attack_min = 0, attack_max = 0;
        p = def_find_section("LevelInit", nullptr, level.c_str());
        if (!p) c.problems.push_back(plain[1] + ": no LevelInit section");
        for (const char* q = p; q && (q = def_section_line(q, line, sizeof line, 1));) {
            int32_t t;
            def_int_arg(1, &t, line);
            if (def_script_keyword(line) == SCRIPT_START) held.insert(t);
        }
        while ((p = def_section_line(p, line, sizeof line, 1))) {
            int kw = def_script_keyword(line);
            int32_t t;
            def_int_arg(1, &t, line);
            if (kw == SCRIPT_TERRITORY) {
                territories.insert(t);
                const std::string where = "Territory(" + std::to_string(t) + ")";
                std::string mission = Checker::arg(2, line);
                // An attack on the territory names its random mission so, on its map.
                char random[16];
                std::snprintf(random, sizeof random, "R%02d%02d", level_number % 100, t % 100);
                c.battles.push_back({random, Checker::arg(3, line)});
                if (!mission.empty() && mission[0] == 'R') {
                    if (upper(mission) != random)
                        c.problems.push_back(where + ": the random mission " + mission + " is named " +
                                             random + " on this level and territory");
                    // Fought only against an attack on it, which needs it held.
                    if (!held.count(t))
                        c.problems.push_back(where + ": the random mission " + mission +
                                             " of a territory not held at the start would have no enemy");
                }
                c.mission(level, mission, where, seen);
                c.song(Checker::arg(4, line), where);
            } else if (kw == SCRIPT_LEVEL_MUSIC) {
                c.song(Checker::arg(1, line), "LevelInit");
            } else if (kw == SCRIPT_ATTACK_UNITS || kw == SCRIPT_ATTACK_SPECIAL_UNITS) {
                std::vector<int32_t>& list = kw == SCRIPT_ATTACK_UNITS ? attack.types : attack.special_types;
                list.clear();
                for (int i = 1; i <= def_count_args(line); ++i) list.push_back(Checker::int_arg(i, line));
            } else if (kw == SCRIPT_ATTACK_FLAGS) {
                attack_min = Checker::int_arg(1, line);
                attack_max = Checker::int_arg(2, line);
            }
        }
        // The enemy's attacks bring a random mission's only enemy: an attack without
        // units would be won at once.
        if (attack.types.empty())
            c.problems.push_back("LevelInit: no AttackUnits, so the enemy's attacks bring no units");
        if (attack_min < 1 || attack_min > attack_max || attack_max > ENEMY_SLOTS)
            c.problems.push_back("LevelInit: AttackFlags sizes " + std::to_string(attack_min) + "-" +
                                 std::to_string(attack_max) + " are not within 1-" +
                                 std::to_string(ENEMY_SLOTS));
        p = level.c_str();
        int32_t n;
        while ((p = def_next_section("Event", p, nullptr, &n))) {
            const char* q = p;
            std::string where = "Event(" + std::to_string(n) + ")";
            while ((q = def_section_line(q, line, sizeof line, 1))) {
                int kw = def_script_keyword(line);
                if (kw == SCRIPT_EVENT_TEXT) c.text(Checker::arg(1, line), where);
                if (kw == SCRIPT_CHANGE_MISSION) {
                    c.random_given(Checker::arg(2, line), where);
                    c.mission(level, Checker::arg(2, line), where, seen);
                }
                if (kw == SCRIPT_ARMY) {
                    // The level reader passes over types outside the table.
                    int units = 0;
                    for (int i = 1; i <= def_count_args(line); ++i) {
                        int32_t type = Checker::int_arg(i, line);
                        attack.event_types.push_back(type);
                        units += type >= 0 && type < UNIT_TYPE_COUNT ? 1 : 0;
                    }
                    if (units == 0)
                        c.problems.push_back(where + ": an Army line without units brings an attack of none");
                }
            }
        }
        if (c.has(c.common, "TUTORIAL.DEF")) {
            std::string tutorial = c.read("TUTORIAL.DEF");
            for (const char* s = tutorial.c_str(); (s = def_next_section("Mission", s, line, nullptr));)
                c.mission(tutorial, line, "TUTORIAL.DEF", seen);
        }
        if (!ssd_file.empty()) {
            std::string ssd = kit::read_file(ssd_file);
            if (ssd.size() != 128) c.problems.push_back(ssd_file + ": not 128 bytes");
            for (int t = 0; t < 32 && ssd.size() == 128; ++t) {
                int32_t m;
                std::memcpy(&m, ssd.data() + 4 * t, 4);
                if (m && !territories.count(t))
                    c.problems.push_back(ssd_file + ": territory " + std::to_string(t) +
                                         " has neighbours but no Territory line");
                for (int b = 0; b < 32; ++b)
                    if (((m >> b) & 1) && !territories.count(b))
                        c.problems.push_back(ssd_file + ": neighbour " + std::to_string(b) +
                                             " has no Territory line");
            }
        }
        if (!cd_dir.empty()) level_check_maps(cd_dir, level_number, c.battles, attack, c.problems);
        for (const std::string& s : c.problems) std::fprintf(stderr, "tvkit level check: %s\n", s.c_str());
        return c.problems.empty() ? 0 : 1;
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit level check: %s\n", e.what());
        return 1;
    }
}

} // namespace

TVKIT_COMMAND("level ssd", "IN.txt OUT.SSD", level_ssd);
TVKIT_COMMAND("level check", "DIR LEVEL_nn.DEF [--ssd FILE] [--gen GEN] [--cd CDDIR]", level_check);

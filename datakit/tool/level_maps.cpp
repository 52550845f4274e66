/*
 * Checks a level's battle maps and missions by loading them with the game's own loaders, adding a
 * message to problems for what it finds wrong. The tables are loaded first, then the missions are
 * taken one by one. A mission's map is loaded without the mission and copied into a cache, and the
 * cells named by the mission and tutorial files are tested against that copy. Then the map is
 * loaded again with the mission, and the deployment checks read the loaders' global state. The
 * order matters, because a load replaces those globals.
 */
#include "datakit/tool/level_maps.h"

#include "battle/grid.h"
#include "battle/map_load.h"
#include "battle/map_state.h"
#include "battle/objectives.h"
#include "datakit/tool/map_loader_env.h"
#include "gamedata/loaders.h"
#include "gamedata/parser/defparse.h"
#include "gamedata/scripts/level.h"
#include "gamedata/scripts/mission.h"
#include "gamedata/scripts/script_keywords.h"
#include "gamedata/scripts/scripts.h"
#include "gamedata/tables.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/sound_pos.h"
#include "platform/tick.h"

#include <algorithm>
#include <map>
#include <set>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// A width of 110 gives 6 * 110 - 21 = 639 overview pixels and passes; 111 gives 645 and fails.
// Playable columns run from 3 to width - 4 and rows from 9 to height - 15, both ends included, so
// a map 24 wide has columns 3 to 20.
enum {
    MAP_WIDTH_MIN = 24,  // the view at 1024x768 scrolls
    MAP_HEIGHT_MIN = 60, // likewise at 640x480
    MAP_HEIGHT_MAX = 148,
    OVERVIEW_WIDTH = 640, // the overview at 640x480 shows 6 W - 21 pixels
    PLAYABLE_FIRST_COL = 3,
    PLAYABLE_RIGHT_MARGIN = 4,
    PLAYABLE_FIRST_ROW = 9,
    PLAYABLE_BOTTOM_MARGIN = 15,
    TUTORIAL_STEPS_MAX = 100,
};

struct NamedCell {
    int cell;
    // More than message text: check_mission compares it with "start square" and "DestroyObject"
    // and looks for the ending "WaitObjDest", so a change of wording where it is set changes which
    // tests run.
    std::string what;
    int unit_type = -1; // for AddUnit and AddSpecialUnit
};

// The map as the file leaves it, before a mission puts its markers on it.
struct PlainMap {
    int width = 0, height = 0;
    std::vector<MapCell> cells;
};

std::string at(const PlainMap& m, int cell) {
    return std::to_string(cell % m.width) + "," + std::to_string(cell / m.width);
}

// The range test must come first: check_mission indexes the cell array once this passes, and a
// missing argument can arrive as -1.
bool playable(const PlainMap& m, int cell) {
    if (cell < 0 || cell >= m.width * m.height) return false;
    int col = cell % m.width, row = cell / m.width;
    return col >= PLAYABLE_FIRST_COL && col <= m.width - PLAYABLE_RIGHT_MARGIN && row >= PLAYABLE_FIRST_ROW &&
           row <= m.height - PLAYABLE_BOTTOM_MARGIN;
}

// Strength 0 means nothing to destroy, whatever the class. A special object also needs its cell
// marked attackable, while bridges and classes from OBJECT_WALL_FIRST up do not.
bool destroyable(const MapCell& c) {
    uint16_t cls = c.object & OBJECT_CLASS_MASK;
    if (c.object_strength == 0) return false;
    return cls == OBJECT_BRIDGE || cls >= OBJECT_WALL_FIRST ||
           (cls == OBJECT_SPECIAL && (c.cell_flags & CELL_ATTACKABLE));
}

std::string arg(int n, const char* line) {
    char out[DEF_LINE_SIZE];
    def_str_arg(n, out, sizeof out, line);
    return out;
}
int32_t int_arg(int n, const char* line) {
    // Preset to -1, so an argument that def_int_arg leaves unset is refused as a cell by playable.
    int32_t v = -1;
    def_int_arg(n, &v, line);
    return v;
}

// Every cell the mission file names, with what names it.
std::vector<NamedCell> mission_cells(const std::string& name) {
    std::vector<NamedCell> out;
    // Static, which keeps a whole script off the stack. The next call overwrites it, so nothing
    // returned may point into it.
    static char text[SCRIPT_TEXT_CAPACITY];
    if (archive_load_def((name + ".DEF").c_str(), text, sizeof text) < 0) return out;
    char line[DEF_LINE_SIZE];
    const char* p = def_find_section("MissionData", nullptr, text);
    while ((p = def_section_line(p, line, sizeof line, 1))) {
        switch (def_script_keyword(line)) {
        // The arguments are slot, type and cell; the slot is left to mission_slots.
        case SCRIPT_ADD_UNIT: out.push_back({int_arg(3, line), "AddUnit", int_arg(2, line)}); break;
        case SCRIPT_ADD_MISSION_OBJECTIVE:
            if (strcasecmp(arg(1, line).c_str(), "SeePlace") == 0)
                out.push_back({int_arg(2, line), "SeePlace objective"});
            if (strcasecmp(arg(1, line).c_str(), "DestroyObject") == 0)
                out.push_back({int_arg(2, line), "DestroyObject"});
            break;
        case SCRIPT_ADD_SPECIAL_EVENT:
            if (strcasecmp(arg(1, line).c_str(), "SeePlace") == 0)
                out.push_back({int_arg(2, line), "SeePlace event"});
            break;
        case SCRIPT_ADD_START_SQUARE:
        case SCRIPT_ADD_ESCAPE_SQUARE:
        case SCRIPT_ADD_TARGET_SQUARE: {
            int kw = def_script_keyword(line);
            const char* what = kw == SCRIPT_ADD_START_SQUARE    ? "start square"
                               : kw == SCRIPT_ADD_ESCAPE_SQUARE ? "escape square"
                                                                : "target square";
            for (int i = 1; i <= def_count_args(line); ++i) out.push_back({int_arg(i, line), what});
            break;
        }
        default: break;
        }
    }
    // There can be several EventData sections: the outer loop steps from one to the next and the
    // inner one reads the lines of each.
    for (const char* s = text; (s = def_next_section("EventData", s, nullptr, nullptr));)
        for (const char* q = s; (q = def_section_line(q, line, sizeof line, 1));)
            if (def_script_keyword(line) == SCRIPT_ADD_SPECIAL_UNIT)
                out.push_back({int_arg(3, line), "AddSpecialUnit", int_arg(2, line)});
    return out;
}

// The unit slots a mission file fills (AddUnit, the special units of its events)
// and the slots its objectives and SeeUnit events name, with what names them.
struct MissionSlots {
    std::set<int> filled;
    std::vector<std::pair<int, std::string>> named;
};
// Filled and named slots are gathered apart and compared by the caller afterwards, because a line
// may name a slot before the line that fills it.
MissionSlots mission_slots(const std::string& name) {
    MissionSlots out;
    static char text[SCRIPT_TEXT_CAPACITY];
    if (archive_load_def((name + ".DEF").c_str(), text, sizeof text) < 0) return out;
    char line[DEF_LINE_SIZE];
    for (const char* p = def_find_section("MissionData", nullptr, text);
         p && (p = def_section_line(p, line, sizeof line, 1));) {
        int kw = def_script_keyword(line);
        std::string kind = arg(1, line);
        if (kw == SCRIPT_ADD_UNIT) out.filled.insert(int_arg(1, line));
        if (kw == SCRIPT_ADD_MISSION_OBJECTIVE &&
            (strcasecmp(kind.c_str(), "DestroyUnit") == 0 || strcasecmp(kind.c_str(), "TransportUnit") == 0 ||
             strcasecmp(kind.c_str(), "SaveUnit") == 0))
            out.named.push_back({int_arg(2, line), kind + " objective"});
        if (kw == SCRIPT_ADD_SPECIAL_EVENT && strcasecmp(kind.c_str(), "SeeUnit") == 0)
            out.named.push_back({int_arg(2, line), "SeeUnit event"});
    }
    for (const char* s = text; (s = def_next_section("EventData", s, nullptr, nullptr));)
        for (const char* q = s; (q = def_section_line(q, line, sizeof line, 1));) {
            if (def_script_keyword(line) != SCRIPT_ADD_SPECIAL_UNIT) continue;
            std::string kind = arg(1, line);
            // The slot is fixed by the kind instead of being given as a number: SpecUnit1 fills 48
            // and SpecUnit2 fills 49.
            if (strcasecmp(kind.c_str(), "SpecUnit1") == 0) out.filled.insert(48);
            if (strcasecmp(kind.c_str(), "SpecUnit2") == 0) out.filled.insert(49);
        }
    return out;
}

std::vector<NamedCell> tutorial_cells(const std::string& mission) {
    std::vector<NamedCell> out;
    MissionRecord r{};
    // The tests run left to right: the record is read only for a name starting with T, and
    // tutorial_file is looked at only after the read has returned 1.
    if (mission[0] != 'T' || mission_read_record(0, mission.c_str(), &r, &campaign_level) != 1 ||
        !r.tutorial_file[0])
        return out;
    for (int n = 0; n < TUTORIAL_STEPS_MAX; ++n) {
        TutorialCommand c;
        tutorial_read_command(&c, r.tutorial_file, n);
        // TUTORIAL_NONE ends the steps; the bound of 100 stops the loop should it not come.
        if (c.kind == TUTORIAL_NONE) break;
        const std::string step = std::string(r.tutorial_file) + " step " + std::to_string(n);
        if (c.kind == TUTORIAL_UNIT_TO_SQUARE || c.kind == TUTORIAL_LCLICK_ON_SQUARE ||
            c.kind == TUTORIAL_CENTER_ON_SQUARE || c.kind == TUTORIAL_SEE_SQUARE)
            out.push_back({c.square, step});
        // Kept apart from the kinds above because this square must also hold something to destroy,
        // which check_mission knows from the ending.
        if (c.kind == TUTORIAL_WAIT_OBJ_DEST) out.push_back({c.square, step + " WaitObjDest"});
    }
    return out;
}

struct MapChecker {
    std::vector<std::string>& problems;
    const LevelAttack& attack;
    // One entry per map name tried; width 0 marks a map that failed to load. A std::map does not
    // move its elements, so the pointers plain returns survive later insertions.
    std::map<std::string, PlainMap> maps;

    void fault(const std::string& s) { problems.push_back(s); }

    // The map loaded without a mission, checked once.
    const PlainMap* plain(const std::string& name) {
        // A failed map is remembered too, so its fault is reported once and later missions on it
        // just get null.
        if (auto it = maps.find(name); it != maps.end()) return it->second.width ? &it->second : nullptr;
        PlainMap& m = maps[name];
        int r = map_load((name + ".DTA").c_str(), "");
        if (r != MAP_LOAD_OK) {
            std::string line = map_load_error_text(r);
            fault("map " + name + ": " + line.substr(0, line.size() - 1));
            return nullptr;
        }
        m.width = map_width;
        m.height = map_height;
        // Copied because the load with the mission overwrites map_cells, while later missions on
        // the same map need the plain state.
        m.cells.assign(map_cells, map_cells + map_width * map_height);
        check_map(name, m);
        return &m;
    }

    void check_map(const std::string& name, const PlainMap& m) {
        if (m.width < MAP_WIDTH_MIN || map_file_height < MAP_HEIGHT_MIN || map_file_height > MAP_HEIGHT_MAX ||
            6 * m.width - 21 > OVERVIEW_WIDTH)
            fault("map " + name + ": " + std::to_string(m.width) + " x " + std::to_string(map_file_height) +
                  " is outside 24-110 x 60-148");
        for (int32_t i = 0; i < map_reinforcement_cell_count; ++i) {
            int c = map_reinforcement_cells[i];
            // Only a point beside a standing wall, bridge or special object sends.
            bool standing = false;
            // Two rows up and down and one column to either side: on a map 30 wide, cell 305 looks
            // at 245, 306, 365 and 304. Neighbours past the array's ends are skipped.
            for (int n : {c - 2 * m.width, c + 1, c + 2 * m.width, c - 1})
                if (n >= 0 && n < m.width * m.height && m.cells[size_t(n)].object_strength) standing = true;
            if (!standing)
                fault("map " + name + ": reinforcement cell " + at(m, c) +
                      " has no standing object beside it");
        }
        uint32_t bytes = 0;
        // Has to come before the archive_find_entry calls, which look in the open archive.
        archive_open("SAMPLES");
        // The set drops repeated names, so a sample listed several times adds its size once to the
        // total held against SOUND_ENV_AREA_SIZE.
        std::set<std::string> env;
        for (int32_t i = 0; i < map_env_sample_name_count; ++i) env.insert(map_env_sample_names[i]);
        for (const std::string& s : env) {
            const FsEntry* e = archive_find_entry(s.c_str());
            if (!e)
                fault("map " + name + ": environment sample " + s + " is not in SAMPLES");
            else
                bytes += e->size;
        }
        if (bytes > SOUND_ENV_AREA_SIZE)
            fault("map " + name + ": its environment samples take " + std::to_string(bytes) +
                  " bytes, more than " + std::to_string(SOUND_ENV_AREA_SIZE));
        for (int32_t i = 0; i < map_sound_name_count; ++i)
            if (!archive_find_entry(map_sound_names[i]))
                fault("map " + name + ": ambience sample " + map_sound_names[i] + " is not in SAMPLES");
    }

    void check_mission(const LevelMission& lm) {
        char map[MISSION_NAME_SIZE] = "";
        // A map given by the level takes precedence over the one the mission itself names.
        if (!lm.map.empty())
            std::snprintf(map, sizeof map, "%.12s", lm.map.c_str());
        else
            mission_map_name(lm.name.c_str(), map);
        if (!map[0]) {
            fault("mission " + lm.name + ": names no battle map");
            return;
        }
        const PlainMap* m = plain(map);
        // An entry with a map but no mission name gets the plain map's checks and nothing more.
        if (!m || lm.name.empty()) return;
        // For a random mission no cells are taken from its file; its start squares come from the
        // map's own flags, tested further down.
        std::vector<NamedCell> cells =
            mission_is_random(lm.name.c_str()) ? std::vector<NamedCell>{} : mission_cells(lm.name);
        std::vector<NamedCell> steps = tutorial_cells(lm.name);
        cells.insert(cells.end(), steps.begin(), steps.end());
        std::set<int> units;
        for (const NamedCell& c : cells) {
            std::string where =
                "mission " + lm.name + " on " + map + ": " + c.what + " cell " + std::to_string(c.cell);
            // The continue also guards the index below: a cell outside the map does not reach
            // m->cells.
            if (!playable(*m, c.cell)) {
                fault(where + " lies outside the playable area");
                continue;
            }
            const MapCell& cell = m->cells[size_t(c.cell)];
            if (c.what == "start square" && cell.object) fault(where + " holds an object");
            const bool destroy = c.what == "DestroyObject" || c.what.ends_with("WaitObjDest");
            if (destroy && !destroyable(cell)) fault(where + " holds nothing to destroy");
            if (c.unit_type >= 0) {
                int bits = c.unit_type < UNIT_TYPE_COUNT ? unit_types[c.unit_type].class_bits : 0;
                if (!move_can_enter_cell(bits, cell.object & OBJECT_CLASS_MASK))
                    fault(where + ": the unit cannot stand there");
                // AddUnit and AddSpecialUnit share this set, so a special unit on the cell of a
                // starting unit is reported too.
                if (!units.insert(c.cell).second) fault(where + ": two units on one cell");
            }
        }
        if (mission_is_random(lm.name.c_str()))
            for (size_t i = 0; i < m->cells.size(); ++i)
                if ((m->cells[i].cell_flags & CELL_START_SQUARE) && m->cells[i].object)
                    fault("map " + std::string(map) + ": start square " + at(*m, int(i)) +
                          " holds an object");
        if (!mission_is_random(lm.name.c_str())) {
            MissionSlots slots = mission_slots(lm.name);
            for (const auto& [slot, what] : slots.named)
                if (!slots.filled.count(slot))
                    fault("mission " + lm.name + ": " + what + " names slot " + std::to_string(slot) +
                          ", which no unit fills");
        }
        // From here on the globals hold the map with the mission applied, which both checks below
        // depend on. check_attackers_enter goes last because it places units of its own in that
        // state.
        int r = map_load((std::string(map) + ".DTA").c_str(), lm.name.c_str());
        if (r != MAP_LOAD_OK) {
            fault("mission " + lm.name + ": the map does not load with it");
            return;
        }
        check_deployment(lm.name, map, !steps.empty() || tutorial_mission(lm.name));
        if (mission_is_random(lm.name.c_str())) check_attackers_enter(lm.name, map);
    }

    // The attacker's army enters a random mission at the set-up in groups around the
    // map's group entry cells, in a random order: every unit type the level attacks
    // with must find a cell near each of them, or the mission may hold no enemy.
    void check_attackers_enter(const std::string& name, const char* map) {
        const std::string where = "mission " + name + " on " + map;
        if (map_group_entry_cell_count <= 0) {
            fault(where + ": no group entry cell, so the attacker's army never enters");
            return;
        }
        // One slot is reused for each trial. Its slot_id is the index plus one, and a slot_id of 0
        // after the placement means that no cell was found.
        constexpr int SLOT = BATTLE_SIDE_SPLIT;
        for (int32_t type : attack_types()) {
            if (!unit_type_exists(type)) continue; // refused once, by check_attack_types
            for (int32_t e = 0; e < map_group_entry_cell_count; ++e) {
                BattleUnit& u = battle_units[SLOT];
                std::memset(&u, 0, sizeof u);
                u.type = uint16_t(type);
                u.class_bits = unit_types[type].class_bits;
                u.slot_id = SLOT + 1;
                int slot = SLOT;
                map_place_unit_near(map_group_entry_cells[e], &slot, 1);
                if (!u.slot_id) {
                    fault(where + ": unit type " + std::to_string(type) +
                          " finds no cell near group entry cell " +
                          std::to_string(map_group_entry_cells[e] % map_width) + "," +
                          std::to_string(map_group_entry_cells[e] / map_width));
                    continue;
                }
                // Takes the unit off the map again, from the air or ground layer it stands on.
                // Left in place, it would occupy the cell and could make a later trial fail for
                // want of room.
                MapCell& c = map_cells[u.cell];
                (u.class_bits & CLASS_FLYING ? c.air_unit : c.ground_unit) = 0;
                u.slot_id = 0;
            }
        }
    }

    // The map as the mission leaves it for the deployment: its units and markers, none
    // of the player's.
    void check_deployment(const std::string& name, const char* map, bool tutorial) {
        // An objective met already would win the battle in its first pass. A random
        // mission's only objective is to destroy the other side, whose army enters only
        // after the map is loaded: check_attackers_enter sees that it can.
        if (!mission_is_random(name.c_str()) && objective_check_all())
            fault("mission " + name +
                  ": its objectives are met during the deployment, so the first pass wins");
        if (tutorial) return; // a tutorial deploys no army
        int squares = 0;
        for (int32_t i = 0; i < map_width * map_height && i < MAP_CELL_CAPACITY; ++i)
            if (map_cells[i].cell_flags & CELL_START_SQUARE) ++squares;
        // The largest allowance among the ranks decides: with ranks allowing 6, 9 and 12 units, 11
        // squares are reported and 12 pass.
        int most = 0;
        for (const RankRecord& k : rank_records) most = std::max<int>(most, k.units_per_mission);
        // Fewer squares than units leave the start button off: the battle never begins.
        if (squares < most)
            fault("mission " + name + " on " + map + ": " + std::to_string(squares) +
                  " start squares for up to " + std::to_string(most) + " units");
    }

    static bool tutorial_mission(const std::string& name) { return !name.empty() && name[0] == 'T'; }

    // Joins the three lists; as a set, it yields a type found in more than one of them once.
    std::set<int32_t> attack_types() const {
        std::set<int32_t> types(attack.types.begin(), attack.types.end());
        types.insert(attack.special_types.begin(), attack.special_types.end());
        types.insert(attack.event_types.begin(), attack.event_types.end());
        return types;
    }
    static bool unit_type_exists(int32_t type) {
        // The range test guards the table index, and an empty name marks a type that is not
        // defined.
        return type >= 0 && type < UNIT_TYPE_COUNT && unit_types[type].name[0];
    }
    void check_attack_types() {
        for (int32_t type : attack_types())
            if (!unit_type_exists(type))
                fault("the level attacks with unit type " + std::to_string(type) + ", which does not exist");
    }
};

} // namespace

void level_check_maps(const std::string& cd_dir, int level, const std::vector<LevelMission>& missions,
                      const LevelAttack& attack, std::vector<std::string>& problems) {
    // Made before the first load and kept to the end, since its error log is read after the last
    // mission.
    mapenv::LoaderHost host(cd_dir);
    // These loads come before the missions because the checks themselves read unit_types,
    // rank_records and campaign_level.
    load_unit_types();
    load_wall_kinds();
    load_bridge_kinds();
    load_special_objects();
    def_load_ranks();
    level_load(level, &campaign_level);
    view_geometry_compute(&view_geometry, 640, 480, WORK_BUFFER_SIZE);
    MapChecker c{problems, attack, {}};
    c.check_attack_types();
    for (const LevelMission& m : missions) c.check_mission(m);
    // Read last, so that it covers the table loads as well as the maps. A logged error counts as a
    // problem even when the checks above found none.
    std::string log = host.error_log();
    if (!log.empty()) problems.push_back("the loads logged: " + log);
}

// Writes the state-file target's seeds from the bundled data: the unpacked
// campaign state of a new game on level 2, and for each bundled mission of that
// level the unpacked battle state after its set-up, with a few player units and
// enemy groups, as the game's writers lay them out.
// Usage: make_state_seeds COMMON_SOURCE_DIR JEDNOTKY.DEF OUT_DIR
#include "ai/state/records.h"
#include "battle/state/records.h"
#include "campaign/state/records.h"
#include "gamedata/saves/saves.h"
#include "gamedata/scripts/level.h"
#include "gamedata/scripts/mission.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "tests/support/game_dir.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

const int SEED_LEVEL = 2;
const int SEED_MAP_SIDE = 120; // 14400 cells: every cell the missions name

std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The unpacked bytes of SAVE\WORKDIR\<name> into out_dir/<seed>.
bool keep_unpacked(const char* name, const std::filesystem::path& out) {
    static uint8_t state[SAVE_UNPACKED_CAPACITY];
    int32_t n = save_read_file(name, state, sizeof state);
    if (n < 0) return false;
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(state), n);
    return true;
}

void new_game_tables() {
    def_load_research();
    def_load_upgrades();
    for (ArmyUnit& u : army_units) u.position = -1;
    for (Commander& c : commanders) {
        c.command_slot = -1;
        c.unit = -1;
    }
    difficulty = 1;
}

// The player's whole army on the map (a unit for each army record, from slot 0 on)
// and the enemy's groups led by the mission's first units.
void add_sides() {
    for (int i = 0; i < ARMY_UNIT_COUNT; ++i) {
        BattleUnit& u = battle_units[i];
        u.slot_id = static_cast<uint8_t>(i + 1);
        u.type = static_cast<uint8_t>(1 + i % 8);
        u.cell = static_cast<uint16_t>(SEED_MAP_SIDE * (10 + i / 8) + 10 + 2 * (i % 8));
        u.army_index = i;
        u.facing = static_cast<uint8_t>(i % 16);
        for (uint8_t& c : u.commanders) c = COMMANDER_NONE;
        map_cells[u.cell].ground_unit = u.slot_id;
    }
    ai_enemy_group_count = 2;
    for (int g = 1; g <= 2; ++g) {
        ai_enemy_groups[g].leader = static_cast<uint8_t>(49 + g);
        ai_enemy_groups[g].strongest = static_cast<uint8_t>(49 + g);
        ai_enemy_groups[g].member_count = 1;
    }
    ai_seen_units[1] = {static_cast<uint16_t>(SEED_MAP_SIDE * 10 + 10), 3};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_state_seeds COMMON_SOURCE_DIR JEDNOTKY.DEF OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path common = argv[1], out = argv[3];
    std::map<std::string, std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(common))
        if (e.is_regular_file()) entries[e.path().filename().string()] = read_file(e.path());
    entries["JEDNOTKY.DEF"] = read_file(argv[2]);
    std::filesystem::create_directories(out);

    tvtest::TempDir dir("tvseeds");
    dir.write("DATA/COMMON.FS", tvtest::build_fs(entries));
    tvtest::start_headless(dir.path());
    save_create_directories();
    if (!load_unit_types() || level_load(SEED_LEVEL, &campaign_level) < 0) {
        std::fprintf(stderr, "make_state_seeds: the bundled unit table or level file is missing\n");
        return 1;
    }
    new_game_tables();
    if (save_write_campaign("SEED.SAV") != 0 || !keep_unpacked("SEED.SAV", out / "campaign_level_02"))
        return 1;

    int written = 0;
    for (const auto& [name, text] : entries) {
        if (name.rfind("M02_", 0) != 0) continue;
        std::memset(battle_units, 0, sizeof battle_units);
        std::memset(map_cells, 0, sizeof map_cells);
        std::memset(ai_enemy_groups, 0, sizeof ai_enemy_groups);
        std::memset(ai_seen_units, 0, sizeof ai_seen_units);
        map_width = map_height = SEED_MAP_SIDE;
        map_row_stride = SEED_MAP_SIDE * MAP_CELL_SIZE;
        mission_objective_count = 0;
        battle_event_count = 0;
        if (!mission_setup_from_text(text.c_str())) continue;
        add_sides();
        std::string seed = "battle_" + name.substr(0, name.find('.'));
        if (save_write_battle("SEED.CNT", 0, 0, 0) != 0 || !keep_unpacked("SEED.CNT", out / seed)) return 1;
        ++written;
    }
    if (written == 0) {
        std::fprintf(stderr, "make_state_seeds: no bundled mission set up a battle\n");
        return 1;
    }
    return 0;
}

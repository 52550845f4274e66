// The definition-table and start-up text readers with one arbitrary text as
// every file they read.
#include "gamedata/loaders.h"
#include "gamedata/tables.h"
#include "platform/archive.h"
#include "tests/support/game_dir.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tvtest::TempDir dir;
    static bool started = (tvtest::start_headless(dir.path()), true);
    (void)started;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> entries;
    for (const char* name :
         {"RESEARCH.DEF", "UPGRADES.DEF", "UPGROUPS.DEF", "HODNOSTI.DEF", "BONUSES.DEF", "FORMACIE.DEF",
          "MUSIC.DEF", "MURY.DEF", "MOSTY.DEF", "SPECOBJ.DEF", "H_SOUNDS.DEF", "A_SOUNDS.DEF", "UNITS.ENG",
          "BUTTONS.ENG", "OTHER.ENG", "HODNOSTI.ENG", "SPECOBJ.ENG"})
        entries[name] = text;
    dir.write("DATA/COMMON.FS", tvtest::build_fs(entries));
    dir.write("TARNVALE.ERR", "");
    archive_close_current(); // the next read takes this iteration's archive
    def_load_research();
    def_load_research_prereqs(research_prereqs);
    def_load_upgrades();
    def_load_upgrade_groups();
    def_load_bonuses();
    def_load_formations();
    def_load_music();
    load_unit_type_names();
    load_wall_kinds();
    load_bridge_kinds();
    load_special_objects();
    load_button_texts();
    load_misc_texts();
    load_rank_names();
    load_a_sounds();
    load_h_sounds();
    load_interface_pictures();
    return 0;
}

// Every start-up loader of the definition tables and the language texts, with one
// arbitrary input as every file they read: the unit table JEDNOTKY.DEF (taken
// only at its exact size), the definition files, the sample lists and the texts.
#include "gamedata/config.h"
#include "gamedata/loaders.h"
#include "gamedata/tables.h"
#include "platform/archive.h"
#include "tests/support/game_dir.h"

#include <cstdint>
#include <map>
#include <string>

namespace {

// The files the loaders below read from the COMMON archive.
const char* const DEFINITION_FILES[] = {
    "JEDNOTKY.DEF", "RESEARCH.DEF", "UPGRADES.DEF", "UPGROUPS.DEF", "HODNOSTI.DEF", "BONUSES.DEF",
    "FORMACIE.DEF", "MUSIC.DEF",    "MURY.DEF",     "MOSTY.DEF",    "SPECOBJ.DEF",  "SAMPLES.DEF",
    "M_SOUNDS.DEF", "A_SOUNDS.DEF", "Z_SOUNDS.DEF", "S_SOUNDS.DEF", "O_SOUNDS.DEF", "H_SOUNDS.DEF",
};
// The language texts, each read as <base>.<language suffix>.
const char* const TEXT_FILES[] = {
    "UNITS",   "MURY",     "MOSTY",   "SPECOBJ", "RESEARCH", "UPGRADES", "BUTTONS",
    "DISPLAY", "INFOTEXT", "MESIACE", "BIG_MAP", "SELTAB",   "OTHER",    "HODNOSTI",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tvtest::TempDir dir("tvfuzz");
    static bool started = (tvtest::start_headless(dir.path()), true);
    (void)started;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> entries;
    for (const char* name : DEFINITION_FILES) entries[name] = text;
    for (const char* base : TEXT_FILES) entries[std::string(base) + "." + language_suffix] = text;
    dir.write("DATA/COMMON.FS", tvtest::build_fs(entries));
    dir.write("TARNVALE.ERR", "");
    archive_close_current(); // the next read takes this iteration's archive
    // In the program's order: the unit table, the new game's tables, the rest.
    load_unit_types();
    def_load_research();
    def_load_research_prereqs(research_prereqs);
    def_load_upgrades();
    def_load_upgrade_groups();
    def_load_ranks();
    load_select_pictures();
    startup_run_loaders();
    return 0;
}

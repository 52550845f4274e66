// The game directory of the tests: COMMON and TEXTS archives built from entries
// given in the test, mapped as drive C: on the headless host.
#pragma once
#include "gamedata/loaders.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/archive.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_host.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace tvtest {

class GameDir {
  public:
    std::map<std::string, std::string> common, texts;
    // Every test starts from the zeroed tables of a fresh start-up.
    static void clear_tables() {
        std::memset(unit_types, 0, sizeof unit_types);
        std::memset(wall_kinds, 0, sizeof wall_kinds);
        std::memset(bridge_kinds, 0, sizeof bridge_kinds);
        std::memset(special_object_kinds, 0, sizeof special_object_kinds);
        std::memset(research_items, 0, sizeof research_items);
        std::memset(research_prereqs, 0, sizeof research_prereqs);
        std::memset(upgrades, 0, sizeof upgrades);
        std::memset(rank_records, 0, sizeof rank_records);
        std::memset(level_bonuses, 0, sizeof level_bonuses);
        std::memset(formation_bonuses, 0, sizeof formation_bonuses);
        std::memset(button_texts, 0, sizeof button_texts);
        std::memset(other_texts, 0, sizeof other_texts);
        std::memset(display_texts, 0, sizeof display_texts);
        std::memset(a_sound_names, 0, sizeof a_sound_names);
        std::memset(h_sound_names, 0, sizeof h_sound_names);
        special_object_count = research_count = upgrade_count = music_count = 0;
    }
    void start() {
        clear_tables();
        write_archives(!texts.empty());
        start_headless(dir.path());
    }
    // COMMON.FS, and TEXTS.FS when asked for, from the entries; the next read opens them.
    void write_archives(bool texts_archive) {
        dir.write("DATA/COMMON.FS", build_fs(common));
        if (texts_archive) dir.write("DATA/TEXTS.FS", build_fs(texts));
        archive_close_current();
    }
    std::string error_log() const { return dir.read("TARNVALE.ERR"); }
    TempDir dir;
};

// Lines joined with CR LF.
inline std::string lines(std::initializer_list<std::string> ls) {
    std::string s;
    for (const auto& l : ls) s += l + "\r\n";
    return s;
}

} // namespace tvtest

#include "battle/loop/battle_answer.h"

#include "battle/loop/battle_run.h"
#include "battle/state/records.h"
#include "gamedata/saves/saves.h"
#include "platform/palette.h"
#include "platform/placeholder_view.h"

#include <cstring>
#include <initializer_list>

bool battle_answer_next(const MissionRecord* mission, int32_t* result) {
    if (!placeholder_next_answer("TARNVALE_BATTLE", result, nullptr)) return false;
    // Nothing is set up, yet the unit and cell tables start empty as a set-up begins
    // them (a clip borrows the units' memory), so that a battle state it leaves resumes.
    std::memset(battle_units, 0, sizeof battle_units);
    std::memset(map_cells, 0, sizeof map_cells);
    placeholder_trace("battle %.13s %d", mission->name, int(*result));
    if (*result == BATTLE_KEY_UNIT_LOST) key_unit_lost = 1;
    if (*result == BATTLE_LEFT || *result == BATTLE_ENTER_AGAIN) battle_save_pieces(mission, -1, 0, 0);
    if (*result == BATTLE_LOST || *result == BATTLE_WON || *result == BATTLE_KEY_UNIT_LOST) {
        save_delete_file("MISSION.CNT");
        save_delete_file("MAP.CNT");
        save_delete_file("BIG_MAP.CNT");
    }
    palette_fade_out(8);
    return true;
}

void battle_save_pieces(const MissionRecord* mission, int32_t selected_unit, int32_t origin_col,
                        int32_t origin_row) {
    save_write_battle("MAP.CNT", selected_unit, origin_col, origin_row);
    save_write_campaign("BIG_MAP.CNT");
    save_write_file("MISSION.CNT", mission, sizeof *mission);
}

void battle_delete_pieces() {
    for (const char* f : {"MAP.CNT", "BIG_MAP.CNT", "MISSION.CNT", "RET_DATA.CNT"}) save_delete_file(f);
}

// A damaged squad of the computer's side heals in its own turn, played by the real AI
// and the real loop on a bundled map: three Dusk Fusiliers of ten with seven in
// reserve (30 % of its strength, a reserve of 2.33 times what stands) see the
// player's field gun four cells south of them, which with its sight of four does not
// see them. The squad's group attacks, and a unit marked to heal that no player unit
// sees heals at once: it takes back as many men as stand (3), keeps the other four in
// reserve, and its action points are spent.
#include "ai/connect.h"
#include "ai/work.h"
#include "battle/attack.h"
#include "battle/loop/actions.h"
#include "battle/reinforcements.h"
#include "battle/loop/loop_state.h"
#include "battle/loop/other_side.h"
#include "battle/map_load.h"
#include "battle/move_step.h"
#include "battle/sight.h"
#include "battle/state/ai_entries.h"
#include "battle/state/bar_link.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battle/stats.h"
#include "battle/units.h"
#include "battleview/connect.h"
#include "battleview/view_setup.h"
#include "campaign/state/records.h"
#include "gamedata/config.h"
#include "gamedata/loaders.h"
#include "host/host.h"
#include "host/timer.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "battleview/render_core.h"
#include "battle/redraw.h"
#include "platform/screen.h"
#include "platform/tick.h"
#include "tests/support/require.h"
#include "tests/loop/harrow_battle.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int TICKS_PER_SECOND = 600;
constexpr int FRAME_LIMIT = 200000; // far beyond a turn: a loop that never ends fails
constexpr int SQUAD = BATTLE_SIDE_SPLIT, GUN = 0;
constexpr uint16_t DUSK_FUSILIERS = 15, LONGREACH_FIELD_GUN = 6;
constexpr int32_t SQUAD_CELL = 5688, GUN_CELL = SQUAD_CELL + 8 * looptest::HARROW_WIDTH;

void place(int slot, uint16_t type, int32_t cell) {
    BattleUnit& u = battle_units[slot];
    u = BattleUnit{};
    u.type = type;
    u.slot_id = uint8_t(slot + 1);
    battle_init_unit_slot(slot, cell);
    u.strength = u.strength_max;
    std::strncpy(u.name, unit_types[type].name, sizeof u.name - 1);
    map_cells[cell].ground_unit = u.slot_id;
    stats_update_unit(slot);
    battle_view.unitgfx_load(slot, 0);
}

bool set_up(const tvtest::TempDir& c) {
    if (!looptest::start_harrow_battle(c, TICKS_PER_SECOND)) return false;
    place(GUN, LONGREACH_FIELD_GUN, GUN_CELL);
    place(SQUAD, DUSK_FUSILIERS, SQUAD_CELL);
    battle_units[SQUAD].strength = 3;
    battle_units[SQUAD].strength_reserve = 7;
    stats_update_unit(SQUAD);
    for (int s : {GUN, SQUAD}) los_scan_window(s, battle_units[s].sight, 1, SCAN_SIGHT);
    los_commit_visibility();
    battle_ai.ai_reset(0);
    battle_ai.ai_form_groups(2);
    view_origin_col = 20;
    view_origin_row = 60;
    loop_state_reset();
    battle_phase = 0;
    player_spotted = 1;
    move_anim_skip = 1;
    return true;
}

TEST(EnemyHeal, ADamagedSquadThePlayerCannotSeeHealsInItsTurn) {
    REQUIRE_BUNDLED_DATA();
    tvtest::TempDir c;
    ASSERT_TRUE(set_up(c));
    ASSERT_EQ(map_cells[SQUAD_CELL].seen_player, 0) << "the gun does not see the squad";
    ASSERT_NE(map_cells[GUN_CELL].seen_enemy, 0) << "the squad sees the gun";
    static OtherSideRun run;
    run = OtherSideRun{};
    other_side_begin_run(&run);
    int frames = 0;
    while (other_side_frame(&run) && frames < FRAME_LIMIT) {
        ++frames;
        host_yield();
    }
    other_side_end_run();
    const BattleUnit squad = battle_units[SQUAD];
    host_stop();
    EXPECT_LT(frames, FRAME_LIMIT);
    EXPECT_EQ(squad.cell, SQUAD_CELL) << "it heals where it stands";
    EXPECT_EQ(+squad.strength, 6);
    EXPECT_EQ(+squad.strength_reserve, 4);
    EXPECT_EQ(+squad.ap, 0);
    EXPECT_TRUE(squad.flags & UNIT_HEALING);
}

} // namespace

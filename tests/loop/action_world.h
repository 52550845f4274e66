// Running actions built in code: a battle fixture on a 640 x 480 view (pitch 920),
// the view replaced by a recorder of the calls that matter here, the AI's entries
// by fakes, and a pass driver that runs the action steps as the loop does.
//
//   ActionWorld w;
//   w.f.type(1).ap_max = 40;
//   BattleUnit& u = w.f.unit(0, 1, 4, 10);
//   w.start_move(0, 4, 20);       // range computed, path traced, move started
//   w.run();                      // passes until no action runs
#pragma once
#include "battle/attack.h"
#include "battle/loop/actions.h"
#include "battle/loop/auto_actions.h"
#include "battle/loop/loop_state.h"
#include "battle/loop/map_pointer.h"
#include "battle/loop/unit_groups.h"
#include "battle/move_step.h"
#include "battle/movement.h"
#include "battle/reaction_fire.h"
#include "battle/state/ai_entries.h"
#include "battle/state/bar_link.h"
#include "battle/state/map_file.h"
#include "battle/state/view_geometry.h"
#include "battle/units.h"
#include "platform/keyboard.h"
#include "platform/picture.h"
#include "platform/tick.h"
#include "tests/support/battle_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct ActionWorld {
    enum { PITCH = 920 };
    BattleFixture f;
    static inline std::vector<std::string> calls;

    ActionWorld() {
        calls.clear();
        view_geometry = ViewGeometry{};
        view_geometry.view_pitch = PITCH;
        view_geometry.view_width = 640;
        view_geometry.view_height = 400;
        for (AnimationSlot& a : anim_slots) a.frame = SLOT_FREE;
        anim_slot_count = 0;
        actions_reset();
        move_anim_skip = 0;
        busy = go_to_frame_end = leave_player_loop = 0;
        selection_changed = 0;
        selected_unit = 0;
        battle_phase = 0;
        battle_stage = 0;
        group_order.pending = 0;
        battle_tutorial_active = battle_tutorial_pending = 0;
        reaction_fire_count = 0;
        reaction_fire_target = 0;
        view_origin_col = view_origin_row = 0;
        key_clear_pressed(KEYN_ESC);
        battle_ai = battle_ai_defaults();
        BattleViewEntries& e = battle_view;
        e.unitgfx_load_named = [](int32_t slot, const char* base, int32_t variant) -> int32_t {
            calls.push_back("named " + std::to_string(slot) + " " + base + " " + std::to_string(variant));
            return 1;
        };
        for (int r = 0; r < map_height; ++r)
            for (int c = 0; c < map_width; ++c) {
                MapCell& m = f.at(c, r);
                m.marks |= CELL_EXPLORED;
                m.view_offset =
                    static_cast<uint32_t>((48 + 24 * r) * PITCH + 40 + 80 * c + ((r & 1) ? 0 : 40));
            }
    }
    ~ActionWorld() {
        battle_ai = battle_ai_defaults();
        battle_view = battle_view_defaults();
        key_clear_pressed(KEYN_ESC);
    }

    static int cell(int col, int row) { return BattleFixture::cell(col, row); }
    // A placed unit that may act this turn.
    BattleUnit& unit(int slot, int type_number, int col, int row) {
        BattleUnit& u = f.unit(slot, type_number, col, row);
        u.flags |= UNIT_MAY_ACT;
        return u;
    }

    // The unit's range computed and a move to (col, row) started; its steps.
    int32_t start_move(int slot, int col, int row) {
        path_compute_range(slot);
        selected_unit = slot;
        return action_start_move(slot, cell(col, row));
    }

    static bool running() {
        return move_anim_state != 0 || portal_move_state != 0 || attack_phase != 0 || dive_state != 0 ||
               landing_state != 0 || takeoff_state != 0 || turn_state != 0 || morph_state != 0 ||
               ability_requested != 0;
    }
    // One pass of the action steps with the pacing countdown run out.
    static void pass() {
        slow_countdowns[1] = 0;
        actions_step();
    }
    // Passes until no action runs (at most limit); the number of passes.
    static int run(int limit = 400) {
        int n = 0;
        while (running() && n < limit) {
            pass();
            ++n;
        }
        EXPECT_FALSE(running()) << "the action ended within " << limit << " passes";
        return n;
    }
};

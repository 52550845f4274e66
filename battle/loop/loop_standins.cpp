// STAND-INS, see loop_standins.h.
#include "battle/loop/loop_standins.h"

#include "battle/loop/battle_run.h"
#include "battle/loop/battle_turns.h"

#include "battle/state/bar_link.h"
#include "battle/state/battle_state.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "gamedata/config.h"
#include "host/host.h"
#include "platform/keyboard.h"

namespace {

enum : uint32_t { MODE_640 = 0x101, MODE_800 = 0x103, MODE_1024 = 0x105 };
enum : int { KEY_ESCAPE = 27 };

void end_battle(int32_t result) {
    battle_over = 1;
    battle_result = result;
}

// Steps from 640 to 800 to 1024 and back to 640; an unknown mode also gives 640.
uint32_t next_mode(uint32_t mode) {
    return mode == MODE_640 ? MODE_800 : mode == MODE_800 ? MODE_1024 : MODE_640;
}

// true when the key ended the pass.
bool act_on_key(KeyCode key) {
    switch (key) {
    case 'W': end_battle(BATTLE_WON); return true;
    case 'L': end_battle(BATTLE_LOST); return true;
    case KEY_ESCAPE: end_battle(BATTLE_LEFT); return true;
    // Sets just the flag and leaves battle_over alone, unlike the other keys.
    case 'K': key_unit_lost = 1; return true;
    case 'R':
        // The new mode is stored before the battle ends, so it is already pending when the battle
        // is entered again.
        resolution_change_mode = next_mode(uint32_t(war_map_resolution));
        resolution_change_pending = 1;
        end_battle(BATTLE_ENTER_AGAIN);
        return true;
    default: return false;
    }
}

} // namespace

// Each turn checks for a quit before it yields, so a request made during the yield is answered on
// the next turn. Keys queued behind the one that ends the pass stay in the queue.
void player_pass_standin() {
    const bool nobody = host_options().headless && host_options().script.empty();
    for (;;) {
        if (nobody || host_quit_requested()) {
            end_battle(BATTLE_LEFT);
            return;
        }
        host_yield();
        battle_view.panel_present_frame(0);
        while (key_queue_count())
            if (act_on_key(key_read_upper())) return;
    }
}

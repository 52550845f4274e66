// Reaction fire of the player's units and the flight of panicking units.
#include "battle/loop/auto_actions.h"

#include "battle/attack.h"
#include "battle/reaction_fire.h"
#include "battle/loop/actions.h"
#include "battle/loop/loop_state.h"
#include "battle/loop/other_side.h"
#include "battle/state/ai_entries.h"
#include "battle/state/bar_link.h"
#include "battle/state/records.h"
#include "battle/view_centre.h"

namespace {

enum : int32_t { AI_SHOT_FOLLOWS = 2 };
enum : uint32_t { PHASE_REACTION_FIRE = 1, PHASE_REACTION_OVER = 4 };
enum : uint16_t { BATTLE_STAGE_ORDERS = 0 };

bool flies(int32_t slot) {
    return (battle_units[slot].class_bits & CLASS_FLYING) != 0;
}

void select(int32_t slot) {
    if (selected_unit == slot) return;
    selected_unit = slot;
    battle_selected_unit = slot;
    selection_changed = 1;
}

// The view placed for an action between two cells, four rows back for a flyer.
void place_view(int32_t from_cell, int32_t to_cell, bool flying) {
    int32_t col = view_origin_col, row = view_origin_row;
    view_origin_for_move(from_cell, to_cell, &col, &row);
    if (flying) view_row_back(0, &row);
    view_origin_col = col;
    view_origin_row = row;
}

int32_t first_panicking_unit() {
    for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s) {
        const BattleUnit& u = battle_units[s];
        if (u.slot_id != 0 && u.morale <= PANIC_MORALE && u.ap != 0) return s;
    }
    return -1;
}

} // namespace

bool auto_reaction_fire_step() {
    if (battle_phase != PHASE_REACTION_FIRE || attack_phase != ATTACK_NONE) return false;
    loop_set_cursor(CURSOR_BUSY);
    busy = 1;
    // The AI writes its whole action record (unit, target, cell): a buffer of the
    // two bytes read here would be overrun by four.
    uint8_t choice[AI_ANSWER_BYTES] = {};
    const int32_t r = battle_ai.ai_pick_reaction_shooter(choice, static_cast<int32_t>(reaction_fire_target));
    const int32_t shooter = choice[0], target = choice[1];
    // The AI's answer names slots; one outside the table ends the answer as "no
    // shot" would, so that a wrong answer cannot start an attack of nobody.
    if (r != AI_SHOT_FOLLOWS || shooter >= BATTLE_SIDE_SPLIT || target >= BATTLE_UNIT_SLOTS) {
        leave_player_loop = 1;
        battle_phase = PHASE_REACTION_OVER;
        busy = 0;
    } else {
        select(shooter);
        action_start_attack(shooter, ATTACK_KIND_UNIT, target);
        place_view(battle_units[target].cell, battle_units[shooter].cell, flies(target));
        redraw_kind = REDRAW_FULL;
    }
    go_to_frame_end = 1;
    return true;
}

bool auto_flight_step() {
    if (battle_stage != BATTLE_STAGE_ORDERS || busy || actions_move_running()) return false;
    const int32_t slot = first_panicking_unit();
    if (slot < 0) return false;
    select(slot);
    BattleUnit& u = battle_units[slot];
    const int32_t cell = battle_ai.ai_choose_flight_cell(slot);
    if (cell < 1) {
        u.ap = 0;
    } else {
        const int32_t from = u.cell;
        // A flight cell without a path leaves the unit where it is; without the
        // points taken it would be asked again at every pass and the turn could
        // never end.
        if (action_start_move(slot, cell) == 0)
            u.ap = 0;
        else
            place_view(from, cell, flies(slot));
    }
    busy = 1;
    go_to_frame_end = 1;
    return true;
}

// The steps of the running actions, one file each, and what they share; used by
// actions.cpp only.
#pragma once
#include "battle/state/records.h"

#include <cstdint>

// The steps, each run while its action runs.
void action_step_move();
void action_step_portal();
void action_step_attack_unit();
void action_step_attack_cell();
void action_step_dive();
void action_step_landing();
void action_step_take_off();
void action_step_turn();
void action_step_morph();
void action_step_ability();

// The acting unit's slot, 0 when acting_unit lies outside the table (the steps
// never index with it unchecked), and its record.
int32_t acting_unit_slot();
inline BattleUnit& actor() {
    return battle_units[acting_unit_slot()];
}
bool action_is_player(int32_t unit);
// The selection arrow follows an acting unit of the player's; the other side's never
// take it along.
void action_follow_with_arrow(int32_t unit);
// 1 when the side opposing the unit sees the cell.
bool action_cell_seen_by_other_side(int32_t unit, int32_t cell);
// Subtracts from the unit's action points, stopping at 0.
void action_pay(BattleUnit& u, int32_t cost);
// Entrenchment lost, its countdown started again (the type's delay + 1).
void action_unsettle(BattleUnit& u);
// The acting unit's targets and movement range marked anew (and the player's view
// committed when commit is set).
void action_refresh_marks(bool commit);
// The end of every completed action: the strip redrawn, not busy, the whole view
// redrawn at the frame end.
void action_complete();
// Only the units near the acting unit redrawn, its picture loaded at rest (frame 0)
// or in motion (1).
void action_redraw(int32_t frame);
// The same with a frame of its form change animation.
void action_redraw_morph_frame(int32_t frame);
// The changed rectangles onto the screen.
void action_present();
// The other side's knowledge of a player unit: where it was seen (for 10 turns),
// and a group of it not yet marked seen makes the AI plan again.
void action_remember_seen(int32_t unit);
void action_reveal_group(int32_t unit);
// Flag bit 10 and the spotted note when the other side sees the unit's cell.
void action_note_spotted(int32_t unit);
// The unit's contact sound: the third name of its type's H_SOUNDS.DEF record.
void action_play_contact_sound(int32_t unit);
// The reaction-fire hand-over: when shooters of the other side may fire at the
// unit now, they are listed and the loop hands over to them. True when it did.
bool action_hand_over_to_reaction_fire(int32_t unit);
// A unit's type as the actions read it (all zero outside the table).
const UnitType& action_type(int32_t unit);

// Reaction fire: hidden units of the side opposite a moving unit may fire at it before
// it gets away. The same rules serve both sides, so the player's hidden units return
// fire by themselves during the other side's turn.
#pragma once
#include <cstdint>

// The units that may fire at the mover now, written to list (room for 50); their number.
int32_t ai_list_reaction_shooters(int32_t mover, uint8_t* list);
// The listed shooters (reaction_fire_shooters) become the AI's work list.
void ai_start_reaction_fire();
// AI_STEP_ATTACK with the next shooter and the mover in the record, or AI_STEP_DONE.
int32_t ai_pick_reaction_shooter(uint8_t* record, int32_t mover);

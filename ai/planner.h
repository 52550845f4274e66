// The turn planner: at the start of every other-side turn, and again when
// reinforcements have entered, each group of the other side gets an order for the
// turn or keeps the one it has: attack a player group freely or bound to it, stand in
// static or mobile defence, retreat to or join a friendly group, march on a player unit
// (also as a kamikaze), move to a place, or move at random. The decision rests on the
// strength ratio against the player group in contact, on what the other side has seen
// and on two random terms.
#pragma once
#include <cstdint>

// Set by every planning pass: the executor's next call starts afresh (no current
// group, an empty list).
extern bool ai_plan_fresh;

void ai_plan_enemy_turn();
void ai_choose_attack_kind(int group, int player_group);
int ai_groups_in_contact(int group, int player_group);
int ai_group_can_attack(int group, int player_group);
void ai_coordinate_groups();
void ai_send_reinforcements(int group, int player_group, uint8_t* buffer);
// 1 when player group p is small and fast (and the player has more groups); out is
// then the other player group whose reference unit is nearest to p's leader, or -1.
int ai_nearest_player_group(int player_group, int* out);
// The other side's strength against the player's: E / P, scaled by the member ratio.
void ai_group_strength_ratio(int player_group, int group, float* out);
// 1 when the player's flyers weigh more against group g than its other units, else 2.
int ai_compare_group_forces(int unit, int player_group, int group);

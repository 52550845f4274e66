// The AI's groups: every unit of both sides belongs to one. The other side's groups
// carry the orders of its turn; the player's groups are the AI's picture of the
// player's forces, rebuilt at every start of the other side's turn from what the
// other side has seen.
#pragma once
#include "battle/movement.h"

#include <cstdint>

// AiCandidate: a sort entry (unit or group, key1, key2).
struct AiCandidate {
    int32_t id;
    int32_t key1;
    int32_t key2;
};

enum { AI_SIDE_PLAYER = 1, AI_SIDE_ENEMY = 2 };

// Battle start: the planner's settings; one draw below 99 that only advances the
// generator.
void ai_reset(int32_t unused);
// Clusters the present units of side 1 (slots 0-49) or 2 (50-99) into groups: units at
// grid distance and route length at most 5 (and, on the other side, of equal scripted
// behaviour) share one. Returns the number of units placed.
int ai_form_groups(int32_t side);
// A new group of the other side for units entering the battle; returns its number.
int32_t ai_create_group(const uint8_t* slots, int32_t count);
// The start of every other-side turn: the player's groups' flags, counts and measures
// from what the other side sees or remembers; the other side's groups recounted and
// emptied ones dropped. The flag has no effect.
void ai_update_player_groups(int32_t flag);
int ai_group_moves_left(int group);
// A diagnostic dump of both tables to log\strategy.log.
void ai_write_strategy_log();

// Comparators over AiCandidate entries (negative, 0, positive) for stable sorts.
int ai_cmp_key2_asc(const AiCandidate& a, const AiCandidate& b);
int ai_cmp_key1_desc(const AiCandidate& a, const AiCandidate& b);
int ai_cmp_key1_desc_key2_asc(const AiCandidate& a, const AiCandidate& b);
// Byte group numbers of the player's table by strength, strongest first.
int ai_cmp_groups_by_strength(uint8_t a, uint8_t b);
// Sorts a candidate list stably by one of the comparators.
void ai_sort_candidates(AiCandidate* list, int count, int (*cmp)(const AiCandidate&, const AiCandidate&));

// The four passability grids of the grouping, one per movement class family.
enum { AI_GRID_A, AI_GRID_B, AI_GRID_C, AI_GRID_D, AI_GRID_COUNT };
extern RouteCell ai_route_grids[AI_GRID_COUNT][MAP_CELL_CAPACITY];

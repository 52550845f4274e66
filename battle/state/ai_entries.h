// What the levels below the enemy AI call of it: the AI's entry points, one table
// that ai/ fills at start-up. Every entry starts at a default that does nothing
// (or gives the answer noted beside it, which lets a battle go on without an AI),
// so the game data, the rules and the loop link, run and are tested without it.
// Each entry is named as the AI's function that fills it; call it through the
// table: battle_ai.ai_plan_enemy_turn(). ai/'s ai_connect() fills every entry.
#pragma once
#include <cstdint>

struct BattleAiEntries {
    // Battle start: clears the AI's state (the argument is ignored). Default: nothing.
    void (*ai_reset)(int32_t unused);
    // Groups side 1 (the player's units) or 2 (the other side's). Default: nothing.
    void (*ai_form_groups)(int32_t side);
    // Recounts the player's groups at the start of the other side's loop; a
    // non-zero flag also rescales the per-type entries. Default: nothing.
    void (*ai_update_player_groups)(int32_t flag);
    // Copies the reaction-fire shooters into the AI's work list. Default: nothing.
    void (*ai_start_reaction_fire)();
    // Gives every other-side group its order for the turn. Default: nothing.
    void (*ai_plan_enemy_turn)();
    // Clears a destroyed player unit from the AI's reach records. Default: nothing.
    void (*ai_forget_destroyed_unit)(int32_t slot);
    // Makes a new other-side group of the listed unit slots and returns its number.
    // Default: 0, no group.
    int32_t (*ai_create_group)(const uint8_t* slots, int32_t count);
    // Fills the list with the units that may fire at the moving unit now and
    // returns their number. Default: 0, nobody fires.
    int32_t (*ai_list_reaction_shooters)(int32_t mover, uint8_t* list);
    // 2 with the shooter in buffer[0] and the target in buffer[1], or 1 when no
    // shot follows; the buffer holds a whole action record of 6 bytes (the AI
    // writes all of it). Default: 1.
    int32_t (*ai_pick_reaction_shooter)(uint8_t* buffer, int32_t mover);
    // A cell of the unit's movement range to flee to, 0 none. Default: 0.
    int32_t (*ai_choose_flight_cell)(int32_t slot);
    // One decision of the other side's turn into the action buffer (byte 0 the unit,
    // 1 its target, 2-5 a cell), current the group being carried out, kept by the
    // caller between the calls (-1 at a turn's start): 0 nothing decided yet, 1 the
    // side has finished, 2 attack, 3 move, 4 heal, 5 special ability. Default: 1.
    int32_t (*ai_run_group_step)(uint8_t* buffer, int32_t* current);
    // Marks on every cell the player units that can fire on it. Default: nothing.
    void (*ai_build_threat_masks)();
    // Forgets the cells the AI worked out the unit could reach. Default: nothing.
    void (*ai_clear_reach_list)(int32_t slot);
};

extern BattleAiEntries battle_ai;

// The table with every entry at its default; battle_ai = battle_ai_defaults()
// unplugs the AI.
BattleAiEntries battle_ai_defaults();

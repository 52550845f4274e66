// The battle's globals that the battle state file holds or that game-data code
// reads, whichever part of the battle changes them: the turn, the saves left, the
// statistics, the reinforcement points, the tutorial block and the map's marker
// objects; and the two flags of a lost unit that end a battle.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

enum {
    REINFORCEMENT_POINTS = 4,
    TUTORIAL_FILE_SIZE = 13,
    MAP_FLAG_OBJECT_COUNT = 36,
    MAP_FLAG_TARGET = 34, // entry of the target marker
    MAP_FLAG_START = 35,  // entry of the start marker
};

extern uint32_t battle_turn;
extern uint32_t battle_saves_left;

// The battle's losses, cleared at the set-up, saved with the battle (its layout is
// a file format), summed into the campaign statistics and shown at the end.
struct BattleStats {
    uint32_t enemy_class0_lost;
    uint32_t enemy_class1_lost;
    uint32_t enemy_flying_lost;
    uint32_t player_class0_lost;
    uint32_t player_class1_lost;
    uint32_t player_flying_lost;
    uint32_t officers_lost;
};
static_assert(std::endian::native == std::endian::little); // saved as it lies in memory
static_assert(sizeof(BattleStats) == 28);
static_assert(offsetof(BattleStats, player_class0_lost) == 12 && offsetof(BattleStats, officers_lost) == 24);
extern BattleStats battle_stats;

// Set when a unit of the key unit type is destroyed: the campaign is lost.
extern int32_t key_unit_lost;
// Set while main plays a tutorial; the battle then keeps no state and gives no
// mission saves.
extern int32_t tutorial_mode;
// Set when a special unit (slot 48 or 49) that an objective must transport or save
// is destroyed: the battle is lost.
extern uint32_t protected_unit_lost;
extern int32_t reinforcement_cooldowns[REINFORCEMENT_POINTS];
extern int32_t reinforcement_first_budgets[REINFORCEMENT_POINTS];
extern int32_t reinforcement_second_budgets[REINFORCEMENT_POINTS];
extern uint32_t battle_tutorial_active;
extern uint32_t battle_tutorial_step;
extern uint32_t battle_tutorial_pending;
extern char battle_tutorial_file[TUTORIAL_FILE_SIZE];

// The flag, target and start marker object numbers that the map loader fills from
// the map's pictures.
extern uint32_t map_flag_objects[MAP_FLAG_OBJECT_COUNT];

// The enemy AI's records that the battle touches and saves: the group tables and the
// memory of the player's units. The other side's group table and the memory are
// stored whole in the battle files, so their layouts are file formats.
// They sit below the battle, which reads and writes them, and the AI.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little); // records are copied as they lie in memory

enum { AI_GROUP_SLOTS = 50, AI_SEEN_UNIT_COUNT = 50, AI_TYPE_WEIGHT_COUNT = 90 };

// AiGroup.order
enum AiOrder : uint16_t {
    AI_ORDER_NONE = 0,
    AI_ORDER_RANDOM_MOVE = 1,
    AI_ORDER_FREE_ATTACK = 2,
    AI_ORDER_BOUND_ATTACK = 3,
    AI_ORDER_STATIC_DEFENCE = 4,
    AI_ORDER_MOBILE_DEFENCE = 5,
    AI_ORDER_RECON = 6,
    AI_ORDER_JOIN = 7,
    AI_ORDER_RETREAT = 8,
    AI_ORDER_DEEP_RECON = 9,
    AI_ORDER_MOVE_TO_PLACE = 10,
    AI_ORDER_MOVE_ATTACK = 11,
    AI_ORDER_SUICIDAL_DEFENCE = 12,
    AI_ORDER_WAIT_CONTACT = 13,
    AI_ORDER_KAMIKAZE = 14,
};

#pragma pack(push, 1)
struct AiGroup {       // one group; record 0 of each table is never used
    uint8_t speed;     // steps per turn of the slowest counted member
    uint8_t strongest; // unit slot, 0xFF none
    uint8_t leader;    // unit slot, 0xFF none; routes are searched from it
    uint8_t reference; // player table: member with the highest slot; other side: first unit given
    uint16_t strength;
    uint16_t member_count;
    uint16_t spotted_count; // player table only
    uint8_t state_flags;
    uint8_t flags;   // bit 0 the group has been seen
    uint16_t order;  // AiOrder, other side only
    uint16_t target; // by order: unit, cell or player group; a unit 0xFFFF means none
    uint16_t target2;
};

struct AiSeenUnit {      // the AI's memory of one player unit
    uint16_t cell;       // where the other side saw it last
    uint16_t turns_left; // 0 = forgotten
};
#pragma pack(pop)

static_assert(sizeof(AiGroup) == 18);
static_assert(offsetof(AiGroup, strength) == 4);
static_assert(offsetof(AiGroup, member_count) == 6);
static_assert(offsetof(AiGroup, spotted_count) == 8);
static_assert(offsetof(AiGroup, state_flags) == 10);
static_assert(offsetof(AiGroup, flags) == 11);
static_assert(offsetof(AiGroup, order) == 12);
static_assert(offsetof(AiGroup, target) == 14);
static_assert(offsetof(AiGroup, target2) == 16);
static_assert(sizeof(AiSeenUnit) == 4);
// The battle files hold the other side's count (u32), its 50 groups and the memory.
static_assert(4 + sizeof(AiGroup) * AI_GROUP_SLOTS + sizeof(AiSeenUnit) * AI_SEEN_UNIT_COUNT == 1104);

extern AiGroup ai_enemy_groups[AI_GROUP_SLOTS];
extern uint32_t ai_enemy_group_count;
extern AiGroup ai_player_groups[AI_GROUP_SLOTS];
extern uint32_t ai_player_group_count;
extern AiSeenUnit ai_seen_units[AI_SEEN_UNIT_COUNT];
extern int32_t ai_player_revealed;

// The AI's per-type weights, cleared by the program flow at every start of the
// campaign loop.
struct AiTypeWeight {
    uint16_t value;
    uint16_t base;
    uint32_t total;
};
static_assert(sizeof(AiTypeWeight) == 8);
extern AiTypeWeight ai_type_weights[AI_TYPE_WEIGHT_COUNT];

// Empty tables as a battle starts: no groups on either side, nothing remembered.
void ai_clear_records();

// A unit's strength as the AI weighs it: its attack against target class 0 plus twice
// its attacks against class 1 and against flying targets. 0 for a slot outside the table.
int ai_unit_strength(int slot);

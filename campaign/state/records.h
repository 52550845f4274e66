// The campaign's records: the army, the officers, the officer offers, the player's
// variables and the campaign globals. They are saved whole with the campaign and the
// battle, so every layout is a file format (little-endian, fields back to back).
// They sit below the battle and the strategic screens, which both read and write
// them.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little); // records are copied as they lie in memory

enum {
    ARMY_UNIT_COUNT = 48,
    ARMY_POSITION_COUNT = 32,
    COMMANDER_COUNT = 14,
    OFFICER_OFFER_COUNT = 10,
    CAMPAIGN_STATISTICS_COUNT = 14,
    CAMPAIGN_UNIT_TYPES = 90,
};

// ArmyUnit.flags
enum : uint16_t {
    ARMY_ACTIVE = 0x0001,
    ARMY_EVENT_GRANTED = 0x0002,
    ARMY_IN_REPAIR = 0x0004,
    ARMY_IN_WORKSHOP = 0x0008,
    ARMY_BUSY_MASK = 0x001C,
    ARMY_UNDER_COMMAND = 0x0020,
    ARMY_IN_ACTIVE_COMPANY = 0x0040,
    ARMY_IN_ACTIVE_BATTALION = 0x0080,
    ARMY_IN_ACTIVE_REGIMENT = 0x0100,
    ARMY_NEW = 0x0200,
};

// Commander.flags
enum : uint16_t {
    COMMANDER_EXISTS = 0x0001,
    COMMANDER_BONUS = 0x0002,
    COMMANDER_ACTIVE = 0x0004, // his command is in force (worked out again by the battle)
};

// unit_type_availability
enum : uint16_t { UNIT_TYPE_OWNED = 0x0001, UNIT_TYPE_AVAILABLE = 0x0002 };

// PlayerState.flags
enum : uint16_t { PLAYER_MISSION_STARTED = 0x0001 };

#pragma pack(push, 1)
struct ArmyUnit {  // one unit of the player's army; a record with flags 0 is free
    char name[30]; // NUL-terminated
    uint16_t type; // unit type
    int32_t experience;
    uint16_t rank;                // 0-11; its low byte becomes the battle unit's rank
    uint16_t flags;               // ARMY_*
    uint16_t job_option;          // repair kind 0-2, or the chosen upgrade of a workshop job
    uint8_t strength;             // members alive
    uint8_t strength_max;         // the unit type's maximum
    uint16_t after_battle;        // busy turns left of the running job; the battle end sets 1
    int16_t position;             // 0-31 in the company layout, -1 none
    uint16_t upgrades[3];         // fitted Engine, Armor, Weapon: upgrade index + 1, 0 none
    uint16_t reserved_54;         // cleared when a unit is created; read by nothing
    uint16_t pending_upgrades[3]; // pending Engine, Armor, Weapon: upgrade index + 1, 0 none
    int16_t pending_type;         // pending new unit type + 1, 0 none
    uint16_t job_price;           // price paid for the job in this turn
};

struct Commander { // one officer
    char name[30];
    uint16_t flags; // COMMANDER_*; 0 for an officer lost in battle
    int16_t busy_turns;
    uint16_t rank; // index into rank_records
    uint16_t experience;
    uint16_t battle_kills; // cleared at battle set-up
    int16_t command_slot;  // 64-71 company, 128-131 battalion, 256-257 regiment, -1 none
    int16_t unit;          // the army record he rides, -1 none
};

struct PlayerState {
    uint16_t flags; // PLAYER_*
    uint16_t rank;  // 0-8
    int32_t prestige;
    int16_t research_chosen; // research item, -1 none
    uint16_t research_progress;
    uint16_t research_allocation;
    int32_t money;
    int32_t research_points; // of the coming turn, never negative
};

struct OfficerOffer {    // one officer offered for hire
    uint16_t turns_left; // 0 = free slot
    uint16_t rank;
    uint16_t price;
    char name[30];
};
#pragma pack(pop)

static_assert(sizeof(ArmyUnit) == 66);
static_assert(offsetof(ArmyUnit, type) == 30);
static_assert(offsetof(ArmyUnit, experience) == 32);
static_assert(offsetof(ArmyUnit, rank) == 36);
static_assert(offsetof(ArmyUnit, flags) == 38);
static_assert(offsetof(ArmyUnit, job_option) == 40);
static_assert(offsetof(ArmyUnit, strength) == 42);
static_assert(offsetof(ArmyUnit, strength_max) == 43);
static_assert(offsetof(ArmyUnit, after_battle) == 44);
static_assert(offsetof(ArmyUnit, position) == 46);
static_assert(offsetof(ArmyUnit, upgrades) == 48);
static_assert(offsetof(ArmyUnit, reserved_54) == 54);
static_assert(offsetof(ArmyUnit, pending_upgrades) == 56);
static_assert(offsetof(ArmyUnit, pending_type) == 62);
static_assert(offsetof(ArmyUnit, job_price) == 64);

static_assert(sizeof(Commander) == 44);
static_assert(offsetof(Commander, flags) == 30);
static_assert(offsetof(Commander, busy_turns) == 32);
static_assert(offsetof(Commander, rank) == 34);
static_assert(offsetof(Commander, experience) == 36);
static_assert(offsetof(Commander, battle_kills) == 38);
static_assert(offsetof(Commander, command_slot) == 40);
static_assert(offsetof(Commander, unit) == 42);

static_assert(sizeof(PlayerState) == 22);
static_assert(offsetof(PlayerState, prestige) == 4);
static_assert(offsetof(PlayerState, research_chosen) == 8);
static_assert(offsetof(PlayerState, research_progress) == 10);
static_assert(offsetof(PlayerState, research_allocation) == 12);
static_assert(offsetof(PlayerState, money) == 14);
static_assert(offsetof(PlayerState, research_points) == 18);

static_assert(sizeof(OfficerOffer) == 36);
static_assert(offsetof(OfficerOffer, price) == 4);
static_assert(offsetof(OfficerOffer, name) == 6);

extern ArmyUnit army_units[ARMY_UNIT_COUNT];
extern Commander commanders[COMMANDER_COUNT];
extern OfficerOffer officer_offers[OFFICER_OFFER_COUNT];
extern PlayerState player_state;

// Campaign globals saved with the campaign.
extern int32_t difficulty;                                     // 0 favours the player, 2 the other side
extern int32_t offer_cooldown;                                 // turns until a new officer offer may appear
extern int32_t officer_name_index;                             // next line of the officer name list to try
extern int32_t campaign_statistics[CAMPAIGN_STATISTICS_COUNT]; // the last seven count per level
extern uint16_t unit_type_availability[CAMPAIGN_UNIT_TYPES];   // UNIT_TYPE_OWNED, UNIT_TYPE_AVAILABLE

// The strategic screens' palette as they build it at every entry: the frame column's
// colours (192-249) and the cursor's (250-255), the rest 0. Other screens that run
// between the strategic ones take their cursor colours from here.
extern uint8_t strategic_base_palette[768];

// The campaign level played (not saved: the level travels inside CampaignLevel); the
// main menu sets 2 for a new campaign.
extern int32_t level_number;

// Chosen on the big map for the mission and handed to the battle (not saved).
extern uint16_t mission_unit_list[ARMY_UNIT_COUNT];
extern uint16_t mission_unit_count;

// A new campaign: empty army (type 0, flags 0, position -1), no officers or offers,
// cleared counters and availability, and the player's starting values.
void campaign_reset_records();

// Marks the unit types of the army's active and granted units owned and available.
void mark_army_unit_types();

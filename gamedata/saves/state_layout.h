// The layouts of the two state files, each one table of blocks in file order
// that the writer gathers, the reader fills and the checks read. A block is a
// run of records of one size: a table as it lies in memory, or the first
// record_size bytes of each record when the file keeps only the front of a
// longer record (the battle units). The battle state's event and objective
// blocks hold as many records as the counts before them say.
#pragma once
#include <cstdint>

#include "gamedata/saves/saves.h"

struct StateBlock {
    const char* name;
    void* data;             // where the block lies in memory
    uint32_t record_size;   // bytes of one record in the file
    uint32_t record_stride; // bytes from one record to the next in memory
    uint32_t records;       // the most records; the counted blocks may hold fewer
};

enum CampaignBlockId {
    CB_RESEARCH_COUNT,
    CB_RESEARCH,
    CB_UPGRADE_COUNT,
    CB_UPGRADES,
    CB_AVAILABILITY,
    CB_ARMY,
    CB_COMMANDERS,
    CB_LEVEL,
    CB_LEVEL_EVENTS,
    CB_PLAYER,
    CB_STATISTICS,
    CB_OFFERS,
    CB_NAME_INDEX,
    CB_OFFER_COOLDOWN,
    CB_DIFFICULTY,
    CAMPAIGN_BLOCK_COUNT
};

enum BattleBlockId {
    BB_AVAILABILITY,
    BB_ARMY,
    BB_COMMANDERS,
    BB_UNITS,
    BB_CELLS,
    BB_EVENT_COUNT, // 16 bits
    BB_EVENTS,
    BB_OBJECTIVE_COUNT, // 16 bits
    BB_OBJECTIVES,
    BB_TURN,
    BB_SAVES_LEFT,
    BB_AI_GROUP_COUNT,
    BB_AI_GROUPS,
    BB_AI_SEEN,
    BB_SELECTED_UNIT, // the writer's three values
    BB_VIEW_COL,
    BB_VIEW_ROW,
    BB_LEVEL,
    BB_STATISTICS,
    BB_REINFORCEMENT_COOLDOWNS,
    BB_REINFORCEMENT_FIRST_BUDGETS,
    BB_REINFORCEMENT_SECOND_BUDGETS,
    BB_AMBIENCE,
    BB_ENV_SOUNDS,
    BB_TUTORIAL_ACTIVE,
    BB_TUTORIAL_STEP,
    BB_TUTORIAL_PENDING,
    BB_TUTORIAL_FILE,
    BB_PADDING, // three zero bytes
    BATTLE_BLOCK_COUNT
};

extern const StateBlock campaign_state_blocks[CAMPAIGN_BLOCK_COUNT];
extern const StateBlock battle_state_blocks[BATTLE_BLOCK_COUNT];

// Where each campaign block begins; [CAMPAIGN_BLOCK_COUNT] is the state's length.
struct CampaignLayout {
    uint32_t at[CAMPAIGN_BLOCK_COUNT + 1];
};
CampaignLayout campaign_state_layout();

// Where each battle block begins in a state of the given counts, and how many
// records each holds; at[BATTLE_BLOCK_COUNT] is the state's length.
struct BattleLayout {
    uint32_t at[BATTLE_BLOCK_COUNT + 1];
    uint32_t records[BATTLE_BLOCK_COUNT];
};
BattleLayout battle_state_layout(uint32_t event_count, uint32_t objective_count);

// The blocks that each battle check reads: first and last block id.
struct BattleCheckBlocks {
    BattleBlockId first, last;
};
extern const BattleCheckBlocks battle_check_blocks[BATTLE_CHECK_COUNT];

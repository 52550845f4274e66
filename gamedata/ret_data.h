// The program flow's return record: what the strategic screens chose, kept in
// RET_DATA.CNT while a battle is under way.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

// RetData.state
enum : uint8_t {
    RET_MENU = 1,
    RET_PLAY_MISSION = 2,
    RET_EXIT = 3,
    RET_GAME_OVER = 4,
    RET_CAMPAIGN_DONE = 5,
    RET_LOADED = 6,
    RET_KEY_MISSION_WON = 7,
    RET_NEXT_LEVEL = 8,
};

#pragma pack(push, 1)
struct RetData {        // saved whole as RET_DATA.CNT
    uint8_t state;      // RET_*
    uint16_t territory; // 0-31: the territory whose mission is played
};
#pragma pack(pop)
static_assert(std::endian::native == std::endian::little); // saved as it lies in memory
static_assert(sizeof(RetData) == 3 && offsetof(RetData, territory) == 1);

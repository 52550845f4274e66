// STAND-IN (enemy AI): the AI's per-type weights, which the program flow clears
// at every start of the campaign loop. Delete this file and flow_standins.cpp
// when the AI's own header offers them.
#pragma once
#include <cstdint>

struct AiTypeWeight {
    uint16_t value;
    uint16_t base;
    uint32_t total;
};
static_assert(sizeof(AiTypeWeight) == 8);
extern AiTypeWeight ai_type_weights[90];

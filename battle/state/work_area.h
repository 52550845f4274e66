// The battle's work area: one block that the battle's parts use one at a time (the
// enemy AI's reach records and route lists while it plans, the battle screens'
// pictures and saved screen areas while they are shown, the end-of-mission
// statistics panel while it is composed).
#pragma once
#include <cstdint>

enum : uint32_t { BATTLE_WORK_AREA_SIZE = 250000 };

extern uint8_t battle_work_area[BATTLE_WORK_AREA_SIZE];

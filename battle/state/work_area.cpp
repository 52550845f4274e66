/*
 * Reserves the battle's shared scratch block, zeroed at program start.
 */
#include "battle/state/work_area.h"

uint8_t battle_work_area[BATTLE_WORK_AREA_SIZE];

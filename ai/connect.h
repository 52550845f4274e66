// Plugs the enemy AI into the battle's AI entry table (battle_ai); the program flow
// calls it at start-up.
#pragma once

void ai_connect();

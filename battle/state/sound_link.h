// Connects the sound layer to the battle's records: a unit's cell, class bits and
// type, a cell's sight and shape, and the battle-unit table's memory, which holds
// the strategic screens' music loop between battles. Called once at start-up.
#pragma once

void battle_connect_sound();

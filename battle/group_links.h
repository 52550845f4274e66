// Keeps the enemy AI's group records consistent when a unit leaves the battle or
// changes its type: the unit leaves its group's member count, and the orders,
// strongest-member and leader links that named it move to another member of its
// group or are cancelled.
#pragma once

void battle_unlink_from_group(int slot);

// The player's unit groups: up to eight numbered groups chosen with the keys 1-8,
// edited by clicking units while one is chosen, and ordered toward a cell with one
// click. A group order moves the members one after another, nearest to the target
// first, each as far as its action points take it, until none can move closer.
#pragma once
#include <cstdint>

enum { GROUP_COUNT = 8, GROUP_ORDER_ROOM = 50, GROUP_NONE = -1 };

// One entry of the order list: a unit slot and its distance to the target.
struct GroupOrderEntry {
    int32_t slot;
    int32_t distance;
};
extern GroupOrderEntry group_attack_order[GROUP_ORDER_ROOM];
extern int32_t group_attack_order_count;

// The pending group order: its target cell and mode (2 with Alt at the click, else 1).
struct GroupOrder {
    uint8_t pending;
    int32_t target;
    int32_t mode;
};
extern GroupOrder group_order;

// The order of two entries by distance (the difference of their distances).
int32_t battle_compare_by_key(const GroupOrderEntry& a, const GroupOrderEntry& b);

// Key "1"-"8" in the orders stage with no action running or requested: chooses the
// group, or drops it when it is the chosen one. Ends the pass.
void group_choose(int32_t n);
// Alt+"A" with a group chosen: every unit of the player's side joins it.
void group_take_all();
// Esc, a right click or the held right button with a group chosen: drops it.
void group_cancel();
// A left click on a map cell while a group is chosen: a unit of the player's toggles
// its membership (true, the pass ends); otherwise the group is ordered to the cell.
bool group_click(int32_t cell);
// The step of a pending group order, at the top of a pass while no move runs.
void group_order_step();

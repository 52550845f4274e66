// The units screen: the army in two lists (active, granted), one unit in detail,
// and its jobs paid at once from the money: a repair with one of three
// replenishments, or a workshop order (new Engine, Weapon or Armour, or a change
// into another type of its upgrade group); cancelling an order in its turn and
// dismissing a unit.
#pragma once
#include "campaign/army_view.h"
#include "platform/ui_button.h"
#include "platform/ui_list.h"

#include <cstdint>

enum {
    UNITS_MODE_UPGRADE = 1,
    UNITS_MODE_REPAIR = 2,
    // Room for every row the data can give: 36 upgrades and two type sections of 20,
    // with their headings and blanks.
    UPGRADE_LIST_ROWS = 90,
    UPGRADE_KINDS = 3, // Engine, Weapon, Armour
    UPGRADE_KIND_ENGINE = 1,
    UPGRADE_KIND_WEAPON = 2,
    UPGRADE_KIND_ARMOUR = 3,
    // ArmyUnit's equipment words: Engine, Armour, Weapon.
    EQUIPMENT_ENGINE = 0,
    EQUIPMENT_ARMOUR = 1,
    EQUIPMENT_WEAPON = 2,
    TYPE_SECTIONS_MAX = 2,
    SELECTION_UNIT = 0,
    SELECTION_MODE = 1,
    SELECTION_REPAIR_OPTION = 2,
    SELECTION_UPGRADE_ROW = 3,
};

struct UnitsPanelState {
    int32_t mode;
    int32_t repair_time;
    int32_t repair_price;
    int32_t repair_option; // 0-2
    int32_t upgrade_row;   // 0-2, the next workshop order's job option
    int32_t upgrade_time;
    int32_t upgrade_price;
    int32_t equipment_rows;
};

struct UnitsScreen {
    UnitsPanelState panel{};
    uint8_t active[ARMY_ACTIVE_MAX];
    int32_t active_count = 0;
    uint8_t reserve[ARMY_RESERVE_MAX];
    int32_t reserve_count = 0;
    int32_t selected = -1;
    ListItem rows[UPGRADE_LIST_ROWS]{};
    SideList list;
    int32_t kind_groups[UPGRADE_KINDS] = {-1, -1, -1}; // Engine, Weapon, Armour
    int32_t first_type_group = -1;
    uint8_t remap[256]{};
    ButtonRecord carry_out{};
    ButtonRecord dismiss{};
    int32_t* out_unit = nullptr;
    // Pictures in the work buffer.
    uint8_t* panel_picture = nullptr; // UNITS.LZ
    uint8_t* page = nullptr;          // the army page drawn over a copy of it
    uint8_t* action_background = nullptr;
    uint8_t* detail_background = nullptr;
    uint8_t* marker = nullptr;
    ButtonImages own_images{};
    int32_t carry_out_hover = -1, dismiss_hover = -1;
    ColourPulse pulse;
    int32_t option_times[3] = {}; // the replenishments' times, 0: not possible
};

extern int32_t units_mode;
extern UnitsScreen units_screen;

int32_t units_run_screen(int32_t* unit);

// The list's equipment rows, once a screen: the researched upgrades by kind.
void units_build_equipment_rows(UnitsScreen& s);
// The unit's type-change rows and every row's state; 1 when the list was rebuilt.
int32_t units_build_upgrade_list(UnitsScreen& s, int32_t unit, int32_t repair_flag);
// The unit's upgrade group type, with the types that count as another.
int32_t units_group_alias(int32_t type);

// The panel's times and prices for the selected unit in the current mode.
void units_compute_panel(UnitsScreen& s);
// Whether the action panel's job can be ordered: a time of at least 1 and a price
// the money covers.
bool units_job_affordable(const UnitsScreen& s);

// The screen's actions.
void units_select_unit(UnitsScreen& s, int32_t unit);
void units_toggle_row(UnitsScreen& s, int32_t row);
void units_order_job(UnitsScreen& s);
void units_cancel_order(UnitsScreen& s, int32_t unit);
void units_dismiss(UnitsScreen& s, int32_t unit);
void units_set_mode(UnitsScreen& s, int32_t mode);
// The mode selector, the army page, the detail and the action panels.
void units_redraw(UnitsScreen& s);
void units_draw_army_page(UnitsScreen& s);
void units_draw_detail(UnitsScreen& s);
void units_draw_action_panel(UnitsScreen& s);
void units_draw_mode_selector(UnitsScreen& s);
// The frame around the current mode's row in the selector block (pitch 75).
void units_draw_mode_frame(uint8_t* block, int32_t pitch, int32_t mode);
// Both army lists again; with none selected, the listed unit in the lowest slot.
void units_rebuild_army_lists(UnitsScreen& s);

// The buy screen: the unit types the army can buy by section and the officers
// offered for hire, the focused type's values and price, and an overview of the
// army's 32 unit places and 14 officer places (those beyond the rank's allowance
// covered). A bought unit joins at once and is delivered in 2 turns; a hired
// officer is busy for 1.
#pragma once
#include "campaign/army_view.h"
#include "campaign/state/records.h"
#include "platform/ui_button.h"
#include "platform/ui_list.h"

#include <cstdint>

enum {
    // Seven type sections of up to 20 types and the 10 offers, with their headings
    // and blanks.
    BUY_LIST_ROWS = 170,
    BUY_SECTIONS = 8,
    BUY_OFFICER_SECTION = 7,
    BUY_UNIT_TURNS = 2,
    BUY_OFFICER_TURNS = 1,
    BUY_UNIT_FLAGS = ARMY_ACTIVE | ARMY_IN_WORKSHOP | ARMY_NEW,
};

struct BuyScreen {
    ListItem rows[BUY_LIST_ROWS]{};
    SideList list;
    int32_t row_count = 0;
    int32_t section_groups[BUY_SECTIONS] = {-1, -1, -1, -1, -1, -1, -1, -1};
    uint8_t active[ARMY_ACTIVE_MAX];
    int32_t active_count = 0;
    uint8_t officers[COMMANDER_COUNT];
    int32_t officer_count = 0;
    int32_t focused_type = -1;
    int32_t focused_offer = -1;
    OfficerOffer focused_record{}; // what the focused offer held when it was focused
    int32_t price = -1;
    ButtonRecord buy{};
    ButtonImages own_images{};
    int32_t buy_hover = -1;
    ColourPulse pulse;
    uint8_t remap[256]{};
    uint8_t* overview_picture = nullptr; // BUY.LZ
    uint8_t* page = nullptr;
    uint8_t* price_background = nullptr;
    uint8_t* type_background = nullptr;
    uint8_t* cover = nullptr;
};

extern BuyScreen buy_screen;

int32_t buy_run_screen(int32_t* unused);

// Rewrites the rows; lays the list out again when asked or when the count changed.
void buy_build_list(BuyScreen& s, int32_t lay_out);
// Enables the rows by the army's room; 1 while fewer than 32 units are active.
int32_t buy_mark_affordable(BuyScreen& s);
// The officers the player's rank allows.
int32_t buy_officer_allowance();
void buy_draw_price_panel(BuyScreen& s);
void buy_draw_army_overview(BuyScreen& s);
void buy_draw_type_panel(BuyScreen& s, int32_t type);
void buy_clear_type_panel(BuyScreen& s);
// A new unit of the type in the first free army slot; the slot, -1 when none is free.
int32_t buy_add_unit(int32_t type);
// The offer into the first free officer slot; the slot, -1 when none is free.
int32_t buy_hire_officer(int32_t offer);
// The screen's actions: a row clicked (already toggled by the list), the buy
// button, and what a completed turn changes.
void buy_focus_row(BuyScreen& s, int32_t row);
void buy_press(BuyScreen& s);
void buy_after_turn(BuyScreen& s);
void buy_rebuild_army_lists(BuyScreen& s);

// The units screen's upgrade list and the jobs it prepares: the equipment rows,
// the type-change rows of the unit's upgrade group, and what selecting, toggling,
// ordering, cancelling and dismissing do to the army and the money.
#include "campaign/units_screen.h"

#include "campaign/frame.h"
#include "campaign/state/records.h"
#include "campaign/unit_prices.h"
#include "gamedata/loaders.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The TEXT_ numbers go through big_map_text, which takes one off before indexing. The GROUP_
// numbers index upgrade_group_types and upgrade_group_counts directly.
enum {
    TEXT_ENGINE = 13, // big_map_texts, counted from 1
    TEXT_INFANTRY = 16,
    TEXT_TANKS = 17,
    TEXT_ARTILLERY = 18,
    TEXT_RADARS = 19,
    TEXT_AERIAL = 20,
    TEXT_TRANSPORT = 21,
    GROUP_INFANTRY = 0,
    GROUP_TANKS = 1,
    GROUP_RADARS = 2,
    GROUP_ARTILLERY = 3,
    GROUP_TRANSPORT = 4,
    GROUP_AERIAL = 5,
    SAMPLE_SELECT_UNIT = 17,
    SAMPLE_UPGRADE_MODE = 13,
    SAMPLE_REPAIR_MODE = 14,
};

struct TypeSection {
    int32_t group, text;
};
// The type-change sections a unit's upgrade group offers (the other groups none).
struct GroupSections {
    // Readers stop at this count, so the unused entries of section need no marker.
    int32_t count;
    TypeSection section[TYPE_SECTIONS_MAX];
};
// Indexed by a unit's group, so the lines must keep the order of the GROUP_ numbers. Section order
// is the order on screen: tanks list tanks before transports, transports the other way round. The
// last line has no sections and also serves a unit whose type is in no group.
const GroupSections GROUP_SECTIONS[UPGRADE_GROUP_COUNT] = {
    {1, {{GROUP_INFANTRY, TEXT_INFANTRY}}},
    {2, {{GROUP_TANKS, TEXT_TANKS}, {GROUP_TRANSPORT, TEXT_TRANSPORT}}},
    {1, {{GROUP_RADARS, TEXT_RADARS}}},
    {1, {{GROUP_ARTILLERY, TEXT_ARTILLERY}}},
    {2, {{GROUP_TRANSPORT, TEXT_TRANSPORT}, {GROUP_TANKS, TEXT_TANKS}}},
    {1, {{GROUP_AERIAL, TEXT_AERIAL}}},
    {0, {}},
};

// Types that count as another one and are never offered as a new type.
struct TypeAlias {
    int32_t type, counts_as;
};
// A unit of type 73 is grouped and compared as type 17, so it gets the sections of 17 and finds
// the row of 17 disabled. Type 73 itself gets no row.
const TypeAlias TYPE_ALIASES[] = {{73, 17}, {35, 36}, {8, 7}};

// A number outside the table gives an empty text instead of a read past its end.
const char* big_map_text(int32_t n) {
    return n >= 1 && n <= BIG_MAP_TEXT_COUNT ? big_map_texts[n - 1] : "";
}

// The clamp keeps loops over upgrade_group_types[g] inside the row even if the loaded count is too
// large or negative. The group g is not checked here and must be a valid index.
int32_t group_count(int32_t g) {
    return std::clamp(int32_t(upgrade_group_counts[g]), 0, int32_t(UPGRADE_GROUP_TYPES));
}

bool never_offered(int32_t type) {
    for (const TypeAlias& a : TYPE_ALIASES)
        if (a.type == type) return true;
    return false;
}

// The range tests stand first because they guard the table index.
bool type_available(int32_t type) {
    return type >= 0 && type < CAMPAIGN_UNIT_TYPES && (unit_type_availability[type] & UNIT_TYPE_AVAILABLE);
}

const char* type_name(int32_t type) {
    return type >= 0 && type < UNIT_TYPE_COUNT ? unit_types[type].name : "";
}

// The first group that holds the type wins, and -1 means none does. Pass the type through
// units_group_alias first, as units_build_upgrade_list does.
int32_t unit_group(int32_t type) {
    for (int32_t g = 0; g < UPGRADE_GROUP_COUNT; ++g)
        for (int32_t i = 0; i < group_count(g); ++i)
            if (upgrade_group_types[g][i] == type) return g;
    return -1;
}

// The equipment word of an upgrade kind (Engine, Weapon, Armour) in the unit's
// Engine, Armour, Weapon order.
int32_t equipment_slot(int32_t kind) {
    switch (kind) {
    case UPGRADE_KIND_ENGINE: return EQUIPMENT_ENGINE;
    case UPGRADE_KIND_WEAPON: return EQUIPMENT_WEAPON;
    default: return EQUIPMENT_ARMOUR;
    }
}

// The upgrade kind (1-3) of a row's group, 0 when it is no equipment section.
int32_t row_kind(const UnitsScreen& s, const ListItem& row) {
    // A kind without rows keeps -1 in kind_groups and is skipped. The group numbers are those
    // counted per header in units_build_equipment_rows.
    for (int32_t k = 0; k < UPGRADE_KINDS; ++k)
        if (s.kind_groups[k] >= 0 && row.group == s.kind_groups[k]) return k + 1;
    return 0;
}

// Type sections are numbered after the equipment sections, so one lower bound tells them apart.
bool type_change_row(const UnitsScreen& s, const ListItem& row) {
    return s.first_type_group >= 0 && row.group >= s.first_type_group;
}

bool suits(const UpgradeRecord& up, int32_t type) {
    int32_t n = std::min(int32_t(up.type_count), int32_t(UPGRADE_TYPES_MAX));
    for (int32_t i = 0; i < n; ++i)
        if (up.suitable_types[i] == type) return true;
    return false;
}

// The unit's words hold the upgrade index plus one, leaving 0 for an empty slot: upgrade 4 is
// found as 5.
bool fitted(const ArmyUnit& u, int32_t upgrade) {
    for (uint16_t v : u.upgrades)
        if (int32_t(v) == upgrade + 1) return true;
    return false;
}

// This assigns the flags instead of adding to them, so any selection is lost as well. Headers and
// blank rows are marked too.
void disable_all(UnitsScreen& s) {
    for (int32_t i = 0; i < s.list.box.item_count; ++i) s.rows[i].flags = LIST_DISABLED;
}

// Zero means nothing chosen in both fields, since real choices are stored plus one.
void clear_pending(ArmyUnit& u) {
    std::memset(u.pending_upgrades, 0, sizeof u.pending_upgrades);
    u.pending_type = 0;
}

bool busy(const ArmyUnit& u) {
    return u.flags & ARMY_BUSY_MASK;
}

// Writes one type-change row at n; true when it differs from what the row held.
bool write_type_row(UnitsScreen& s, int32_t n, int32_t type) {
    ListItem& row = s.rows[n];
    // Compare before list_set_row overwrites the old content. A header or blank row that turns
    // into a type line also counts as a difference.
    bool differs = row.kind != LIST_LINE || list_row_value(row) != type;
    list_set_row(row, LIST_LINE, type_name(type), type);
    return differs;
}

void redraw_all(UnitsScreen& s) {
    units_redraw(s);
}

} // namespace

int32_t units_mode = UNITS_MODE_REPAIR;
UnitsScreen units_screen;

int32_t units_group_alias(int32_t type) {
    for (const TypeAlias& a : TYPE_ALIASES)
        if (a.type == type) return a.counts_as;
    return type;
}

// Fills the fixed top of the list, one section per kind that has records. It must run before
// units_build_upgrade_list, which appends after panel.equipment_rows. With records for all three
// kinds the groups are 1, 2 and 3 and first_type_group is 4; with no weapon records they are 1 and
// 2, kind_groups[1] stays -1 and first_type_group is 3.
void units_build_equipment_rows(UnitsScreen& s) {
    std::memset(s.rows, 0, sizeof s.rows);
    for (int32_t& g : s.kind_groups) g = -1;
    int32_t group = 1, n = 0;
    for (int32_t kind = UPGRADE_KIND_ENGINE; kind <= UPGRADE_KIND_ARMOUR; ++kind) {
        bool started = false;
        for (int32_t i = 0; i < UPGRADE_COUNT; ++i) {
            const UpgradeRecord& up = upgrades[i];
            if (!(up.flags & 1) || up.kind != kind) continue;
            if (!started) {
                // The header is written only when the first matching record turns up, so a kind
                // without records leaves neither header nor blank row.
                if (n > 0) list_set_row(s.rows[n++], LIST_EMPTY, "", 0);
                list_set_row(s.rows[n++], LIST_HEADER, big_map_text(TEXT_ENGINE + kind - 1), 0);
                s.kind_groups[kind - 1] = group++;
                started = true;
            }
            // The row's value is the index in upgrades, not the row number, so skipped records do
            // not shift it.
            list_set_row(s.rows[n++], LIST_LINE, up.name, i);
        }
    }
    s.first_type_group = group;
    s.panel.equipment_rows = n;
    s.list.box.item_count = uint16_t(n);
    list_init(&s.list.box, 0);
}

// Appends the type rows for this unit and sets which rows can be chosen. The result is 0 only when
// the rows stayed as they were and the unit can take choices; units_select_unit then carries the
// marked rows over to it. A nonzero repair_flag shows the list with every row disabled.
int32_t units_build_upgrade_list(UnitsScreen& s, int32_t unit, int32_t repair_flag) {
    ListBox& box = s.list.box;
    // Having no selection, -1, ends here too: the old rows stay visible but disabled.
    if (unit < 0 || unit >= ARMY_UNIT_COUNT) {
        disable_all(s);
        list_draw(&box, 1);
        return 1;
    }
    ArmyUnit& u = army_units[unit];
    // Building the list drops choices that were not ordered. A unit in the workshop keeps them,
    // because they are the order itself.
    if (!(u.flags & ARMY_IN_WORKSHOP)) clear_pending(u);
    int32_t t = units_group_alias(u.type);
    int32_t g = unit_group(t);
    const GroupSections& sections = GROUP_SECTIONS[g < 0 ? UPGRADE_GROUP_COUNT - 1 : g];
    // A unit without type sections counts as rebuilt from the start, so selections are not carried
    // over to it.
    bool rebuilt = sections.count == 0;
    int32_t n = s.panel.equipment_rows;
    for (int32_t k = 0; k < sections.count; ++k) {
        const TypeSection& sec = sections.section[k];
        bool started = false;
        for (int32_t i = 0; i < group_count(sec.group); ++i) {
            int32_t type = upgrade_group_types[sec.group][i];
            if (never_offered(type) || !type_available(type)) continue;
            if (!started) {
                if (n > 0) list_set_row(s.rows[n++], LIST_EMPTY, "", 0);
                list_set_row(s.rows[n++], LIST_HEADER, big_map_text(sec.text), 0);
                started = true;
            }
            // The row is written in any case; the flag only remembers that at least one row
            // changed.
            if (write_type_row(s, n++, type)) rebuilt = true;
        }
    }
    // The count alone can differ when the new list is a shorter copy of the old one. Rows past n
    // stay in the array but are outside item_count.
    if (rebuilt || n != box.item_count) {
        box.item_count = uint16_t(n);
        list_init(&box, 0);
    }
    if (repair_flag || busy(u)) {
        disable_all(s);
        list_draw(&box, 1);
        return 1;
    }
    for (int32_t i = 0; i < n; ++i) {
        ListItem& row = s.rows[i];
        // Headers are cleared here because an earlier disable_all marked them as well.
        if (row.kind == LIST_HEADER) row.flags = 0;
        if (row.kind != LIST_LINE) continue;
        int32_t v = list_row_value(row);
        bool enabled;
        // Equipment must suit the aliased type and not be fitted already. A type row is closed
        // only when it is the type the unit already counts as.
        if (row_kind(s, row) != 0)
            enabled = v >= 0 && v < UPGRADE_COUNT && suits(upgrades[v], t) && !fitted(u, v);
        else if (type_change_row(s, row))
            enabled = v != t;
        else
            continue;
        // A disabled row also loses its selection. An enabled one keeps at most its selected bit,
        // and only if the rows are unchanged, since otherwise the mark could belong to another
        // type.
        if (!enabled)
            row.flags = LIST_DISABLED;
        else
            row.flags = rebuilt ? 0 : uint8_t(row.flags & LIST_SELECTED);
    }
    list_draw(&box, 1);
    return rebuilt ? 1 : 0;
}

// Keeps the selection while the unit is in either list. Otherwise it takes the lower of the two
// first slots: with 4 leading the active list and 2 the reserve, slot 2 is selected. Two empty
// lists leave -1.
void units_rebuild_army_lists(UnitsScreen& s) {
    s.active_count = army_list_active(s.active);
    s.reserve_count = army_list_reserve(s.reserve);
    bool listed = false;
    for (int32_t i = 0; i < s.active_count; ++i) listed |= s.active[i] == s.selected;
    for (int32_t i = 0; i < s.reserve_count; ++i) listed |= s.reserve[i] == s.selected;
    if (listed) return;
    s.selected = -1;
    if (s.active_count > 0) s.selected = s.active[0];
    if (s.reserve_count > 0 && (s.selected < 0 || s.reserve[0] < s.selected)) s.selected = s.reserve[0];
}

// Works out times and prices from the unit's present state, so call it before reading them. A time
// of 0 means there is nothing to order. With no selection the prices keep their old values, so
// test the time first.
void units_compute_panel(UnitsScreen& s) {
    UnitsPanelState& p = s.panel;
    p.repair_time = 0;
    for (int32_t& t : s.option_times) t = 0;
    if (s.selected < 0) {
        p.upgrade_time = 0;
        return;
    }
    const ArmyUnit& u = army_units[s.selected];
    if (p.mode == UNITS_MODE_REPAIR) {
        // A unit at full strength or already busy gets 0 for each option, which also greys the
        // option rows in the detail panel.
        bool whole = u.strength == u.strength_max || busy(u);
        for (int32_t o = 0; o < REPAIR_OPTION_COUNT; ++o)
            s.option_times[o] = whole ? 0 : units_repair_time(u, o);
        int32_t o = std::clamp(p.repair_option, 0, int32_t(REPAIR_OPTION_COUNT - 1));
        p.repair_price = units_repair_cost(u, o);
        p.repair_time = s.option_times[o];
    } else {
        // A type change takes precedence over equipment; units_toggle_row keeps the two from being
        // pending together.
        if (u.pending_type != 0) {
            p.upgrade_price = units_scaled_value(u);
            // A type without strength cannot change: the share would divide by zero.
            p.upgrade_time = units_type_strength(u.type) > 0 ? TYPE_CHANGE_TURNS : 0;
        } else {
            p.upgrade_price = units_pending_upgrade_cost(u);
            p.upgrade_time = units_pending_upgrade_time(u);
        }
        // Zero time keeps a second order from being placed on a unit that already has one.
        if (busy(u)) p.upgrade_time = 0;
    }
}

// Reads the panel as it stands, so units_compute_panel must have run. A price of 70000 is refused
// even with 100000 in hand, because job_price holds at most 65535.
bool units_job_affordable(const UnitsScreen& s) {
    const UnitsPanelState& p = s.panel;
    int32_t t = p.mode == UNITS_MODE_REPAIR ? p.repair_time : p.upgrade_time;
    int32_t price = p.mode == UNITS_MODE_REPAIR ? p.repair_price : p.upgrade_price;
    // Signed: a debt read as a large unsigned amount would allow any order. A price the
    // unit's job record cannot hold could not be refunded whole, so it is not taken.
    return t >= 1 && price <= player_state.money && price <= UINT16_MAX;
}

void units_select_unit(UnitsScreen& s, int32_t unit) {
    if (unit == s.selected || unit < 0 || unit >= ARMY_UNIT_COUNT) return;
    if (s.panel.mode == UNITS_MODE_UPGRADE) {
        // The build comes first because it clears the new unit's pending words; the rows still
        // marked are then written into them. This lets one set of choices be applied to several
        // units in turn.
        if (units_build_upgrade_list(s, unit, 0) == 0) {
            ArmyUnit& u = army_units[unit];
            for (int32_t i = 0; i < s.list.box.item_count; ++i) {
                const ListItem& row = s.rows[i];
                if (row.kind != LIST_LINE || !(row.flags & LIST_SELECTED)) continue;
                int32_t v = list_row_value(row);
                if (type_change_row(s, row))
                    u.pending_type = int16_t(v + 1);
                else if (int32_t k = row_kind(s, row))
                    u.pending_upgrades[equipment_slot(k)] = uint16_t(v + 1);
            }
        } else {
            for (int32_t i = 0; i < s.list.box.item_count; ++i) s.rows[i].flags &= uint8_t(~LIST_SELECTED);
        }
    } else {
        units_build_upgrade_list(s, unit, 1);
    }
    s.selected = unit;
    // There is a unit to dismiss from here on; units_dismiss may have disabled the button.
    s.dismiss.flags &= uint8_t(~BUTTON_DISABLED);
    redraw_all(s);
    ui_play_sample(SAMPLE_SELECT_UNIT);
}

void units_toggle_row(UnitsScreen& s, int32_t r) {
    if (r < 0 || r >= s.list.box.item_count || s.selected < 0) return;
    ListItem& row = s.rows[r];
    if (row.flags & LIST_DISABLED) return;
    ArmyUnit& u = army_units[s.selected];
    // The flag is read as the new state, so the list must have switched it before this call.
    bool on = row.flags & LIST_SELECTED;
    int32_t v = list_row_value(row);
    if (int32_t k = row_kind(s, row)) {
        // Each kind has a single pending word, so a second choice of the same kind replaces the
        // first.
        u.pending_upgrades[equipment_slot(k)] = on ? uint16_t(v + 1) : 0;
        // Equipment and a type change exclude each other: touching an equipment row drops the type
        // choice, and the type branch below clears the equipment.
        for (int32_t i = 0; i < s.list.box.item_count; ++i)
            if (type_change_row(s, s.rows[i])) s.rows[i].flags &= uint8_t(~LIST_SELECTED);
        u.pending_type = 0;
    } else if (type_change_row(s, row)) {
        for (int32_t i = 0; i < s.list.box.item_count; ++i)
            if (i != r && s.rows[i].kind == LIST_LINE) s.rows[i].flags &= uint8_t(~LIST_SELECTED);
        u.pending_type = on ? int16_t(v + 1) : 0;
        std::memset(u.pending_upgrades, 0, sizeof u.pending_upgrades);
    }
    list_draw(&s.list.box, 1);
    redraw_all(s);
    ui_play_sample(SAMPLE_LIST_TOGGLE);
}

// Recomputes the panel first, so the order is judged on the unit's and the money's present state.
void units_order_job(UnitsScreen& s) {
    units_compute_panel(s);
    if (s.selected < 0 || !units_job_affordable(s)) return;
    ArmyUnit& u = army_units[s.selected];
    const UnitsPanelState& p = s.panel;
    if (p.mode == UNITS_MODE_REPAIR) {
        u.flags |= ARMY_IN_REPAIR;
        u.after_battle = uint16_t(p.repair_time);
        u.job_option = uint16_t(p.repair_option);
        // The same amount goes into the record and out of the money. The narrowing loses nothing,
        // as units_job_affordable refused anything above UINT16_MAX.
        u.job_price = uint16_t(p.repair_price);
        player_state.money -= p.repair_price;
    } else {
        u.flags |= ARMY_IN_WORKSHOP;
        u.after_battle = uint16_t(p.upgrade_time);
        u.job_option = uint16_t(p.upgrade_row);
        u.job_price = uint16_t(p.upgrade_price);
        player_state.money -= p.upgrade_price;
        // The flag is added, not assigned, so the ordered rows stay marked while they can no
        // longer be changed. Repair mode has its rows disabled already.
        for (int32_t i = 0; i < s.list.box.item_count; ++i)
            if (s.rows[i].kind == LIST_LINE) s.rows[i].flags |= LIST_DISABLED;
        list_draw(&s.list.box, 1);
    }
    redraw_all(s);
    campaign_draw_status_box();
}

void units_cancel_order(UnitsScreen& s, int32_t unit) {
    if (unit < 0 || unit >= ARMY_UNIT_COUNT) return;
    ArmyUnit& u = army_units[unit];
    // Only workshop orders can be taken back; a unit in repair is left alone. Clearing the flag
    // below makes a second call stop here, so the price is refunded once.
    if (!(u.flags & ARMY_IN_WORKSHOP) || u.job_price == 0) return;
    u.flags &= uint16_t(~ARMY_IN_WORKSHOP);
    clear_pending(u);
    player_state.money += u.job_price;
    // The rows belong to the selected unit, so cancelling another unit's order leaves them
    // untouched.
    if (unit == s.selected) {
        // The rows of the order just taken back would show as chosen with nothing pending.
        for (int32_t i = 0; i < s.list.box.item_count; ++i) s.rows[i].flags &= uint8_t(~LIST_SELECTED);
        units_build_upgrade_list(s, unit, s.panel.mode == UNITS_MODE_REPAIR);
    }
    redraw_all(s);
    campaign_draw_status_box();
}

void units_dismiss(UnitsScreen& s, int32_t unit) {
    if (unit < 0 || unit >= ARMY_UNIT_COUNT) return;
    ArmyUnit& u = army_units[unit];
    // Clearing the flags drops the unit from service, and no money is paid back.
    u.flags = 0;
    // A freed slot keeps no place and no riders: a unit bought into it later would
    // inherit them, and the officer would still count for his bonus.
    u.position = -1;
    for (Commander& c : commanders)
        if ((c.flags & COMMANDER_EXISTS) && c.unit == unit) c.unit = -1;
    // Reset before the rebuild, so that units_rebuild_army_lists picks a new unit. It stays -1
    // when both lists are empty.
    s.selected = -1;
    units_rebuild_army_lists(s);
    units_build_upgrade_list(s, s.selected, s.panel.mode == UNITS_MODE_REPAIR);
    if (s.selected < 0) {
        s.carry_out.flags |= BUTTON_DISABLED;
        s.dismiss.flags |= BUTTON_DISABLED;
    }
    redraw_all(s);
}

void units_set_mode(UnitsScreen& s, int32_t mode) {
    // units_mode and panel.mode must change together: the mode selector reads the first, prices
    // and orders the second.
    units_mode = mode;
    s.panel.mode = mode;
    if (s.selected < 0)
        s.dismiss.flags |= BUTTON_DISABLED;
    else
        s.dismiss.flags &= uint8_t(~BUTTON_DISABLED);
    // Building the list also drops choices not yet ordered, so they do not survive a change of
    // mode.
    units_build_upgrade_list(s, s.selected, mode == UNITS_MODE_REPAIR);
    redraw_all(s);
    ui_play_sample(mode == UNITS_MODE_UPGRADE ? SAMPLE_UPGRADE_MODE : SAMPLE_REPAIR_MODE);
}

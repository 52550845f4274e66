// The buy screen's list and what buying and hiring do to the army, the officers,
// the offers and the money.
#include "campaign/buy_screen.h"

#include "battle/state/stats_ranks.h"
#include "campaign/frame.h"
#include "campaign/unit_prices.h"
#include "gamedata/loaders.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/rng.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cstring>

namespace {

enum {
    OTHER_OFFICERS = 28,
    SAMPLE_BOUGHT = 18,
    SKIPPED_MAX = 2,
};

struct BuySection {
    int32_t group; // of upgrade_group_types
    int32_t text;  // big_map_texts, counted from 1
    // Types left out of the section; -1 fills an unused place and matches nothing, since available
    // refuses negative types.
    int32_t skipped[SKIPPED_MAX];
};
// In the order Infantry, Tanks, Artillery, Transport, Radars, Aerial, other.
const BuySection SECTIONS[BUY_OFFICER_SECTION] = {
    {0, 16, {8, -1}},  {1, 17, {73, 35}}, {3, 18, {-1, -1}}, {4, 21, {-1, -1}},
    {2, 19, {-1, -1}}, {5, 20, {-1, -1}}, {6, 22, {-1, -1}},
};

const char* big_map_text(int32_t n) {
    return n >= 1 && n <= BIG_MAP_TEXT_COUNT ? big_map_texts[n - 1] : "";
}

bool available(int32_t type) {
    return type >= 0 && type < CAMPAIGN_UNIT_TYPES && type < UNIT_TYPE_COUNT &&
           (unit_type_availability[type] & UNIT_TYPE_AVAILABLE);
}

const char* rank_short_name(int32_t rank) {
    return rank >= 0 && rank < RANK_RECORD_COUNT ? rank_records[rank].short_name : "";
}

int32_t officers_existing() {
    int32_t n = 0;
    for (const Commander& c : commanders) n += (c.flags & COMMANDER_EXISTS) ? 1 : 0;
    return n;
}

int32_t units_active() {
    int32_t n = 0;
    for (const ArmyUnit& u : army_units) n += (u.flags & ARMY_ACTIVE) ? 1 : 0;
    return n;
}

// A group of -1 means the list has no officer section, so then no row counts as an officer's.
bool officer_row(const BuyScreen& s, const ListItem& row) {
    return s.section_groups[BUY_OFFICER_SECTION] >= 0 && row.group == s.section_groups[BUY_OFFICER_SECTION];
}

// Writes one row or two, and counter must go up once for each heading, since section_groups is
// compared with the groups that list_init gives the rows.
void start_section(BuyScreen& s, int32_t section, const char* heading, int32_t& n, int32_t& counter) {
    if (n > 0) list_set_row(s.rows[n++], LIST_EMPTY, "", 0);
    list_set_row(s.rows[n++], LIST_HEADER, heading, 0);
    s.section_groups[section] = counter++;
}

// An offer's index alone is not enough, because its record can hold another officer by the time
// the list is rebuilt. Rank and name decide; a different price still counts as the same offer.
bool same_offer(const OfficerOffer& a, const OfficerOffer& b) {
    return a.turns_left > 0 && a.rank == b.rank && std::memcmp(a.name, b.name, sizeof a.name) == 0;
}

void drop_focus(BuyScreen& s) {
    s.focused_type = -1;
    s.focused_offer = -1;
    s.price = 0;
}

// A focus stays only while the chosen row still holds the focused type or offer;
// otherwise a rebuilt list would buy what another row now holds.
void check_focus(BuyScreen& s) {
    // A selected row that fails the test loses its mark, and the first that passes ends the
    // search. If none passes, the focus itself is dropped, so no price is left without a row
    // behind it.
    for (int32_t i = 0; i < s.row_count; ++i) {
        ListItem& row = s.rows[i];
        if (!(row.flags & LIST_SELECTED)) continue;
        bool kept = false;
        if (row.kind == LIST_LINE && s.focused_type >= 0)
            kept = !officer_row(s, row) && list_row_value(row) == s.focused_type;
        if (row.kind == LIST_LINE && s.focused_offer >= 0)
            kept = officer_row(s, row) && list_row_value(row) == s.focused_offer &&
                   same_offer(officer_offers[s.focused_offer], s.focused_record);
        if (kept) return;
        row.flags &= uint8_t(~LIST_SELECTED);
    }
    if (s.focused_type >= 0 || s.focused_offer >= 0) drop_focus(s);
}

} // namespace

BuyScreen buy_screen;

// A section begins only when its first type passes, so an empty one has no heading and keeps group
// -1. With two infantry types, one tank type and no offers there are six rows: heading, two types,
// blank, heading, one type; the groups are 1 and 2. A nonzero lay_out forces list_init even if the
// row count is the same.
void buy_build_list(BuyScreen& s, int32_t lay_out) {
    for (int32_t& g : s.section_groups) g = -1;
    int32_t counter = 1, n = 0;
    for (int32_t k = 0; k < BUY_OFFICER_SECTION; ++k) {
        const BuySection& sec = SECTIONS[k];
        int32_t count = std::clamp(int32_t(upgrade_group_counts[sec.group]), 0, int32_t(UPGRADE_GROUP_TYPES));
        for (int32_t i = 0; i < count; ++i) {
            int32_t type = upgrade_group_types[sec.group][i];
            if (type == sec.skipped[0] || type == sec.skipped[1] || !available(type)) continue;
            if (s.section_groups[k] < 0) start_section(s, k, big_map_text(sec.text), n, counter);
            list_set_row(s.rows[n++], LIST_LINE, unit_types[type].name, type);
        }
    }
    for (int32_t o = 0; o < OFFICER_OFFER_COUNT; ++o) {
        const OfficerOffer& offer = officer_offers[o];
        if (offer.turns_left == 0) continue;
        if (s.section_groups[BUY_OFFICER_SECTION] < 0)
            start_section(s, BUY_OFFICER_SECTION, other_texts[OTHER_OFFICERS], n, counter);
        char name[sizeof offer.name + 1];
        std::memcpy(name, offer.name, sizeof offer.name);
        name[sizeof offer.name] = 0;
        char text[64];
        army_format(text, sizeof text, "%s %s", rank_short_name(offer.rank), name);
        list_set_row(s.rows[n++], LIST_LINE, text, o);
    }
    bool changed = n != s.row_count;
    s.row_count = n;
    s.list.box.item_count = uint16_t(n);
    if (lay_out || changed) {
        // list_init numbers the groups from the headings, as the counter did.
        list_init(&s.list.box, 0);
    }
    // Comes after the layout because officer_row compares the groups list_init has given the rows.
    check_focus(s);
}

int32_t buy_officer_allowance() {
    return player_state.rank < RANK_RECORD_COUNT ? rank_records[player_state.rank].officers_allowed : 0;
}

// Goes by free places, not by money, which the price panel and buy_press check. Types need fewer
// than ARMY_ACTIVE_MAX active units; offers need a free commander place and room in the rank's
// allowance: with three officers and an allowance of 3, no offer can be chosen. The result tells
// of units only.
int32_t buy_mark_affordable(BuyScreen& s) {
    bool units = units_active() < ARMY_ACTIVE_MAX;
    int32_t officers = officers_existing();
    bool hire = officers < COMMANDER_COUNT && officers < buy_officer_allowance();
    for (int32_t i = 0; i < s.row_count; ++i) {
        ListItem& row = s.rows[i];
        if (row.kind != LIST_LINE) continue;
        // A refused row gets LIST_DISABLED as its only flag, so it loses its selection too, while
        // the focus fields stay as they were.
        bool allowed = officer_row(s, row) ? hire : units;
        if (allowed)
            row.flags &= uint8_t(~LIST_DISABLED);
        else
            row.flags = LIST_DISABLED;
    }
    list_draw(&s.list.box, 1);
    return units ? 1 : 0;
}

void buy_rebuild_army_lists(BuyScreen& s) {
    s.active_count = army_list_active(s.active);
    s.officer_count = 0;
    for (int32_t i = 0; i < COMMANDER_COUNT; ++i)
        if (commanders[i].flags & COMMANDER_EXISTS) s.officers[s.officer_count++] = uint8_t(i);
}

// Takes the first record with flags 0 and returns its index, or -1 when there is none or the type
// is out of range. The fields written here replace what an earlier unit may have left in the
// record.
int32_t buy_add_unit(int32_t type) {
    if (type < 0 || type >= UNIT_TYPE_COUNT) return -1;
    for (int32_t slot = 0; slot < ARMY_UNIT_COUNT; ++slot) {
        ArmyUnit& u = army_units[slot];
        if (u.flags != 0) continue;
        const UnitType& t = unit_types[type];
        u.type = uint16_t(type);
        std::memset(u.name, 0, sizeof u.name);
        std::memcpy(u.name, t.name, std::min(sizeof u.name - 1, std::strlen(t.name)));
        u.strength = t.strength_max;
        u.strength_max = t.strength_max;
        u.rank = 0;
        u.flags = BUY_UNIT_FLAGS;
        u.after_battle = BUY_UNIT_TURNS;
        u.position = -1;
        u.experience = stats_roll_experience(t, 0, 1);
        std::memset(u.upgrades, 0, sizeof u.upgrades);
        u.reserved_54 = 0;
        std::memset(u.pending_upgrades, 0, sizeof u.pending_upgrades);
        u.pending_type = 0;
        u.job_price = 0;
        return slot;
    }
    return -1;
}

int32_t buy_hire_officer(int32_t o) {
    if (o < 0 || o >= OFFICER_OFFER_COUNT) return -1;
    OfficerOffer& offer = officer_offers[o];
    for (int32_t slot = 0; slot < COMMANDER_COUNT; ++slot) {
        Commander& c = commanders[slot];
        if (c.flags != 0) continue;
        // Rank 0 is raised to 1, and a rank beyond the table is cut to the last.
        int32_t r = std::clamp(int32_t(offer.rank), 1, int32_t(RANK_RECORD_COUNT) - 1);
        int32_t base = rank_records[r].officer_experience;
        // The highest rank has no next one to be a quarter of the way to.
        int32_t next = r + 1 < RANK_RECORD_COUNT ? rank_records[r + 1].officer_experience : base;
        // A quarter of the way to the next rank bounds the random part of the experience: with 100
        // for his rank and 200 for the next, the gap is 25. At the highest rank it is 0.
        int32_t gap = std::max((next - base) / 4, int32_t(0));
        c = Commander{};
        c.rank = uint16_t(r);
        c.experience = uint16_t(base + int32_t(rng_below(uint32_t(gap))));
        std::memcpy(c.name, offer.name, sizeof c.name);
        c.name[sizeof c.name - 1] = 0;
        c.flags = COMMANDER_EXISTS;
        c.command_slot = -1;
        c.unit = -1;
        c.busy_turns = BUY_OFFICER_TURNS;
        // 0 takes the offer off the list at the next buy_build_list.
        offer.turns_left = 0;
        return slot;
    }
    return -1;
}

void buy_focus_row(BuyScreen& s, int32_t r) {
    if (r < 0 || r >= s.row_count) return;
    const ListItem& row = s.rows[r];
    if (row.kind != LIST_LINE || (row.flags & LIST_DISABLED)) return;
    // The click has already set or cleared the selected flag, so a second click on a row arrives
    // here with on false and gives up the focus.
    bool on = row.flags & LIST_SELECTED;
    int32_t value = list_row_value(row);
    if (officer_row(s, row)) {
        s.focused_type = -1;
        s.focused_offer = on ? value : -1;
        s.price = on ? officer_offers[value].price : -1;
        if (on) s.focused_record = officer_offers[value];
        buy_clear_type_panel(s);
    } else {
        s.focused_offer = -1;
        s.focused_type = on ? value : -1;
        s.price = on ? campaign_type_price(value) : -1;
        buy_draw_type_panel(s, s.focused_type);
    }
    list_draw(&s.list.box, 1);
    // The button is enabled before the price panel is drawn, since that call disables it again
    // when the money is short.
    if (on)
        s.buy.flags &= uint8_t(~BUTTON_DISABLED);
    else
        s.buy.flags |= BUTTON_DISABLED;
    buy_draw_price_panel(s);
    ui_play_sample(SAMPLE_LIST_TOGGLE);
}

void buy_press(BuyScreen& s) {
    // Signed: a debt read as a large unsigned amount would buy anything.
    if (player_state.money < s.price || s.price <= 0) return;
    // A bought type stays in focus, so pressing again buys another. A hired officer's offer is
    // gone, so that focus is dropped before the list is rebuilt.
    if (s.focused_type >= 0) {
        player_state.money -= s.price;
        buy_add_unit(s.focused_type);
        buy_rebuild_army_lists(s);
        buy_draw_army_overview(s);
        ui_play_sample(SAMPLE_BOUGHT);
        // 0 means the last active place has been filled: the unit rows are disabled, and the focus
        // must go too or the button would offer one unit more.
        if (buy_mark_affordable(s) == 0) {
            drop_focus(s);
            for (int32_t i = 0; i < s.row_count; ++i) s.rows[i].flags &= uint8_t(~LIST_SELECTED);
            list_draw(&s.list.box, 1);
            buy_draw_price_panel(s);
        }
    } else if (s.focused_offer >= 0) {
        player_state.money -= s.price;
        buy_hire_officer(s.focused_offer);
        buy_rebuild_army_lists(s);
        drop_focus(s);
        buy_draw_army_overview(s);
        ui_play_sample(SAMPLE_BOUGHT);
        buy_build_list(s, 0);
        buy_mark_affordable(s);
    } else {
        return;
    }
    campaign_draw_status_box();
}

// The turn may have changed offers and prices, so the list comes first, which drops a focus that
// no longer fits, and a surviving one gets a fresh price.
void buy_after_turn(BuyScreen& s) {
    buy_build_list(s, 0);
    buy_mark_affordable(s);
    if (s.focused_type >= 0) {
        s.price = campaign_type_price(s.focused_type);
        buy_draw_type_panel(s, s.focused_type);
        s.buy.flags &= uint8_t(~BUTTON_DISABLED);
    } else if (s.focused_offer >= 0) {
        s.price = officer_offers[s.focused_offer].price;
        buy_clear_type_panel(s);
        s.buy.flags &= uint8_t(~BUTTON_DISABLED);
    } else {
        buy_clear_type_panel(s);
        s.buy.flags |= BUTTON_DISABLED;
    }
    list_draw(&s.list.box, 1);
    buy_draw_price_panel(s);
    buy_rebuild_army_lists(s);
    buy_draw_army_overview(s);
}

/*
 * Turns the chosen rows of the big map's list into active commands, and raises ranks from prestige
 * and experience. The row flags hold the choice: bigmap_select_command_group and bigmap_drag_to
 * change them, and bigmap_propagate_selection derives the rest from them and from the shared
 * army_units and commanders records. It works in one direction, from rows to officers, companies,
 * battalions, regiments, unit marks and finally icons. A group selection does not propagate by
 * itself, while a drag does so after each toggle. The two promotion functions touch no rows.
 */
#include "campaign/bigmap_selection.h"

#include "campaign/command_bonus.h"
#include "campaign/state/records.h"
#include "gamedata/loaders.h"
#include "gamedata/tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

constexpr int32_t NONE = -1;
// mark_command_units tells a command's level from its number of positions alone, so this,
// REGIMENT_POSITIONS and COMPANY_POSITIONS must all differ.
constexpr int32_t BATTALION_POSITIONS = 8;
constexpr int32_t REGIMENT_POSITIONS = 16;

bool selected(const ListItem& r) {
    return (r.flags & LIST_SELECTED) != 0;
}
bool disabled(const ListItem& r) {
    return (r.flags & LIST_DISABLED) != 0;
}
void set_selected(ListItem& r, bool on) {
    r.flags = uint8_t(on ? (r.flags | LIST_SELECTED) : (r.flags & ~LIST_SELECTED));
}

void put_text(ListItem& row, const char* text) {
    // A rank and a 29-character name can be longer than a row: the row keeps what fits.
    std::memset(row.text, 0, sizeof row.text);
    std::memcpy(row.text, text, std::min(std::strlen(text), sizeof row.text - 1));
}

ListItem& add_row(ListItem rows[], int32_t& n, uint8_t kind, const char* text, int32_t value) {
    ListItem& r = rows[n++];
    std::memset(&r, 0, sizeof r);
    r.kind = kind;
    r.flags = LIST_DISABLED;
    r.icon = -1;
    put_text(r, text);
    bigmap_set_row_value(r, value);
    return r;
}

// The first and the number of positions of a command slot; false for no command.
bool command_positions(int32_t slot, int32_t* first, int32_t* count) {
    // Slots of one level are numbered in a row and each covers an equal block of positions: the
    // second battalion slot gives first 8 and count 8, positions 8 to 15. For any other slot the
    // outputs stay unset.
    if (slot >= COMPANY_SLOT_FIRST && slot < COMPANY_SLOT_FIRST + COMPANY_COUNT) {
        *first = (slot - COMPANY_SLOT_FIRST) * COMPANY_POSITIONS, *count = COMPANY_POSITIONS;
    } else if (slot >= BATTALION_SLOT_FIRST && slot < BATTALION_SLOT_FIRST + BATTALION_COUNT) {
        *first = (slot - BATTALION_SLOT_FIRST) * BATTALION_POSITIONS, *count = BATTALION_POSITIONS;
    } else if (slot >= REGIMENT_SLOT_FIRST && slot < REGIMENT_SLOT_FIRST + REGIMENT_COUNT) {
        *first = (slot - REGIMENT_SLOT_FIRST) * REGIMENT_POSITIONS, *count = REGIMENT_POSITIONS;
    } else {
        return false;
    }
    return true;
}

bool valid_unit(int32_t u) {
    return u >= 0 && u < ARMY_UNIT_COUNT;
}
bool busy(int32_t u) {
    return (army_units[u].flags & ARMY_BUSY_MASK) != 0;
}

// The chosen units and the commands over them.
struct Choice {
    // army_row and officer_row map a record index to its row, positions maps an army position to
    // its unit, and NONE marks a gap in all three. The selection itself is not copied: chosen
    // reads the flags of rows, so the rows must outlive this and keep their order.
    int32_t army_row[ARMY_UNIT_COUNT];
    int32_t officer_row[COMMANDER_COUNT];
    int32_t positions[ARMY_POSITION_COUNT];
    const ListItem* rows;
    bool chosen(int32_t u) const {
        return valid_unit(u) && army_row[u] != NONE && selected(rows[army_row[u]]);
    }
    bool chosen_ready(int32_t u) const { return chosen(u) && !busy(u); }
};

// Officer rows are deselected here and chosen again by officers_follow_units, so they do not keep
// a choice of their own. The all and none rows carry 4096 and 4097, which are no officer index,
// and so stay out of both maps.
void note_rows(ListItem* rows, int32_t count, int16_t army_group, int16_t officer_group, Choice& c) {
    std::fill(std::begin(c.army_row), std::end(c.army_row), NONE);
    std::fill(std::begin(c.officer_row), std::end(c.officer_row), NONE);
    c.rows = rows;
    for (int32_t i = 0; i < count; ++i) {
        if (rows[i].kind != LIST_LINE) continue;
        int32_t v = bigmap_row_value(rows[i]);
        if (rows[i].group == army_group && valid_unit(v)) {
            c.army_row[v] = i;
        } else if (rows[i].group == officer_group && v >= 0 && v < COMMANDER_COUNT) {
            c.officer_row[v] = i;
            set_selected(rows[i], false);
        }
    }
}

void officers_follow_units(ListItem* rows, const Choice& c) {
    for (int32_t o = 0; o < COMMANDER_COUNT; ++o)
        if ((commanders[o].flags & COMMANDER_EXISTS) && c.officer_row[o] != NONE)
            set_selected(rows[c.officer_row[o]], c.chosen(commanders[o].unit));
}

void fill_positions(Choice& c) {
    std::fill(std::begin(c.positions), std::end(c.positions), NONE);
    for (int32_t u = 0; u < ARMY_UNIT_COUNT; ++u) {
        int32_t q = army_units[u].position;
        if (army_units[u].flags != 0 && q >= 0 && q < ARMY_POSITION_COUNT) c.positions[q] = u;
    }
}

struct Slots {
    int32_t company[COMPANY_COUNT], battalion[BATTALION_COUNT], regiment[REGIMENT_COUNT];
};

Slots fill_slots() {
    Slots s;
    std::fill(std::begin(s.company), std::end(s.company), NONE);
    std::fill(std::begin(s.battalion), std::end(s.battalion), NONE);
    std::fill(std::begin(s.regiment), std::end(s.regiment), NONE);
    for (int32_t o = 0; o < COMMANDER_COUNT; ++o) {
        if (!(commanders[o].flags & COMMANDER_EXISTS)) continue;
        int32_t slot = commanders[o].command_slot;
        if (slot >= COMPANY_SLOT_FIRST && slot < COMPANY_SLOT_FIRST + COMPANY_COUNT)
            s.company[slot - COMPANY_SLOT_FIRST] = o;
        else if (slot >= BATTALION_SLOT_FIRST && slot < BATTALION_SLOT_FIRST + BATTALION_COUNT)
            s.battalion[slot - BATTALION_SLOT_FIRST] = o;
        else if (slot >= REGIMENT_SLOT_FIRST && slot < REGIMENT_SLOT_FIRST + REGIMENT_COUNT)
            s.regiment[slot - REGIMENT_SLOT_FIRST] = o;
    }
    return s;
}

// Two thresholds must be met: enough positions held at all, and enough of those units both chosen
// and not busy. A held unit that is not chosen counts for the first only.
bool company_ready(const Choice& c, int32_t company) {
    int32_t held = 0, ready = 0;
    for (int32_t k = 0; k < COMPANY_POSITIONS; ++k) {
        int32_t u = c.positions[company * COMPANY_POSITIONS + k];
        if (u == NONE) continue;
        ++held;
        if (c.chosen_ready(u)) ++ready;
    }
    return held >= COMPANY_READY_UNITS && ready >= COMPANY_READY_NOT_BUSY;
}

// The officer's own unit must be chosen and not busy as well. A vacant slot gives false, which
// also keeps the commands above it from becoming active.
bool activate(const Choice& c, int32_t officer, bool in_order) {
    if (officer == NONE || !in_order || !c.chosen_ready(commanders[officer].unit)) return false;
    commanders[officer].flags |= COMMANDER_ACTIVE;
    return true;
}

// Goes from the bottom up because each level needs the results of the one below: regiment 1 needs
// battalions 2 and 3, and these need companies 4 to 7. One failing company therefore stops its
// battalion and its regiment.
void work_out_commands(const Choice& c) {
    Slots s = fill_slots();
    bool company[COMPANY_COUNT], battalion[BATTALION_COUNT];
    for (int32_t k = 0; k < COMPANY_COUNT; ++k) company[k] = activate(c, s.company[k], company_ready(c, k));
    for (int32_t b = 0; b < BATTALION_COUNT; ++b)
        battalion[b] = activate(c, s.battalion[b], company[2 * b] && company[2 * b + 1]);
    for (int32_t r = 0; r < REGIMENT_COUNT; ++r)
        activate(c, s.regiment[r], battalion[2 * r] && battalion[2 * r + 1]);
}

// Needs the COMMANDER_ACTIVE flags that work_out_commands has set. Marks are added, not replaced,
// so a unit can carry all three; a busy unit gets them too if it is chosen.
void mark_command_units(const Choice& c) {
    for (int32_t o = 0; o < COMMANDER_COUNT; ++o) {
        const Commander& officer = commanders[o];
        if (!(officer.flags & COMMANDER_EXISTS) || !(officer.flags & COMMANDER_ACTIVE)) continue;
        int32_t first, count;
        if (!command_positions(officer.command_slot, &first, &count)) continue;
        uint16_t mark = count == COMPANY_POSITIONS     ? ARMY_IN_ACTIVE_COMPANY
                        : count == BATTALION_POSITIONS ? ARMY_IN_ACTIVE_BATTALION
                                                       : ARMY_IN_ACTIVE_REGIMENT;
        for (int32_t q = first; q < first + count; ++q)
            if (c.positions[q] != NONE && c.chosen(c.positions[q])) army_units[c.positions[q]].flags |= mark;
    }
}

void set_icons(ListItem* rows, const Choice& c) {
    for (int32_t u = 0; u < ARMY_UNIT_COUNT; ++u) {
        if (c.army_row[u] == NONE) continue;
        ListItem& r = rows[c.army_row[u]];
        uint16_t f = army_units[u].flags;
        r.icon = -1;
        if (disabled(r) || !(f & ARMY_ACTIVE)) continue;
        // The highest level is tested first, since a unit in an active regiment can carry the
        // lower marks as well.
        if (f & ARMY_IN_ACTIVE_REGIMENT)
            r.icon = BIGMAP_ICON_REGIMENT;
        else if (f & ARMY_IN_ACTIVE_BATTALION)
            r.icon = BIGMAP_ICON_BATTALION;
        else if (f & ARMY_IN_ACTIVE_COMPANY)
            r.icon = BIGMAP_ICON_COMPANY;
    }
}

} // namespace

int32_t bigmap_row_value(const ListItem& row) {
    int32_t v;
    std::memcpy(&v, row.spare, sizeof v);
    return v;
}

void bigmap_set_row_value(ListItem& row, int32_t value) {
    std::memcpy(row.spare, &value, sizeof value);
}

int32_t bigmap_build_rows(ListItem rows[BIGMAP_LIST_ROWS]) {
    int32_t n = 0;
    add_row(rows, n, LIST_HEADER, other_texts[OTHER_OFFICER_HEADING], 0);
    add_row(rows, n, LIST_LINE, other_texts[OTHER_ALL_ROW], BIGMAP_ROW_ALL);
    add_row(rows, n, LIST_LINE, other_texts[OTHER_NONE_ROW], BIGMAP_ROW_NONE);
    int32_t listed[COMMANDER_COUNT], officers = 0;
    for (int32_t o = 0; o < COMMANDER_COUNT; ++o)
        if ((commanders[o].flags & COMMANDER_EXISTS) && commanders[o].command_slot != -1 &&
            commanders[o].unit != -1)
            listed[officers++] = o;
    std::stable_sort(listed, listed + officers, [](int32_t a, int32_t b) {
        return commanders[a].command_slot < commanders[b].command_slot;
    });
    for (int32_t k = 0; k < officers; ++k) {
        const Commander& o = commanders[listed[k]];
        uint16_t rank = o.rank < RANK_RECORD_COUNT ? o.rank : 0;
        char text[64];
        // The precisions bound both reads to their fields, so a name that fills its field needs no
        // terminator.
        std::snprintf(text, sizeof text, "%.*s %.*s", int(sizeof rank_records[rank].short_name),
                      rank_records[rank].short_name, int(sizeof o.name), o.name);
        add_row(rows, n, LIST_LINE, text, listed[k]);
    }
    add_row(rows, n, LIST_EMPTY, "", 0);
    add_row(rows, n, LIST_HEADER, other_texts[OTHER_ARMY_HEADING], 0);
    for (int32_t u = 0; u < ARMY_UNIT_COUNT; ++u) {
        if (army_units[u].flags == 0) continue;
        char text[sizeof army_units[u].name + 1] = {};
        std::memcpy(text, army_units[u].name, sizeof army_units[u].name);
        add_row(rows, n, LIST_LINE, text, u);
    }
    return n;
}

// Everything derived is cleared and worked out again, so marks from an earlier choice cannot
// linger. The order below is fixed: the maps come first, marks read the active flags, and icons
// read the marks.
void bigmap_propagate_selection(ListItem* rows, int32_t count, int16_t army_group, int16_t officer_group) {
    for (ArmyUnit& u : army_units)
        u.flags &= uint16_t(~(ARMY_IN_ACTIVE_COMPANY | ARMY_IN_ACTIVE_BATTALION | ARMY_IN_ACTIVE_REGIMENT));
    for (Commander& o : commanders) o.flags &= uint16_t(~COMMANDER_ACTIVE);
    Choice c;
    note_rows(rows, count, army_group, officer_group, c);
    officers_follow_units(rows, c);
    fill_positions(c);
    work_out_commands(c);
    mark_command_units(c);
    set_icons(rows, c);
}

int32_t bigmap_select_command_group(ListItem* rows, int32_t officer, int32_t count, int16_t army_group) {
    if (officer < 0 || officer >= COMMANDER_COUNT) return 0;
    int32_t first, n;
    if (!command_positions(commanders[officer].command_slot, &first, &n)) return 0;
    bool in_command[ARMY_UNIT_COUNT] = {};
    for (int32_t u = 0; u < ARMY_UNIT_COUNT; ++u) {
        int32_t q = army_units[u].position;
        if (army_units[u].flags != 0 && q >= first && q < first + n) in_command[u] = true;
    }
    auto collected = [&](const ListItem& r) {
        int32_t v = bigmap_row_value(r);
        return r.kind == LIST_LINE && r.group == army_group && valid_unit(v) && in_command[v];
    };
    // The first pass only decides and the second applies, so the rows all go the same way. With
    // one unit chosen, one free and one disabled, a call chooses the first two and returns 1; the
    // next finds none free, clears them and returns 0.
    bool any_free = false;
    for (int32_t i = 0; i < count; ++i)
        if (collected(rows[i]) && !selected(rows[i]) && !disabled(rows[i])) any_free = true;
    for (int32_t i = 0; i < count; ++i)
        if (collected(rows[i])) set_selected(rows[i], any_free && !disabled(rows[i]));
    return any_free ? 1 : 0;
}

int32_t campaign_promote_player() {
    int32_t reached = player_state.rank;
    // Climbs rank by rank and stops at the first need not met: from rank 2, with the needs of 3
    // and 4 met and that of 5 not, the player reaches 4.
    for (int32_t r = int32_t(player_state.rank) + 1;
         r < RANK_RECORD_COUNT && player_state.prestige >= int32_t(rank_records[r].prestige_needed); ++r)
        reached = r;
    if (reached <= int32_t(player_state.rank)) return 0;
    player_state.rank = uint16_t(reached);
    return 1;
}

int32_t campaign_promote_officers(uint8_t out[]) {
    const int32_t cap = int32_t(player_state.rank) - 1;
    int32_t n = 0;
    for (int32_t o = 0; o < COMMANDER_COUNT; ++o) {
        Commander& officer = commanders[o];
        if (!(officer.flags & COMMANDER_EXISTS)) continue;
        int32_t r = officer.rank;
        while (r + 1 < RANK_RECORD_COUNT && officer.experience >= rank_records[r + 1].officer_experience) ++r;
        // With the player at rank 5, an officer of rank 2 with experience for 6 is cut to 4. An
        // officer already above the cap fails the next test and keeps his rank.
        if (r > cap) r = cap;
        if (r > int32_t(officer.rank)) {
            officer.rank = uint16_t(r);
            out[n++] = uint8_t(o);
        }
    }
    return n;
}

bool bigmap_drag_to(ListItem* rows, int32_t count, BigmapDrag* drag, int32_t row, int16_t army_group,
                    int16_t officer_group) {
    if (!drag->active || row < 0 || row >= count || rows[row].group == officer_group || row == drag->last_row)
        return false;
    // The row where the last step ended is already dealt with, so going on leaves it out and a
    // turn takes it in again. After moving down to row 5, a move up to 3 toggles 3 to 5; the next
    // move to 2 toggles only 2.
    int32_t from, to;
    if (row < drag->last_row) {
        from = row;
        to = drag->direction == BIGMAP_DRAG_DOWN ? drag->last_row : drag->last_row - 1;
        drag->direction = BIGMAP_DRAG_UP;
    } else {
        from = drag->direction == BIGMAP_DRAG_UP ? drag->last_row : drag->last_row + 1;
        to = row;
        drag->direction = BIGMAP_DRAG_DOWN;
    }
    for (int32_t i = from; i <= to; ++i) {
        ListItem& r = rows[i];
        if (r.kind != LIST_LINE || r.group != army_group || disabled(r)) continue;
        r.flags ^= LIST_SELECTED;
        bigmap_propagate_selection(rows, count, army_group, officer_group);
    }
    drag->last_row = row;
    return true;
}

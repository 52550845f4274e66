/*
 * Rebuilds the bonus flag of the officers from the present army and officer records. A table of
 * units by position and three tables of officers by slot are built first; then companies,
 * battalions and regiments are judged in that order, each level reading the results of the one
 * below. Nothing but the flag is kept between calls, so a change to units, positions or posts
 * shows only after the next call.
 */
#include "campaign/command_bonus.h"

#include "campaign/state/records.h"

namespace {

constexpr int32_t NONE = -1;

bool unit_not_busy(int32_t unit) {
    return unit >= 0 && unit < ARMY_UNIT_COUNT && (army_units[unit].flags & ARMY_BUSY_MASK) == 0;
}

// The officer's unit is looked at, not his command's: a rider outside it still counts.
bool officer_rides_ready_unit(int32_t officer) {
    return officer != NONE && unit_not_busy(commanders[officer].unit);
}

void build_positions(int32_t positions[ARMY_POSITION_COUNT]) {
    for (int32_t q = 0; q < ARMY_POSITION_COUNT; ++q) positions[q] = NONE;
    for (int32_t u = 0; u < ARMY_UNIT_COUNT; ++u) {
        const ArmyUnit& a = army_units[u];
        if ((a.flags & ARMY_ACTIVE) && a.position >= 0 && a.position < ARMY_POSITION_COUNT)
            positions[a.position] = u;
    }
}

struct Slots {
    int32_t company[COMPANY_COUNT];
    int32_t battalion[BATTALION_COUNT];
    int32_t regiment[REGIMENT_COUNT];
};

Slots build_slots() {
    Slots s;
    for (int32_t& o : s.company) o = NONE;
    for (int32_t& o : s.battalion) o = NONE;
    for (int32_t& o : s.regiment) o = NONE;
    for (int32_t i = 0; i < COMMANDER_COUNT; ++i) {
        const Commander& c = commanders[i];
        // A busy officer leaves his slot at NONE, so his company gets no award and neither do the
        // battalion and regiment above it.
        if (!(c.flags & COMMANDER_EXISTS) || c.busy_turns != 0) continue;
        int32_t slot = c.command_slot;
        if (slot >= COMPANY_SLOT_FIRST && slot < COMPANY_SLOT_FIRST + COMPANY_COUNT)
            s.company[slot - COMPANY_SLOT_FIRST] = i;
        else if (slot >= BATTALION_SLOT_FIRST && slot < BATTALION_SLOT_FIRST + BATTALION_COUNT)
            s.battalion[slot - BATTALION_SLOT_FIRST] = i;
        else if (slot >= REGIMENT_SLOT_FIRST && slot < REGIMENT_SLOT_FIRST + REGIMENT_COUNT)
            s.regiment[slot - REGIMENT_SLOT_FIRST] = i;
    }
    return s;
}

bool company_ready(const int32_t positions[ARMY_POSITION_COUNT], int32_t company) {
    int32_t held = 0, not_busy = 0;
    for (int32_t k = 0; k < COMPANY_POSITIONS; ++k) {
        int32_t unit = positions[company * COMPANY_POSITIONS + k];
        if (unit == NONE) continue;
        ++held;
        if (unit_not_busy(unit)) ++not_busy;
    }
    // Three units with one busy pass (3 held, 2 not busy); three with two busy fail, and so do two
    // idle ones.
    return held >= COMPANY_READY_UNITS && not_busy >= COMPANY_READY_NOT_BUSY;
}

bool award(int32_t officer, bool command_in_order) {
    if (!command_in_order || !officer_rides_ready_unit(officer)) return false;
    commanders[officer].flags |= COMMANDER_BONUS;
    return true;
}

} // namespace

void hierarchy_update_bonuses() {
    int32_t positions[ARMY_POSITION_COUNT];
    build_positions(positions);
    for (Commander& c : commanders) c.flags &= uint16_t(~COMMANDER_BONUS);
    Slots s = build_slots();
    bool company[COMPANY_COUNT], battalion[BATTALION_COUNT];
    for (int32_t c = 0; c < COMPANY_COUNT; ++c) company[c] = award(s.company[c], company_ready(positions, c));
    // Battalion 1 covers companies 2 and 3. A company counts here only when its officer got the
    // award, so a ready company without an officer still fails its battalion.
    for (int32_t b = 0; b < BATTALION_COUNT; ++b)
        battalion[b] = award(s.battalion[b], company[2 * b] && company[2 * b + 1]);
    for (int32_t r = 0; r < REGIMENT_COUNT; ++r)
        award(s.regiment[r], battalion[2 * r] && battalion[2 * r + 1]);
}

// The start-up's plugging of the view into the levels below: every entry of the
// view table is the view's own function, none left empty or at its do-nothing default.
#include "battle/state/view_entries.h"
#include "battleview/connect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// The table holds function pointers only; each is compared as a word.
constexpr size_t ENTRY_COUNT = sizeof(BattleViewEntries) / sizeof(void (*)());
static_assert(sizeof(BattleViewEntries) % sizeof(void (*)()) == 0);

void entry_words(const BattleViewEntries& e, uintptr_t (&out)[ENTRY_COUNT]) {
    static_assert(sizeof out == sizeof e);
    std::memcpy(out, &e, sizeof e);
}

} // namespace

TEST(ViewConnect, EveryEntryIsFilledWithTheViewsOwnFunction) {
    battle_view = battle_view_defaults();
    battleview_connect();
    uintptr_t connected[ENTRY_COUNT], defaults[ENTRY_COUNT];
    entry_words(battle_view, connected);
    entry_words(battle_view_defaults(), defaults);
    for (size_t i = 0; i < ENTRY_COUNT; ++i) {
        EXPECT_NE(connected[i], 0u) << "entry " << i << " is empty";
        EXPECT_NE(connected[i], defaults[i]) << "entry " << i << " still does nothing";
    }
    EXPECT_EQ(battle_view.anim_frees_slots(), 1) << "the view frees the slots it steps";
    battle_view = battle_view_defaults();
}

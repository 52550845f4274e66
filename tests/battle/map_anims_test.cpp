/*
 * Checks how battle_start_animation hands out the forty shared animation slots. The Slots fixture
 * frees them, and each test then marks some as busy by writing their frame directly. A successful
 * start returns the slot index, fills in the slot and raises anim_slot_count; a refused one
 * returns -1 and leaves the count alone.
 */
#include "battle/map_anims.h"
#include "battle/state/map_file.h"
#include "tests/support/battle_fixture.h"
#include "tests/battle/view_recorder.h"

#include <gtest/gtest.h>

namespace {

const uint8_t picture[] = {3, 0, 0, 0, 0};

struct Slots {
    BattleFixture f;
    ViewRecorder v;
    Slots() {
        for (AnimationSlot& s : anim_slots) s.frame = SLOT_FREE;
        anim_slot_count = 0;
        // Marks the cell used by the tests as explored; without it a start there is refused.
        f.at(4, 10).marks |= CELL_EXPLORED;
    }
};

} // namespace

TEST(MapAnimations, StartsInTheFirstFreeSlotWithItsFields) {
    Slots s;
    anim_slots[0].frame = 2; // the selection arrow
    anim_slots[0].countdown = 9;
    // Frame 0 is a running animation on its first picture, not a free slot. Only SLOT_FREE marks a
    // slot as available, so the search must go on to slot 2.
    anim_slots[1].frame = 0;
    // A stale countdown from an earlier use, which the start has to reset to 0.
    anim_slots[2].countdown = 7;
    const int cell = BattleFixture::cell(4, 10);
    EXPECT_EQ(battle_start_animation(3, SLOT_VISIBLE | SLOT_ONE_SHOT, picture, -5 * 920 + 12, cell, 2), 2);
    const AnimationSlot& a = anim_slots[2];
    EXPECT_EQ(+a.frame, 0);
    EXPECT_EQ(+a.frame_count, 3);
    EXPECT_EQ(+a.flags, SLOT_VISIBLE | SLOT_ONE_SHOT);
    EXPECT_EQ(a.picture, picture);
    EXPECT_EQ(a.offset, -5 * 920 + 12);
    EXPECT_EQ(+a.cell, cell);
    EXPECT_EQ(+a.delay, 2);
    EXPECT_EQ(+a.countdown, 0);
    EXPECT_EQ(anim_slot_count, 1);
}

TEST(MapAnimations, EverySlotOfTheFortyCanBeHandedOut) {
    Slots s;
    for (int i = 0; i < 39; ++i) anim_slots[i].frame = 0;
    EXPECT_EQ(battle_start_animation(1, SLOT_ONE_SHOT, picture, 0, BattleFixture::cell(4, 10), 0), 39);
}

TEST(MapAnimations, NoSlotIsStartedWhereNothingWouldShowOrFreeIt) {
    struct Case {
        const char* why;
        bool explored;
        int busy;
        int32_t view_frees;
        int cell;
    } cases[] = {
        {"the player never discovered the cell", false, 0, 1, BattleFixture::cell(4, 10)},
        {"all forty slots are busy", true, 40, 1, BattleFixture::cell(4, 10)},
        {"no view steps the slots", true, 0, 0, BattleFixture::cell(4, 10)},
        {"the cell lies off the map", true, 0, 1, 20 * 40},
    };
    // Each case breaks one condition and keeps the others valid, so the refusal can only come from
    // that one.
    for (const Case& c : cases) {
        Slots s;
        if (!c.explored) s.f.at(4, 10).marks = 0;
        for (int i = 0; i < c.busy; ++i) anim_slots[i].frame = 1;
        ViewRecorder::slots_freed = c.view_frees;
        EXPECT_EQ(battle_start_animation(1, SLOT_ONE_SHOT, picture, 0, c.cell, 0), -1) << c.why;
        EXPECT_EQ(anim_slot_count, 0) << c.why;
        // Skipped when the slots were made busy, since slot 0 then holds frame 1.
        if (c.busy == 0) {
            EXPECT_EQ(+anim_slots[0].frame, SLOT_FREE) << c.why;
        }
    }
}

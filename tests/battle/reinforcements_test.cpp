/*
 * Tests how enemy units arrive at the map's reinforcement points. Random draws pick a point; a
 * sequence then runs frame by frame: it picks a type, centres the view on a seen point, creates
 * the unit, tells the AI and waits for the portal animation if one is shown. find_state looks for
 * a generator state whose next draws, given as bound, lowest and highest, come out as wanted.
 * state_after gives the state after draws with the listed bounds, so comparing states checks how
 * many draws were made and with which bounds. Points, budgets, cooldowns and units are globals.
 */
#include "battle/reinforcements.h"

#include "battle/losses.h"
#include "battle/state/ai_entries.h"
#include "battle/state/bar_link.h"
#include "battle/state/battle_state.h"
#include "battle/state/stats_ranks.h"
#include "gamedata/loaders.h"
#include "platform/buffers.h"
#include "tests/battle/attack_fixture.h"
#include "tests/support/game_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A 20 x 40 map (all explored, none of it seen) with point 0 at (10, 20) beside a
// standing wall to its north, a level whose attack list is type 3 at ranks 2-2, and
// the AI's calls recorded. PORTAL.PNM (3 frames) is in COMMON unless asked not to be.
struct Arrivals {
    tvtest::GameDir game;
    // Exists for its initialiser. Members are built in declaration order, so the game directory is
    // started after game is constructed and before AttackWorld is. Moving this line would change
    // that order.
    bool started;
    AttackWorld w;
    // Static, because the AI hooks are lambdas without captures. It outlives each fixture, so the
    // constructor clears it.
    static inline std::vector<std::string> ai;
    enum { COL = 10, ROW = 20 };

    explicit Arrivals(bool portal = true) : started(start(game, portal)) {
        // The view positions the tests expect, such as column 5 and row 8 for the point at (10,
        // 20), depend on this screen size.
        view_geometry_compute(&view_geometry, 640, 480, WORK_BUFFER_SIZE);
        std::strcpy(sample_names[SAMPLE_PORTAL], "PORTAL.RAW");
        battle_phase = 0;
        // Budgets and cooldowns are global, so what an earlier case spent or set has to be undone
        // here.
        battle_reset_reinforcements();
        map_reinforcement_cell_count = 1;
        map_reinforcement_cells[0] = static_cast<uint16_t>(BattleFixture::cell(COL, ROW));
        // Two rows up in the same column counts as a neighbour of the point, while one row up does
        // not. A point needs such a standing wall before it can send a unit.
        wall(COL, ROW - 2);
        w.f.type(3);
        // Clears the whole level, so the ranks have to be written after this line.
        campaign_level = CampaignLevel{};
        campaign_level.level = 2;
        campaign_level.attack_unit_count = 1;
        campaign_level.attack_units[0] = 3;
        ranks(2, 2);
        ai.clear();
        battle_ai = battle_ai_defaults();
        // Notes the first slot and the size of the group, which is enough here because a unit
        // arrives alone.
        battle_ai.ai_create_group = [](const uint8_t* slots, int32_t n) -> int32_t {
            ai.push_back("group " + std::to_string(slots[0]) + " of " + std::to_string(n));
            return 1;
        };
        battle_ai.ai_update_player_groups = [](int32_t flag) {
            ai.push_back("players " + std::to_string(flag));
        };
        battle_ai.ai_plan_enemy_turn = [] { ai.push_back("plan"); };
    }
    // Puts the default AI hooks back and takes the points off the map, since both are globals that
    // would otherwise carry over into the next test.
    ~Arrivals() {
        battle_ai = battle_ai_defaults();
        map_reinforcement_cell_count = 0;
    }
    // The picture goes into the COMMON files before the game directory is started. The return
    // value is there so that the call can serve as a member's initialiser.
    static bool start(tvtest::GameDir& g, bool portal) {
        if (portal) g.common["PORTAL.PNM"] = picture_animation(3);
        g.start();
        return true;
    }
    void wall(int col, int row) {
        w.f.object(col, row, 0xA001);
        // The strength has to be above 0, because a wall at 0 counts as destroyed and no longer
        // makes its point eligible.
        w.f.at(col, row).object_strength = 50;
    }
    // Entries 2 and 3 of the level's attack flags hold the lowest and highest rank of arriving
    // units.
    static void ranks(int lo, int hi) {
        campaign_level.attack_flags[2] = static_cast<int16_t>(lo);
        campaign_level.attack_flags[3] = static_cast<int16_t>(hi);
    }
    static MapCell& point_cell(int i = 0) { return map_cells[map_reinforcement_cells[i]]; }
    static int point(int i = 0) { return map_reinforcement_cells[i]; }
    // Every other-side slot in use but the listed ones.
    static void fill_enemy_slots() {
        // A slot's id is its index plus one and 0 marks it free, so writing the id is enough to
        // make the slot look taken.
        for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s) battle_units[s].slot_id = uint8_t(s + 1);
    }
    // Advances the sequence to its end, one animation tick a frame; the frames taken.
    int run(ReinforcementSequence& s, int32_t& col, int32_t& row) {
        int frames = 0;
        // The limit of 50 frames ends the loop even if the sequence never becomes idle.
        while (s.state != REINFORCEMENT_IDLE && frames < 50) {
            // The sequence runs before the animation tick, so a portal created in this frame gets
            // its first tick in the same frame.
            battle_advance_reinforcements(&s, &col, &row);
            AttackWorld::advance_slots();
            ++frames;
        }
        return frames;
    }
};

// The experience of a unit that arrived at level L lies in [threshold(L), threshold(L + 1)).
bool arrived_at_level(const BattleUnit& u, int level) {
    // The experience is drawn at random within the level's band, so it is checked as a range and
    // not as one value.
    const UnitType& t = unit_types[u.type];
    return u.experience >= stats_calc_rank_threshold(t, level) &&
           u.experience < stats_calc_rank_threshold(t, level + 1);
}

} // namespace

TEST(Reinforcements, EveryEligiblePointDrawsOnceThenOneCandidateIsPicked) {
    Arrivals a;
    map_reinforcement_cell_count = 4;
    // The points stand at columns 3, 7, 11 and 15 and their walls at 4, 8, 12 and 16. Each wall is
    // one column from its own point and three from the next, so it makes just one point eligible.
    for (int i = 0; i < 4; ++i) {
        map_reinforcement_cells[i] = static_cast<uint16_t>(BattleFixture::cell(3 + 4 * i, 10));
        a.wall(3 + 4 * i + 1, 10);
    }
    // 36 is still a candidate, 37 is not; then the second of the three candidates.
    const uint32_t start = find_state({{100, 36, 36}, {100, 37, 37}, {100, 0, 10}, {100, 20, 36}, {3, 1, 1}});
    rng_set_state(start);
    // The draws 36, 37, 0 to 10 and 20 to 36 leave points 0, 2 and 3 as candidates. The last draw
    // is 1 out of 3, which is the second of them, point 2.
    EXPECT_EQ(battle_pick_reinforcement(), 2);
    EXPECT_EQ(rng_get_state(), state_after(start, {100, 100, 100, 100, 3}));

    // No candidate: the four draws and nothing else.
    const uint32_t none = find_state({{100, 37, 99}, {100, 37, 99}, {100, 37, 99}, {100, 37, 99}});
    // Even 37, the lowest value that fails, must leave no candidate, and then the choosing draw is
    // not made either.
    rng_set_state(none);
    EXPECT_EQ(battle_pick_reinforcement(), -1);
    EXPECT_EQ(rng_get_state(), state_after(none, {100, 100, 100, 100}));
}

// Eligibility is settled before any random number is used. A point that cannot send must leave the
// generator untouched, not merely lose its draw.
TEST(Reinforcements, APointThatCannotSendDrawsNothing) {
    struct Case {
        const char* why;
        void (*set)(Arrivals&);
        bool sends;
    } cases[] = {
        {"both budgets spent, whatever the cooldown",
         [](Arrivals&) { reinforcement_first_budgets[0] = reinforcement_second_budgets[0] = 0; }, false},
        {"the first budget spent, the second not", [](Arrivals&) { reinforcement_first_budgets[0] = 0; },
         true},
        {"cooling down", [](Arrivals&) { reinforcement_cooldowns[0] = 1; }, false},
        {"a ground unit on the cell", [](Arrivals&) { Arrivals::point_cell().ground_unit = 1; }, false},
        {"only a flyer over the cell", [](Arrivals&) { Arrivals::point_cell().air_unit = 1; }, true},
        {"the wall destroyed (strength 0)",
         [](Arrivals& a) { a.w.f.at(Arrivals::COL, Arrivals::ROW - 2).object_strength = 0; }, false},
        {"a wall at an edge neighbour only",
         [](Arrivals& a) {
             // The wall the fixture built has to go first, or the point would stay eligible
             // because of it.
             a.w.f.at(Arrivals::COL, Arrivals::ROW - 2).object_strength = 0;
             a.wall(Arrivals::COL, Arrivals::ROW - 1);
         },
         false},
        {"the wall south",
         [](Arrivals& a) {
             a.w.f.at(Arrivals::COL, Arrivals::ROW - 2).object_strength = 0;
             a.wall(Arrivals::COL, Arrivals::ROW + 2);
         },
         true},
        {"the wall east",
         [](Arrivals& a) {
             a.w.f.at(Arrivals::COL, Arrivals::ROW - 2).object_strength = 0;
             a.wall(Arrivals::COL + 1, Arrivals::ROW);
         },
         true},
        {"the wall west",
         [](Arrivals& a) {
             a.w.f.at(Arrivals::COL, Arrivals::ROW - 2).object_strength = 0;
             a.wall(Arrivals::COL - 1, Arrivals::ROW);
         },
         true},
        // By index alone, cell - 1 of column 0 is the last cell of the row above.
        {"at column 0, a wall at the end of the row above",
         [](Arrivals& a) {
             // On this map, 20 cells wide, the point has index 20 * 20 = 400, and index 399 is
             // column 19 of row 19. The wall there must not count as the point's western
             // neighbour.
             map_reinforcement_cells[0] = static_cast<uint16_t>(BattleFixture::cell(0, 20));
             a.wall(19, 19);
         },
         false},
        {"at column 19, a wall at the start of the row below",
         [](Arrivals& a) {
             // The mirror case: the point has index 419, and index 420 is column 0 of row 21.
             map_reinforcement_cells[0] = static_cast<uint16_t>(BattleFixture::cell(19, 20));
             a.wall(0, 21);
         },
         false},
        {"at the last row, a stale cell past the map's end two rows below",
         [](Arrivals& a) {
             // Two rows below row 39 is row 41, index 41 * 20 + 5 = 825, while the map ends at
             // index 799. The cell can be written, but it must not be taken for a neighbour.
             map_reinforcement_cells[0] = static_cast<uint16_t>(BattleFixture::cell(5, 39));
             a.wall(5, 41);
         },
         false},
        {"at row 1, nothing two rows above",
         [](Arrivals&) { map_reinforcement_cells[0] = static_cast<uint16_t>(BattleFixture::cell(5, 1)); },
         false},
    };
    for (const Case& c : cases) {
        Arrivals a;
        // Runs on a point that is ready to send, so each case shows the effect of its own change.
        c.set(a);
        // A draw of 0 would make any eligible point a candidate, so a result of -1 comes from
        // eligibility and not from bad luck. A single candidate still costs a choosing draw, with
        // bound 1.
        const uint32_t start = find_state({{100, 0, 0}, {1, 0, 0}});
        rng_set_state(start);
        EXPECT_EQ(battle_pick_reinforcement(), c.sends ? 0 : -1) << c.why;
        EXPECT_EQ(rng_get_state(), c.sends ? state_after(start, {100, 1}) : start) << c.why;
    }
}

// The point makes its draw of 100 and becomes a candidate, but the search for a free slot fails
// before the choosing draw. That is why one draw is expected here and not two.
TEST(Reinforcements, NoFreeEnemySlotPicksNoPointAfterTheDraws) {
    Arrivals a;
    Arrivals::fill_enemy_slots();
    const uint32_t start = find_state({{100, 0, 0}});
    rng_set_state(start);
    EXPECT_EQ(battle_pick_reinforcement(), -1);
    EXPECT_EQ(rng_get_state(), state_after(start, {100}));
    // The arguments are the cell, the type, the level and the column and row of the view. Creating
    // a unit directly fails with -1 as well when no slot is free.
    EXPECT_EQ(battle_spawn_enemy_unit(Arrivals::point(), 3, 2, 0, 0), -1);
}

TEST(Reinforcements, TheTypeComesFromTheAttackListWithoutFlyersSummonersOrStrangers) {
    Arrivals a;
    UnitType& flyer = a.w.f.type(4);
    flyer.class_bits |= CLASS_FLYING;
    a.w.f.type(5).ability = ABILITY_SUMMON;
    a.w.f.type(6).ability = ABILITY_PORTAL_MOVE;
    // An ordinary type that would qualify. It is not in the list and serves as bait for the check
    // of the oversized count below.
    a.w.f.type(7);
    // Of these, 4 flies, 5 summons, and 90 and -1 are not usable types. That leaves 3 and 6, hence
    // a draw with bound 2.
    const int16_t list[] = {4, 90, 3, -1, 5, 6};
    campaign_level.attack_unit_count = 6;
    std::memcpy(campaign_level.attack_units, list, sizeof list);
    // Collected in list order: 3, 6.
    for (uint32_t d : {0u, 1u}) {
        const uint32_t start = find_state({{2, d, d}});
        rng_set_state(start);
        EXPECT_EQ(battle_pick_attack_type(), d == 0 ? 3 : 6);
        EXPECT_EQ(rng_get_state(), state_after(start, {2}));
    }

    // A count beyond the 20 entries reads the 20 (type 7 lies just past them).
    for (int i = 0; i < LEVEL_ATTACK_UNITS_MAX; ++i) campaign_level.attack_units[i] = 4;
    campaign_level.attack_units[LEVEL_ATTACK_UNITS_MAX - 1] = 3;
    campaign_level.attack_unit_count = 300;
    // If the count of 300 were believed, this 7 would be read as one more entry and the draw would
    // have a larger bound. The expected bound of 1 shows that reading stops at the last real
    // entry.
    campaign_level.special_unit_count = 7;
    const uint32_t start = find_state({{1, 0, 0}});
    rng_set_state(start);
    EXPECT_EQ(battle_pick_attack_type(), 3);
    EXPECT_EQ(rng_get_state(), state_after(start, {1}));

    // Nothing but flyers: no type, no draw.
    campaign_level.attack_units[LEVEL_ATTACK_UNITS_MAX - 1] = 4;
    // The state from the check above is used again, and it must come out unchanged because an
    // empty choice makes no draw.
    rng_set_state(start);
    EXPECT_EQ(battle_pick_attack_type(), -1);
    EXPECT_EQ(rng_get_state(), start);
}

// With ranks 2 to 5 the first draw is below 4, and both 0 and 1 give 2, which makes the lowest
// rank twice as likely as a base. A first draw of 3 gives 4, and adding 2 makes 6, which is cut to
// 5.
TEST(Reinforcements, TheRankDrawsTheLowestTwiceAsOftenAndNeverPassesTheHighest) {
    // r = d1 + lo - 1, at least lo; then + d2, at most hi.
    struct Case {
        int lo, hi;
        uint32_t d1, d2;
        int want;
    } cases[] = {
        {2, 5, 0, 0, 2},
        {2, 5, 1, 0, 2},
        {2, 5, 1, 1, 3},
        {2, 5, 3, 0, 4},
        {2, 5, 3, 2, 5},
        {2, 5, 2, 2, 5},
        {4, 4, 0, 2, 4},
        {4, 4, 0, 0, 4},
        {5, 3, 0, 1, 5}, // a highest rank below the
                         // lowest counts as the lowest
        {0, 12, 12, 2, 12},
    };
    for (const Case& c : cases) {
        Arrivals::ranks(c.lo, c.hi);
        // The bound of the first draw: 4 for ranks 2 to 5, and 1 for 4 to 4 as well as for the
        // reversed 5 to 3. Both draws are made even when the result is already fixed.
        const uint32_t bound = uint32_t(std::max(c.lo, c.hi) - c.lo + 1);
        const uint32_t start = find_state({{bound, c.d1, c.d1}, {3, c.d2, c.d2}});
        rng_set_state(start);
        EXPECT_EQ(battle_roll_reinforcement_rank(), c.want) << c.lo << "-" << c.hi << " " << c.d1 << c.d2;
        EXPECT_EQ(rng_get_state(), state_after(start, {bound, 3})) << c.lo << "-" << c.hi;
    }
}

// A ground unit is visible where seen_player is set. For a flyer, either seen_player or
// seen_player_units is enough.
TEST(Reinforcements, AFlyerTakesTheAirLayerAndIsSeenBySeenUnitsToo) {
    struct Case {
        bool flying;
        uint8_t seen_player, seen_player_units;
        bool visible;
    } cases[] = {
        {false, 1, 0, true}, {false, 0, 1, false}, {true, 0, 1, true},
        {true, 1, 0, true},  {true, 0, 0, false},
    };
    for (const Case& c : cases) {
        Arrivals a;
        UnitType& t = a.w.f.type(8);
        if (c.flying) t.class_bits |= CLASS_FLYING;
        std::strcpy(t.name, "Hawk");
        a.w.f.unit(50, 3, 2, 2); // slot 50 in use: the next free one is 51
        MapCell& m = Arrivals::point_cell();
        m.seen_player = c.seen_player;
        m.seen_player_units = c.seen_player_units;
        const int cell = Arrivals::point();
        const int s = battle_spawn_enemy_unit(cell, 8, 4, 3, 6);
        ASSERT_EQ(s, 51);
        const BattleUnit& u = battle_units[51];
        // The cell stores the slot id, which is slot 51 plus one, in the layer that fits the unit.
        // The other layer has to stay 0.
        EXPECT_EQ(c.flying ? m.air_unit : m.ground_unit, 52) << c.flying;
        EXPECT_EQ(c.flying ? m.ground_unit : m.air_unit, 0) << c.flying;
        EXPECT_EQ((u.flags & UNIT_VISIBLE) != 0, c.visible) << c.flying << int{c.seen_player};
        EXPECT_EQ(u.slot_id, 52);
        EXPECT_EQ(int{u.army_index}, ARMY_INDEX_NONE);
        EXPECT_EQ(int{u.cell}, cell);
        EXPECT_EQ(uint32_t{u.cell_address}, uint32_t{m.view_offset});
        EXPECT_EQ(u.strength, 10);
        EXPECT_STREQ(u.name, "Hawk");
        EXPECT_TRUE(arrived_at_level(u, 4)) << u.experience;
        // A new arrival gets an AI group of its own. The view position 3, 6 given to the call
        // comes back in the mark call below.
        EXPECT_EQ(a.ai, std::vector<std::string>{"group 51 of 1"});
        EXPECT_EQ(a.w.v.count("mark view 3 6"), 1);
        EXPECT_EQ(a.w.v.count("load 51 0"), 1) << "drawn";
    }
}

// Follows one arrival through the whole sequence. The first call moves the view, the second
// creates the unit and the portal, and the later ones wait for the animation.
TEST(Reinforcements, ASeenPointCentresTheViewShowsThePortalAndWaitsForIt) {
    Arrivals a;
    Arrivals::point_cell().seen_player = 1;
    BattleUnit& seen = a.w.f.unit(0, 3, Arrivals::COL, Arrivals::ROW + 4);
    BattleUnit& hidden = a.w.f.unit(1, 3, 2, 2);
    a.w.f.at(Arrivals::COL, Arrivals::ROW + 4).seen_player = 1;
    const uint32_t start = find_state({{100, 0, 36}, {1, 0, 0}});
    rng_set_state(start);
    ReinforcementSequence s;
    ASSERT_EQ(battle_start_reinforcements(&s), 1);
    EXPECT_EQ(s.state, REINFORCEMENT_ARRIVING);
    EXPECT_EQ(s.point, 0);

    // The view moves to centre (10, 20): column 10 - 5, row 20 - 9 made even and
    // kept within 40 - 30 - 2; the state runs again over the new view.
    int32_t col = 0, row = 0;
    EXPECT_EQ(battle_advance_reinforcements(&s, &col, &row), REINFORCEMENT_REDRAW_VIEW);
    // The centred row would be 20 - 9 = 11, but the limit is 40 - 30 - 2 = 8, so the view stops at
    // 8.
    EXPECT_EQ(col, 5);
    EXPECT_EQ(row, 8);
    EXPECT_EQ(s.state, REINFORCEMENT_ARRIVING);
    // The cooldown is set in the call that moves the view, before there is a unit.
    EXPECT_EQ(reinforcement_cooldowns[0], 8);
    EXPECT_EQ(battle_units[50].slot_id, 0) << "no unit yet";

    // Taken after the first call, which already used up a type draw. The second call picks the
    // type again, with bound 1 for the single listed type. Ranks 2 to 2 give a first bound of 2 -
    // 2 + 1 = 1 and a second of 3.
    const uint32_t second = rng_get_state();
    // The view now matches the position the sequence asked for, so this call goes on to create the
    // unit and returns 0.
    EXPECT_EQ(battle_advance_reinforcements(&s, &col, &row), 0);
    EXPECT_EQ(s.state, REINFORCEMENT_PORTAL);
    // Stops the test here if there is no slot, because the next lines use the value as an index.
    ASSERT_GE(s.anim_slot, 0);
    EXPECT_EQ(int{anim_slots[s.anim_slot].cell}, Arrivals::point());
    EXPECT_EQ(anim_slots[s.anim_slot].frame_count, 3);
    EXPECT_EQ(a.w.s.count("play PORTAL.RAW"), 1);
    // The type again, the rank's two draws, the experience of level 2 (band (214 - 100) / 2).
    EXPECT_EQ(rng_get_state(), state_after(second, {1, 1, 3, 57}));
    const BattleUnit& u = battle_units[50];
    EXPECT_EQ(u.slot_id, 51);
    EXPECT_EQ(int{u.type}, 3);
    EXPECT_TRUE(u.flags & UNIT_REINFORCEMENT);
    EXPECT_TRUE(u.flags & UNIT_MAY_ACT);
    EXPECT_EQ(u.reinforcement_point, 0);
    // The unit arrives with all its action points and can act at once.
    EXPECT_EQ(u.ap, u.ap_max);
    EXPECT_EQ(u.ap, 12);
    // The order matters: the new unit's group exists by the time the enemy turn is planned.
    EXPECT_EQ(Arrivals::ai, (std::vector<std::string>{"group 50 of 1", "players 1", "plan"}));
    EXPECT_TRUE(seen.flags & UNIT_IN_ENEMY_SIGHT);
    EXPECT_EQ(seen.seen_by_enemy, 3);
    EXPECT_FALSE(hidden.flags & UNIT_IN_ENEMY_SIGHT);
    EXPECT_EQ(hidden.seen_by_enemy, 0);

    // The sequence ends with the portal's last frame, and the view is drawn anew.
    int frames = 0;
    int32_t result = 0;
    while (s.state != REINFORCEMENT_IDLE && frames < 10) {
        // Here the tick comes before the sequence runs, the reverse of run(). Three ticks for
        // three frames bring the animation to its end.
        AttackWorld::advance_slots();
        result = battle_advance_reinforcements(&s, &col, &row);
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(result, REINFORCEMENT_REDRAW_VIEW);
}

// A portal needs both a seen point and its picture. If either is missing, the unit is still
// created, and the sequence becomes idle in the same call with no sound and no animation slot.
TEST(Reinforcements, WithoutAPortalShownTheUnitArrivesAndTheSequenceEndsAtOnce) {
    struct Case {
        const char* why;
        bool portal_file, seen;
    } cases[] = {{"an unseen point", true, false}, {"no PORTAL.PNM", false, true}};
    for (const Case& c : cases) {
        Arrivals a(c.portal_file);
        Arrivals::point_cell().seen_player = c.seen ? 1 : 0;
        // The sequence begins in the arriving state at point 0, with -1 for no animation slot, so
        // the random choice of a point is skipped.
        ReinforcementSequence s{REINFORCEMENT_ARRIVING, 0, -1};
        int32_t col = 5, row = 8; // centred on the point already
        EXPECT_EQ(battle_advance_reinforcements(&s, &col, &row), REINFORCEMENT_REDRAW_VIEW) << c.why;
        EXPECT_EQ(s.state, REINFORCEMENT_IDLE) << c.why;
        EXPECT_EQ(battle_units[50].slot_id, 51) << c.why;
        EXPECT_EQ(a.w.s.count("play PORTAL.RAW"), 0) << c.why;
        EXPECT_EQ(anim_slot_count, 0) << c.why;
        EXPECT_EQ(reinforcement_cooldowns[0], 8) << c.why;
    }
}

// The two failures differ by where they happen. The type is picked before the cooldown is set, so
// having no type leaves the cooldown at 0. A full slot table is met later, when the cooldown is
// already 8.
TEST(Reinforcements, NoTypeEndsTheSequenceButNoSlotStillCoolsThePointDown) {
    {
        Arrivals a;
        // Type 3 is the one entry in the attack list, so making it a flyer leaves nothing to send.
        unit_types[3].class_bits |= CLASS_FLYING;
        ReinforcementSequence s{REINFORCEMENT_ARRIVING, 0, -1};
        int32_t col = 0, row = 0;
        EXPECT_EQ(battle_advance_reinforcements(&s, &col, &row), REINFORCEMENT_REDRAW_VIEW);
        EXPECT_EQ(s.state, REINFORCEMENT_IDLE);
        EXPECT_EQ(reinforcement_cooldowns[0], 0);
        EXPECT_TRUE(Arrivals::ai.empty()) << "the AI hears of nothing";
    }
    {
        Arrivals a;
        Arrivals::fill_enemy_slots();
        ReinforcementSequence s{REINFORCEMENT_ARRIVING, 0, -1};
        int32_t col = 0, row = 0;
        EXPECT_EQ(battle_advance_reinforcements(&s, &col, &row), REINFORCEMENT_REDRAW_VIEW);
        EXPECT_EQ(s.state, REINFORCEMENT_IDLE);
        EXPECT_EQ(reinforcement_cooldowns[0], 8);
        // No group is made because there is no unit, but the AI still refreshes the player's
        // groups and plans its turn.
        EXPECT_EQ(Arrivals::ai, (std::vector<std::string>{"players 1", "plan"}));
    }
}

TEST(Reinforcements, APointSendsAtMostOnceInEightRunsAndNeverInTheOtherSidesReactionFire) {
    Arrivals a;
    const uint32_t sends = find_state({{100, 0, 36}, {1, 0, 0}});
    // Phase 1 must refuse without making a draw. Phases 0 and 4 can both send from the same point
    // because starting a sequence sets no cooldown; that happens when the sequence is advanced.
    for (uint32_t phase : {1u, 0u, 4u}) {
        battle_phase = phase;
        rng_set_state(sends);
        ReinforcementSequence s;
        EXPECT_EQ(battle_start_reinforcements(&s), phase == 1 ? 0 : 1) << phase;
        EXPECT_EQ(rng_get_state(), phase == 1 ? sends : state_after(sends, {100, 1})) << phase;
    }

    // Run 1 sends; the unit walks off the point; runs 2-8 draw nothing, run 9 draws.
    battle_phase = 0;
    rng_set_state(sends);
    ReinforcementSequence s;
    ASSERT_EQ(battle_start_reinforcements(&s), 1);
    int32_t col = 5, row = 8;
    a.run(s, col, row);
    ASSERT_EQ(battle_units[50].slot_id, 51);
    // A ground unit on the cell would block the point by itself. With it gone, the cooldown is
    // what holds the point back in the runs below.
    Arrivals::point_cell().ground_unit = 0;
    // Takes the cooldown from 8 to 7 at the end of run 1. Runs 2 to 8 then meet the values 7 down
    // to 1, and the lowering after run 8 reaches 0.
    battle_lower_reinforcement_cooldowns();
    for (int run = 2; run <= 8; ++run) {
        const uint32_t before = rng_get_state();
        EXPECT_EQ(battle_start_reinforcements(&s), 0) << run;
        EXPECT_EQ(rng_get_state(), before) << run;
        battle_lower_reinforcement_cooldowns();
    }
    EXPECT_EQ(reinforcement_cooldowns[0], 0);
    const uint32_t before = rng_get_state();
    battle_start_reinforcements(&s);
    EXPECT_NE(rng_get_state(), before) << "run 9 draws for the point";
}

TEST(Reinforcements, LossesPastTheFirstBudgetRaiseTheRankByOneEachUpToTwelve) {
    // Ranks m to m: level m for the first ten units; m + 1 after the tenth loss, m + 2
    // after the eleventh, ..., never above 12.
    struct Case {
        int m, losses, level;
    } cases[] = {{3, 9, 3}, {3, 10, 4}, {3, 11, 5}, {3, 14, 8}, {11, 10, 12}, {11, 11, 12}, {11, 22, 12}};
    // With rank 3, ten losses add 1 and give 4, and fourteen add 5 and give 8. With rank 11,
    // eleven losses would give 13, which is cut to 12.
    for (const Case& c : cases) {
        Arrivals a;
        // Equal ranks make the rolled rank certain, so the generator needs no prepared state here.
        Arrivals::ranks(c.m, c.m);
        auto arrive = [&] {
            // Starting in the arriving state passes over the eligibility check, so the cooldown
            // left by the previous arrival does not hold up the next one.
            ReinforcementSequence s{REINFORCEMENT_ARRIVING, 0, -1};
            int32_t col = 5, row = 8;
            a.run(s, col, row);
        };
        for (int i = 0; i < c.losses; ++i) {
            arrive();
            ASSERT_EQ(battle_units[50].slot_id, 51) << c.m << " " << i;
            // Counts as a loss for the point the unit came from. It also frees slot 50, so the
            // next arrival lands in the same slot and can be checked there.
            battle_remove_destroyed_unit(50);
        }
        // One more arrival after the last loss, since the raised rank shows in the next unit and
        // not in those already gone.
        arrive();
        EXPECT_TRUE(arrived_at_level(battle_units[50], c.level))
            << c.m << " after " << c.losses << ": experience " << battle_units[50].experience;
    }
}

#include "ai/measures.h"
#include "ai/reaction.h"
#include "tests/ai/ai_fixture.h"

namespace {

// A player unit moving on (20, 30); shooters of the other side two cells east.
struct Ambush : AiFixture {
    Ambush() {
        BattleUnit& m = player(0, 2, 20, 30);
        m.ap = 6;
    }
    static int list(int mover, uint8_t* out) { return ai_list_reaction_shooters(mover, out); }
};

TEST(AiReaction, SeenShootersNeverFire) {
    Ambush f;
    f.enemy(50, 1, 22, 30);                       // hidden
    f.enemy(51, 1, 22, 31).flags |= UNIT_VISIBLE; // spotted by the player
    f.enemy(52, 1, 21, 29);
    f.at(21, 29).seen_player = 1;             // on a cell the player sees
    f.enemy(53, 1, 23, 31).ap = 3;            // too few points
    BattleUnit& far = f.enemy(54, 1, 30, 30); // out of weapon range
    (void)far;
    uint8_t list[REACTION_FIRE_ROOM];
    ASSERT_EQ(f.list(0, list), 1);
    EXPECT_EQ(list[0], 50);
    EXPECT_TRUE(f.at(21, 31).marks & CELL_IN_RANGE) << "the mover's range is marked again";
}

TEST(AiReaction, AShooterAboutToBeRevealedMustWinTheInitiative) {
    // Equal initiatives: the mover draws first; the shooter fires only on a higher draw.
    for (int want : {0, 1}) {
        Ambush f;
        f.enemy(50, 1, 22, 30);
        f.at(22, 30).seen_player_pending = 1; // the move is about to reveal it
        uint32_t seed = 1;
        for (;; seed++) {
            RngReplay r(seed * 0x9E3779B9u);
            uint32_t a = r.below(6), b = r.below(6);
            if (want ? b > a : b == a) break;
        }
        rng_set_state(seed * 0x9E3779B9u);
        RngReplay replay(seed * 0x9E3779B9u);
        replay.below(6);
        replay.below(6);
        uint8_t list[REACTION_FIRE_ROOM];
        EXPECT_EQ(f.list(0, list), want) << (want ? "a higher draw fires" : "a tie denies");
        EXPECT_EQ(rng_get_state(), replay.state) << "two draws, the mover's first";
    }
    // A hidden shooter that stays hidden needs no contest.
    Ambush f;
    f.enemy(50, 1, 22, 30);
    const uint32_t before = rng_get_state();
    uint8_t list[REACTION_FIRE_ROOM];
    EXPECT_EQ(f.list(0, list), 1);
    EXPECT_EQ(rng_get_state(), before);
}

TEST(AiReaction, PlayerUnitsFireBackByTheSameRules) {
    AiFixture f;
    f.enemy(50, 1, 20, 30);
    f.player(0, 2, 22, 30); // hidden from the other side
    f.player(1, 2, 22, 31).flags |= UNIT_IN_ENEMY_SIGHT;
    f.player(2, 2, 21, 29);
    f.at(21, 29).seen_enemy = 1;
    uint8_t list[REACTION_FIRE_ROOM];
    ASSERT_EQ(ai_list_reaction_shooters(50, list), 1);
    EXPECT_EQ(list[0], 0);
}

TEST(AiReaction, ShootersFireWhileTheirPointsLast) {
    Ambush f;
    f.enemy(50, 1, 22, 30).ap = 8; // two attacks of 4
    f.enemy(51, 1, 22, 31).ap = 4; // one
    reaction_fire_shooters[0] = 51;
    reaction_fire_shooters[1] = 50;
    reaction_fire_count = 2;
    ai_start_reaction_fire();
    ASSERT_EQ(ai_action_count, 2);
    uint8_t record[6];
    std::vector<int> shots;
    for (int i = 0; i < 5; i++) {
        int32_t a = ai_pick_reaction_shooter(record, 0);
        if (a == AI_STEP_DONE) break;
        ASSERT_EQ(a, AI_STEP_ATTACK);
        AiActionRecord r = AiFixture::record_of(record);
        EXPECT_EQ(r.target, 0);
        shots.push_back(r.unit);
        battle_units[r.unit].ap = static_cast<uint8_t>(battle_units[r.unit].ap - 4);
    }
    // Score x 2 attacks beats score x 1; then the two equal, the earlier listed first.
    EXPECT_EQ(shots, (std::vector<int>{50, 51, 50}));
    EXPECT_EQ(ai_action_count, 0);
}

TEST(AiReaction, AShooterWithoutAttackCostFiresOnce) {
    Ambush f;
    f.enemy(50, 1, 22, 30).ap_attack = 0;
    reaction_fire_shooters[0] = 50;
    reaction_fire_count = 1;
    ai_start_reaction_fire();
    uint8_t record[6];
    EXPECT_EQ(ai_pick_reaction_shooter(record, 0), AI_STEP_ATTACK);
    EXPECT_EQ(ai_pick_reaction_shooter(record, 0), AI_STEP_DONE);
}

TEST(AiReaction, ADestroyedTargetEndsTheFire) {
    Ambush f;
    f.enemy(50, 1, 22, 30);
    reaction_fire_shooters[0] = 50;
    reaction_fire_count = 1;
    ai_start_reaction_fire();
    battle_units[0].slot_id = 0;
    uint8_t record[6];
    EXPECT_EQ(ai_pick_reaction_shooter(record, 0), AI_STEP_DONE);
}

} // namespace

// The attacking army, the attacked territory and the officer name list.
#include "end_turn_fixture.h"

#include "campaign/officer_names.h"

using tvtest::EndTurnTest;
using tvtest::RngReplay;

namespace {

// The draws of the army as they should come: k distinct types of the first list and
// k2 of the second without replacement, the size, then per unit a percent draw and a
// type (special below 10 when there is one; only special with no first list).
std::vector<uint16_t> replay_army(RngReplay& r, std::vector<uint16_t> first, std::vector<uint16_t> second,
                                  int lo, int hi) {
    std::vector<uint16_t> kinds, specials;
    // Fixed before the loop, because each erase shrinks the list that the limit was taken from.
    size_t k = std::min<size_t>(4, first.size());
    for (size_t i = 0; i < k; ++i) {
        // The bound falls as types are taken out: six types are drawn with bounds 6, 5, 4 and 3.
        uint32_t at = r.below(uint32_t(first.size()));
        kinds.push_back(first[at]);
        // The types left close up in order, so a later index counts only among those not yet
        // taken; swapping in the last one instead would predict other types.
        first.erase(first.begin() + at);
    }
    if (!second.empty()) specials.push_back(second[r.below(uint32_t(second.size()))]);
    // Leaves before the size draw, so two empty lists cost no random number.
    if (kinds.empty() && specials.empty()) return {};
    // Keeps the bound below at 1 or more: 7 to 2 becomes 7 to 7, bound 1. Without it, 2 - 7 + 1 =
    // -4 would turn into a huge unsigned bound.
    hi = std::max(hi, lo);
    // The cap comes after the draw: 40 to 90 draws below 51, and results above 50 become 50 rather
    // than being drawn again.
    int size = std::min(50, lo + int(r.below(uint32_t(hi - lo + 1))));
    std::vector<uint16_t> army;
    for (int i = 0; i < size; ++i) {
        // Drawn even when only one of the lists has types and the choice is already settled;
        // skipping it would put the later draws out of step.
        uint32_t roll = r.below(100);
        if (!specials.empty() && (roll < 10 || kinds.empty()))
            army.push_back(specials[r.below(uint32_t(specials.size()))]);
        else
            army.push_back(kinds[r.below(uint32_t(kinds.size()))]);
    }
    return army;
}

// Each army is predicted by replaying the draws from the same seed, then compared unit by unit,
// along with the generator's final state.
TEST_F(EndTurnTest, TheArmyDrawsFourDistinctTypesAndOneSpecialWithinTheSizeRange) {
    struct Case {
        const char* why;
        std::vector<uint16_t> first, second;
        int lo, hi;
        size_t want_size; // 0: no attack
    };
    const Case cases[] = {
        {"six types give four, two specials one", {3, 4, 5, 6, 7, 8}, {10, 11}, 20, 20, 20},
        {"two types give both", {3, 4}, {}, 3, 6, 0},
        {"no first list: only the special", {}, {10, 11}, 12, 12, 12},
        {"both lists empty: no attack", {}, {}, 5, 9, 0},
        {"a maximum below the minimum counts as the minimum", {3}, {}, 7, 2, 7},
        {"at most 50 units", {3, 4}, {10}, 40, 90, 0},
    };
    for (const Case& c : cases) {
        campaign_level.attack_unit_count = uint16_t(c.first.size());
        for (size_t i = 0; i < c.first.size(); ++i) campaign_level.attack_units[i] = int16_t(c.first[i]);
        // Only the counts shrink from case to case; array entries beyond them may still hold an
        // earlier case's types, which must not turn up in the army.
        campaign_level.special_unit_count = uint16_t(c.second.size());
        for (size_t i = 0; i < c.second.size(); ++i) campaign_level.special_units[i] = int16_t(c.second[i]);
        campaign_level.attack_flags[0] = int16_t(c.lo);
        campaign_level.attack_flags[1] = int16_t(c.hi);
        for (uint32_t seed : {1u, 20260u, 0xDEADBEEFu}) {
            rng_set_state(seed);
            RngReplay replay(seed);
            std::vector<uint16_t> want = replay_army(replay, c.first, c.second, c.lo, c.hi);
            // Ten spare slots leave room for an army slightly over the maximum, so the size check
            // can report it.
            uint16_t types[ENEMY_ARMY_MAX + 10] = {};
            int32_t size = campaign_build_enemy_army(types);
            EXPECT_EQ(std::vector<uint16_t>(types, types + size), want) << c.why << " seed " << seed;
            // Catches a draw too many or too few at the end, which the army alone would not show.
            EXPECT_EQ(rng_get_state(), replay.state) << c.why << " seed " << seed;
            // Zero skips this check; it also stands for ranges such as 3 to 6, where the size
            // depends on the seed.
            if (c.want_size) {
                EXPECT_EQ(size_t(size), c.want_size) << c.why;
            }
            EXPECT_LE(size, ENEMY_ARMY_MAX) << c.why;
            if (c.first.empty() && c.second.empty()) {
                EXPECT_EQ(rng_get_state(), seed) << "nothing drawn";
            }
        }
    }
}

TEST_F(EndTurnTest, TheFirstAttackListsTypesAreDistinctAndTheSpecialsComeRarely) {
    // With a first list of exactly four types, every one of them is drawn; the
    // specials take about one unit in ten.
    campaign_level.attack_unit_count = 4;
    for (int i = 0; i < 4; ++i) campaign_level.attack_units[i] = int16_t(20 + i);
    campaign_level.special_unit_count = 1;
    campaign_level.special_units[0] = 30;
    campaign_level.attack_flags[0] = 50;
    campaign_level.attack_flags[1] = 50;
    int specials = 0;
    int seen[4] = {};
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        rng_set_state(seed * 7919u);
        uint16_t types[ENEMY_ARMY_MAX];
        ASSERT_EQ(campaign_build_enemy_army(types), 50);
        // Walks the whole array and not the returned size, so it relies on an army of 50 filling
        // it.
        for (uint16_t t : types) {
            if (t == 30)
                ++specials;
            else
                ++seen[t - 20];
        }
    }
    // 40 armies of 50 make 2000 units, about 200 of them special. The other 1800 spread over four
    // types, about 450 each, so the limits leave wide room for chance.
    EXPECT_GT(specials, 100) << "10 percent of 2000";
    EXPECT_LT(specials, 300);
    for (int i = 0; i < 4; ++i) EXPECT_GT(seen[i], 300) << "type " << 20 + i;
}

TEST_F(EndTurnTest, TheAttackFallsOnTerritoriesBesideTheEndTerritoryBeforeTheRestOfTheFrontier) {
    struct Case {
        const char* why;
        std::vector<int> held;
        int end;
        std::vector<int> candidates; // in index order; empty: none
    };
    // A row 1 - 2 - 3 - 4 - 5 of neighbours.
    const Case cases[] = {
        {"2 and 4 border the unheld 3, the End", {1, 2, 4, 5}, 3, {2, 4}},
        {"no front: the frontier, where 5 borders nothing unheld", {2, 4, 5}, 9, {2, 4}},
        {"2 borders the End 1: the front before 3 of the frontier", {2, 3}, 1, {2}},
        {"all held: nothing borders the enemy", {1, 2, 3, 4, 5}, 9, {}},
    };
    for (const Case& c : cases) {
        for (Territory& t : campaign_level.territories) t.flags = 0, t.neighbours = 0;
        for (int i = 1; i <= 5; ++i) {
            // Bit n stands for territory n: territory 3 gets bits 2 and 4, a mask of 20.
            if (i > 1) campaign_level.territories[i].neighbours |= 1 << (i - 1);
            if (i < 5) campaign_level.territories[i].neighbours |= 1 << (i + 1);
        }
        for (int h : c.held) ter(h).flags = TERRITORY_HELD;
        // An end of 9 lies outside the row and has no neighbours, which forces the fall back to
        // the frontier.
        campaign_level.end_territory = uint8_t(c.end);
        for (uint32_t seed : {3u, 4u, 5u, 6u}) {
            rng_set_state(seed);
            RngReplay replay(seed);
            // One draw picks among the candidates in index order; with no candidate nothing is
            // drawn and the state stays at the seed.
            int32_t want =
                c.candidates.empty() ? -1 : c.candidates[replay.below(uint32_t(c.candidates.size()))];
            EXPECT_EQ(campaign_pick_attacked(), want) << c.why << " seed " << seed;
            EXPECT_EQ(rng_get_state(), replay.state) << c.why;
        }
    }
}

TEST(OfficerNames, TheListSplitsAtControlBytesAndKeepsBlanksInsideAName) {
    // The zero byte is added as a char, since a literal would end there. It separates names just
    // as line ends do, and the empty line between \r\n pairs yields no name.
    const std::string text = std::string(" \t Alda Venn\r\n\r\nbram  holt \n") + char(0) + "Dorn";
    OfficerNameSpan names[OFFICER_NAMES_MAX];
    int32_t n = campaign_split_officer_names(text.data(), int32_t(text.size()), names);
    std::vector<std::string> got;
    for (int32_t i = 0; i < n; ++i)
        got.push_back(text.substr(size_t(names[i].start), size_t(names[i].length)));
    // Blanks before a name are dropped, but those inside or after it stay, as in "bram  holt ".
    EXPECT_EQ(got, (std::vector<std::string>{"Alda Venn", "bram  holt ", "Dorn"}));
    std::string many;
    for (int i = 0; i < 250; ++i) many += "N" + std::to_string(i) + "\n";
    EXPECT_EQ(campaign_split_officer_names(many.data(), int32_t(many.size()), names), 200) << "at most 200";
    EXPECT_EQ(campaign_split_officer_names("", 0, names), 0);
}

TEST_F(EndTurnTest, TheNextNameWrapsSkipsNamesInUseAndMovesTheIndexBehindIt) {
    struct Case {
        const char* why;
        int32_t index;
        std::vector<std::string> officers, offers; // open offers
        const char* want;
        int32_t want_index;
    };
    // The list: "Alda Venn", "bram holt", "Cara Lind  ", "Dorn", and a 38-character name.
    const Case cases[] = {
        {"the first", 0, {}, {}, "Alda Venn", 1},
        {"an officer's name is skipped, in any case", 0, {"ALDA VENN"}, {}, "bram holt", 2},
        {"an open offer's too", 0, {"alda venn"}, {"Bram Holt"}, "Cara Lind  ", 3},
        {"from the index on", 3, {}, {}, "Dorn", 4},
        {"cut to 29 characters", 4, {}, {}, "Edmund Aurelian Fitzwilliam H", 5},
        {"an index past the list starts over", 5, {}, {}, "Alda Venn", 1},
        {"wrapping at the end", 4, {"edmund aurelian fitzwilliam h"}, {}, "Alda Venn", 1},
        {"every name in use",
         2,
         {"alda venn", "bram holt", "cara lind  ", "dorn"},
         {"Edmund Aurelian Fitzwilliam H"},
         "",
         2},
    };
    for (const Case& c : cases) {
        // Clears the names in use by the previous case.
        std::memset(commanders, 0, sizeof commanders);
        std::memset(officer_offers, 0, sizeof officer_offers);
        for (size_t i = 0; i < c.officers.size(); ++i) {
            commanders[i].flags = COMMANDER_EXISTS;
            std::strcpy(commanders[i].name, c.officers[i].c_str());
        }
        for (size_t i = 0; i < c.offers.size(); ++i) {
            // A nonzero count of turns is what makes the offer open and its name taken.
            officer_offers[i].turns_left = 3;
            std::strcpy(officer_offers[i].name, c.offers[i].c_str());
        }
        // Names of a lost officer (flags 0) and of a closed offer are free again.
        std::strcpy(commanders[13].name, "Dorn");
        // The cases fill at most four officers and one offer, so these two slots keep their
        // cleared state, and the case starting at index 3 still gets "Dorn".
        std::strcpy(officer_offers[9].name, "Dorn");
        officer_name_index = c.index;
        char name[30];
        // Filling with 'x' exposes a missing terminator: the longest result, 29 characters, needs
        // the 30th byte for it.
        std::memset(name, 'x', sizeof name);
        campaign_next_officer_name(name);
        EXPECT_STREQ(name, c.want) << c.why;
        // The index ends one behind the name given: from 4, with that name in use, the search
        // wraps to 0 and leaves 1. When no name is free it stays at 2.
        EXPECT_EQ(officer_name_index, c.want_index) << c.why;
    }
}

TEST_F(EndTurnTest, WithoutANameListNoNameIsGiven) {
    // Replaces the archive with one that holds the level but no name list.
    dir.write("DATA/COMMON.FS", tvtest::fs_image({{"LEVEL_05.DEF", tvtest::TEST_LEVEL}}));
    archive_close_current();
    // The old text must be replaced by an empty string, not left standing.
    char name[30] = "stale";
    campaign_next_officer_name(name);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(officer_name_index, 0);
}

} // namespace

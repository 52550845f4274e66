// The campaign state (BIG_MAP.SAV, BIG_MAP.CNT): the research and upgrade tables,
// the army, the officers, the level and its events, the player and the campaign's
// counters, back to back.
#include "gamedata/saves/state_layout.h"

#include "campaign/state/records.h"
#include "gamedata/saves/state_records.h"
#include "gamedata/scripts/level.h"
#include "gamedata/tables.h"

#include <cstring>

namespace {

// Every block of this state is a single record, which is why loading and writing can copy
// record_size bytes without a stride or a loop over records.
template <typename T> constexpr StateBlock whole(const char* name, T& table) {
    return {name, &table, sizeof table, sizeof table, 1};
}

enum { DIFFICULTY_HIGHEST = 2 }; // 0 favours the player, 2 the other side

} // namespace

// The order is that of the file and must match the CB_ constants. Research and upgrades are stored
// as full tables whatever their counts, so the length never varies. The blocks point straight at
// the live data, and saving needs no preparation.
constexpr StateBlock campaign_state_blocks[CAMPAIGN_BLOCK_COUNT] = {
    whole("research count", research_count),
    whole("research", research_items),
    whole("upgrade count", upgrade_count),
    whole("upgrades", upgrades),
    whole("unit type availability", unit_type_availability),
    whole("army", army_units),
    whole("officers", commanders),
    whole("level", campaign_level),
    whole("level events", level_events),
    whole("player", player_state),
    whole("statistics", campaign_statistics),
    whole("officer offers", officer_offers),
    whole("officer name index", officer_name_index),
    whole("officer offer cooldown", offer_cooldown),
    whole("difficulty", difficulty),
};

namespace {

// Each entry is the sum of the sizes before it, and the last one is the total length. As no count
// changes it, one layout computed at compile time serves every state.
constexpr CampaignLayout layout_of(const StateBlock* blocks) {
    CampaignLayout l{};
    for (int i = 0; i < CAMPAIGN_BLOCK_COUNT; ++i)
        l.at[i + 1] = l.at[i] + blocks[i].record_size * blocks[i].records;
    return l;
}
constexpr CampaignLayout LAYOUT = layout_of(campaign_state_blocks);

// The file format's offsets.
static_assert(LAYOUT.at[CB_UPGRADE_COUNT] == 9404);
// The army takes 17868 - 14700 = 3168 bytes and the officers 616, the same as in the battle state.
// A saved type that changes its size fails here.
static_assert(LAYOUT.at[CB_ARMY] == 14700);
static_assert(LAYOUT.at[CB_COMMANDERS] == 17868);
static_assert(LAYOUT.at[CB_LEVEL] == 18484);
static_assert(LAYOUT.at[CB_PLAYER] == 20715);
static_assert(LAYOUT.at[CB_OFFERS] == 20793);
static_assert(LAYOUT.at[CB_NAME_INDEX] == 21153);
static_assert(LAYOUT.at[CB_DIFFICULTY] == 21161);
static_assert(LAYOUT.at[CAMPAIGN_BLOCK_COUNT] == CAMPAIGN_STATE_SIZE);

uint8_t gather_buffer[CAMPAIGN_STATE_SIZE];

// These are numbers of entries, so a full table is valid and the maximum itself passes, unlike the
// index of the chosen research in check_player.
bool check_counts(const uint8_t* p) {
    int32_t research = state_get<int32_t>(p + LAYOUT.at[CB_RESEARCH_COUNT]);
    int32_t upgrade = state_get<int32_t>(p + LAYOUT.at[CB_UPGRADE_COUNT]);
    if (research < 0 || research > RESEARCH_MAX) STATE_REFUSE("Save: research count %d", research);
    if (upgrade < 0 || upgrade > UPGRADE_COUNT) STATE_REFUSE("Save: upgrade count %d", upgrade);
    return true;
}

bool check_player(const uint8_t* p) {
    PlayerState ps = state_get<PlayerState>(p + LAYOUT.at[CB_PLAYER]);
    if (ps.rank >= RANK_RECORD_COUNT) STATE_REFUSE("Save: player rank %u", ps.rank);
    // -1 is accepted beside the table's indexes. The upper limit is the table's size, not the
    // research count held in the same state.
    if (ps.research_chosen < -1 || ps.research_chosen >= RESEARCH_MAX)
        STATE_REFUSE("Save: chosen research %d", ps.research_chosen);
    return true;
}

bool check_offers(const uint8_t* p) {
    for (int i = 0; i < OFFICER_OFFER_COUNT; ++i) {
        OfficerOffer o = state_get<OfficerOffer>(p + LAYOUT.at[CB_OFFERS] + i * sizeof(OfficerOffer));
        // An offer with no turns left is not tested for its rank, so whatever remains in an unused
        // entry does not refuse the save.
        if (o.turns_left && o.rank >= RANK_RECORD_COUNT)
            STATE_REFUSE("Save: officer offer %d has rank %u", i, o.rank);
    }
    if (state_get<int32_t>(p + LAYOUT.at[CB_NAME_INDEX]) < 0)
        STATE_REFUSE("Save: officer name index below 0");
    return true;
}

bool check_difficulty(const uint8_t* p) {
    int32_t d = state_get<int32_t>(p + LAYOUT.at[CB_DIFFICULTY]);
    if (d < 0 || d > DIFFICULTY_HIGHEST) STATE_REFUSE("Save: difficulty %d", d);
    return true;
}

} // namespace

CampaignLayout campaign_state_layout() {
    return LAYOUT;
}

bool save_check_campaign_state(const uint8_t* state, uint32_t length) {
    // A shorter state would leave the tables half overwritten; a longer one is not this layout.
    if (length != CAMPAIGN_STATE_SIZE)
        STATE_REFUSE("Save: campaign state of %u bytes, its layout has %u", length, CAMPAIGN_STATE_SIZE);
    // The exact length tested above puts all these fixed offsets inside the state. The checks stop
    // at the first refusal and change no game data, so slots and interrupted battles can be tested
    // without loading them.
    return check_counts(state) && state_check_army(state + LAYOUT.at[CB_ARMY]) &&
           state_check_commanders(state + LAYOUT.at[CB_COMMANDERS]) &&
           state_check_level(state + LAYOUT.at[CB_LEVEL]) && check_player(state) && check_offers(state) &&
           check_difficulty(state);
}

bool save_load_campaign_state(const uint8_t* state, uint32_t length) {
    // Checked in full before the first copy, so a refused state leaves the campaign untouched.
    if (!save_check_campaign_state(state, length)) return false;
    for (int i = 0; i < CAMPAIGN_BLOCK_COUNT; ++i)
        std::memcpy(campaign_state_blocks[i].data, state + LAYOUT.at[i],
                    campaign_state_blocks[i].record_size);
    // The names are ended in the live tables, so this has to follow the copying; done earlier, it
    // would be overwritten.
    state_end_level_names();
    state_end_army_names();
    for (OfficerOffer& o : officer_offers) state_end_name(o.name);
    return true;
}

// Returns what save_write_file does, 0 for success and -1 for failure, the opposite sense to
// save_read_campaign.
int save_write_campaign(const char* name) {
    for (int i = 0; i < CAMPAIGN_BLOCK_COUNT; ++i)
        std::memcpy(gather_buffer + LAYOUT.at[i], campaign_state_blocks[i].data,
                    campaign_state_blocks[i].record_size);
    return save_write_file(name, gather_buffer, CAMPAIGN_STATE_SIZE);
}

// Returns 1 only when the campaign was loaded. A missing file and a refused one both give 0, so a
// caller cannot tell them apart as it can with save_read_battle.
int save_read_campaign(const char* name) {
    const uint8_t* state;
    int32_t n = save_read_state(name, &state);
    // state is not set after a failed read, so it must not be used past this point.
    if (n < 0) return 0;
    if (!save_load_campaign_state(state, static_cast<uint32_t>(n))) {
        log_errorf("Save: %s refused", name);
        return 0;
    }
    return 1;
}

/*
 * Carries a turn to its end in a sequence that may take several calls of campaign_end_turn. The
 * first call counts down missions and events and fills due_events; then come the attack decision,
 * the due events, the chosen research and the completing of the turn. An attack or a grant of
 * units returns early, and end_turn_in_progress, ENEMY_ATTACK_DECIDED and the events' own flags
 * let the next call go on from there. event_action is one shared buffer holding the event read
 * last, so the helpers that use it must run before another event is read.
 */
#include "campaign/end_turn.h"

#include "campaign/economy.h"
#include "campaign/officer_names.h"
#include "campaign/state/records.h"
#include "battle/state/stats_ranks.h"
#include "gamedata/loaders.h"
#include "gamedata/scripts/mission.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/archive.h"
#include "platform/log.h"
#include "platform/pointer.h"
#include "platform/rng.h"
#include "platform/sound.h"
#include "platform/ui_help.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

int32_t end_turn_result = 0;
int32_t campaign_lists_changed = 0;
// Filled by start_turn and kept over the calls of the same turn, so a call that resumes the turn
// walks the same list again.
int32_t due_events[LEVEL_EVENT_COUNT];
int32_t due_event_count = 0;
EnemyAttack enemy_attack;
char attack_event_text[LEVEL_NAME_SIZE];
uint16_t enemy_army_types[ENEMY_ARMY_MAX];
int32_t enemy_army_count = 0;
int32_t on_big_map = 0;

namespace {

// The two colours the messages of this call pulse between.
uint8_t pulse_a[3], pulse_b[3];

void choose_pulse_colours() {
    static const uint8_t BIG_MAP_A[3] = {180, 0, 0}, BIG_MAP_B[3] = {80, 0, 0};
    static const uint8_t OTHER_A[3] = {0, 146, 0}, OTHER_B[3] = {0, 212, 0};
    std::memcpy(pulse_a, on_big_map ? BIG_MAP_A : OTHER_A, 3);
    std::memcpy(pulse_b, on_big_map ? BIG_MAP_B : OTHER_B, 3);
}

void show(char* text) {
    end_turn_services.show_message(text, pulse_a, pulse_b);
}

// An event's text, wrapped; a key with no entry shows nothing.
void show_text_key(const char* key) {
    if (!key[0]) return;
    char text[MESSAGE_TEXT_SIZE];
    if (archive_load_text(key, text, sizeof text, END_TURN_TEXT_WIDTH) < 0) return;
    show(text);
}

bool is_none(const char* name) {
    return strncasecmp(name, "none", LEVEL_NAME_SIZE) == 0;
}

// The name must not point into the territory's own mission field, which is wiped before the copy.
// At most LEVEL_NAME_SIZE - 1 characters are taken, so the last byte stays zero.
void set_territory_mission(int t, const char* name) {
    char* m = campaign_level.territories[t].mission;
    std::memset(m, 0, LEVEL_NAME_SIZE);
    std::memcpy(m, name, strnlen(name, LEVEL_NAME_SIZE - 1));
}

bool territory_ok(int32_t t) {
    return t >= 0 && t < TERRITORY_COUNT;
}

// An index outside the loaded items counts as not researched, so a wait that names one is not met.
bool researched(int32_t item) {
    return item >= 0 && item < research_count && item < RESEARCH_MAX &&
           (research_items[item].flags & RESEARCH_DONE);
}

// An empty list gives true: an event that waits for research but names no item is armed at once.
bool all_researched(const EventList& list) {
    int n = std::min<int>(list.count, EVENT_LIST_MAX);
    for (int i = 0; i < n; ++i)
        if (!researched(list.items[i])) return false;
    return true;
}

void mark_type_available(int32_t type, uint16_t bits, const char* what) {
    // A type outside the table would mark past the availability words.
    if (type < 0 || type >= UNIT_TYPE_COUNT) {
        log_errorf("End of turn: %s names unit type %d outside the table", what, int(type));
        return;
    }
    unit_type_availability[type] |= bits;
}

// An event's SetResearchFlag list: the items researched and available, a race's
// unit type known and available.
void apply_research_flags(const EventList& list) {
    if (list.count == 0) return;
    campaign_lists_changed = 1;
    int n = std::min<int>(list.count, EVENT_LIST_MAX);
    for (int i = 0; i < n; ++i) {
        int32_t item = list.items[i];
        // An item past the loaded table is no research item.
        if (item < 0 || item >= research_count || item >= RESEARCH_MAX) {
            log_errorf("End of turn: research flag of item %d outside the %d items", int(item),
                       int(research_count));
            continue;
        }
        ResearchItem& r = research_items[item];
        // Unlike complete_research, this pays no spare money and shows no message, and a race's
        // type becomes owned as well as available.
        r.flags |= RESEARCH_DONE | RESEARCH_AVAILABLE;
        if (r.group == RESEARCH_GROUP_RACES)
            mark_type_available(r.data, UNIT_TYPE_OWNED | UNIT_TYPE_AVAILABLE, "a research flag");
    }
}

void hold_territories(const EventList& list) {
    int n = std::min<int>(list.count, EVENT_LIST_MAX);
    for (int i = 0; i < n; ++i)
        if (territory_ok(list.items[i]))
            campaign_level.territories[list.items[i]].flags |= TERRITORY_HELD | TERRITORY_DISCOVERED;
}

// An event newly armed while the due events are carried out has missed this turn's
// count_down_events, so even with a countdown of 0 it falls due at the next end of turn at the
// earliest.
void arm_events(const EventList& list) {
    int n = std::min<int>(list.count, EVENT_LIST_MAX);
    for (int i = 0; i < n; ++i)
        if (list.items[i] >= 0 && list.items[i] < LEVEL_EVENT_COUNT)
            level_events[list.items[i]].flags |= EVENT_ARMED;
}

// ---- the first phase ----

// A timed mission whose time has run out counts as lost by default.
void lose_mission_by_time(int t) {
    Territory& ter = campaign_level.territories[t];
    ter.time = -1;
    MissionRecord record;
    campaign_load_territory_mission(t, &record);
    int n = std::min<int>(record.bad_event_count, MISSION_EVENT_LIST_MAX);
    for (int i = 0; i < n; ++i)
        if (record.bad_events[i] >= 0 && record.bad_events[i] < LEVEL_EVENT_COUNT)
            level_events[record.bad_events[i]].flags |= EVENT_ARMED;
    char follow_up[MISSION_NAME_SIZE];
    std::memcpy(follow_up, record.bad_mission, sizeof follow_up);
    follow_up[MISSION_NAME_SIZE - 1] = 0;
    // With the name "none", in any case of letters, the territory keeps its present mission.
    if (!is_none(follow_up)) {
        set_territory_mission(t, follow_up);
        level_reread_territory_mission(t);
    }
}

void count_down_time_limits() {
    for (int t = 0; t < TERRITORY_COUNT; ++t) {
        Territory& ter = campaign_level.territories[t];
        // Held territories have no mission left to lose by time. For the others a time of 2
        // becomes 1 at this end of turn and runs out at the next; 0 and -1 are passed over below,
        // so a limit that has run out is not counted again.
        if ((ter.flags & TERRITORY_HELD) || !(ter.flags & TERRITORY_TIME_RUNS)) continue;
        if (ter.time <= 0) continue;
        ter.time -= 1;
        if (ter.time == 0) lose_mission_by_time(t);
    }
}

bool territories_held(uint16_t mask) {
    // Bit 0 stands for territory 1, so a mask of 5 (binary 101) asks for territories 1 and 3. The
    // neighbour masks in campaign_pick_attacked are counted differently: there bit j is territory
    // j.
    for (int t = 1; t <= WAIT_TERRITORY_MAX; ++t)
        if ((mask & (1u << (t - 1))) && !(campaign_level.territories[t].flags & TERRITORY_HELD)) return false;
    return true;
}

// Arms the events whose waits are met and counts the armed ones down; an event
// armed with countdown c falls due at the (c + 1)-th end of turn.
void count_down_events() {
    for (int n = 0; n < LEVEL_EVENT_COUNT; ++n) {
        LevelEvent& e = level_events[n];
        if (e.flags & EVENT_DONE) continue;
        if (e.wait_territories != 0) {
            // Until the territories are held the event stands still, even if something else has
            // armed it: neither its research wait nor its countdown is looked at.
            if (!territories_held(e.wait_territories)) continue;
            e.flags |= EVENT_ARMED;
        }
        if (e.wait_flags & EVENT_WAITS_FOR_RESEARCH) {
            level_read_event(n, &event_action);
            if (all_researched(event_action.wait_research)) e.flags |= EVENT_ARMED;
        }
        if (!(e.flags & EVENT_ARMED)) continue;
        int32_t c = e.countdown;
        if (c > 0) e.countdown = c - 1;
        if (c == 0) {
            due_events[due_event_count++] = n;
            // The -1 keeps an event that is due but not yet done from being queued again by a
            // later turn, since only a countdown of exactly 0 enters the list.
            e.countdown = -1;
        }
    }
}

// Opens a new turn. Time limits go first because a mission lost there can arm events which
// count_down_events must still see: one with countdown 0 falls due in this same turn. Running this
// in the middle of a turn would allow a second attack decision and throw away the list of due
// events.
void start_turn() {
    campaign_lists_changed = 0;
    end_turn_countdown = END_TURN_MIN_TICKS;
    count_down_time_limits();
    enemy_attack.flags &= ~ENEMY_ATTACK_DECIDED;
    end_turn_in_progress = 1;
    due_event_count = 0;
    count_down_events();
}

// ---- the attack decision ----

bool event_attack() {
    for (int i = 0; i < due_event_count; ++i) {
        int n = due_events[i];
        LevelEvent& e = level_events[n];
        if ((e.flags & EVENT_DONE) || !(e.flags & EVENT_HAS_ARMY)) continue;
        // Marking the event done makes carry_out_due_events pass it over later in the turn. The
        // search ends at the first due event with an army, so one call takes up one such event at
        // most.
        e.flags |= EVENT_DONE;
        level_read_event(n, &event_action);
        std::memcpy(attack_event_text, event_action.text, LEVEL_NAME_SIZE);
        attack_event_text[LEVEL_NAME_SIZE - 1] = 0;
        enemy_army_count = std::min<int32_t>(event_action.army_count, ENEMY_ARMY_MAX);
        for (int k = 0; k < enemy_army_count; ++k) enemy_army_types[k] = uint16_t(event_action.army[k]);
        return true;
    }
    return false;
}

bool random_attack() {
    int32_t d = int32_t(campaign_level.turn) - int32_t(campaign_level.last_win_turn);
    int32_t grace = campaign_level.attack_grace;
    if (grace >= d) return false;
    // With a grace of 3 and a step of 10, the fourth turn since the last attack or win gives (4 -
    // 3 - 1) * 10 = 0 percent, the fifth 10 and the sixth 20. The chance grows until an attack
    // resets last_win_turn.
    int32_t chance = (d - grace - 1) * int32_t(campaign_level.attack_step);
    if (int32_t(rng_below(100)) >= chance) return false;
    enemy_army_count = campaign_build_enemy_army(enemy_army_types);
    return enemy_army_count > 0;
}

// 1 when an attack comes this turn (its mission prepared), else 0.
int32_t decide_attack() {
    // Set before any of the returns below, so the next call goes on to the due events instead of
    // deciding again.
    enemy_attack.flags |= ENEMY_ATTACK_DECIDED;
    // An event's attack comes first, and the random one is then not rolled at all.
    if (!event_attack() && !random_attack()) return 0;
    int32_t t = campaign_pick_attacked();
    if (t < 0) return 0; // no held territory borders the enemy: nothing to attack
    Territory& ter = campaign_level.territories[t];
    enemy_attack.territory = uint16_t(t);
    // An event's attack restarts the count as well, so the grace of random_attack runs anew from
    // this turn.
    campaign_level.last_win_turn = campaign_level.turn;
    char name[16]; // "R" and two two-digit numbers
    // Level 3 and territory 7 give "R0307"; the remainder keeps the level to two digits.
    std::snprintf(name, sizeof name, "R%02d%02d", int(campaign_level.level) % 100, int(t));
    set_territory_mission(t, name);
    ter.attack_grace = uint16_t(campaign_level.attack_flag_6);
    ter.attack_step = uint16_t(campaign_level.attack_flag_5);
    end_turn_services.prepare_attack_mission(t, enemy_army_types, enemy_army_count);
    return END_TURN_ATTACK;
}

// ---- the due events ----

int32_t officer_experience_gap(int rank) {
    // A quarter of the way to the next rank's threshold: with thresholds of 100 and 300 the gap is
    // 50, so a new officer stays in the lower part of his rank. The last rank has no next
    // threshold and a gap of 0.
    int32_t base = rank_records[rank].officer_experience;
    int32_t next = rank + 1 < RANK_RECORD_COUNT ? rank_records[rank + 1].officer_experience : base;
    return std::max<int32_t>((next - base) / 4, 0);
}

int32_t grant_commanders() {
    int32_t granted = 0;
    int n = std::min<int>(event_action.commander_count, EVENT_LIST_MAX);
    for (int i = 0; i < n; ++i) {
        const EventCommander& entry = event_action.commanders[i];
        // A rank outside the table has no experience thresholds.
        if (entry.rank >= RANK_RECORD_COUNT) {
            log_errorf("End of turn: officer rank %d outside the table", int(entry.rank));
            continue;
        }
        Commander* c = nullptr;
        // A record with no flags at all is a free place. When none is left the remaining entries
        // are dropped, and the count returned tells apply_plain_event whether the text is shown.
        for (Commander& k : commanders)
            if (k.flags == 0) {
                c = &k;
                break;
            }
        if (!c) break;
        c->rank = entry.rank;
        c->experience = uint16_t(rank_records[entry.rank].officer_experience +
                                 int32_t(rng_below(uint32_t(officer_experience_gap(entry.rank)))));
        std::memset(c->name, 0, sizeof c->name);
        std::memcpy(c->name, entry.name, strnlen(entry.name, sizeof c->name - 1));
        c->flags = COMMANDER_EXISTS;
        // Without a slot and a unit he holds no command and rides nothing, so
        // hierarchy_update_bonuses gives him no bonus until both are set.
        c->command_slot = -1;
        c->unit = -1;
        c->busy_turns = 0;
        ++granted;
    }
    return granted;
}

void change_mission() {
    int32_t t = event_action.change_territory;
    if (!territory_ok(t)) return; // -1: the event names no territory
    const Territory& ter = campaign_level.territories[t];
    char name[LEVEL_NAME_SIZE];
    std::memcpy(name, event_action.change_mission, sizeof name);
    name[LEVEL_NAME_SIZE - 1] = 0;
    // A territory that is already visible or discovered keeps the mission it has.
    if ((ter.flags & (TERRITORY_VISIBLE | TERRITORY_DISCOVERED)) || is_none(name)) return;
    set_territory_mission(t, name);
    level_reread_territory_mission(t);
}

// The actions of a plain event read into event_action; true when its text is to be shown.
bool apply_plain_event(LevelEvent& e) {
    e.flags |= EVENT_DONE;
    apply_research_flags(event_action.research_flags);
    arm_events(event_action.run_events);
    hold_territories(event_action.players_territories);
    // Officers come before a mission change: with both flags set, only the officers are handled.
    // With neither flag the actions above are done silently, since false holds the text back.
    if (e.flags & EVENT_HAS_COMMANDERS) return grant_commanders() > 0;
    if (e.flags & EVENT_HAS_CHANGE_MISSION) {
        change_mission();
        return true;
    }
    return false;
}

void carry_out_plain_event(LevelEvent& e) {
    if (apply_plain_event(e)) show_text_key(event_action.text);
}

// 0 when every due event is done, else the result that stops this call.
int32_t carry_out_due_events() {
    int32_t result = 0;
    for (int i = 0; i < due_event_count; ++i) {
        LevelEvent& e = level_events[due_events[i]];
        // Each call walks the list from its start, and this check skips what an earlier call or
        // event_attack has finished.
        if (e.flags & EVENT_DONE) continue;
        level_read_event(due_events[i], &event_action);
        if (!(e.flags & EVENT_HAS_UNITS)) {
            carry_out_plain_event(e);
            continue;
        }
        // Units are granted in two calls. The first marks the event announced and stops; the next
        // finds the mark and goes on to the grant. When the army already holds EVENT_UNITS_MAX
        // event units the announcement is left out, the grant adds none, and the event is done all
        // the same.
        if (!(e.flags & EVENT_UNITS_ANNOUNCED) && campaign_count_event_units() < EVENT_UNITS_MAX) {
            e.flags |= EVENT_UNITS_ANNOUNCED;
            return END_TURN_UNITS_DUE;
        }
        int32_t granted = campaign_grant_event_units();
        e.flags |= EVENT_DONE;
        // The rest of the list is still carried out, but this result makes run_end_turn return
        // before research and the completing of the turn, which wait for another call.
        result = END_TURN_UNITS_GRANTED;
        if (granted > 0) show_text_key(event_action.text);
    }
    return result;
}

// ---- research ----

void complete_research(ResearchItem& r, int32_t spare) {
    if (spare > 0) player_state.money += RESEARCH_SPARE_MONEY * spare;
    // With no item chosen, gather_research returns at once, so the points of later turns are not
    // gathered until a new choice is made.
    player_state.research_chosen = -1;
    player_state.research_progress = 0;
    char text[MESSAGE_TEXT_SIZE];
    archive_load_text("MSG0013", text, sizeof text, -1);
    size_t len = std::strlen(text);
    std::snprintf(text + len, sizeof text - len, "~\x01\x7c%.*s", int(sizeof r.name), r.name);
    if (spare > 0) {
        char format[MESSAGE_TEXT_SIZE];
        archive_load_text("MSG0023", format, sizeof format, -1);
        len = std::strlen(text);
        // The text is data: only its first conversion is a number.
        if (const char* d = std::strstr(format, "%d")) {
            std::snprintf(text + len, sizeof text - len, "%.*s%d%s", int(d - format), format,
                          int(RESEARCH_SPARE_MONEY * spare), d + 2);
        } else {
            std::snprintf(text + len, sizeof text - len, "%s", format);
        }
    }
    show(text);
    campaign_lists_changed = 1;
    r.flags |= RESEARCH_DONE;
    if (r.kind == RESEARCH_KIND_UPGRADE) {
        // An upgrade outside the table has no flag word to set.
        if (r.data < UPGRADE_COUNT)
            upgrades[r.data].flags |= 1;
        else
            log_errorf("End of turn: research %.28s names upgrade %d outside the table", r.name, int(r.data));
    }
    if (r.group == RESEARCH_GROUP_RACES && r.data < UNIT_TYPE_COUNT) {
        unit_type_availability[r.data] |= UNIT_TYPE_AVAILABLE;
        const UnitType& type = unit_types[r.data];
        // A race that can change its form brings a second type with it, the one in
        // ability_param_b. That number comes from the type's record and has not been checked yet,
        // so it goes through mark_type_available.
        if (type.ability == ABILITY_CHANGE_FORM || type.ability == ABILITY_TAKE_OFF ||
            type.ability == ABILITY_CHANGE_FORM_2)
            mark_type_available(type.ability_param_b, UNIT_TYPE_AVAILABLE, "a transformation");
    } else if (r.group == RESEARCH_GROUP_RACES) {
        log_errorf("End of turn: research %.28s names unit type %d outside the table", r.name, int(r.data));
    }
    research_update_availability();
}

void gather_research() {
    int32_t item = player_state.research_chosen;
    if (item < 0) return;
    // A chosen item past the loaded table (a damaged save) is no research.
    if (item >= research_count || item >= RESEARCH_MAX) {
        log_errorf("End of turn: chosen research %d outside the %d items", int(item), int(research_count));
        return;
    }
    ResearchItem& r = research_items[item];
    // With 8 points gathered before, 5 this turn and a cost of 10, the total is 13: the item is
    // complete and 3 points are spare, to be turned into money. With a cost of 20 the 13 is stored
    // as progress.
    int32_t total = int32_t(player_state.research_progress) + player_state.research_points;
    int32_t cost = r.time;
    if (cost <= total)
        complete_research(r, total - cost);
    else
        player_state.research_progress = uint16_t(total);
}

// ---- completing the turn ----

void count_set_aside_research() {
    int n = std::min<int>(research_count, RESEARCH_MAX);
    for (int i = 0; i < n; ++i) {
        ResearchItem& r = research_items[i];
        // Only unfinished items with progress put by are counted; the others keep their number of
        // turns.
        if (!(r.flags & RESEARCH_DONE) && r.kept_progress > 0) r.abandoned_turns += 1;
    }
}

// A reserve of 50 with a production of 20 goes 30, 10, 0. It stops at 0 instead of going below,
// and at 0 campaign_production leaves the territory out.
void use_up_reserves() {
    for (Territory& t : campaign_level.territories)
        if ((t.flags & TERRITORY_HELD) && t.reserve > 0)
            t.reserve = t.reserve > t.production ? t.reserve - t.production : 0;
}

void count_down_jobs() {
    for (Commander& c : commanders)
        if ((c.flags & COMMANDER_EXISTS) && c.busy_turns > 0) c.busy_turns -= 1;
    for (ArmyUnit& u : army_units) {
        u.job_price = 0;
        // A busy unit with after_battle at 1 is finished now, and one at 2 waits for another turn.
        // campaign_complete_job runs while the busy flags are still set; they and ARMY_NEW are
        // cleared only afterwards.
        if (!(u.flags & ARMY_BUSY_MASK)) continue;
        if (u.after_battle > 0) u.after_battle -= 1;
        if (u.after_battle != 0) continue;
        campaign_complete_job(u);
        u.flags &= uint16_t(~(ARMY_BUSY_MASK | ARMY_NEW));
    }
}

// Runs after gather_research, so an item completed this turn counts at once. The territories and
// research flags are given here already, while the event itself still has to count down and fall
// due. Items set by one event can meet the wait of an event later in the loop. An event not yet
// done comes through here again each turn, which only sets the same bits again.
void check_research_waits() {
    for (int n = 0; n < LEVEL_EVENT_COUNT; ++n) {
        LevelEvent& e = level_events[n];
        if ((e.flags & EVENT_DONE) || !(e.wait_flags & EVENT_WAITS_FOR_RESEARCH)) continue;
        level_read_event(n, &event_action);
        if (!all_researched(event_action.wait_research)) continue;
        e.flags |= EVENT_ARMED;
        hold_territories(event_action.players_territories);
        apply_research_flags(event_action.research_flags);
    }
}

// A turns_left of 0 marks a free place. An offer with 1 turn left is therefore withdrawn here,
// with a message, and its place can be filled by maybe_offer_officer directly afterwards.
void count_down_offers() {
    for (OfficerOffer& o : officer_offers) {
        if (o.turns_left == 0) continue;
        o.turns_left -= 1;
        if (o.turns_left > 0) continue;
        char text[MESSAGE_TEXT_SIZE];
        std::snprintf(text, sizeof text, "%s %.*s %s", other_texts[42], int(sizeof o.name), o.name,
                      other_texts[44]);
        show(text);
    }
}

void maybe_offer_officer() {
    if (offer_cooldown > 0) {
        offer_cooldown -= 1;
        return;
    }
    // Only a cooldown of exactly 0 gets past this line. The turn that counts it from 1 to 0 has
    // already returned above, so the first roll comes one turn later.
    if (offer_cooldown != 0) return;
    OfficerOffer* slot = nullptr;
    for (OfficerOffer& o : officer_offers)
        if (o.turns_left == 0) {
            slot = &o;
            break;
        }
    if (!slot) return;
    // The roll comes before the name is asked for, so a turn without an offer takes no name. The
    // cooldown is set only once a name was found; with none, the next turn may try again.
    if (rng_below(100) >= OFFER_CHANCE_PERCENT) return;
    char name[OFFICER_NAME_CHARS + 1];
    campaign_next_officer_name(name);
    if (!name[0]) return; // every name is taken: no offer
    offer_cooldown = OFFER_COOLDOWN_TURNS;
    // The offer stays open for OFFER_OPEN_TURNS plus 0 to 9 turns, and the price below is
    // OFFER_PRICE plus 0 to 5.
    slot->turns_left = uint16_t(OFFER_OPEN_TURNS + rng_below(10));
    slot->price = uint16_t(OFFER_PRICE + rng_below(6));
    slot->rank = 1;
    std::memset(slot->name, 0, sizeof slot->name);
    std::memcpy(slot->name, name, std::strlen(name));
    char text[MESSAGE_TEXT_SIZE];
    if (archive_load_text("MSG0016", text, sizeof text, -1) >= 0) show(text);
}

// The order matters. Reserves fall before the income is worked out, so a territory whose reserve
// reaches 0 here pays nothing this time, while territories gained in check_research_waits already
// pay. Old offers are counted down before a new one is made, so a new offer keeps its full time.
// The research points stored at the end are those gather_research uses at the next end of turn.
int32_t complete_turn() {
    count_set_aside_research();
    use_up_reserves();
    player_state.flags &= uint16_t(~PLAYER_MISSION_STARTED);
    campaign_level.turn += 1;
    end_turn_services.play_turn_completed();
    end_turn_in_progress = 0;
    count_down_jobs();
    check_research_waits();
    count_down_offers();
    maybe_offer_officer();
    end_turn_services.wait_turn_minimum();
    int32_t income = 0;
    campaign_compute_research_points(nullptr, &income);
    player_state.money += income;
    end_turn_services.redraw_status_box();
    return END_TURN_COMPLETED;
}

// Safe to enter again after each early return: start_turn is skipped while the turn is in
// progress, and the attack decision once it has been made. After an attack the next call therefore
// begins with the due events.
int32_t run_end_turn() {
    if (!end_turn_in_progress) start_turn();
    if (!(enemy_attack.flags & ENEMY_ATTACK_DECIDED) && decide_attack() == END_TURN_ATTACK)
        return END_TURN_ATTACK;
    int32_t result = carry_out_due_events();
    if (result == END_TURN_UNITS_DUE) return result;
    // Reached with 0 only in the call that also completes the turn, so the turn's points are added
    // once however many calls it takes.
    if (result == 0) gather_research();
    if (result != 0) return result;
    return complete_turn();
}

} // namespace

int32_t campaign_end_turn() {
    music_poll_cd();
    choose_pulse_colours();
    // Emptied at each call, so after a random attack it holds no text, and an event's text must be
    // used before the next call.
    attack_event_text[0] = 0;
    int32_t result = run_end_turn();
    end_turn_result = result;
    // Clicks made during the end of turn are dropped.
    left_click.latched = 0;
    right_click.latched = 0;
    return result;
}

// event_action must already hold event n, because nothing is read here. The result is dropped, so
// the event's text is not shown.
void campaign_carry_out_event_actions(int32_t n) {
    if (n < 0 || n >= LEVEL_EVENT_COUNT) return;
    apply_plain_event(level_events[n]);
}

// A held territory is on the frontier when at least one neighbour is not held, and on the front
// when that neighbour is the level's end territory. One of the front is picked at random if there
// is any, else one of the frontier; -1 means that no held territory has a neighbour left to attack
// from.
int32_t campaign_pick_attacked() {
    int32_t front[TERRITORY_COUNT], frontier[TERRITORY_COUNT];
    int32_t fronts = 0, frontiers = 0;
    const Territory* ts = campaign_level.territories;
    for (int t = 0; t < TERRITORY_COUNT; ++t) {
        if (!(ts[t].flags & TERRITORY_HELD)) continue;
        bool is_frontier = false, is_front = false;
        uint32_t mask = uint32_t(ts[t].neighbours);
        for (int j = 0; j < TERRITORY_COUNT; ++j) {
            if (!(mask & (1u << j)) || (ts[j].flags & TERRITORY_HELD)) continue;
            is_frontier = true;
            if (j == campaign_level.end_territory) is_front = true;
        }
        if (is_front) front[fronts++] = t;
        if (is_frontier) frontier[frontiers++] = t;
    }
    if (fronts > 0) return front[rng_below(uint32_t(fronts))];
    if (frontiers > 0) return frontier[rng_below(uint32_t(frontiers))];
    return -1;
}

namespace {

// Draws k distinct types of the list without replacement into out.
int32_t draw_distinct(const int16_t* list_in, int32_t n, int32_t k, uint16_t* out) {
    uint16_t list[LEVEL_ATTACK_UNITS_MAX];
    int32_t m = 0;
    for (int32_t i = 0; i < n; ++i) {
        int16_t type = list_in[i];
        // A type outside the table would give the battle a unit without a record.
        if (type < 0 || type >= UNIT_TYPE_COUNT) {
            log_errorf("End of turn: attack unit type %d outside the table", int(type));
            continue;
        }
        list[m++] = uint16_t(type);
    }
    k = std::min(k, m);
    // Each drawn entry is closed up by moving the rest down: with 5 entries and r = 2 in the first
    // round, 5 - 0 - 1 - 2 = 2 entries move. Places are drawn, not values, so a type listed twice
    // can come out twice.
    for (int32_t i = 0; i < k; ++i) {
        int32_t r = int32_t(rng_below(uint32_t(m - i)));
        out[i] = list[r];
        std::memmove(list + r, list + r + 1, sizeof list[0] * size_t(m - i - 1 - r));
    }
    return k;
}

} // namespace

int32_t campaign_build_enemy_army(uint16_t* types) {
    const CampaignLevel& l = campaign_level;
    int16_t first[LEVEL_ATTACK_UNITS_MAX], second[LEVEL_ATTACK_UNITS_MAX];
    int32_t n = std::min<int32_t>(l.attack_unit_count, LEVEL_ATTACK_UNITS_MAX);
    int32_t m = std::min<int32_t>(l.special_unit_count, LEVEL_ATTACK_UNITS_MAX);
    std::memcpy(first, l.attack_units, sizeof first);
    std::memcpy(second, l.special_units, sizeof second);
    uint16_t drawn[4], special[1];
    int32_t k = draw_distinct(first, n, 4, drawn);
    int32_t k2 = draw_distinct(second, m, 1, special);
    if (k == 0 && k2 == 0) return 0; // no types to attack with
    int32_t lo = std::max<int32_t>(l.attack_flags[0], 0);
    int32_t hi = std::max<int32_t>(l.attack_flags[1], lo);
    // Limits of 4 and 7 give 4 + (0 to 3). A negative lower limit counts as 0 and an upper one
    // below it is raised to it, so the range passed to rng_below is at least 1. A size of 0 is
    // possible, and random_attack takes it as no attack.
    int32_t size = lo + int32_t(rng_below(uint32_t(hi - lo + 1)));
    size = std::min<int32_t>(size, ENEMY_ARMY_MAX);
    for (int32_t i = 0; i < size; ++i) {
        uint32_t roll = rng_below(100);
        // Rolls 0 to 9 give the special type, a tenth of the units on average. If only one of the
        // two lists yielded a type, that list supplies the whole army, and the random index never
        // gets an empty range.
        if (k2 > 0 && (roll < 10 || k == 0))
            types[i] = special[rng_below(uint32_t(k2))];
        else
            types[i] = drawn[rng_below(uint32_t(k))];
    }
    return size;
}

int32_t campaign_count_event_units() {
    int32_t count = 0;
    for (const ArmyUnit& u : army_units)
        if (u.flags & ARMY_EVENT_GRANTED) ++count;
    return count;
}

int32_t campaign_grant_event_units() {
    int32_t count = campaign_count_event_units();
    int32_t granted = 0;
    // Kept over the loop: a place just filled has flags set, so the search for the next unit goes
    // on from there.
    int32_t slot = 0;
    int n = std::min<int>(event_action.unit_count, EVENT_LIST_MAX);
    for (int i = 0; i < n && count < EVENT_UNITS_MAX; ++i) {
        const EventUnit& entry = event_action.units[i];
        // A type outside the table has no record to take the unit's values from.
        if (entry.type >= UNIT_TYPE_COUNT) {
            log_errorf("End of turn: granted unit type %d outside the table", int(entry.type));
            continue;
        }
        while (slot < ARMY_UNIT_COUNT && army_units[slot].flags != 0) ++slot;
        if (slot >= ARMY_UNIT_COUNT) break;
        ArmyUnit& u = army_units[slot];
        const UnitType& type = unit_types[entry.type];
        std::memset(&u, 0, sizeof u);
        u.type = entry.type;
        unit_type_availability[entry.type] |= UNIT_TYPE_AVAILABLE;
        // A name that begins with '-' stands for no name of its own, and the unit is called after
        // its type.
        const char* name = entry.name[0] == '-' ? type.name : entry.name;
        std::memcpy(u.name, name, strnlen(name, sizeof u.name - 1));
        u.strength = uint8_t(entry.strength);
        u.strength_max = type.strength_max;
        u.rank = entry.level;
        // ARMY_ACTIVE is not set and the position is -1, so the unit takes no place in the
        // hierarchy yet. The flag is also what campaign_count_event_units counts towards
        // EVENT_UNITS_MAX.
        u.flags = ARMY_EVENT_GRANTED;
        u.after_battle = 0;
        u.position = -1;
        u.experience = stats_roll_experience(type, entry.level + 1, 1);
        ++count;
        ++granted;
    }
    return granted;
}

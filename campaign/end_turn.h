// The end of turn: territory time limits, level events, the enemy's attacks,
// research, the army's and the officers' jobs, officer offers and the income.
//
// campaign_end_turn is re-entrant. An enemy attack (1) or an event's units (2)
// stop it half-way; the screen that deals with them calls it again, and the calls
// in between skip the first phase (time limits and event countdowns) and take the
// attack decision only once a turn. A completed turn returns 100.
#pragma once
#include "campaign/services.h"
#include "gamedata/scripts/level.h"
#include "platform/tick.h"

#include <cstdint>

// What campaign_end_turn returns (never 0).
enum : int32_t {
    END_TURN_ATTACK = 1,        // a held territory is attacked: the big map lets the player defend it
    END_TURN_UNITS_DUE = 2,     // an event's units are due: the units screen calls again at once
    END_TURN_UNITS_GRANTED = 3, // units were granted, the turn goes on: call again
    END_TURN_COMPLETED = 100,
};

enum {
    END_TURN_MIN_TICKS = 28, // an end of turn lasts at least this long
    EVENT_UNITS_MAX = 16,    // units granted by level events at one time
    ENEMY_ARMY_MAX = 50,     // the other side's slots in a battle
    OFFER_CHANCE_PERCENT = 20,
    OFFER_COOLDOWN_TURNS = 6,
    OFFER_OPEN_TURNS = 6,     // plus up to 9 more
    OFFER_PRICE = 10,         // plus up to 5 more
    RESEARCH_SPARE_MONEY = 3, // money per research point left over
    END_TURN_PULSE_COLOUR = 123,
    END_TURN_TEXT_WIDTH = 480,
    SAMPLE_TURN_COMPLETED = 22,
};

// EnemyAttack.flags
enum : uint32_t { ENEMY_ATTACK_DECIDED = 0x1 };

struct EnemyAttack {
    uint16_t territory;
    uint32_t flags; // ENEMY_ATTACK_*
};

// The end of turn's state; not saved (a battle fought during a turn keeps it).
extern int32_t end_turn_result; // the last result; the big map sets 0 when a defence starts or is given up
extern int32_t campaign_lists_changed;        // a research finished or an event set research flags this turn
extern int32_t due_events[LEVEL_EVENT_COUNT]; // the events fallen due this turn, in event order
extern int32_t due_event_count;
extern EnemyAttack enemy_attack;
extern char
    attack_event_text[LEVEL_NAME_SIZE]; // text of the event whose army attacks; empty for a random attack
extern uint16_t enemy_army_types[ENEMY_ARMY_MAX];
extern int32_t enemy_army_count;
// 1 while the big map runs: its messages pulse red, the other screens' green.
extern int32_t on_big_map;

// The end of turn's slow countdown: set at the turn's start, waited for before the income.
inline volatile int32_t& end_turn_countdown = slow_countdowns[4];

// What the end of turn does outside the campaign's records. Filled with the real
// ones; tests put recorders in.
struct EndTurnServices {
    // A mode-1 message box centred on the screen, colour 123 pulsing between a and b.
    void (*show_message)(char* text, const uint8_t* pulse_a, const uint8_t* pulse_b);
    void (*play_turn_completed)(); // sample 22
    void (*redraw_status_box)();
    void (*wait_turn_minimum)(); // until end_turn_countdown has run out
    // The attacking army's mission for the territory (the battle's state files).
    void (*prepare_attack_mission)(int territory, const uint16_t* types, int count);
};
extern EndTurnServices end_turn_services;
extern const EndTurnServices END_TURN_REAL_SERVICES;

int32_t campaign_end_turn();

// Carries out the actions of level event n, read into event_action, as an end of
// turn does (research flags, events, territories, officers, a changed mission), and
// marks it done; its text is left to the caller.
void campaign_carry_out_event_actions(int32_t n);

// The held territory the enemy attacks: one that borders the level's End territory
// when there is such, else one that borders any unheld territory. -1 when none does.
int32_t campaign_pick_attacked();
// The random attacking army: up to four types of the level's first attack list and
// one of its second, size from the level's range (at most 50). Returns the size, 0
// when both lists are empty.
int32_t campaign_build_enemy_army(uint16_t* types);
// Gives the player the AddUnitToPlayer units of the event read into event_action,
// while fewer than 16 granted units serve. Returns the number granted.
int32_t campaign_grant_event_units();
// The number of army units granted by level events.
int32_t campaign_count_event_units();

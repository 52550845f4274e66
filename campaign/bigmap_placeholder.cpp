// PLACEHOLDER big map (see bigmap_placeholder.h).
#include "campaign/bigmap_placeholder.h"

#include "campaign/end_turn.h"
#include "campaign/frame.h"
#include "campaign/state/records.h"
#include "gamedata/scripts/level.h"
#include "gamedata/tables.h"
#include "host/host.h"
#include "platform/font.h"
#include "platform/picture.h"
#include "platform/placeholder_view.h"
#include "platform/screen.h"

#include <cstdio>
#include <cstring>

namespace {

// Runs a text version of the big map inside the strategic screen frame. Each frame either carries
// a running turn's end on or, when none runs or an attack waits for a choice, takes one scripted
// answer; keys reach the same actions through their own hook. Playing, defending and the other
// exits all pass through leave(), which hands the next screen code to the frame.
// end_turn_in_progress and end_turn_result are shared with the turn's end and decide which choices
// are open, so defending or giving up has to clear the result.
enum : uint8_t {
    GROUND_FIRST = 1, // the dark blue ramp of the shared colours
    GROUND_COUNT = 15,
    TEXT_COLOUR = 119,
    LABEL_COLOUR = 107,
};
enum { LINE_STEP = 16, LEFT = 40, KEY_COLUMN = 130, TOP = 40, KEY_ESC = 27 };

const uint8_t BIG_MAP_PULSE_A[3] = {180, 0, 0}, BIG_MAP_PULSE_B[3] = {80, 0, 0};

// The screen's own data, reached through s.own: where leave() stores the territory for the caller.
struct Placeholder {
    int32_t* territory;
};

// Both conditions are needed. Once defend() or give_up() clears the result this turns false,
// though the turn's end is still in progress.
bool in_defence() {
    return end_turn_in_progress && end_turn_result == END_TURN_ATTACK;
}

// A number past the table becomes 0, so the result can index the territories.
int32_t attacked() {
    return enemy_attack.territory < TERRITORY_COUNT ? enemy_attack.territory : 0;
}

bool held(int32_t t) {
    return campaign_level.territories[t].flags & TERRITORY_HELD;
}

// The first visible, unheld territory with a held neighbour; -1 when there is none.
int32_t territory_to_play() {
    for (int32_t t = 0; t < TERRITORY_COUNT; ++t) {
        const Territory& ter = campaign_level.territories[t];
        if (!(ter.flags & TERRITORY_VISIBLE) || held(t)) continue;
        // Bit j stands for territory j: a mask with bits 2 and 5 set names territories 2 and 5 as
        // neighbours. The shift needs TERRITORY_COUNT to be at most 32.
        uint32_t mask = uint32_t(ter.neighbours);
        for (int32_t j = 0; j < TERRITORY_COUNT; ++j)
            if ((mask & (1u << j)) && held(j)) return t;
    }
    return -1;
}

// Rebuilds the mission's unit list from the army in slot order, stopping at the rank's limit. With
// a limit of 2, slot 0 busy and slots 1, 3 and 4 ready, the list is 1, 3. A rank outside the table
// gives a limit of 0 and an empty list.
void choose_mission_units() {
    int32_t limit =
        player_state.rank < RANK_RECORD_COUNT ? rank_records[player_state.rank].units_per_mission : 0;
    mission_unit_count = 0;
    for (int32_t i = 0; i < ARMY_UNIT_COUNT && mission_unit_count < limit; ++i) {
        const ArmyUnit& u = army_units[i];
        if ((u.flags & ARMY_ACTIVE) && !(u.flags & ARMY_BUSY_MASK))
            mission_unit_list[mission_unit_count++] = uint16_t(i);
    }
}

// ---- the picture ----

struct Lines {
    uint8_t* picture;
    int32_t y = TOP;
    void line(const char* label, const char* text) {
        // Lines that no longer fit are dropped, which keeps the drawing inside the picture however
        // many are asked for.
        if (y + LINE_STEP > CONTENT_H) return;
        text_draw(label, picture + y * CONTENT_W + LEFT, CONTENT_W, LABEL_COLOUR);
        text_draw(text, picture + y * CONTENT_W + KEY_COLUMN, CONTENT_W, TEXT_COLOUR);
        y += LINE_STEP;
    }
    void gap() { y += LINE_STEP / 2; }
};

// Lists the held territories, or the unheld ones that are visible; a held one is listed whether
// visible or not.
void territory_list(char* out, size_t size, bool want_held) {
    out[0] = 0;
    for (int32_t t = 0; t < TERRITORY_COUNT; ++t) {
        const Territory& ter = campaign_level.territories[t];
        if (held(t) != want_held || (!want_held && !(ter.flags & TERRITORY_VISIBLE))) continue;
        size_t n = std::strlen(out);
        // Appends at the current end with the room that is left. n stays below size, so a long
        // list is cut but remains terminated.
        std::snprintf(out + n, size - n, "%s%d %.12s", n ? ", " : "", int(t), ter.mission);
    }
}

void compose(uint8_t* picture) {
    for (int32_t y = 0; y < CONTENT_H; ++y) {
        // Shades the ground from entry 5 at the top to entry 1 at the bottom. The division runs
        // left to right: at y = 0 it is 14 / 3 = 4, plus 1.
        uint8_t shade =
            uint8_t(GROUND_FIRST + (GROUND_COUNT - 1) * (CONTENT_H - 1 - y) / (CONTENT_H - 1) / 3);
        std::memset(picture + y * CONTENT_W, shade, CONTENT_W);
    }
    picture_register_buffer(picture, CONTENT_W, CONTENT_H);
    uint8_t shadow = text_shadow;
    text_shadow = TEXT_SHADOW_THIN;
    Lines l{picture};
    char text[320];
    std::snprintf(text, sizeof text, "level %d, turn %d (placeholder)", int(campaign_level.level),
                  int(campaign_level.turn));
    l.line("Big map", text);
    l.gap();
    territory_list(text, sizeof text, true);
    l.line("Held", text);
    territory_list(text, sizeof text, false);
    l.line("In sight", text);
    if (in_defence()) {
        std::snprintf(text, sizeof text, "%d %.12s", int(attacked()),
                      campaign_level.territories[attacked()].mission);
        l.line("Attacked", text);
        l.gap();
        std::snprintf(text, sizeof text, "defend territory %d", int(attacked()));
        l.line("D", text);
        l.line("G", "give it up");
    } else {
        l.gap();
        // Asks the same function as the P key, so the line names the territory that key would
        // start.
        int32_t t = territory_to_play();
        if (t >= 0)
            std::snprintf(text, sizeof text, "play territory %d (%.12s)", int(t),
                          campaign_level.territories[t].mission);
        else
            std::snprintf(text, sizeof text, "no territory to play");
        l.line("P", text);
        l.line("Enter", "end the turn");
    }
    l.line("F2 - F10", "the other screens");
    l.line("Esc", "back to the main menu");
    text_shadow = shadow;
    picture_unregister_buffer(picture);
}

void redraw(StrategicScreen& s) {
    compose(s.main_picture);
    screen_put_rect(CONTENT_X, CONTENT_Y, CONTENT_W, CONTENT_H, s.main_picture, CONTENT_W);
}

// ---- the choices ----

void leave(StrategicScreen& s, int32_t code, int32_t territory) {
    // The caller's territory is written for a mission start alone; with other codes it keeps its
    // old value.
    if (code == SCREEN_START_MISSION) *static_cast<Placeholder*>(s.own)->territory = territory;
    placeholder_trace("screens level %d: %d:%d", int(campaign_level.level), int(campaign_leaving_state(code)),
                      int(code == SCREEN_START_MISSION ? territory : 0));
    strategic_screen_leave(s, code);
}

void play(StrategicScreen& s, int32_t t) {
    // Also catches the -1 of territory_to_play(), so P does nothing when there is no territory to
    // play.
    if (t < 0 || t >= TERRITORY_COUNT) return;
    choose_mission_units();
    leave(s, SCREEN_START_MISSION, t);
}

void defend(StrategicScreen& s) {
    // Clearing the result ends the wait for a choice. attacked() reads enemy_attack, so the
    // territory is still known afterwards.
    end_turn_result = 0;
    play(s, attacked());
}

void give_up(StrategicScreen& s) {
    if (!in_defence()) return;
    Territory& ter = campaign_level.territories[attacked()];
    ter.flags &= uint8_t(~TERRITORY_HELD);
    ter.time = -1;
    // With the result cleared, each_frame() stops waiting and resumes the turn's end.
    end_turn_result = 0;
    // One territory still held is enough to go on; when the last one is given up, the campaign is
    // lost.
    for (int32_t t = 0; t < TERRITORY_COUNT; ++t)
        if (held(t)) {
            redraw(s);
            return; // the turn's end goes on in the next frame
        }
    leave(s, SCREEN_CAMPAIGN_LOST, 0);
}

void take_answer(StrategicScreen& s) {
    int32_t answer = 0, territory = 0;
    // Without an answer the screen stays and waits for keys, except in a headless run with no
    // script, which would otherwise wait forever.
    if (!placeholder_next_answer("TARNVALE_SCREENS", &answer, &territory)) {
        // A headless run without a script has nobody to answer.
        if (host_options().headless && host_options().script.empty()) leave(s, SCREEN_LEAVE, 0);
        return;
    }
    switch (answer) {
    case 0:
        // While an attack waits for its choice the turn cannot be ended again, so this answer is
        // used up without effect.
        if (!end_turn_in_progress) strategic_screen_press_end_turn(s, false);
        break;
    case 1: leave(s, SCREEN_LEAVE, 0); break;
    case 2:
        // In a defence the answer's own territory number is ignored and the attacked one is
        // played.
        if (in_defence())
            defend(s);
        else
            play(s, territory);
        break;
    case 3: give_up(s); break;
    case 4: leave(s, SCREEN_CAMPAIGN_LOST, 0); break;
    case 6: leave(s, SCREEN_GAME_LOADED, 0); break;
    default: break;
    }
}

// ---- the hooks ----

void load(StrategicScreen& s) {
    compose(s.main_picture);
}

void each_frame(StrategicScreen& s) {
    // No answer is taken while the turn's end is running, so the script stays in step with the
    // choices it is meant for.
    if (end_turn_in_progress && end_turn_result != END_TURN_ATTACK) {
        strategic_screen_end_turn(s);
        return;
    }
    take_answer(s);
}

void own_key(StrategicScreen& s, KeyCode key) {
    if (key == KEY_ESC) leave(s, SCREEN_LEAVE, 0);
    if (in_defence()) {
        if (key == 'D') defend(s);
        if (key == 'G') give_up(s);
    } else if (key == 'P') {
        play(s, territory_to_play());
    }
}

// The big map deals with an attack itself; a completed turn or an event's units
// change what it shows.
bool end_turn_done(StrategicScreen& s, int32_t result) {
    // Redraws whatever the result, since a turn's end can change the turn number and the held
    // territories listed.
    redraw(s);
    return result == END_TURN_ATTACK || result == END_TURN_UNITS_DUE || result == END_TURN_COMPLETED;
}

// The entries are matched by position, so their order has to follow the fields of ScreenParts; a
// nullptr leaves a slot unused.
const ScreenParts PARTS = {
    0,       SCREEN_BIGMAP, "VMM_FULL.LZ", "_SHARED2.PAL", nullptr, nullptr, BIG_MAP_PULSE_A, BIG_MAP_PULSE_B,
    load,    nullptr,       each_frame,    nullptr,        nullptr, nullptr, nullptr,         nullptr,
    own_key, end_turn_done,
};

} // namespace

int32_t bigmap_placeholder_run(int32_t* territory) {
    // own must outlive the run, because the screen keeps a pointer to it that leave() follows.
    Placeholder own{territory};
    StrategicScreen s;
    strategic_screen_start(s, PARTS, &own);
    return strategic_screen_run(s);
}

// The dispatcher of the strategic screens.
#include "campaign/screens.h"

#include "campaign/army_info.h"
#include "campaign/bigmap.h"
#include "campaign/buy_screen.h"
#include "campaign/end_turn.h"
#include "campaign/record_source.h"
#include "campaign/frame.h"
#include "campaign/hierarchy.h"
#include "campaign/info_screen.h"
#include "campaign/options_screen.h"
#include "campaign/production.h"
#include "campaign/research.h"
#include "campaign/services.h"
#include "campaign/state/records.h"
#include "campaign/units_screen.h"
#include "gamedata/scripts/level.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/screen.h"
#include "platform/sound.h"

#include <cstring>

int32_t current_screen_button = -1;
int32_t end_turn_button_state = 0;
uint8_t screen_full_fade = 1;
uint8_t screen_button_lit[SCREEN_BUTTON_OVERLAY_PACKED_MAX];
uint8_t screen_button_unlit[SCREEN_BUTTON_OVERLAY_PACKED_MAX];
int32_t screen_button_lit_size = 0, screen_button_unlit_size = 0;

namespace {

enum { LEAVING_FADE_STEP = 8 };

// The clear leaves colours 0-191 black. CURSOR.PAL goes in second because its range from 250 lies
// inside the one BIG_MAP.PAL may fill from 192; in the other order the frame's file could
// overwrite the cursor's colours.
void load_frame_palette() {
    std::memset(strategic_base_palette, 0, sizeof strategic_base_palette);
    campaign_load_palette("BIG_MAP.PAL", strategic_base_palette, FRAME_PALETTE_FIRST);
    campaign_load_palette("CURSOR.PAL", strategic_base_palette, CURSOR_PALETTE_FIRST);
}

// The overlays stay packed, so each returned size is kept beside its buffer for the code that
// unpacks it. The buffer's size is passed along to bound the load.
void load_button_overlays() {
    screen_button_lit_size = archive_load_common("BML_ON.LZ0", screen_button_lit, sizeof screen_button_lit);
    screen_button_unlit_size =
        archive_load_common("BML_OFF.LZ0", screen_button_unlit, sizeof screen_button_unlit);
}

// The frame column's background, over the whole screen.
void draw_background() {
    // The picture passes through work_buffer, so whatever that held before is lost. When the load
    // fails, the screen keeps what it showed.
    if (archive_load_common("BIG_MAP.LZ", work_buffer, uint32_t(screen_width) * uint32_t(screen_height)) < 0)
        return;
    screen_put_rect(0, 0, screen_width, screen_height, work_buffer, screen_width);
}

// campaign_run_screens compares the chosen function with this wrapper to set on_big_map, so the
// dispatcher has to return the wrapper and not bigmap_run_screen itself.
int32_t run_big_map(int32_t* territory) {
    return bigmap_run_screen(territory);
}

// The unit information screen of the unit the units screen chose, between pauses of
// the CD music and of the screens' music loop: the loop's sound lies in the
// battle-unit table, which the screen's temporary unit overwrites, so the loop's voice
// stops before and its sound is loaded again after. Then the frame is built again
// and the units screen comes back with the whole palette faded in.
int32_t run_unit_info(int32_t* unit) {
    music_pause_cd();
    music_pause_menu_loop();
    const int32_t shown = armyinfo_run_screen(*unit);
    music_resume_menu_loop();
    music_resume_cd();
    // The information screen hands back a unit index, which may differ from the one passed in. An
    // index outside the army table leaves the selection as it was.
    if (shown >= 0 && shown < ARMY_UNIT_COUNT) campaign_selection[0] = int16_t(shown);
    load_frame_palette();
    draw_background();
    screen_full_fade = 1;
    campaign_draw_status_box();
    return SCREEN_UNITS;
}

int32_t run_hierarchy(int32_t*) {
    return hierarchy_run_screen();
}

int32_t run_research(int32_t*) {
    return research_run_screen();
}

int32_t run_production(int32_t*) {
    return production_run_screen();
}

int32_t run_info(int32_t*) {
    return info_run_screen();
}

int32_t run_statistics(int32_t*) {
    return statistics_run_screen();
}

int32_t run_options(int32_t*) {
    return options_run_screen();
}

} // namespace

// The codes that end the loop have no case here and would fall to the big map.
// campaign_run_screens asks campaign_leaving_state first, so they do not get here from its loop.
ScreenFunction campaign_screen_function(int32_t code) {
    switch (code) {
    case SCREEN_UNITS: return units_run_screen;
    case SCREEN_BUY: return buy_run_screen;
    case SCREEN_UNIT_INFO: return run_unit_info;
    case SCREEN_RESEARCH: return run_research;
    case SCREEN_HIERARCHY: return run_hierarchy;
    case SCREEN_PRODUCTION: return run_production;
    case SCREEN_INFO: return run_info;
    case SCREEN_STATISTICS: return run_statistics;
    case SCREEN_OPTIONS: return run_options;
    default: return run_big_map; // the screens not built yet, and unknown codes
    }
}

// campaign_run_screens goes on while this gives 0, so a new code that is to end the strategic
// layer needs a case here with a state other than 0; without one the big map would run for it.
uint8_t campaign_leaving_state(int32_t code) {
    switch (code) {
    case SCREEN_LEAVE: return RET_MENU;
    case SCREEN_START_MISSION: return RET_PLAY_MISSION;
    case SCREEN_GAME_LOADED: return RET_LOADED;
    case SCREEN_CAMPAIGN_LOST: return RET_GAME_OVER;
    default: return 0;
    }
}

void campaign_catch_up_event_units() {
    for (int n = 0; n < LEVEL_EVENT_COUNT; ++n) {
        LevelEvent& e = level_events[n];
        // An event qualifies when it is armed, not done and its countdown stands at -1; one with a
        // countdown of 3 is left alone.
        if ((e.flags & EVENT_DONE) || !(e.flags & EVENT_ARMED) || e.countdown != -1) continue;
        level_read_event(n, &event_action);
        if (!(e.flags & EVENT_HAS_UNITS)) continue;
        campaign_grant_event_units();
        // The mark keeps the next entry from granting the same units again. An event without units
        // was passed over above and is not marked.
        e.flags |= EVENT_DONE;
    }
}

void campaign_run_screens(RetData* ret) {
    campaign_set_record_source();
    load_frame_palette();
    load_button_overlays();
    screen_full_fade = 1;
    end_turn_button_state = 0;
    draw_background();
    current_screen_button = -1;
    campaign_draw_status_box();
    campaign_catch_up_event_units();
    int32_t code = SCREEN_BIGMAP;
    int32_t territory = 0;
    uint8_t state;
    // One variable carries the choice between screens: the units screen returns 10 with a unit
    // index in it, run_unit_info reads that index and returns 5, and the units screen runs again.
    // A later 0 ends the loop with RET_MENU.
    while ((state = campaign_leaving_state(code)) == 0) {
        ScreenFunction screen = campaign_screen_function(code);
        // Comparing functions instead of codes makes an unknown code that falls back to the big
        // map count as the big map too.
        on_big_map = screen == run_big_map ? 1 : 0;
        code = screen(&territory);
    }
    ret->state = state;
    // The variable may hold a unit index after other screens, so it is passed on as a territory
    // only when a mission starts; otherwise ret->territory keeps its old value.
    if (state == RET_PLAY_MISSION) ret->territory = uint16_t(territory);
    palette_fade_out(LEAVING_FADE_STEP);
}

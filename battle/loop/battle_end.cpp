// The battle's end: the result settled, the picture and texts of a won or lost
// mission with its statistics, and the surviving units written back into the army.
#include "battle/loop/battle_turns.h"

#include "battle/map_state.h"
#include "battle/objectives.h"
#include "battle/state/battle_state.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/work_area.h"
#include "battleview/hud_panels.h"
#include "campaign/state/records.h"
#include "platform/archive.h"
#include "platform/palette.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/sound_pos.h"
#include "platform/ui_box.h"
#include "platform/ui_help.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

enum {
    MUSIC_FADE_OUT_MS = 2000,
    BANNER_W = 340,
    BANNER_H = 80,
    BANNER_Y = 10,
    STATS_ROW = 100,
    FADE_STEP = 4,
    ARMY_FOUGHT = 0x10, // ArmyUnit.flags: fought in the last battle
    STAT_COUNTERS = 7,
};

bool is_none(const char* name) {
    return strcasecmp(name, "none") == 0;
}

void show_text_box(const char* name) {
    if (archive_load_text(name, message_text, sizeof message_text, 0) < 0) return;
    ui_message_box(message_text, frame_texture, 0, 0, BOX_NOTICE, -1, nullptr, nullptr);
}

// The won or lost picture across the screen's top, colour 0 transparent.
void show_banner(const char* name) {
    uint8_t* picture = battle_work_area;
    if (archive_load_common(name, picture, BATTLE_WORK_AREA_SIZE) != BANNER_W * BANNER_H) return;
    screen_put_rect_masked((screen_width - BANNER_W) / 2, BANNER_Y, BANNER_W, BANNER_H, picture, BANNER_W);
}

void show_statistics() {
    hud_show_mission_stats(&battle_stats, STATS_ROW);
    ui_wait_input_min_time();
}

void add_statistics() {
    for (int i = 0; i < STAT_COUNTERS; ++i) {
        uint32_t c;
        std::memcpy(&c, reinterpret_cast<const uint8_t*>(&battle_stats) + 4 * i, sizeof c);
        campaign_statistics[i] += int32_t(c);
        campaign_statistics[STAT_COUNTERS + i] += int32_t(c);
    }
}

// A lost or won mission outside a tutorial: the picture, the mission's text unless
// "none" (or, when lost, a state restored), then the statistics.
void show_mission_result(const MissionRecord* mission, int32_t result) {
    add_statistics();
    char text[MISSION_NAME_SIZE];
    if (result == 0) {
        show_banner("M_FAILED.LZ");
        std::snprintf(text, sizeof text, "%.12s", mission->bad_text);
        if (!is_none(text) && !mission_state_restored) show_text_box(text);
        show_statistics();
        return;
    }
    // The campaign's last battle ends without the picture and the panel.
    const bool last = strcasecmp(mission->name, "M10_03B") == 0;
    if (!last) show_banner("M_ACCOMP.LZ");
    std::snprintf(text, sizeof text, "%.12s", mission->ok_text);
    if (!is_none(text)) show_text_box(text);
    if (!last) show_statistics();
}

void write_back_army() {
    for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s) {
        const BattleUnit& u = battle_units[s];
        if (!u.slot_id || (u.army_index & ARMY_INDEX_NONE) || u.army_index >= ARMY_UNIT_COUNT) continue;
        for (Commander& c : commanders) {
            if (!(c.flags & COMMANDER_EXISTS) || c.unit != int16_t(u.army_index)) continue;
            c.busy_turns = 1;
            if (c.battle_kills > 1) ++c.experience;
        }
        ArmyUnit& a = army_units[u.army_index];
        std::memcpy(a.name, u.name, sizeof a.name);
        a.name[sizeof a.name - 1] = 0;
        const int strength = int(u.strength) + int(u.strength_reserve);
        a.strength = uint8_t(strength > 255 ? 255 : strength);
        a.rank = u.rank;
        a.experience = u.experience;
        a.flags |= ARMY_FOUGHT;
        a.after_battle = 1;
    }
}

} // namespace

void battle_end(MissionRecord* mission) {
    int32_t& result = battle_result;
    if (result == 0 && objective_check_all()) result = 1;
    sound_stop_engine();
    if (result != 2 && result != 4) battle_view.panel_present_frame(1);
    pointer_select_cursor(0);
    music_fade_out(MUSIC_FADE_OUT_MS);
    if (key_unit_lost) result = 3;
    if (tutorial_mode && result == 1) {
        char name[MISSION_NAME_SIZE + 4];
        std::snprintf(name, sizeof name, "%.12s.OK", mission->name);
        show_text_box(name);
    }
    if (!tutorial_mode && (result == 0 || result == 1)) show_mission_result(mission, result);
    pointer_hide();
    palette_fade_out(FADE_STEP);
    screen_set_page(0);
    write_back_army();
    sound_stop_all_loops();
    music_stop();
}

/*
 * Fills the table through which the player's loop reaches screens, sounds, texts and message
 * boxes. Most entries are the platform or view functions themselves; four small wrappers supply
 * fixed arguments where the real function takes more than the table's signature allows.
 */
#include "battle/loop/loop_services.h"

#include "battle/state/view_geometry.h"
#include "battleview/battle_screens.h"
#include "battleview/goto_list.h"
#include "battleview/overview_map.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/palette.h"
#include "platform/sound.h"
#include "platform/sound_pos.h"
#include "platform/ui_box.h"
#include "platform/ui_help.h"

namespace {

// The box is placed relative to the visible part of the view buffer, so its origin is 0, 0 there
// and the pitch steps over the hidden margin.
int32_t question_in_view(char* text) {
    const ViewGeometry& g = view_geometry;
    return ui_message_box_in_buffer(text, work_buffer + g.view_visible_origin, 0, 0, int32_t(g.view_width),
                                    int32_t(g.view_height), int32_t(g.view_pitch), BOX_QUESTION, -1);
}

void notice_in_view(char* text) {
    const ViewGeometry& g = view_geometry;
    ui_message_box_in_buffer(text, work_buffer + g.view_visible_origin, 0, 0, int32_t(g.view_width),
                             int32_t(g.view_height), int32_t(g.view_pitch), BOX_NOTICE, -1);
}

int32_t load_text(const char* name, char* dst, uint32_t capacity) {
    return archive_load_text(name, dst, capacity, 0);
}

void load_zones(const char* name) {
    help_load_zones(name, 0, 0, 0);
}

} // namespace

// The table starts zeroed: an entry added to the struct but not set here stays null, and calling
// it would crash.
LoopServices loop_services_defaults() {
    LoopServices s{};
    s.overview_run = overview_run;
    s.hud_run_goto_list = hud_run_goto_list;
    s.unitinfo_run_screen = unitinfo_run_screen;
    s.hud_run_options = hud_run_options;
    s.hud_show_help = hud_show_help;
    s.ui_message_box_in_buffer = question_in_view;
    s.ui_notice_in_buffer = notice_in_view;
    s.archive_load_text = load_text;
    s.help_load_zones = load_zones;
    s.sound_play = sound_play;
    s.sound_play_unit_random = sound_play_unit_random;
    s.sound_play_unit_c = sound_play_unit_c;
    s.sound_stop_all_loops = sound_stop_all_loops;
    s.music_pause_cd = music_pause_cd;
    s.music_resume_cd = music_resume_cd;
    s.sound_update_environment = sound_update_environment;
    s.palette_fade_out = palette_fade_out;
    return s;
}

// Assigning loop_services_defaults() again undoes any replaced entries.
LoopServices loop_services = loop_services_defaults();

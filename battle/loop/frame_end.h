// The end of a pass of the player's loop. A pass that changed nothing ends in the
// idle part (animations, the changed rectangles, the projectile and the chooser put
// on the screen); a pass that moved the view or changed the battle ends in the
// frame end: due map events, a valid selection, the view buffer brought in line
// with the origin (a full redraw, or a scroll that moves the buffer and draws only
// the uncovered strips), the units and slots drawn again, a won battle kept won.
#pragma once
#include "gamedata/scripts/mission.h"

#include <cstdint>

// How a scroll moves the view buffer: every byte goes from (destination - shift)
// to its destination. A forward copy starts at `at` and runs up; a backward copy's
// last destination byte is `at` and it runs down. Offsets from work_buffer.
struct ScrollCopy {
    int32_t shift;
    uint32_t count;
    uint8_t forward;
    uint32_t at;
};

// The buffer move of a redraw_kind; false for a full redraw (0, 3, 7 and any other
// kind that is no single scroll).
bool frame_scroll_copy(uint8_t kind, ScrollCopy* copy);
// The view buffer brought in line with the origin (view_origin_col, view_origin_row)
// for a redraw_kind: the scroll's move and its new strips, or the whole window.
void frame_update_view_buffer(uint8_t kind);

// The selected unit's attack and movement marks and the arrow's place.
void frame_selection_refresh();

// The number of visible animation slots the last frame end found.
extern int32_t visible_slot_count;
// Set by the top of a pass that found every objective met (cleared by the battle start).
extern uint8_t won_at_pass_top;

// The frame end, steps in order; the mission names the events' sections and music.
// skip_events: an event moved the view for the pass refresh, which runs it.
void frame_end_run(const MissionRecord* mission, bool skip_events = false);
// The idle part of a pass. Leaves go_to_frame_end as it found it.
void frame_idle_part();

// The end of turn's services as the game runs them.
#include "campaign/end_turn.h"

#include "battle/map_state.h"
#include "campaign/frame.h"
#include "host/host.h"
#include "platform/ui_box.h"
#include "platform/ui_services.h"

namespace {

void show_message(char* text, const uint8_t* pulse_a, const uint8_t* pulse_b) {
    ui_message_box(text, frame_texture, 0, 0, BOX_NOTICE, END_TURN_PULSE_COLOUR, pulse_a, pulse_b);
}

void play_turn_completed() {
    ui_play_sample(SAMPLE_TURN_COMPLETED);
}

// Gives way to the host on each pass. Nothing here lowers the countdown, so the loop ends only
// when it is run down elsewhere, and at once if it is already 0 or below.
void wait_turn_minimum() {
    while (end_turn_countdown > 0) host_yield();
}

} // namespace

const EndTurnServices END_TURN_REAL_SERVICES = {show_message, play_turn_completed, campaign_draw_status_box,
                                                wait_turn_minimum, map_prepare_new_mission};
// Starts equal to the constant above, which can be assigned to it to put the real functions back.
EndTurnServices end_turn_services = {show_message, play_turn_completed, campaign_draw_status_box,
                                     wait_turn_minimum, map_prepare_new_mission};

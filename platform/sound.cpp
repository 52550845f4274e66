#include "platform/sound.h"

#include "host/host.h"
#include "host/timer.h"
#include "platform/tick.h"

static int sound_timer = -1;

void sound_init() {
    host_text_write(" \xFE initializing timer service\n");
    sound_timer = host_timer_register(tick_callback);
    host_timer_set_frequency(sound_timer, 600);
    host_timer_start(sound_timer);
}

void sound_shutdown() {
    if (sound_timer >= 0) host_timer_release(sound_timer);
    sound_timer = -1;
}

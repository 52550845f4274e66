// PLACEHOLDER movie and clip players (see movie.h).
#include "platform/movie.h"

#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/palette.h"
#include "platform/placeholder_view.h"
#include "platform/pointer.h"

int32_t movie_play(const char* name) {
    placeholder_trace("movie %s", name);
    // What the player does for an entry it cannot open: the closing fade only.
    pointer_hide();
    palette_fade_out(8);
    pointer_show();
    left_click.latched = 0;
    right_click.latched = 0;
    return 0;
}

void clip_play_speaker(const char* speech, const char* clip) {
    placeholder_trace("clip %s %s", clip, speech);
    palette_fade_out(8);
    // The clip is read as the player does; showing it is not built yet.
    archive_read_entry("SPEAKER", clip, work_buffer, WORK_BUFFER_SIZE);
}

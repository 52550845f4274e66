/*
 * Copies the notice into a static buffer, which the next call overwrites, and has the message box
 * draw it in the visible view.
 */
#include "battleview/view_notice.h"

#include "battle/state/view_geometry.h"
#include "platform/buffers.h"
#include "platform/ui_box.h"
#include "platform/ui_help.h"

#include <cstring>

void view_show_notice(const char* text) {
    if (!text || !*text) return;
    // The box splits its text in place; the caller's text stays whole.
    static char lines[MESSAGE_TEXT_SIZE];
    std::strncpy(lines, text, sizeof lines - 1);
    // strncpy adds no terminator when it cuts a long text.
    lines[sizeof lines - 1] = 0;
    const ViewGeometry& g = view_geometry;
    ui_message_box_in_buffer(lines, work_buffer + g.view_visible_origin, 0, 0, int32_t(g.view_width),
                             int32_t(g.view_height), int32_t(g.view_pitch), BOX_NOTICE, -1);
}

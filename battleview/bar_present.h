// The end of a battle frame: the view buffer put on the screen, whole with a page
// flip or by its changed rectangles, with the bottom bar's top rows and the texts
// laid over the view for the time of the presentation (the overlay's label, the
// reaction-fire and group notices, the deployment counter), and the marked parts of
// the bar.
//
// The texts and the bar's top rows are drawn into the view buffer and taken out
// again after the blits, so the view buffer is as it was before.
#pragma once
#include <cstdint>

// full 1: the whole view with a page flip, and the bar's marked parts below it; it
// counts bar_redraw_count down in every call (from 0 to 255). full 0: the changed
// rectangles of dirty_rects, which it empties; the bar's marks stay.
void panel_present_frame(int32_t full);
// The marked parts of the bar (and the side strips) straight on the visible screen,
// while bar_redraw_count is above 0; counts it down, clearing the marks at 0.
void panel_redraw_marked();
// Every part marked for one presentation (two with a second page), then put on the
// screen: the whole bar, as after a movie.
void panel_redraw_whole_bar();

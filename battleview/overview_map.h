// The overview map: a modal picture of the whole battle map over the war-map view,
// one small pattern a cell coloured by its height, object and units, fogged where
// the player does not see, with the view's rectangle framed; a left click picks a
// cell. The picture is composed in work_buffer (the view buffer) and the screen
// under it is not saved: the caller redraws the whole view afterwards.
#pragma once
#include <cstdint>

// Runs the overview from the view origin in *origin_x (column) and *origin_y (row).
// 1 when a cell was picked (its column and row written through the pointers, for the
// caller to centre the view on), 0 when closed without a pick (pointers unchanged).
// STAND-IN until the overview is built: returns 0 at once.
int32_t overview_run(int32_t* origin_x, int32_t* origin_y);

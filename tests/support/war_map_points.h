// Screen points of war-map cells for end-to-end scripts: the bundled map loaded by
// the game's own loader in the test's process, the view's geometry for the war
// map's screen, and the point of a cell found by scanning the view's picking
// (view_screen_to_cell) over the screen. A script that clicks these points clicks
// the cells the game picks there.
#pragma once
#include "battle/map_load.h"
#include "battle/state/map_file.h"
#include "battle/state/view_geometry.h"
#include "battle/view_centre.h"
#include "battleview/view_pick.h"
#include "gamedata/loaders.h"
#include "host/host.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "tests/support/game_binary.h"
#include "tests/support/test_host.h"

#include <string>

namespace tvtest {

struct ScreenPoint {
    int x = -1, y = -1;
};

class WarMapPoints {
  public:
    // map_file: the map's file on the bundled CD (say "ASHFORD.DTA"); width x height
    // the war map's screen. False when the host or the map fails.
    bool load(const char* map_file, int width, int height) {
        if (!start_host()) return false;
        view_geometry_compute(&view_geometry, uint32_t(width), uint32_t(height), WORK_BUFFER_SIZE);
        width_ = width;
        return map_load(map_file, "") == MAP_LOAD_OK;
    }
    int cell(int col, int row) const { return row * map_width + col; }
    // The view origin (column, row) that centres the cell, as the game centres it.
    void centred_origin(int cell, int* col, int* row) const {
        *col = cell % map_width;
        *row = cell / map_width;
        view_centre_on_cell(col, row);
    }
    // The middle of the cell's picked points in the view at the origin (the picked
    // point nearest to their mean); x -1 when no point picks it.
    ScreenPoint point(int cell, int origin_col, int origin_row) const {
        const int32_t origin = origin_row * map_width + origin_col;
        long sx = 0, sy = 0, n = 0;
        for (int y = 0; y < int(view_geometry.view_height); y += 2)
            for (int x = 0; x < width_; x += 2)
                if (view_screen_to_cell(x, y, origin) == cell) sx += x, sy += y, ++n;
        ScreenPoint best;
        if (n == 0) return best;
        const long mx = sx / n, my = sy / n;
        long nearest = -1;
        for (int y = 0; y < int(view_geometry.view_height); y += 2)
            for (int x = 0; x < width_; x += 2) {
                if (view_screen_to_cell(x, y, origin) != cell) continue;
                const long d = (x - mx) * (x - mx) + (y - my) * (y - my);
                if (nearest < 0 || d < nearest) nearest = d, best = {x, y};
            }
        return best;
    }

  private:
    // The host over drive C: and the bundled CD, once for the test program.
    static bool start_host() {
        static TempDir drive{"tvpoints"};
        static const bool started = [] {
            HostOptions o;
            o.headless = true;
            o.virtual_clock = true;
            o.drives.push_back({'C', drive.path()});
            o.drives.push_back({o.cd_letter, BUNDLED_CD});
            std::string error;
            if (!host_start(o, error)) return false;
            archive_set_cd_letter(o.cd_letter);
            load_battle_tables();
            return true;
        }();
        return started;
    }
    int width_ = 0;
};

} // namespace tvtest

/*
 * Walks a terrain set's entries and gathers a line of text for each broken rule, choosing the
 * checks by how the entry's name ends. Masked pictures must first pass the general frame check;
 * those named as tiles are then measured against the picking and drawing tables of their shape. A
 * fault does not stop the walk, so one run reports on the whole set, with absent required files
 * last.
 */
#include "datakit/tool/terrain_check.h"

#include "battle/state/map_file.h"
#include "battleview/render_core.h"
#include "battleview/view_pick.h"
#include "platform/picture.h"

#include <cstring>

namespace terrain {

namespace {

enum { REDRAW_MARGIN = 2, SLOT_WIDTH = 80 };

// The length test comes first because s.size() - n is unsigned and would wrap for a name shorter
// than the tail.
bool ends_with(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

const uint8_t* bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// A tile's shape (1-13) from its name: "CG<shape>.." tiles, and the bridges' flat decks.
int tile_shape(const std::string& name) {
    // CGA gives 1 and CGM gives 13; a CG name with another letter falls through to 0, which the
    // caller takes as no shape to measure against.
    if (name.rfind("CG", 0) == 0 && name.size() > 2 && name[2] >= 'A' && name[2] <= 'M')
        return name[2] - 'A' + 1;
    if (name.rfind("MTA", 0) == 0) return 1;
    return 0;
}

} // namespace

std::vector<std::string> check_terrain_entries(const std::map<std::string, std::string>& entries) {
    std::vector<std::string> faults;
    auto fault = [&](const std::string& name, const std::string& what) {
        faults.push_back(name + ": " + what);
    };
    for (const auto& [name, data] : entries) {
        if (ends_with(name, ".DTA")) {
            uint32_t used;
            // The tile checks below read the header, so a frame that fails here is reported once
            // and skipped.
            if (!map_check_masked_frame(bytes(data), uint32_t(data.size()), &used)) {
                fault(name, "rows outside the picture or wider than 920 bytes");
                continue;
            }
            int shape = tile_shape(name);
            if (!shape) continue;
            MaskedRunFrame h;
            std::memcpy(&h, data.data(), sizeof h);
            if (h.y_offset != pick_shape_y_adjust[size_t(shape - 1)])
                fault(name, "its first row is not its shape's band's (" +
                                std::to_string(pick_shape_y_adjust[size_t(shape - 1)]) + ")");
            // The tighter of two heights binds: with a picking band of 60 rows and a shape height
            // of 50, the limit is 52.
            int limit = std::min<int>(pick_shape_heights[size_t(shape - 1)],
                                      shape_heights[shape - 1] + REDRAW_MARGIN);
            if (int(h.rows) > limit)
                fault(name, std::to_string(h.rows) + " rows, more than its shape's " + std::to_string(limit));
            if (h.x_offset + h.width > SLOT_WIDTH) fault(name, "wider than its slot");
        } else if (ends_with(name, ".ANM")) {
            if (!map_check_cell_animation(bytes(data), uint32_t(data.size())))
                fault(name, "a broken cell animation");
        } else if (ends_with(name, ".PNM")) {
            if (!picture_validate_animation(bytes(data), uint32_t(data.size())))
                fault(name, "a broken animation");
        } else if (name == "MAP.PAL" && data.size() != 384) {
            // A MAP.PAL of the right size falls through to the later tests, which is why the shade
            // table test excludes it by name.
            fault(name, "not 128 colours");
        } else if (name == "CYCLE.PAL" && data.size() != 48) {
            fault(name, "not 16 colours");
        } else if (ends_with(name, ".PAL") && name != "MAP.PAL" && name != "CYCLE.PAL" &&
                   data.size() != 256) {
            fault(name, "a shade table is 256 bytes");
        } else if (name == "MAPCOLOR.COL" && data.size() != 11) {
            fault(name, "not 11 colours");
        }
    }
    for (const char* needed : {"MAP.PAL", "CYCLE.PAL", "DARKPAL.PAL", "DARKPAL2.PAL", "DARKER.PAL",
                               "REDPAL.PAL", "BLUEPAL.PAL", "DBLUEPAL.PAL", "MAPCOLOR.COL"})
        if (!entries.count(needed)) fault(needed, "missing");
    return faults;
}

} // namespace terrain

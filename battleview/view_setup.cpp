/*
 * Fills the battle's global colour data from archives: the war map's palette and the tables that
 * shade its pixels. Both loaders walk a fixed list of files, read each into a local buffer and
 * copy it out only when its length is exact, so one bad file affects just its own part and the
 * others still load. The tables derived from the shades are rebuilt after the whole list is done.
 */
#include "battleview/view_setup.h"

#include "battleview/overview_map.h"
#include "battleview/render_core.h"
#include "battleview/render_units.h"
#include "platform/archive.h"
#include "platform/log.h"

#include <cstring>

uint8_t war_map_palette[WAR_MAP_PALETTE_BYTES];

namespace {

struct PaletteFile {
    const char* name;
    bool common; // in COMMON, else in the terrain set
    int first, count;
};
// The ranges must meet without gap or overlap: 128 + 96 + 16 + 16 = 256 colours. UNITS.PAL, for
// instance, fills 288 bytes from byte 384.
const PaletteFile PALETTE_FILES[] = {{"MAP.PAL", false, 0, 128},
                                     {"UNITS.PAL", true, 128, 96},
                                     {"SYSTEM.PAL", true, 224, 16},
                                     {"CYCLE.PAL", false, 240, 16}};

struct ShadeFile {
    const char* name;
    uint8_t* table;
};
const ShadeFile SHADE_FILES[] = {{"DARKPAL.PAL", shade_dark},  {"DARKPAL2.PAL", shade_unexplored},
                                 {"DARKER.PAL", shade_darker}, {"REDPAL.PAL", shade_red},
                                 {"BLUEPAL.PAL", shade_blue},  {"DBLUEPAL.PAL", shade_dark_blue}};

} // namespace

bool view_load_palette(const char* terrain_archive) {
    bool all = true;
    uint8_t colours[WAR_MAP_PALETTE_BYTES];
    for (const PaletteFile& f : PALETTE_FILES) {
        uint32_t bytes = uint32_t(f.count) * 3;
        int32_t n = f.common ? archive_load_common(f.name, colours, sizeof colours)
                             : archive_load_entry(terrain_archive, f.name, colours, sizeof colours);
        // A file of other colours would put them at the wrong entries.
        if (n != int32_t(bytes)) {
            log_errorf("Error loading palette %s: %d bytes, not %u", f.name, int(n), unsigned(bytes));
            all = false;
            continue;
        }
        std::memcpy(war_map_palette + 3 * f.first, colours, bytes);
    }
    return all;
}

bool view_load_shade_tables(const char* terrain_archive) {
    bool all = true;
    for (const ShadeFile& f : SHADE_FILES) {
        // The spare byte lets a read exceed a table's size, so an overlong entry fails the exact
        // length test.
        uint8_t table[SHADE_TABLE_SIZE + 1];
        int32_t n = archive_load_entry(terrain_archive, f.name, table, sizeof table);
        if (n != SHADE_TABLE_SIZE) {
            log_errorf("Error opening file %s !!!!", f.name);
            for (int i = 0; i < SHADE_TABLE_SIZE; ++i) f.table[i] = uint8_t(i);
            all = false;
            continue;
        }
        std::memcpy(f.table, table, SHADE_TABLE_SIZE);
    }
    // Must follow the loop, which settles shade_dark either from its file or as the identity.
    render_build_dark_remap();
    render_forget_shaded_copies();
    view_load_map_colours(terrain_archive);
    return all;
}

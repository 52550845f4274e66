// "gen warpal": the war map's palette files from datakit/gfx/warmap_palette.txt,
// each holding only its own colours: UNITS.PAL (128-223) and SYSTEM.PAL (224-239)
// for COMMON; with --terrain also MAP.PAL (0-127), CYCLE.PAL (240-255), the six
// shade tables and MAPCOLOR.COL for a terrain archive.
#include "datakit/tool/command.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/war_palette.h"

#include <cstdio>

namespace {

int gen_warpal(const TvkitArgs& args) {
    std::string palette, common, terrain;
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--palette") palette = args[i + 1];
        if (args[i] == "--common") common = args[i + 1];
        if (args[i] == "--terrain") terrain = args[i + 1];
    }
    if (palette.empty() || common.empty()) {
        std::fprintf(stderr, "usage: tvkit gen warpal --palette FILE --common DIR [--terrain DIR]\n");
        return 2;
    }
    try {
        kit::WarPalette p = kit::war_palette_read(palette);
        kit::fs::path c = common;
        kit::write_file_atomic(c / "UNITS.PAL", kit::war_palette_file(p, 128, 96));
        kit::write_file_atomic(c / "SYSTEM.PAL", kit::war_palette_file(p, 224, 16));
        if (!terrain.empty()) {
            kit::fs::path t = terrain;
            kit::write_file_atomic(t / "MAP.PAL", kit::war_palette_file(p, 0, 128));
            kit::write_file_atomic(t / "CYCLE.PAL", kit::war_palette_file(p, 240, 16));
            for (const auto& [name, table] : kit::war_palette_shade_tables(p))
                kit::write_file_atomic(t / name, table);
            kit::write_file_atomic(t / "MAPCOLOR.COL", kit::war_palette_map_colours(p));
        }
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit gen warpal: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("gen warpal", "--palette FILE --common DIR [--terrain DIR]", gen_warpal);

// "terrain build CATALOGUE OUTDIR": every picture of a terrain set, drawn from the
// catalogue in the war map's palette (terrain_art.h), into OUTDIR/<ARCHIVE>/ with the
// map palettes, shade tables and overview colours, and the view's pictures (the
// selection arrow, the highlight overlays, the top border, the status digits) into
// OUTDIR/COMMON/. "terrain check SET.FS": the pictures of a built set keep to the
// view's rules (terrain_check.h).
#include "datakit/maps/terrain_catalogue.h"
#include "datakit/tool/command.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/terrain_art.h"
#include "datakit/tool/terrain_check.h"
#include "datakit/tool/war_palette.h"

#include <cstdio>

namespace {

int terrain_build(const TvkitArgs& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tvkit terrain build CATALOGUE OUTDIR\n");
        return 2;
    }
    try {
        terrain::Catalogue cat = terrain::read_catalogue(args[0]);
        kit::WarPalette pal = kit::war_palette_read(cat.palette);
        terrain::ArtFiles art = terrain::draw_terrain_set(cat, pal);
        std::vector<std::string> faults = terrain::check_terrain_entries(art.archive);
        for (const std::string& f : faults) std::fprintf(stderr, "tvkit terrain build: %s\n", f.c_str());
        if (!faults.empty()) return 1;
        kit::fs::path dir = kit::fs::path(args[1]) / cat.archive, common = kit::fs::path(args[1]) / "COMMON";
        kit::fs::create_directories(dir);
        kit::fs::create_directories(common);
        for (const auto& [name, bytes] : art.archive) kit::write_file_atomic(dir / name, bytes);
        for (const auto& [name, bytes] : art.common) kit::write_file_atomic(common / name, bytes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvkit terrain build: %s\n", e.what());
        return 1;
    }
    return 0;
}

int terrain_check(const TvkitArgs& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: tvkit terrain check SET.FS\n");
        return 2;
    }
    try {
        std::string image = kit::read_file(args[0]);
        std::map<std::string, std::string> entries;
        for (const kit::FsListed& e : kit::fs_directory(image, args[0]))
            entries[e.name] = image.substr(e.offset, e.size);
        std::vector<std::string> faults = terrain::check_terrain_entries(entries);
        for (const std::string& f : faults) std::printf("%s\n", f.c_str());
        return faults.empty() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvkit terrain check: %s\n", e.what());
        return 1;
    }
}

} // namespace

TVKIT_COMMAND("terrain build", "CATALOGUE OUTDIR", terrain_build);
TVKIT_COMMAND("terrain check", "SET.FS", terrain_check);

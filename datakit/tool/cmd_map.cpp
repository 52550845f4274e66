// "map build SRC OUT.DTA [--catalogue FILE]": a battle map file from its source.
// "map layers SRC [--catalogue FILE]": the source's resolved layers.
// "map dump FILE.DTA --archive TERRAIN.FS": the layers of a map file as the game's
// loader reads it (the same text as "map layers" prints for its source).
// Without --catalogue the catalogue is ../terrain/<SET>.txt beside the source.
#include "datakit/tool/command.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/map_loader_env.h"
#include "datakit/maps/map_source.h"
#include "battle/map_load.h"
#include "gamedata/loaders.h"
#include "platform/buffers.h"

#include <cstdio>
#include <sstream>

namespace {

// Looks for name from index first on, so positional arguments before it are not taken for options,
// and returns the argument after the first match. The bound i + 1 < size means a name standing
// last has no value: that gives the same empty string as an absent option.
std::string option(const TvkitArgs& args, const std::string& name, size_t first) {
    for (size_t i = first; i + 1 < args.size(); ++i)
        if (args[i] == name) return args[i + 1];
    return "";
}

// A given catalogue wins without a look at the text. Otherwise the first terrain-set line that
// also carries a name decides: source maps/a.txt with "terrain-set HILLS" gives
// maps/../terrain/HILLS.txt.
std::string catalogue_for(const std::string& source_path, const std::string& text, const std::string& given) {
    if (!given.empty()) return given;
    std::istringstream in(text);
    std::string line, key, set;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        if (l >> key && key == "terrain-set" && l >> set)
            return (kit::fs::path(source_path).parent_path() / ".." / "terrain" / (set + ".txt")).string();
    }
    throw kit::Error(source_path + ": no terrain-set line");
}

// The catalogue has to be read first, because the source is resolved against it. It goes back
// through out since map_build needs the same one again to encode the layers.
mapsrc::MapLayers layers_of(const std::string& path, const std::string& given_catalogue,
                            terrain::Catalogue* out) {
    std::string text = kit::read_file(path);
    *out = terrain::read_catalogue(catalogue_for(path, text, given_catalogue));
    return mapsrc::read_source(text, path, *out);
}

int map_build(const TvkitArgs& args) {
    // The option and its value count as two arguments, so three can never be right here.
    if (args.size() != 2 && args.size() != 4) {
        std::fprintf(stderr, "usage: tvkit map build SRC OUT.DTA [--catalogue FILE]\n");
        return 2;
    }
    try {
        terrain::Catalogue cat;
        mapsrc::MapLayers m = layers_of(args[0], option(args, "--catalogue", 2), &cat);
        kit::write_file_atomic(args[1], mapsrc::encode_map(m, cat));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvkit map build: %s\n", e.what());
        return 1;
    }
    return 0;
}

int map_layers(const TvkitArgs& args) {
    if (args.size() != 1 && args.size() != 3) {
        std::fprintf(stderr, "usage: tvkit map layers SRC [--catalogue FILE]\n");
        return 2;
    }
    try {
        terrain::Catalogue cat;
        std::fputs(mapsrc::print_layers(layers_of(args[0], option(args, "--catalogue", 1), &cat)).c_str(),
                   stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvkit map layers: %s\n", e.what());
        return 1;
    }
    return 0;
}

int map_dump(const TvkitArgs& args) {
    std::string archive = option(args, "--archive", 1);
    // The file, --archive and its value make exactly three; the search from index 1 keeps the file
    // name itself from matching.
    if (args.size() != 3 || archive.empty()) {
        std::fprintf(stderr, "usage: tvkit map dump FILE.DTA --archive TERRAIN.FS\n");
        return 2;
    }
    try {
        std::string bytes = kit::read_file(args[0]);
        // The set name below is read straight from the header, so the header must be there in
        // full.
        if (bytes.size() < MAP_HEADER_SIZE) throw kit::Error(args[0] + ": no map file");
        std::string set(bytes.data() + offsetof(MapFileHeader, graphics_archive));
        mapenv::LoaderHost host;
        // The loader opens its files by name, so the map bytes are put into a COMMON archive as
        // DUMP.DTA and the terrain archive is copied under the set name the header gives. Both
        // must be in place before map_load.
        host.write_archive("COMMON", {{"DUMP.DTA", bytes}});
        host.copy_archive(set, archive);
        special_object_count = SPECIAL_OBJECT_MAX; // the layers do not depend on the kinds' values
        view_geometry_compute(&view_geometry, 1024, 768, WORK_BUFFER_SIZE);
        int r = map_load("DUMP.DTA", "");
        if (r != MAP_LOAD_OK)
            throw kit::Error(args[0] + ": the loader answers " + std::to_string(r) + " " +
                             map_load_error_text(r));
        std::fputs(mapsrc::print_layers(mapenv::loaded_layers(bytes)).c_str(), stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvkit map dump: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("map build", "SRC OUT.DTA [--catalogue FILE]", map_build);
TVKIT_COMMAND("map layers", "SRC [--catalogue FILE]", map_layers);
TVKIT_COMMAND("map dump", "FILE.DTA --archive TERRAIN.FS", map_dump);

// The map tool's source parser and the .DTA writer on any text, with the bundled
// catalogue of terrain set TERRAIN1.
#include "datakit/maps/map_source.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const terrain::Catalogue cat =
        terrain::read_catalogue(std::string(TV_SOURCE_DIR) + "/datakit/content-src/terrain/TERRAIN1.txt");
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        mapsrc::MapLayers m = mapsrc::read_source(text, "fuzz", cat);
        mapsrc::print_layers(m);
        mapsrc::encode_map(m, cat);
    } catch (const terrain::Error&) {
    }
    return 0;
}

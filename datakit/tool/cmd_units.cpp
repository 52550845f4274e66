// "units build": the unit-type table JEDNOTKY.DEF from its readable table, one
// row a type with a named column for every field of the 207-byte record.
#include "datakit/tool/command.h"
#include "datakit/tool/unit_table.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

// Turns the readable unit table into the binary JEDNOTKY.DEF. unit_table_read fills the records,
// which are written as they lie in memory to a ".tmp" file beside the output, and a rename then
// puts that file in place. A table that fails to read leaves an existing output untouched.
static int units_build(const TvkitArgs& args) {
    std::string csv, out;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--csv") csv = args[i + 1];
        if (args[i] == "--out") out = args[i + 1];
    }
    // An option given last, with no value after it, is not picked up by the loop, so its path
    // stays empty and ends here.
    if (csv.empty() || out.empty()) {
        std::fprintf(stderr, "units build: --csv FILE and --out FILE are required\n");
        return 2;
    }
    std::vector<UnitType> types;
    std::string error;
    if (!unit_table_read(csv, types, error)) {
        std::fprintf(stderr, "units build: %s\n", error.c_str());
        return 1;
    }
    std::string tmp = out + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(types.data()), UNIT_TYPE_FILE_SIZE);
        if (!f) {
            std::fprintf(stderr, "units build: cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, out, ec);
    if (ec) {
        std::fprintf(stderr, "units build: cannot write %s\n", out.c_str());
        std::filesystem::remove(tmp, ec);
        return 1;
    }
    return 0;
}
TVKIT_COMMAND("units build", "--csv FILE --out JEDNOTKY.DEF", units_build);

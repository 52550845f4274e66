// "fsu build|list": the unit sprite library DATA\UNITS.FSU.
#include "datakit/tool/command.h"
#include "datakit/tool/kit.h"

#include <cstdio>

namespace {

int fsu_build(const TvkitArgs& args) {
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: tvkit fsu build OUT.FSU DIR [DIR...]\n");
        return 2;
    }
    try {
        kit::FsuRecords records;
        // All folders are gathered into one set of records. A folder that is missing, even the
        // last one, ends the command before OUT.FSU is written.
        for (size_t i = 1; i < args.size(); ++i) {
            if (!std::filesystem::is_directory(args[i])) throw kit::Error(args[i] + ": not a folder");
            kit::add_fsu_folder(records, args[i]);
        }
        // fsu_image finishes before write_file_atomic is entered, so a failure to build the image
        // does not touch the old library.
        kit::write_file_atomic(args[0], kit::fsu_image(records));
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit fsu build: %s\n", e.what());
        return 1;
    }
    return 0;
}

int fsu_list(const TvkitArgs& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: tvkit fsu list FILE.FSU\n");
        return 2;
    }
    try {
        // Prints one line for each record: key, offset and length, in the order fsu_directory
        // returns them.
        for (const kit::FsuListed& e : kit::fsu_directory(kit::read_file(args[0]), args[0]))
            std::printf("%s %10u %5u\n", e.key.c_str(), e.offset, unsigned(e.length));
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit fsu list: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

// These argument texts repeat the usage lines above and must change along with them.
TVKIT_COMMAND("fsu build", "OUT.FSU DIR [DIR...]", fsu_build);
TVKIT_COMMAND("fsu list", "FILE.FSU", fsu_list);

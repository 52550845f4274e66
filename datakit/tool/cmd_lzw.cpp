// "lzw pack|unpack IN OUT": the game's LZW block format.
#include "datakit/tool/command.h"
#include "datakit/tool/kit.h"

#include <cstdio>

// Both commands share this body; pack only picks the conversion and the usage text. The exit code
// is 2 for a wrong argument count, 1 for a kit::Error and 0 on success.
static int lzw_run(const TvkitArgs& args, bool pack) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tvkit lzw %s IN OUT\n", pack ? "pack" : "unpack");
        return 2;
    }
    try {
        std::string in = kit::read_file(args[0]);
        // The conversion is evaluated before the write begins, so input that fails to convert
        // leaves OUT as it was.
        kit::write_file_atomic(args[1], pack ? kit::lzw_pack_bytes(in) : kit::lzw_unpack_bytes(in, args[0]));
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit lzw: %s\n", e.what());
        return 1;
    }
    return 0;
}

static int lzw_pack_cmd(const TvkitArgs& args) {
    return lzw_run(args, true);
}
static int lzw_unpack_cmd(const TvkitArgs& args) {
    return lzw_run(args, false);
}
TVKIT_COMMAND("lzw pack", "IN OUT", lzw_pack_cmd);
TVKIT_COMMAND("lzw unpack", "IN OUT", lzw_unpack_cmd);

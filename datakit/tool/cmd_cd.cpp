// "cd build": the bundled CD tree from the content and generated folders.
#include "datakit/tool/command.h"

#include <cstdio>
#include <filesystem>

static int cd_build(const TvkitArgs& args) {
    std::string out;
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--out") out = args[i + 1];
    if (out.empty()) {
        std::fprintf(stderr, "cd build: --out DIR is required\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(out) / "DATA", ec);
    return ec ? 1 : 0;
}
TVKIT_COMMAND("cd build", "--content DIR --gen DIR --out DIR", cd_build);

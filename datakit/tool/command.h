// tvkit's sub-commands register themselves, so a new tool file needs no edit
// of a shared list.
#pragma once
#include <string>
#include <vector>

using TvkitArgs = std::vector<std::string>;
// A command returns the process exit code: 0 ok, 1 bad input, 2 usage.
using TvkitFn = int (*)(const TvkitArgs& args);

struct TvkitCommand {
    const char* name;  // "lzw pack", "fs build", "gen font"
    const char* usage; // one line
    TvkitFn fn;
};

bool tvkit_register(const TvkitCommand& command);

#define TVKIT_CONCAT2(a, b) a##b
#define TVKIT_CONCAT(a, b) TVKIT_CONCAT2(a, b)
#define TVKIT_COMMAND(name, usage, fn)                                                                       \
    static const bool TVKIT_CONCAT(tvkit_reg_, __LINE__) = tvkit_register(TvkitCommand{name, usage, fn})

// tvkit: builds the game's data formats from the repository's sources.
#include "datakit/tool/command.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The list is built on the first call, so commands registered during static initialisation find it
// ready whatever order the source files are initialised in.
static std::vector<TvkitCommand>& commands() {
    static std::vector<TvkitCommand> list;
    return list;
}

bool tvkit_register(const TvkitCommand& command) {
    commands().push_back(command);
    return true;
}

static void usage() {
    std::fprintf(stderr, "usage: tvkit COMMAND [ARGS]\ncommands:\n");
    for (const TvkitCommand& c : commands()) std::fprintf(stderr, "  %s %s\n", c.name, c.usage);
}

int main(int argc, char** argv) {
    // Commands are one or two words: the longest registered match wins.
    const TvkitCommand* best = nullptr;
    int best_words = 0;
    for (const TvkitCommand& c : commands()) {
        std::string name = c.name;
        int words = 0;
        size_t pos = 0;
        bool ok = true;
        // Steps through the name's words beside the arguments. Running out of arguments leaves pos
        // short of the name's end, so a lone first word does not match a two-word name.
        for (int i = 1; i < argc && pos < name.size(); ++i) {
            size_t end = name.find(' ', pos);
            if (end == std::string::npos) end = name.size();
            if (name.compare(pos, end - pos, argv[i]) != 0 || std::strlen(argv[i]) != end - pos) {
                ok = false;
                break;
            }
            ++words;
            // After the last word pos is one past the name's size, hence the >= in the test below.
            pos = end + 1;
        }
        if (ok && pos >= name.size() && words > best_words) {
            best = &c;
            best_words = words;
        }
    }
    if (!best) {
        usage();
        return 2;
    }
    // The command gets what follows the program name and the matched words.
    TvkitArgs args(argv + 1 + best_words, argv + argc);
    return best->fn(args);
}

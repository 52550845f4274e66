// The host's entry point: maps the drives, starts the backends and runs the
// game's own main with the game's arguments.
#include "gamedata/flow/flow.h"
#include "host/dos.h"
#include "host/host.h"
#include "host/input.h"
#include "host/input_script.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    HostOptions options;
    std::vector<std::string> game_args;
    std::string error;
    if (!host_parse_options(argc, argv, options, game_args, error)) {
        if (error == "help") {
            std::fputs(host_usage(), stdout);
            return 0;
        }
        std::fprintf(stderr, "tarnvale: %s\n%s", error.c_str(), host_usage());
        return 64;
    }
    if (!host_start(options, error)) {
        std::fprintf(stderr, "tarnvale: %s\n", error.c_str());
        if (!host_input_script_error().empty()) return SCRIPT_EXIT_BAD;
        return error == HOST_NO_DISPLAY ? HOST_EXIT_NO_DISPLAY : 64;
    }
    // The game finds its directory from its own path, as a DOS program does from
    // its first argument; the host starts it in that directory.
    std::string program = dos_getcwd();
    if (program.empty() || program.back() != '\\') program += '\\';
    game_args.insert(game_args.begin(), program + "TARNVALE.EXE");
    int code = game_main(game_args);
    host_stop();
    return code;
}

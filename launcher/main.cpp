// The CD launcher: install, sound set-up, run and uninstall in one small window.
#include "host/host.h"
#include "launcher/core/app.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    LauncherOptions options;
    std::string error;
    if (!launcher_parse_options(args, options, error)) {
        // A request for help arrives as a failed parse whose error text is "help"; it goes to
        // stdout and counts as success.
        if (error == "help") {
            std::fputs(launcher_usage(), stdout);
            return 0;
        }
        std::fprintf(stderr, "autorun: %s\n%s", error.c_str(), launcher_usage());
        return 64;
    }
    if (!launcher_apply_options(options, error)) {
        std::fprintf(stderr, "autorun: %s\n", error.c_str());
        return 64;
    }
    if (!launcher_init_instance(&error)) {
        std::fprintf(stderr, "autorun: %s\n", error.c_str());
        // Start-up without a display has an exit code of its own, recognised by the error text, so
        // that text must arrive here unaltered.
        return error == HOST_NO_DISPLAY ? HOST_EXIT_NO_DISPLAY : 1;
    }
    return 0;
}

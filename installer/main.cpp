// The host's entry point of the installer: maps the drives, starts the backends
// and runs install_main as DOS runs a program, with its own path first.
#include "host/dos.h"
#include "host/host.h"
#include "host/process.h"
#include "installer/core/install_flow.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// C: is the per-user directory the game lives in, unless the drive table names another.
std::string per_user_directory() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path base = data && *data ? data : std::string(home ? home : ".") + "/.local/share";
    return (base / "tarnvale").string();
}

// The sound set-up program is built beside the installer.
std::string sibling_program(const char* name) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return name;
    return (self.parent_path() / name).string();
}

} // namespace

int main(int argc, char** argv) {
    HostOptions options;
    std::vector<std::string> args;
    std::string error;
    if (!host_parse_options(argc, argv, options, args, error)) {
        if (error == "help") {
            std::fputs("install [host options] [-- ANSWER_FILE]\n", stdout);
            std::fputs(host_usage(), stdout);
            return 0;
        }
        std::fprintf(stderr, "install: %s\n%s", error.c_str(), host_usage());
        return 64;
    }
    bool has_c = false;
    for (const HostDrive& d : options.drives) has_c = has_c || d.letter == 'C';
    if (!has_c) {
        std::error_code ec;
        std::filesystem::create_directories(per_user_directory(), ec);
        options.drives.push_back({'C', per_user_directory()});
    }
    if (!host_start(options, error)) {
        std::fprintf(stderr, "install: %s\n", error.c_str());
        return 64;
    }
    // A DOS program knows its path from its first argument: the installer lies in
    // the CD's root unless the program that started it said otherwise.
    std::string program = options.program;
    if (program.empty()) {
        if (!dos_drive_mapped(options.cd_letter)) {
            std::fprintf(stderr, "install: the CD drive %c: is not mapped (--cd-dir DIR)\n",
                         options.cd_letter);
            host_stop();
            return 64;
        }
        program = std::string(1, options.cd_letter) + ":\\INSTALL.EXE";
    }
    host_program_map("SETSOUND.EXE", sibling_program("setsound"));
    std::vector<std::string> line = {program};
    line.insert(line.end(), args.begin(), args.end());
    std::vector<char*> dos_argv;
    for (std::string& a : line) dos_argv.push_back(a.data());
    dos_argv.push_back(nullptr);
    int code = install_main(int(line.size()), dos_argv.data());
    host_stop();
    return code;
}

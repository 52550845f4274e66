// The launcher's life: its options, the dialog's modal run, and RUN after it.
#pragma once
#include <string>
#include <vector>

struct LauncherOptions {
    std::string cd_dir; // the host directory that is the CD
    char cd_letter = 'D';
    std::string c_dir; // the host directory that is drive C:
    std::string store; // the settings store's file
};

// Parses the launcher's options into launcher_config and out. Returns false
// with error set for a bad option ("help" for --help).
bool launcher_parse_options(const std::vector<std::string>& args, LauncherOptions& out, std::string& error);
const char* launcher_usage();
// Maps the drives, chooses the store and starts in the CD's root directory.
bool launcher_apply_options(const LauncherOptions& options, std::string& error);

// The whole program's life: the dialog, and the game after RUN. False when the
// window could not be opened (error says why).
bool launcher_init_instance(std::string* error);

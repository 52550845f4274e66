// How this run of the launcher is set up: its window mode, the drives its
// programs share, and the programs it may start.
#pragma once
#include "host/host.h"

#include <string>
#include <vector>

struct LauncherProgram {
    std::string name;                 // "INSTALL.EXE"
    bool host_layer = true;           // takes the host's options
    std::vector<std::string> options; // extra host options (tests: --script ...)
};

struct LauncherConfig {
    bool headless = false;
    std::string video_driver;
    std::string script;            // headless: the launcher's own script
    std::string picture_dir;       // headless: where its pictures go
    std::vector<HostDrive> drives; // the drive table the programs share
    char cd_letter = 'D';
    std::vector<LauncherProgram> programs;
};
extern LauncherConfig launcher_config;

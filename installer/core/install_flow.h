// The installer's main function: copies the tree it was started from (the CD) into
// a directory the user picks, then writes the CD marker TARNVALE.CD, the lists
// DATA\FILES.LST and DATA\DIRS.LST and, when started with one argument, the answer
// file that argument names; last it runs the sound set-up DRIVERS\SETSOUND.EXE.
#pragma once
#include <cstdint>

// Exit codes.
enum InstallExit : int32_t {
    INSTALL_EXIT_OK = 0, // installed, or left without installing
    INSTALL_EXIT_KEYBOARD = 1,
    INSTALL_EXIT_VIDEO = 2,
    INSTALL_EXIT_MOUSE_OR_PICTURE = 3, // no mouse driver, or no background picture
    INSTALL_EXIT_RECORDS = 4,          // the copy was undone: its records could not be written
    INSTALL_EXIT_SOURCE = 6,           // the source tree cannot be listed
};

// argv[0] is the installer's DOS path ("D:\INSTALL.EXE"); argv[1], when argc is 2,
// the answer file.
int32_t install_main(int32_t argc, char** argv);

// Removes every trailing '\' of a target path and appends exactly one.
void install_normalise_target_path(char* path);

// The target path as the flow keeps it, and what install_main was left with (tests).
extern char install_target_path[];
extern bool install_done;

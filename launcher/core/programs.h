// The programs the launcher starts, in place of CreateProcess and waiting: each
// Windows program name (INSTALL.EXE, TARNVALE.EXE, SETSOUND.EXE) maps to a host
// executable through the host's program table. A program of the host layer is
// given the launcher's drives, the current directory as its start directory, the
// launcher's window mode and its own extra options before its arguments.
#pragma once
#include "launcher/core/config.h"

#include <string>
#include <vector>

// Maps a program name to its host executable (the host's table) and its kind.
void launcher_program_add(const std::string& name, const std::string& host_exe, bool host_layer);
LauncherProgram* launcher_program_find(const std::string& dos_path);

// The words of a command line: blanks separate them, double quotes group them.
std::vector<std::string> launcher_split_command_line(const std::string& line);

// The host command that runs the program at dos_path (a full path, the name it is
// started as) with the arguments, started in the Windows directory dir. False
// when the table has no such program.
bool launcher_host_command(const std::string& dos_path, const std::vector<std::string>& args,
                           const std::string& dir, std::vector<std::string>& command);

// Starts the application (a path relative to the current directory or absolute)
// with the command line, in the current directory, and waits for it. False when
// it could not be started: the file does not exist, the table has no program for
// it, or the host could not run it. *exit_code is the program's exit code.
bool launcher_run_process(const std::string& application, const std::string& command_line, int* exit_code);

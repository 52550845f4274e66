// Starting another program and waiting for it. DOS program names map to host
// executables through one table; every program in it runs on this host layer.
#pragma once
#include <string>
#include <vector>

// extra: host options given to that program only (a script, a picture directory).
void host_program_map(const std::string& dos_name, const std::string& host_exe,
                      const std::vector<std::string>& extra = {});
void host_program_clear();
// The host executable the table gives for a DOS path (matched on its file name).
bool host_program_find(const char* dos_path, std::string& host_exe);
// Runs the program named by a DOS path (matched on its file name, case-insensitive)
// as DOS runs a child: in the current drive and directory, on the same machine. Its
// command line is the host options of host_machine_args(), "--program" with the DOS
// path, the table's extra options, "--" and the arguments; its host working
// directory is the current DOS directory. Returns its exit code, or -1 when it is
// unknown or cannot start.
int dos_spawn_wait(const char* dos_path, const std::vector<std::string>& args);

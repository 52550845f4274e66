// Starting another program and waiting for it. DOS program paths map to host
// executables through one table.
#pragma once
#include <string>
#include <vector>

void host_program_map(const std::string& dos_name, const std::string& host_exe);
void host_program_clear();
// The host executable the table gives for a DOS path (matched on its file name).
bool host_program_find(const char* dos_path, std::string& host_exe);
// Runs the program named by a DOS path (matched on its file name, case-insensitive)
// with the arguments; returns its exit code, or -1 when it is unknown or cannot start.
int dos_spawn_wait(const char* dos_path, const std::vector<std::string>& args);

// Starting a host program and waiting for it: the launcher's process creation.
#pragma once
#include <string>
#include <vector>

// Runs host_exe with the arguments (argv[0] is host_exe) in the host directory
// host_cwd, and waits for it without a time limit. Returns the exit code, or -1
// when the program could not be started or did not end by exiting.
int host_spawn_wait(const std::string& host_exe, const std::vector<std::string>& args,
                    const std::string& host_cwd);

#include "host/process.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {
std::map<std::string, std::string> g_programs; // upper-case DOS file name -> host executable

std::string dos_base_name(const std::string& dos_path) {
    size_t cut = dos_path.find_last_of("\\/:");
    std::string n = cut == std::string::npos ? dos_path : dos_path.substr(cut + 1);
    for (char& c : n)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return n;
}
} // namespace

void host_program_map(const std::string& dos_name, const std::string& host_exe) {
    g_programs[dos_base_name(dos_name)] = host_exe;
}

void host_program_clear() {
    g_programs.clear();
}

bool host_program_find(const char* dos_path, std::string& host_exe) {
    if (!dos_path) return false;
    auto it = g_programs.find(dos_base_name(dos_path));
    if (it == g_programs.end()) return false;
    host_exe = it->second;
    return true;
}

int dos_spawn_wait(const char* dos_path, const std::vector<std::string>& args) {
    if (!dos_path) return -1;
    auto it = g_programs.find(dos_base_name(dos_path));
    if (it == g_programs.end()) return -1;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(it->second.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (!WIFEXITED(status)) return -1;
    int code = WEXITSTATUS(status);
    return code == 127 ? -1 : code;
}

/*
 * Keeps a table from DOS file names to host executables and runs an entry as a child process.
 * dos_spawn_wait looks the name up, builds the argument list, forks, changes directory in the
 * child alone, and blocks until the child ends. The table must be filled through host_program_map
 * first, as an unmapped name gives -1.
 */
#include "host/process.h"

#include "host/dos.h"
#include "host/host.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct Program {
    std::string exe;
    std::vector<std::string> extra;
};
std::map<std::string, Program> g_programs; // upper-case DOS file name -> host executable

// Makes the table key, so C:\GAME\setup.exe and SETUP.EXE find the same entry. Only a to z are
// raised; other bytes must match exactly.
std::string dos_base_name(const std::string& dos_path) {
    size_t cut = dos_path.find_last_of("\\/:");
    std::string n = cut == std::string::npos ? dos_path : dos_path.substr(cut + 1);
    for (char& c : n)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return n;
}

// The DOS path as the child sees itself: absolute, on the current drive when it names none.
std::string absolute_dos_path(const std::string& dos_path) {
    if (dos_path.size() >= 3 && dos_path[1] == ':' && (dos_path[2] == '\\' || dos_path[2] == '/'))
        return dos_path;
    std::string cwd = dos_getcwd();
    if (cwd.empty() || cwd.back() != '\\') cwd += '\\';
    if (dos_path.size() >= 2 && dos_path[1] == ':') return dos_path.substr(0, 2) + "\\" + dos_path.substr(2);
    // A rooted path takes just the drive from the current directory: with C:\GAME current,
    // \SETUP.EXE becomes C:\SETUP.EXE. This relies on dos_getcwd() beginning with the drive and
    // its colon.
    if (!dos_path.empty() && (dos_path[0] == '\\' || dos_path[0] == '/')) return cwd.substr(0, 2) + dos_path;
    return cwd + dos_path;
}
} // namespace

void host_program_map(const std::string& dos_name, const std::string& host_exe,
                      const std::vector<std::string>& extra) {
    g_programs[dos_base_name(dos_name)] = Program{host_exe, extra};
}

void host_program_clear() {
    g_programs.clear();
}

bool host_program_find(const char* dos_path, std::string& host_exe) {
    if (!dos_path) return false;
    auto it = g_programs.find(dos_base_name(dos_path));
    if (it == g_programs.end()) return false;
    host_exe = it->second.exe;
    return true;
}

int dos_spawn_wait(const char* dos_path, const std::vector<std::string>& args) {
    if (!dos_path) return -1;
    auto it = g_programs.find(dos_base_name(dos_path));
    if (it == g_programs.end()) return -1;
    std::vector<std::string> line = {it->second.exe};
    for (const std::string& a : host_machine_args()) line.push_back(a);
    line.insert(line.end(), {"--program", absolute_dos_path(dos_path)});
    line.insert(line.end(), it->second.extra.begin(), it->second.extra.end());
    line.push_back("--");
    line.insert(line.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of line, so line must not change from here until the
    // exec.
    for (std::string& a : line) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A child starts in the current DOS directory, on the host as well.
    std::string dir;
    if (!dos_resolve(dos_getcwd().c_str(), false, dir)) dir.clear();
    std::fflush(nullptr); // what this program printed comes before what the child prints
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // _exit skips the exit handlers and the stdio buffers copied from the parent.
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (!WIFEXITED(status)) return -1;
    int code = WEXITSTATUS(status);
    // 127 is the child's own sign for a failed chdir or exec, so it becomes -1.
    return code == 127 ? -1 : code;
}

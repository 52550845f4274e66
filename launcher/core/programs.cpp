/*
 * Turns a Windows program start into a host command and runs it. A program is looked up by its
 * bare file name in the launcher's own list, which holds its kind and options, and in the host's
 * table, which holds the executable. The command is then built from the executable, the host
 * layer's options where they apply, and the program's arguments. Starting a process adds the
 * checks on the file and the current directory, then waits for the exit code.
 */
#include "launcher/core/programs.h"

#include "host/dos.h"
#include "host/process.h"
#include "host/win_process.h"
#include "launcher/core/files.h"
#include "launcher/core/winpath.h"

#include <strings.h>

namespace {

std::string base_name(const std::string& path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

void launcher_program_add(const std::string& name, const std::string& host_exe, bool host_layer) {
    host_program_map(name, host_exe);
    LauncherProgram* p = launcher_program_find(name);
    // Adding a name again keeps its entry and options, and only the kind is set anew.
    if (!p) {
        launcher_config.programs.push_back({});
        p = &launcher_config.programs.back();
        p->name = base_name(name);
    }
    p->host_layer = host_layer;
}

LauncherProgram* launcher_program_find(const std::string& dos_path) {
    std::string name = base_name(dos_path);
    for (LauncherProgram& p : launcher_config.programs)
        if (::strcasecmp(p.name.c_str(), name.c_str()) == 0) return &p;
    return nullptr;
}

// A quote switches grouping on or off and is dropped itself; a backslash has no special meaning.
// The flag any marks that a word has begun, even an empty one, so "A B" C "" gives three words: A
// B, C and an empty one. A quote left open runs to the end of the line.
std::vector<std::string> launcher_split_command_line(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

bool launcher_host_command(const std::string& dos_path, const std::vector<std::string>& args,
                           const std::string& dir, std::vector<std::string>& command) {
    std::string exe;
    const LauncherProgram* p = launcher_program_find(dos_path);
    // Both tables must know the program; otherwise command is left as it was.
    if (!p || !host_program_find(dos_path.c_str(), exe)) return false;
    command = {exe};
    if (p->host_layer) {
        for (const HostDrive& d : launcher_config.drives) {
            command.push_back("--drive");
            command.push_back(std::string(1, d.letter) + "=" + d.host_dir);
        }
        std::string start;
        command.insert(command.end(), {"--cd-letter", std::string(1, launcher_config.cd_letter),
                                       "--start-dir", launcher_path_normalise(dir, start) ? start : dir});
        // The program's own path is passed on only when it is a full one with a drive; a relative
        // name is left out.
        if (dos_path.size() >= 3 && dos_path[1] == ':')
            command.insert(command.end(), {"--program", dos_path});
        command.push_back(launcher_config.headless ? "--headless" : "--window");
        if (!launcher_config.video_driver.empty()) {
            command.push_back("--video-driver");
            command.push_back(launcher_config.video_driver);
        }
        command.insert(command.end(), p->options.begin(), p->options.end());
        // Closes the host layer's options, so that the program's arguments after it stay apart
        // from them.
        command.push_back("--");
    }
    command.insert(command.end(), args.begin(), args.end());
    return true;
}

bool launcher_run_process(const std::string& application, const std::string& command_line, int* exit_code) {
    // CreateProcess finds the application as a file first.
    DosStat st;
    if (dos_stat(application.c_str(), &st) != 0 || (st.attrib & DOS_ATTR_DIRECTORY)) return false;
    std::vector<std::string> words = launcher_split_command_line(command_line);
    // The first word of a command line is the program's name and is dropped. An empty line has no
    // first word, so begin() must not be stepped past there.
    std::vector<std::string> args(words.empty() ? words.begin() : words.begin() + 1, words.end());
    std::string dir = launcher_current_directory(), host_dir;
    std::vector<std::string> command;
    if (!launcher_host_command(application, args, dir, command) || !launcher_host_path(dir, host_dir))
        return false;
    std::vector<std::string> rest(command.begin() + 1, command.end());
    int code = host_spawn_wait(command[0], rest, host_dir);
    // A negative code is stored as well, although the result is then false; the earlier failures
    // leave exit_code untouched.
    if (exit_code) *exit_code = code;
    return code >= 0;
}

// A stand-in for the programs the launcher starts in its tests (the installer,
// the game, the sound set-up): it takes the host's options as those programs do,
// writes one line to $TV_FAKE_LOG saying how it was started, and does what its
// role (--fake-role=NAME, before the host options) asks:
//   install   copies every file of the current directory's drive (the CD) into
//             $TV_FAKE_TARGET (default C:\GAMES\TARNV\), writing TARNVALE.CD,
//             DATA\FILES.LST, DATA\DIRS.LST and the answer file its one argument names
//   answer    writes only the answer file, naming $TV_FAKE_TARGET
//   quit      what an installer the user quits does: nothing
//   other     only the log line
#include "host/dos.h"
#include "host/host.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

bool write_text(const std::string& dos_path, const std::string& text) {
    int h = dos_open(dos_path.c_str(), DOS_OPEN_WRITE);
    if (h < 0) return false;
    bool ok = dos_write(h, text.data(), uint32_t(text.size())) == int(text.size());
    return dos_close(h) == 0 && ok;
}

// Makes every directory of a path ending in '\', recording the ones it made.
void make_path(const std::string& path, std::vector<std::string>& made) {
    for (size_t cut = path.find('\\', 3); cut != std::string::npos; cut = path.find('\\', cut + 1)) {
        std::string dir = path.substr(0, cut);
        DosStat st;
        if (dos_stat(dir.c_str(), &st) != 0 && dos_mkdir(dir.c_str()) == 0) made.push_back(dir);
    }
}

int install(const std::vector<std::string>& args) {
    const char* t = std::getenv("TV_FAKE_TARGET");
    std::string target = t ? t : "C:\\GAMES\\TARNV\\";
    std::vector<std::string> files, dirs;
    make_path(target, dirs);
    std::string root = dos_drive_root(dos_get_drive());
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = upper(fs::relative(it->path(), root).string());
        for (char& c : rel)
            if (c == '/') c = '\\';
        std::string to = target + rel;
        if (it->is_directory()) {
            if (dos_mkdir(to.c_str()) == 0) dirs.push_back(to);
            continue;
        }
        std::string from_host, to_host;
        if (!dos_resolve(to.c_str(), true, to_host)) return 3;
        fs::copy_file(it->path(), to_host, fs::copy_options::overwrite_existing);
        files.push_back(to);
    }
    std::string drive(1, dos_get_drive());
    std::string list, dir_list;
    for (const std::string& f : files) list += f + "\r\n";
    for (auto d = dirs.rbegin(); d != dirs.rend(); ++d) dir_list += *d + "\r\n";
    if (!write_text(target + "TARNVALE.CD", drive) || !write_text(target + "DATA\\FILES.LST", list) ||
        !write_text(target + "DATA\\DIRS.LST", dir_list))
        return 3;
    if (args.size() == 1) write_text(args[0], target.substr(0, target.size() - 1) + "\r\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string role;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--fake-role=", 0) == 0)
            role = a.substr(12);
        else
            rest.push_back(argv[i]);
    }
    HostOptions options;
    std::vector<std::string> args;
    std::string error;
    if (!host_parse_options(int(rest.size()), rest.data(), options, args, error)) {
        std::fprintf(stderr, "fake program: %s\n", error.c_str());
        return 64;
    }
    for (const HostDrive& d : options.drives) dos_map_drive(d.letter, d.host_dir);
    if (!options.start_dir.empty()) {
        dos_set_drive(options.start_dir[0]);
        dos_chdir(options.start_dir.c_str());
    }
    if (const char* log = std::getenv("TV_FAKE_LOG")) {
        std::string line = role + "|" + dos_getcwd() + "|" + fs::current_path().string() + "|" +
                           (options.headless ? "headless" : "window");
        for (const std::string& a : args) line += "|" + a;
        if (FILE* f = std::fopen(log, "a")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
    }
    if (role == "install") return install(args);
    if (role == "answer" && args.size() == 1) {
        const char* t = std::getenv("TV_FAKE_TARGET");
        std::string target = t ? t : "C:\\GAMES\\TARNV\\";
        write_text(args[0], target.substr(0, target.size() - 1) + "\r\n");
    }
    return 0;
}

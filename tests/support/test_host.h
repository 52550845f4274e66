// Test helpers: a temporary game directory mapped as drive C: on a headless
// host with the virtual clock. Temporary folders go where TMPDIR says (/tmp
// unless set) and are removed with their contents when the holder goes; a
// static holder goes at the program's exit.
#pragma once
#include "host/dos.h"
#include "host/host.h"
#ifdef TV_BINARY_DIR
#include "tests/support/game_binary.h"
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <cstdlib>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvtest {

class TempDir {
  public:
    explicit TempDir(const char* prefix = "tvtest") {
        std::error_code ec;
        std::string tmpl =
            (std::filesystem::temp_directory_path(ec) / (std::string(prefix) + "-XXXXXX")).string();
        char* p = ::mkdtemp(tmpl.data());
        path_ = p ? p : "";
        if (path_.empty()) std::abort(); // every later step would write beside the tests
    }
    ~TempDir() {
        if (path_.empty()) return;
        std::error_code ec;
        // Give back write permission first so read-only fixtures can be removed.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            ::chmod(it->path().c_str(), 0755);
        ::chmod(path_.c_str(), 0755);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& rel) const { return path_ + "/" + rel; }
    void write(const std::string& rel, const std::string& content) const {
        std::filesystem::path p = path_ + "/" + rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    std::string read(const std::string& rel) const {
        std::ifstream f(path_ + "/" + rel, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    bool exists(const std::string& rel) const { return std::filesystem::exists(path_ + "/" + rel); }

  private:
    std::string path_;
};

// One temporary folder for the whole run of a program (a fuzz target, a tool),
// removed at its exit.
inline const std::string& run_temp_dir() {
    static TempDir dir("tvrun");
    return dir.path();
}

// Maps C: to dir (and optionally the CD letter to cd_dir) on the virtual clock.
inline HostOptions headless_options(const std::string& dir, const std::string& cd_dir = "") {
    HostOptions o;
    o.headless = true;
    o.virtual_clock = true;
    o.seed_given = true;
    o.seed = 12345;
    o.drives.push_back({'C', dir});
    if (!cd_dir.empty()) o.drives.push_back({o.cd_letter, cd_dir});
    return o;
}

inline void start_headless(const std::string& dir, const std::string& cd_dir = "") {
    HostOptions o = headless_options(dir, cd_dir);
    host_stop();
    std::string error;
    if (!host_start(o, error)) std::abort();
}

#ifdef TV_BINARY_DIR
// The game's directory as the installer leaves it: the bundled main archive on
// the hard disk and TARNVALE.CD naming the CD's letter. False when the bundled
// data is not built.
inline bool install_bundled_game(const TempDir& dir, char cd_letter = 'D') {
    std::string common = BUNDLED_CD + "/DATA/COMMON.FS";
    if (!std::filesystem::exists(common)) return false;
    std::filesystem::create_directories(dir.file("DATA"));
    std::filesystem::copy_file(common, dir.file("DATA/COMMON.FS"),
                               std::filesystem::copy_options::overwrite_existing);
    dir.write("TARNVALE.CD", std::string(1, cd_letter));
    return true;
}
#endif

// Runs a shell command; its exit code and what it printed (standard error included
// when the command redirects it).
struct CommandResult {
    int code = -1;
    std::string out;
};
inline CommandResult run_command(const std::string& cmd) {
    CommandResult r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace tvtest

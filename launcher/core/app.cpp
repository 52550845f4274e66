/*
 * Turns the command line into settings, puts them into force and runs the launcher from its dialog
 * to the game. The parser fills a LauncherOptions and the global launcher_config; applying them
 * maps the drives and rewrites the drive list in launcher_config, so it has to follow a successful
 * parse. The run comes last, because the dialog's commands work with the mapped drives, the
 * settings store and the current directory set before. Failures come back as false with a text in
 * error.
 */
#include "launcher/core/app.h"

#include "host/dos.h"
#include "host/win_registry.h"
#include "launcher/core/commands.h"
#include "launcher/core/dialog.h"
#include "launcher/core/files.h"
#include "launcher/core/programs.h"

#include <cstdlib>
#include <filesystem>

namespace {

// Accepts a letter with or without its colon, in either case: "d" and "D:" both give 'D'. "", "1"
// and "DD" are refused, and out is written only on success.
bool parse_letter(const std::string& s, char& out) {
    if (s.size() != 1 && !(s.size() == 2 && s[1] == ':')) return false;
    char c = s[0];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return false;
    out = c;
    return true;
}

// NAME=VALUE with a non-empty name and value.
bool split_assignment(const std::string& v, std::string& name, std::string& value) {
    // The first '=' splits, so a value may hold more of them: "A=b=c" gives "A" and "b=c". "=x"
    // and "x=" are refused before name and value are touched.
    size_t eq = v.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 >= v.size()) return false;
    name = v.substr(0, eq);
    value = v.substr(eq + 1);
    return true;
}

std::string default_c_dir() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME counts; an empty or relative one falls through to HOME, and
    // without HOME the result is relative to the working directory.
    if (data && *data == '/') return std::string(data) + "/tarnvale";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/tarnvale";
}

} // namespace

const char* launcher_usage() {
    return "usage: autorun [options]\n"
           "  --cd-dir DIR        the host directory that is the CD (default: this build's bundled CD)\n"
           "  --cd-letter X       the CD's drive letter (default D)\n"
           "  --c-dir DIR         the host directory that is drive C: (default $XDG_DATA_HOME/tarnvale)\n"
           "  --drive X=DIR       map another drive letter\n"
           "  --store FILE        the settings store (default $XDG_CONFIG_HOME/tarnvale/registry)\n"
           "  --headless          no window: a script drives the launcher and its programs run headless\n"
           "  --window            a real window (default)\n"
           "  --script FILE       the headless launcher's input script\n"
           "  --picture-dir DIR   where the script's picture commands write PNG files\n"
           "  --video-driver NAME SDL video driver, also one that shows nothing\n"
           "  --program NAME=EXE  the host program that runs NAME (INSTALL.EXE, TARNVALE.EXE, SETSOUND.EXE)\n"
           "  --native-program NAME=EXE   the same for a program that takes no host options\n"
           "  --program-options NAME=OPTIONS   host options for NAME, separated by blanks\n";
}

bool launcher_parse_options(const std::vector<std::string>& args, LauncherOptions& out, std::string& error) {
    // Both results go back to their defaults first, so nothing from an earlier parse carries over.
    out = LauncherOptions{};
    launcher_config = LauncherConfig{};
#ifdef TV_BUNDLED_CD
    out.cd_dir = TV_BUNDLED_CD;
#endif
#ifdef TV_GAME_PROGRAM
    launcher_program_add("TARNVALE.EXE", TV_GAME_PROGRAM, true);
#endif
#ifdef TV_INSTALL_PROGRAM
    launcher_program_add("INSTALL.EXE", TV_INSTALL_PROGRAM, true);
#endif
#ifdef TV_SETSOUND_PROGRAM
    launcher_program_add("SETSOUND.EXE", TV_SETSOUND_PROGRAM, true);
#endif
    // Options take effect from left to right: --program-options needs its program in the table
    // already, from the build's defaults above or from an earlier --program.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value, whatever it looks like, and moves i past it so
        // that the loop does not read it again as an option.
        auto need = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v, name, value;
        if (a == "--cd-dir") {
            if (!need(out.cd_dir)) return false;
        } else if (a == "--cd-letter") {
            if (!need(v)) return false;
            // C is refused because launcher_apply_options gives that letter to c_dir. The letter
            // is a capital by now, so "c" is caught as well.
            if (!parse_letter(v, out.cd_letter) || out.cd_letter == 'C') {
                error = "--cd-letter wants a drive letter other than C, not '" + v + "'";
                return false;
            }
        } else if (a == "--c-dir") {
            if (!need(out.c_dir)) return false;
        } else if (a == "--drive") {
            if (!need(v)) return false;
            char letter = 0;
            // The name may carry a colon: "e=/data" and "E:=/data" both give drive E.
            if (!split_assignment(v, name, value) || !parse_letter(name, letter)) {
                error = "--drive wants X=DIR, not '" + v + "'";
                return false;
            }
            launcher_config.drives.push_back({letter, value});
        } else if (a == "--store") {
            if (!need(out.store)) return false;
        } else if (a == "--headless") {
            // The last of --headless and --window wins.
            launcher_config.headless = true;
        } else if (a == "--window") {
            launcher_config.headless = false;
        } else if (a == "--script") {
            if (!need(launcher_config.script)) return false;
        } else if (a == "--picture-dir") {
            if (!need(launcher_config.picture_dir)) return false;
        } else if (a == "--video-driver") {
            if (!need(launcher_config.video_driver)) return false;
        } else if (a == "--program" || a == "--native-program") {
            if (!need(v)) return false;
            if (!split_assignment(v, name, value)) {
                error = a + " wants NAME=EXE, not '" + v + "'";
                return false;
            }
            launcher_program_add(name, value, a == "--program");
        } else if (a == "--program-options") {
            if (!need(v)) return false;
            // A malformed value and an unknown program both leave p null, so one message serves
            // both.
            LauncherProgram* p = split_assignment(v, name, value) ? launcher_program_find(name) : nullptr;
            if (!p) {
                error = "--program-options wants NAME=OPTIONS for a program the table has, not '" + v + "'";
                return false;
            }
            // Runs of blanks give no empty options: "-a  b" adds "-a" and "b". The pieces are
            // appended, so repeating the option for a program adds to its list.
            for (size_t from = 0; from < value.size();) {
                size_t to = value.find(' ', from);
                if (to == std::string::npos) to = value.size();
                if (to > from) p->options.push_back(value.substr(from, to - from));
                from = to + 1;
            }
        } else if (a == "--help") {
            error = "help";
            return false;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    // Defaults are worked out only after the loop, so an option given with an empty value gets its
    // default too.
    if (out.c_dir.empty()) out.c_dir = default_c_dir();
    if (out.store.empty()) out.store = host_reg_default_store();
    if (out.cd_dir.empty()) {
        error = "no CD tree: give --cd-dir";
        return false;
    }
    return true;
}

bool launcher_apply_options(const LauncherOptions& options, std::string& error) {
    std::error_code ec;
    // Makes the C: directory and its missing parents on a first run. An error here is not reported
    // by itself; the mapping below is what decides.
    std::filesystem::create_directories(options.c_dir, ec);
    // C: and the CD go in front of the --drive entries, and the whole list returns to
    // launcher_config. Call this once for each parse, or the second call puts C: and the CD in the
    // list twice.
    std::vector<HostDrive> drives = {{'C', options.c_dir}, {options.cd_letter, options.cd_dir}};
    drives.insert(drives.end(), launcher_config.drives.begin(), launcher_config.drives.end());
    launcher_config.drives = drives;
    launcher_config.cd_letter = options.cd_letter;
    dos_unmap_all();
    for (const HostDrive& d : drives) {
        if (!dos_map_drive(d.letter, d.host_dir)) {
            error = std::string("drive ") + d.letter + ": cannot be mapped to '" + d.host_dir +
                    "' (no such directory)";
            return false;
        }
    }
    // Reached only when every drive was mapped. The current directory is set after the mapping
    // because its path starts with the CD's letter.
    host_reg_set_store(options.store);
    // The launcher runs from the CD.
    launcher_set_current_directory(std::string(1, options.cd_letter) + ":\\");
    return true;
}

bool launcher_init_instance(std::string* error) {
    LauncherDialog dlg;
    // The result is negative when the dialog could not start, otherwise the id that ended it. The
    // dialog's window is closed by now, and leaving with EXIT still counts as success.
    int result = launcher_dlg_do_modal(dlg, error);
    if (result < 0) return false;
    if (result == LAUNCHER_IDOK) launcher_run_game();
    return true;
}

#include "launcher/core/commands.h"

#include "host/win_registry.h"
#include "host/win_shell.h"
#include "launcher/core/files.h"
#include "launcher/core/install_state.h"
#include "launcher/core/lists.h"
#include "launcher/core/programs.h"
#include "launcher/core/shortcuts.h"
#include "launcher/core/winpath.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string desktop_link() {
    return host_shell_desktop_dir() + "/" + LAUNCHER_GAME_LINK;
}
std::string menu_folder() {
    return host_shell_programs_dir() + "/" + LAUNCHER_MENU_FOLDER;
}
std::string menu_subfolder() {
    return menu_folder() + "/" + LAUNCHER_MENU_SUBFOLDER;
}

// Removes an empty host directory; true when it was removed.
bool remove_host_dir(const std::string& dir) {
    std::error_code ec;
    return fs::is_directory(dir, ec) && fs::remove(dir, ec);
}

void remove_host_file(const std::string& file) {
    std::error_code ec;
    if (!fs::is_directory(file, ec)) fs::remove(file, ec);
}

void delete_listed_files(const std::string& dir) {
    std::string text;
    if (!launcher_read_file(dir + "data\\files.lst", text)) return;
    for (const std::string& line : launcher_list_lines(text)) {
        // A list that names files outside the installed tree is not the
        // installer's: those files are left alone.
        if (launcher_path_inside(dir, line)) launcher_delete_file(line);
    }
}

void remove_listed_dirs(const std::string& dir) {
    std::string text;
    if (!launcher_read_file(dir + "data\\dirs.lst", text)) return;
    launcher_delete_file(dir + "data\\dirs.lst");
    for (const std::string& line : launcher_list_lines(text)) {
        // Directories in the tree, and the parents the installer made on its way
        // to it; an empty directory only is removed.
        if (launcher_path_inside(dir, line) || launcher_path_above(dir, line))
            launcher_remove_directory(line);
    }
}

} // namespace

void launcher_make_shortcuts(const std::string& dir) {
    std::string work = launcher_path_without_slash(dir);
    std::string icon = dir + "tarnvale.ico";
    launcher_write_shortcut("", "Tarnvale", dir + "tarnvale.exe", icon, work, desktop_link());
    std::error_code ec;
    fs::create_directory(menu_folder(), ec);
    fs::create_directory(menu_subfolder(), ec);
    launcher_write_shortcut("", "Tarnvale", dir + "tarnvale.exe", icon, work,
                            menu_subfolder() + "/" + LAUNCHER_GAME_LINK);
    // The sound set-up the SETUP button runs, in the directory SETUP runs it in.
    launcher_write_shortcut("", "Tarnvale sound setup", dir + "drivers\\setsound.exe", icon, dir + "drivers",
                            menu_subfolder() + "/" + LAUNCHER_SETUP_LINK);
}

void launcher_remove_shortcuts() {
    std::error_code ec;
    // A menu folder that can be made did not exist: nothing of ours is in it.
    if (fs::create_directory(menu_folder(), ec)) {
        remove_host_dir(menu_folder());
    } else {
        remove_host_file(launcher_shortcut_file(menu_subfolder() + "/" + LAUNCHER_GAME_LINK));
        remove_host_file(launcher_shortcut_file(menu_subfolder() + "/" + LAUNCHER_SETUP_LINK));
        remove_host_dir(menu_subfolder());
        remove_host_dir(menu_folder());
    }
    remove_host_file(launcher_shortcut_file(desktop_link()));
}

void launcher_on_install(LauncherDialog& dlg) {
    std::string cwd = launcher_current_directory();
    std::string command = launcher_path_with_slash(cwd) + "install.exe" + " " + LAUNCHER_ANSWER_FILE;
    // An answer left from an earlier run must not be read as this one's.
    launcher_delete_file(LAUNCHER_ANSWER_FILE);
    launcher_dlg_hide(dlg);
    launcher_run_process("install.exe", command, nullptr);
    launcher_dlg_show(dlg);
    std::string text;
    if (launcher_read_file(LAUNCHER_ANSWER_FILE, text, LAUNCHER_LIST_MAX_BYTES)) {
        std::string dir = launcher_answer_directory(text);
        launcher_store_install_dir(dir);
        std::string installed_dir;
        bool installed = launcher_installed(&installed_dir);
        launcher_dlg_show_install_state(dlg, installed);
        if (installed) launcher_make_shortcuts(installed_dir);
    }
    launcher_delete_file(LAUNCHER_ANSWER_FILE);
}

void launcher_on_sound_setup(LauncherDialog& dlg) {
    std::string dir;
    if (!launcher_installed(&dir)) return;
    std::string command = dir + "drivers" + "\\" + "setsound.exe";
    std::string saved = launcher_current_directory();
    launcher_set_current_directory(dir + "drivers");
    launcher_dlg_hide(dlg);
    launcher_run_process("setsound.exe", command, nullptr);
    launcher_set_current_directory(saved);
    launcher_dlg_show(dlg);
}

void launcher_on_uninstall(LauncherDialog& dlg) {
    std::string dir;
    if (!launcher_installed(&dir)) return;
    delete_listed_files(dir);
    launcher_delete_file(dir + "data\\files.lst");
    launcher_delete_file(dir + "tarnvale.cd");
    // The shortcuts' icon picture is the launcher's own file in the tree.
    launcher_delete_file(launcher_icon_picture(dir + "tarnvale.ico"));
    remove_listed_dirs(dir);
    HostRegKey maker = 0;
    if (host_reg_open_key(HOST_HKEY_LOCAL_MACHINE, LAUNCHER_MAKER_KEY, &maker) == HOST_ERROR_SUCCESS) {
        host_reg_delete_key(maker, LAUNCHER_SUBKEY);
        host_reg_close_key(maker);
    }
    launcher_dlg_show_install_state(dlg, false);
    launcher_remove_shortcuts();
}

void launcher_run_game() {
    std::string dir;
    if (!launcher_installed(&dir)) return;
    launcher_set_current_directory(launcher_path_without_slash(dir));
    launcher_run_process(dir + "tarnvale.exe", dir + "tarnvale.exe", nullptr);
}

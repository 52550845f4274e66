/*
 * Takes the program from start to exit: unit types, save directories, pictures and settings first,
 * then sound, tick, mouse and keyboard, and at the end the settings are written back. A step that
 * fails returns its own exit code: 1 for the unit types or the reports, 2 for the mouse, 7 for the
 * keyboard, 255 for the settings.
 */
#include "gamedata/flow.h"

#include <strings.h>

#include "gamedata/config.h"
#include "gamedata/dumps.h"
#include "gamedata/saves.h"
#include "gamedata/loaders.h"

#include "host/dos.h"
#include "host/host.h"
#include "platform/archive.h"
#include "platform/keyboard.h"
#include "platform/log.h"
#include "platform/pointer.h"
#include "platform/rng.h"
#include "platform/sound.h"
#include "platform/sys.h"
#include "platform/tick.h"

// The developer option that writes the mission reports and ends the program.
static bool wants_mission_reports(const std::vector<std::string>& args) {
    // Thirteen characters are the sign and the twelve letters of the option, in either case.
    for (const std::string& a : args)
        if (a.size() == 13 && (a[0] == '-' || a[0] == '/') && strcasecmp(a.c_str() + 1, "DUMPMISSIONS") == 0)
            return true;
    return false;
}

int game_main(const std::vector<std::string>& args) {
    // Cleared here because config_init leaves it alone; the settings file may then set it.
    tutorials_done = 0;
    if (!load_unit_types()) {
        log_error("\n\nError opening unit definition file DATA\\JEDNOTKY.DEF\n");
        return 1;
    }
    save_create_directories();
    save_recover_slots(); // finishes or undoes a slot store that a stop interrupted
    // The CD drive's letter, as the installer noted it.
    int cd = dos_open("TARNVALE.CD", DOS_OPEN_READ);
    // A missing note is no error: the archive's drive letter is just not set.
    if (cd >= 0) {
        char letter = 0;
        if (dos_read(cd, &letter, 1) == 1) archive_set_cd_letter(letter);
        dos_close(cd);
    }
    load_select_pictures();
    rng_seed_from_clock();
    config_init();
    startup_run_loaders();
    // Leaves before sound, mouse and keyboard are started, and without writing the settings.
    if (wants_mission_reports(args)) return dump_mission_reports() == 0 ? 0 : 1;
    sys_install_critical_handler();
    sound_init();
    tick_lock_and_alloc();
    if (!pointer_init()) {
        sys_shutdown();
        host_text_write("\n\nError initializing mouse driver !!!!\n");
        return 2;
    }
    if (!key_install()) {
        sys_shutdown();
        host_text_write("\n\nError initializing keyboard !!!!\n");
        return 7;
    }
    host_text_write("Tarnvale: the platform layer is up; the game's screens are not built yet.\n");
    tick_wait(86);
    sys_shutdown();
    return config_write() == 0 ? 0 : 255;
}

/*
 * Drives one installation from start to exit code. The source tree is scanned and the assets are
 * loaded before any device starts, so a scan failure can simply print its text. The event loop
 * then alternates between the path editor and the handlers for drives, clicks, quitting and
 * copying, until flow.leave is set or the window closes. Only after a complete copy, and with the
 * screen back in text mode, are the records written and the sound set-up started. The flow object
 * holds the state of the run, while the target path and the lists of made files and directories
 * are globals shared with the copying code.
 */
#include "installer/core/install_flow.h"

#include "host/dos.h"
#include "host/host.h"
#include "host/process.h"
#include "installer/core/install_assets.h"
#include "installer/core/install_box.h"
#include "installer/core/install_copy.h"
#include "installer/core/install_edit.h"
#include "installer/core/install_pcx.h"
#include "installer/core/install_platform.h"
#include "installer/core/install_scan.h"
#include "installer/core/install_screen.h"
#include "installer/core/install_slides.h"
#include "installer/core/install_tables.h"
#include "installer/core/install_timer.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/sys.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

char install_target_path[INSTALL_PATH_SIZE];
// Set once the copy is complete; install_main writes no records without it.
bool install_done;

namespace {

const char DEFAULT_TARGET[] = "C:\\GAMES\\TARNV";
// 'A' is 65, so a letter minus 64 gives drive numbers from 1: 'C' becomes 3.
enum { PALETTE_FADE_STEP = 2, DRIVE_LETTER_BASE = 64 };

struct Flow {
    int32_t cursor = 0;
    bool leave = false;
    uint8_t field_background[FIELD_W * FIELD_H];
    // Sized for the drive box, but lent to the path editor as well, which needs FIELD_W x FIELD_H
    // bytes of it.
    uint8_t work[DRIVE_BOX_W * DRIVE_BOX_H];
    // The drive the installer was started from; write_marker stores it in TARNVALE.CD.
    char source_letter = 0;
    // What the start-up installed, undone in reverse when it fails.
    bool keyboard = false, video = false, mouse = false, critical = false;
};
Flow flow;

bool english() {
    return strcasecmp(install_language, "ENG") == 0;
}
bool czech() {
    return strcasecmp(install_language, "CZ") == 0;
}

// Start-up failures: undo what was installed, then print the text of the build's language.
int32_t fail_start(int32_t code, const char* english_text, const char* czech_text) {
    // The flags limit the undoing to what was really started: when the mouse fails, the keyboard
    // and the video mode are undone and the rest is skipped. Text mode has to be back before the
    // message is written.
    if (flow.mouse) pointer_shutdown();
    if (flow.video) screen_set_text_mode();
    if (flow.critical) sys_remove_critical_handler();
    if (flow.keyboard) key_remove();
    flow = Flow{};
    if (english())
        host_text_write(english_text);
    else if (czech())
        host_text_write(czech_text);
    return code;
}

// These globals outlive a call of install_main; stale lists would make a later run record or
// remove files it never made.
void reset_lists_and_target() {
    made_file_count = 0;
    made_dir_count = 0;
    std::strcpy(install_target_path, DEFAULT_TARGET);
    install_done = false;
}

// The installer's own directory from its path; the drive letter is taken upper case.
void enter_source_directory(const char* program) {
    install_source_path[0] = 0;
    install_path_copy(install_source_path, program ? program : "");
    // "D:\INSTALL.EXE" is cut to "D:\". A path without any '\' keeps its first character alone,
    // taken as the drive letter.
    char* cut = std::strrchr(install_source_path, '\\');
    if (cut)
        cut[1] = 0;
    else if (install_source_path[0])
        install_source_path[1] = 0;
    char& letter = install_source_path[0];
    // DOS numbers drives from the upper-case letter: a lower-case one would name no drive.
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 32);
    flow.source_letter = letter;
    dos_select_drive(letter - DRIVE_LETTER_BASE);
    // Later reads use relative names, such as "INSTALL.PCX" in read_background, and so depend on
    // this directory.
    dos_chdir(install_source_path);
}

// Returns 0 or the exit code from fail_start. A flag is set right after its device has started, so
// that a later failure knows what to undo.
int32_t start_devices() {
    if (!key_install())
        return fail_start(INSTALL_EXIT_KEYBOARD, "\n\nError initializing keyboard !!!!\n",
                          "\n\nChyba inicializace klavesnice !!!!\n");
    flow.keyboard = true;
    if (!screen_set_mode(SCREEN_MODE_640))
        return fail_start(INSTALL_EXIT_VIDEO, "\nError initializing video mode !!!!\n",
                          "\nChyba inicializace video modu !!!!\n");
    flow.video = true;
    if (!pointer_init())
        return fail_start(INSTALL_EXIT_MOUSE_OR_PICTURE, "\n\nError initializing mouse driver !!!!\n",
                          "\n\nChyba inicializace mysi !!!!\n");
    flow.mouse = true;
    pointer_set_limits(SCREEN_W, SCREEN_H);
    sys_install_critical_handler();
    flow.critical = true;
    return 0;
}

void probe_drives() {
    install_drive_count = install_list_drives(drive_entries);
    install_selected_drive = 0;
    // Only the letter is replaced: with D: as the first drive listed, the default becomes
    // "D:\GAMES\TARNV". With no drive listed the default stays.
    if (install_drive_count > 0) install_target_path[0] = char(drive_entries[0].letter);
}

// A picture that decodes well but is smaller than the screen is refused too, as it would not fill
// install_background. The palette read here is the one the path editor later fades in.
bool read_background() {
    const char* name = english() ? "INSTALL.PCX" : "INSTALUJ.PCX";
    int32_t w = 0, h = 0;
    return install_read_pcx(name, install_background, SCREEN_W, SCREEN_H, &w, &h, install_palette) ==
               PCX_READ &&
           w == SCREEN_W && h == SCREEN_H;
}

void build_screen() {
    install_hook_timer();
    // The old picture is faded out before the new one is copied to the screen; the fade in waits
    // for the editor's first call, when the path is drawn too.
    palette_fade_out(PALETTE_FADE_STEP);
    install_draw_captions(install_background);
    install_draw_buttons(install_background);
    screen_put_rect(0, 0, SCREEN_W, SCREEN_H, install_background, SCREEN_W);
    pointer_show();
    install_show_slide(DEFAULT_SLIDE, false);
    // Taken after the captions and buttons were drawn into the background, but before any path
    // text, so the editor can restore the bare field from it.
    picture_copy_rect_out(flow.field_background, install_background + int32_t(FIELD_Y) * SCREEN_W + FIELD_X,
                          FIELD_W, FIELD_H, SCREEN_W);
    install_first_visible = 0;
    install_fade_pending = true;
    install_highlight_pending = false;
}

// Keeps the selected row and the letter in the path in step; the directories the user typed stay.
// The index is not checked here, so callers must pass one below install_drive_count.
void select_drive(int32_t drive) {
    install_selected_drive = drive;
    install_target_path[0] = char(drive_entries[drive].letter);
}

void drive_up() {
    if (install_selected_drive <= 0) return;
    select_drive(install_selected_drive - 1);
    if (install_selected_drive < install_first_visible) --install_first_visible;
    install_draw_arrows_buttons(install_background);
}

void drive_down() {
    if (install_selected_drive >= install_drive_count - 1) return;
    select_drive(install_selected_drive + 1);
    // The list scrolls by one row when the selection passes its lower edge: with the first visible
    // row at 0, moving to index DRIVE_ROWS makes the list start at 1.
    if (install_selected_drive > install_first_visible + DRIVE_ROWS - 1) ++install_first_visible;
    install_draw_arrows_buttons(install_background);
}

// A click turns into what it hit: a drive row, an arrow, or the quit and install events.
int32_t take_click() {
    int32_t x = left_click.x, y = left_click.y;
    // The position is read above and the latch cleared here; left set, it would make the next
    // install_edit_path return EDIT_CLICK again at once.
    left_click.latched = 0;
    if (x >= 29 && x <= 246 && y >= 324 && y <= 418) {
        int32_t row = (y - DRIVE_BOX_Y) / DRIVE_ROW_STEP;
        // A click below the last listed drive hits an empty row and changes nothing.
        if (install_first_visible + row < install_drive_count) {
            select_drive(install_first_visible + row);
            install_draw_arrows_buttons(install_background);
        }
    } else if (x >= 248 && x <= 267 && y >= 324 && y <= 343) {
        install_draw_arrow_pressed(true);
        // The arrows scroll the view and leave the selected drive as it is.
        if (install_first_visible > 0) --install_first_visible;
        install_start_highlight();
    } else if (x >= 248 && x <= 267 && y >= 409 && y <= 428) {
        install_draw_arrow_pressed(false);
        if (install_first_visible + DRIVE_ROWS < install_drive_count) ++install_first_visible;
        install_start_highlight();
    } else if (install_hit_quit_button(x, y)) {
        install_draw_quit_pressed(install_background);
        install_start_highlight();
        return EDIT_ESC;
    } else if (install_hit_install_button(x, y)) {
        // The pressed look is left to try_install, which draws it only when the drive has room.
        install_start_highlight();
        return EDIT_ENTER;
    }
    return 0;
}

void try_install() {
    // No message here: run_event_loop already draws the path in COLOUR_TOO_SMALL for such a drive.
    if (install_drive_too_small(install_selected_drive)) return;
    install_draw_install_pressed(install_background);
    install_start_highlight();
    // Must come before the copy and the records: write_outputs and run_sound_setup rely on exactly
    // one '\' at the end.
    install_normalise_target_path(install_target_path);
    if (!install_make_target_path(install_target_path)) {
        install_show_message("MSG0000", INSTALL_BOX_NOTICE);
        // Making the path may fail halfway, so the directories made up to then are removed.
        // flow.leave stays false and the user can choose another target.
        install_remove_made_dirs();
        return;
    }
    int32_t r = install_copy_files(install_background, install_target_path);
    if (r == COPY_DONE) {
        install_done = true;
        flow.leave = true;
        return;
    }
    if (r == COPY_READ_FAILED) install_show_message("MSG0001", INSTALL_BOX_NOTICE);
    if (r == COPY_WRITE_FAILED) install_show_message("MSG0002", INSTALL_BOX_NOTICE);
    // Reached by every result except COPY_DONE, with or without a message; the loop then goes on.
    install_roll_back(install_background);
}

void run_event_loop() {
    while (!flow.leave) {
        // Drawn again on each pass, since the event just handled may have moved the selection or
        // scrolled the list.
        install_draw_drive_list(install_first_visible, drive_entries, install_background, flow.work);
        uint8_t colour = install_drive_too_small(install_selected_drive) ? COLOUR_TOO_SMALL : COLOUR_ROOM;
        text_shadow = TEXT_SHADOW_THIN;
        int32_t event = install_edit_path(install_target_path, FIELD_X, FIELD_Y, flow.field_background,
                                          FIELD_W, FIELD_H, INSTALL_TARGET_MAX_CHARS, FIELD_TEXT_MAX_W,
                                          flow.work, colour, &flow.cursor, install_background);
        text_shadow = TEXT_SHADOW_DROP;
        // A window that closes leaves without installing.
        if (host_quit_requested()) break;
        if (event == EDIT_UP) drive_up();
        if (event == EDIT_DOWN) drive_down();
        // Has to stand before the Esc and Enter tests: a click on a button is turned into one of
        // those events and handled by them in the same pass.
        if (event == EDIT_CLICK) event = take_click();
        if (event == EDIT_ESC && install_show_message("MSG0004", INSTALL_BOX_QUESTION) == 1)
            flow.leave = true;
        if (event == EDIT_ENTER) try_install();
    }
}

void shut_down_screen() {
    palette_fade_out(PALETTE_FADE_STEP);
    install_unhook_timer();
    pointer_hide();
    pointer_shutdown();
    screen_set_text_mode();
    sys_remove_critical_handler();
    key_remove();
    // Only the flags are cleared, not the whole of flow, because write_marker still needs
    // source_letter.
    flow.mouse = flow.video = flow.critical = flow.keyboard = false;
}

bool write_all(int h, const char* text) {
    uint32_t n = uint32_t(std::strlen(text));
    // A short count, as DOS gives on a full disk, is a failure too.
    return dos_write(h, text, n) == int(n);
}

// A text file of DOS lines; false when it cannot be created or written whole.
template <class Lines> bool write_lines(const char* name, Lines lines) {
    int h = dos_open(name, DOS_OPEN_WRITE);
    if (h < 0) return false;
    // The callback gets a function that writes one line with its line end, and should stop at the
    // first false.
    bool ok = lines([&](const char* line) { return write_all(h, line) && write_all(h, "\r\n"); });
    // The close comes first in the test, so the handle is closed even after a failed write.
    return dos_close(h) == 0 && ok;
}

bool write_marker() {
    int h = dos_open("TARNVALE.CD", DOS_OPEN_WRITE);
    if (h < 0) return false;
    bool ok = dos_write(h, &flow.source_letter, 1) == 1;
    return dos_close(h) == 0 && ok;
}

bool write_file_list() {
    return write_lines("DATA\\FILES.LST", [](auto put) {
        for (int32_t i = 0; i < made_file_count; ++i)
            if (!put(made_files[i])) return false;
        return true;
    });
}

void write_dir_list() {
    write_lines("DATA\\DIRS.LST", [](auto put) {
        // Written last to first: a directory is made after its parent, so the list names children
        // before parents, the order in which they can be removed.
        for (int32_t i = made_dir_count - 1; i >= 0; --i)
            if (!put(made_dirs[i])) return false;
        return true;
    });
}

bool write_answer(const char* answer_file, const char* target_dir) {
    return write_lines(answer_file, [&](auto put) { return put(target_dir); });
}

// The launcher counts a directory with the marker and the file list as installed:
// when they cannot be written, nothing of this run may stay behind.
void undo_installation(const char* answer_file) {
    host_text_write("\n\nError writing the installation records !!!!\n");
    dos_unlink("TARNVALE.CD");
    dos_unlink("DATA\\FILES.LST");
    dos_unlink("DATA\\DIRS.LST");
    if (answer_file) dos_unlink(answer_file);
    // The relative names above need the target as current directory, so they are deleted first.
    // DOS will not remove the current directory, hence the move to the root, and a directory must
    // be empty, hence files before directories.
    dos_chdir("\\");
    install_remove_made_files();
    install_remove_made_dirs();
}

bool write_outputs(int32_t argc, char** argv, const char* target_dir) {
    // In DOS a change of directory does not change the current drive, so the drive is selected
    // separately.
    dos_select_drive(install_target_path[0] - DRIVE_LETTER_BASE);
    dos_chdir(target_dir);
    bool ok = write_marker();
    ok = ok && write_file_list();
    if (ok) write_dir_list();
    const char* answer = argc == 2 ? argv[1] : nullptr;
    // Stays null until the answer file is attempted, so an earlier failure does not delete a file
    // of that name.
    const char* answer_tried = nullptr;
    if (ok && answer) {
        // One line: the target without its trailing '\'.
        char line[INSTALL_PATH_SIZE];
        std::strcpy(line, install_target_path);
        // "C:\GAMES\TARNV\" becomes "C:\GAMES\TARNV", and a root "C:\" becomes "C:".
        line[std::strlen(line) - 1] = 0;
        answer_tried = answer;
        ok = write_answer(answer, line);
    }
    if (!ok) undo_installation(answer_tried);
    return ok;
}

void run_sound_setup(const char* target_dir) {
    char drivers[INSTALL_PATH_SIZE + 8];
    std::snprintf(drivers, sizeof drivers, "%sDRIVERS", install_target_path);
    // DOS finds the program in the current directory; without DRIVERS there is none to start.
    if (dos_chdir(drivers) == 0) dos_spawn_wait("SETSOUND.EXE", {});
    dos_chdir(target_dir);
}

void print_final_text(int32_t argc) {
    static char text[INSTALL_MESSAGE_SIZE];
    char entry[16];
    std::snprintf(entry, sizeof entry, "MSG0006.%s", install_language);
    text[0] = 0;
    if (install_load_text_resource(entry, text) < 0) return;
    // With an answer file named on the command line the closing text is not printed.
    if (argc != 2) host_text_write(text);
}

} // namespace

void install_normalise_target_path(char* path) {
    // "C:\GAMES\\" and "C:\GAMES" both end as "C:\GAMES\". The buffer needs room for one more
    // character when the path has no '\' at its end.
    size_t n = std::strlen(path);
    while (n > 0 && path[n - 1] == '\\') path[--n] = 0;
    install_path_append(path, "\\");
}

int32_t install_main(int32_t argc, char** argv) {
    flow = Flow{};
    reset_lists_and_target();
    install_use_own_archive_reader();
    install_use_plain_palette();
    enter_source_directory(argc > 0 ? argv[0] : "");
    int64_t total = install_scan_source_tree();
    if (total < 0) {
        host_text_write("\n\nError reading demo files !!!!\n");
        return INSTALL_EXIT_SOURCE;
    }
    install_total_bytes = uint32_t(total);
    install_load_slide_show();
    install_load_assets();
    install_load_texts();
    install_build_cursor();
    if (int32_t code = start_devices(); code != 0) return code;
    probe_drives();
    // A negative size would turn into a huge unsigned one, so it is passed as 0.
    font_init(install_font_file, install_font_size > 0 ? uint32_t(install_font_size) : 0);
    if (!read_background())
        return fail_start(INSTALL_EXIT_MOUSE_OR_PICTURE, "\nCannot find file \"INSTALL.PCX\" !!!!\n",
                          "\nNenasel jsem soubor \"INSTALUJ.PCX\" !!!!\n");
    text_shadow = TEXT_SHADOW_DROP;
    build_screen();
    flow.cursor = int32_t(std::strlen(install_target_path));
    run_event_loop();
    shut_down_screen();
    if (!install_done) return INSTALL_EXIT_OK;
    // The target directory: the path without its trailing '\', except the root "X:\".
    char target_dir[INSTALL_PATH_SIZE];
    std::strcpy(target_dir, install_target_path);
    size_t n = std::strlen(target_dir);
    // "C:\" has length 3 and is kept whole, because "C:" alone means the current directory of that
    // drive, not its root.
    if (n > 3) target_dir[n - 1] = 0;
    if (!write_outputs(argc, argv, target_dir)) return INSTALL_EXIT_RECORDS;
    run_sound_setup(target_dir);
    print_final_text(argc);
    return INSTALL_EXIT_OK;
}

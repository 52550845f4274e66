// The launcher's window: a modal dialog without caption or frame, cut to the
// outline of its background picture, with five bitmap buttons in a row, moved
// by dragging its background with the left mouse button.
#pragma once
#include "launcher/core/bitmaps.h"

#include <cstdint>
#include <string>
#include <vector>

enum {
    LAUNCHER_IDOK = 1,     // RUN
    LAUNCHER_IDCANCEL = 2, // EXIT, Esc, closing the window
    LAUNCHER_ID_INSTALL = 1001,
    LAUNCHER_ID_UNINSTALL = 1002,
    LAUNCHER_ID_SETUP = 1005,
};
enum {
    LAUNCHER_WINDOW_W = 540,
    LAUNCHER_WINDOW_H = 311,
    LAUNCHER_BACKGROUND_W = 524,
    LAUNCHER_BACKGROUND_H = 295,
    LAUNCHER_BUTTON_W = 75,
    LAUNCHER_BUTTON_H = 32,
    LAUNCHER_BUTTON_Y = 191,
    LAUNCHER_BUTTON_COUNT = 5,
    LAUNCHER_ICON_SIZE = 32, // the system's icon size
    // The dialog frame's width and height: 0 for a window without a frame.
    LAUNCHER_FRAME_CX = 0,
    LAUNCHER_FRAME_CY = 0,
};
// Button faces: U up, D pressed, F focused, X disabled.
enum LauncherFace { LAUNCHER_FACE_UP, LAUNCHER_FACE_DOWN, LAUNCHER_FACE_FOCUS, LAUNCHER_FACE_DISABLED };
// Mouse key flags passed with the mouse handlers.
enum { LAUNCHER_MK_LBUTTON = 1 };

struct LauncherButton {
    const char* caption = ""; // the stem of its faces' names
    int id = 0;
    int x = 0, y = 0;
    bool enabled = true;
    LauncherBitmap faces[4];
};

struct LauncherDialog {
    LauncherIcon icon;
    LauncherButton buttons[LAUNCHER_BUTTON_COUNT]; // INSTALL, SETUP, EXIT, RUN, UNINSTALL
    int32_t grab_x = 0, grab_y = 0;                // client point where the left button went down
    int32_t dragging = 0;                          // 1 while the window follows the mouse
    std::vector<uint8_t> outline;                  // the window region, LAUNCHER_WINDOW_W x H
    LauncherBitmap background;
    // The modal run.
    int focus = -1;   // the button with the keyboard focus
    int pressed = -1; // the button holding the mouse
    bool pressed_inside = false;
    bool minimised = false;
    bool capture = false;
    int result = 0;              // IDOK or IDCANCEL once the dialog ends
    std::vector<uint32_t> frame; // the client area as painted, 0xRRGGBB
};

// The button with the control id, or null.
LauncherButton* launcher_dlg_button(LauncherDialog& dlg, int id);
// The enable states: installed, INSTALL off and the other four on; not
// installed, INSTALL and EXIT only.
void launcher_dlg_show_install_state(LauncherDialog& dlg, bool installed);
// The face a button shows now.
LauncherFace launcher_dlg_face(const LauncherDialog& dlg, int index);

// Runs the dialog modally: opens the window, initialises it, delivers events
// until RUN, EXIT or closing ends it, closes the window. Returns IDOK or IDCANCEL
// (IDCANCEL also when the window cannot be opened).
int launcher_dlg_do_modal(LauncherDialog& dlg, std::string* error = nullptr);

// The handlers.
bool launcher_dlg_on_init_dialog(LauncherDialog& dlg);
bool launcher_dlg_on_erase_bkgnd(LauncherDialog& dlg);
void launcher_dlg_on_paint(LauncherDialog& dlg);
const LauncherIcon& launcher_dlg_on_query_drag_icon(const LauncherDialog& dlg);
void launcher_dlg_on_lbutton_down(LauncherDialog& dlg, unsigned flags, int x, int y);
void launcher_dlg_on_lbutton_up(LauncherDialog& dlg, unsigned flags, int x, int y);
void launcher_dlg_on_mouse_move(LauncherDialog& dlg, unsigned flags, int x, int y);
// A command of a button (or a key).
void launcher_dlg_on_command(LauncherDialog& dlg, int id);
// Hides the window while a program runs, and shows it again (painted afresh).
void launcher_dlg_hide(LauncherDialog& dlg);
void launcher_dlg_show(LauncherDialog& dlg);

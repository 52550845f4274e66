/*
 * Runs the launcher's modal window: it loads the pictures, then turns host events into focus
 * moves, button presses, window drags and commands until a result is set. Keys and clicks end in
 * launcher_dlg_on_command, which stores the result or calls a command that may hide and show the
 * window itself. The state lives in the LauncherDialog, and the whole frame is drawn anew from it
 * after an event. The set-up step has to succeed before the loop starts, since hit tests and
 * painting need the outline and faces it loads.
 */
#include "launcher/core/dialog.h"

#include "host/input_keys.h"
#include "host/win_window.h"
#include "launcher/core/commands.h"
#include "launcher/core/config.h"
#include "launcher/core/install_state.h"
#include "launcher/core/resources.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// One row of the fixed layout. The caption is also the start of the button's picture file names.
struct ButtonPlace {
    const char* caption;
    int id;
    int x;
};
// In member order; the y of every button is LAUNCHER_BUTTON_Y.
const ButtonPlace BUTTONS[LAUNCHER_BUTTON_COUNT] = {
    {"INSTALL", LAUNCHER_ID_INSTALL, 30},      {"SETUP", LAUNCHER_ID_SETUP, 126},
    {"EXIT", LAUNCHER_IDCANCEL, 414},          {"RUN", LAUNCHER_IDOK, 221},
    {"UNINSTALL", LAUNCHER_ID_UNINSTALL, 317},
};
// The order of the controls in the dialog: the tab order, and the order AutoLoad
// loads them in.
const int TAB_ORDER[LAUNCHER_BUTTON_COUNT] = {0, 1, 3, 4, 2};
// Both orders hold indexes into BUTTONS: TAB runs INSTALL, SETUP, RUN, UNINSTALL, EXIT, while
// loading takes EXIT before UNINSTALL.
const int LOAD_ORDER[LAUNCHER_BUTTON_COUNT] = {0, 1, 3, 2, 4};
// The position of a letter is the index of the face it loads. Painting picks a face by its
// LauncherFace value, so this order has to match that enum.
const char FACE_SUFFIX[4] = {'U', 'D', 'F', 'X'};

// The right and bottom edges are outside: a button at x = 30 ends at 30 + LAUNCHER_BUTTON_W - 1.
bool in_button(const LauncherButton& b, int x, int y) {
    return x >= b.x && x < b.x + LAUNCHER_BUTTON_W && y >= b.y && y < b.y + LAUNCHER_BUTTON_H;
}

// The enabled button under a client point, or -1: a press on it goes to the
// button; a disabled button lets the press through to the dialog.
int button_at(const LauncherDialog& dlg, int x, int y) {
    for (int i = 0; i < LAUNCHER_BUTTON_COUNT; ++i)
        if (dlg.buttons[i].enabled && in_button(dlg.buttons[i], x, y)) return i;
    return -1;
}

bool in_region(const LauncherDialog& dlg, int x, int y) {
    // Without an outline, no point is inside. The bounds test also has to come before the index
    // below, because a captured mouse can report points outside the window.
    if (x < 0 || y < 0 || x >= LAUNCHER_WINDOW_W || y >= LAUNCHER_WINDOW_H || dlg.outline.empty())
        return false;
    return dlg.outline[size_t(y) * LAUNCHER_WINDOW_W + size_t(x)] != 0;
}

// The host's hit test, with the dialog as its context: a point of the window's shape that no
// enabled button covers. A disabled button therefore counts as a place to drag by.
bool draggable(int x, int y, void* context) {
    const LauncherDialog& dlg = *static_cast<const LauncherDialog*>(context);
    return in_region(dlg, x, y) && button_at(dlg, x, y) < 0;
}

// Pixels outside the frame are skipped one by one, so a picture may hang over any edge. The frame
// holds red in the high byte of 24 bits: 255, 128, 0 becomes 0xFF8000.
void blit(LauncherDialog& dlg, const LauncherBitmap& b, int left, int top) {
    for (int y = 0; y < b.h; ++y) {
        int fy = top + y;
        if (fy < 0 || fy >= LAUNCHER_WINDOW_H) continue;
        for (int x = 0; x < b.w; ++x) {
            int fx = left + x;
            if (fx < 0 || fx >= LAUNCHER_WINDOW_W) continue;
            const uint8_t* c = &b.palette[size_t(b.pixels[size_t(y) * size_t(b.w) + size_t(x)]) * 3];
            dlg.frame[size_t(fy) * LAUNCHER_WINDOW_W + size_t(fx)] =
                uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
        }
    }
}

// There is no blending: a pixel with alpha below 128 is left out and the others cover the
// background fully.
void draw_icon(LauncherDialog& dlg, int left, int top) {
    const LauncherIcon& icon = dlg.icon;
    for (int y = 0; y < icon.h; ++y)
        for (int x = 0; x < icon.w; ++x) {
            int fx = left + x, fy = top + y;
            const uint8_t* p = &icon.rgba[(size_t(y) * size_t(icon.w) + size_t(x)) * 4];
            if (p[3] < 128 || fx < 0 || fy < 0 || fx >= LAUNCHER_WINDOW_W || fy >= LAUNCHER_WINDOW_H)
                continue;
            dlg.frame[size_t(fy) * LAUNCHER_WINDOW_W + size_t(fx)] =
                uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
}

// Erasing refills the whole frame, so it has to come before painting, and the host gets the frame
// only when both are done.
void repaint(LauncherDialog& dlg) {
    launcher_dlg_on_erase_bkgnd(dlg);
    launcher_dlg_on_paint(dlg);
    host_dialog_present(dlg.frame.data());
}

// The flag and the host's capture change together, because takes_mouse goes by the flag.
void set_capture(LauncherDialog& dlg, bool on) {
    dlg.capture = on;
    host_dialog_capture(on);
}

// Focus to the next enabled control in tab order, from the one after `from`.
void move_focus(LauncherDialog& dlg, int from_tab, int step) {
    // The search ends on the control it started from, so the focus stays there when no other is
    // enabled. It becomes -1 when none is.
    for (int k = 1; k <= LAUNCHER_BUTTON_COUNT; ++k) {
        // Adding the count keeps a backward step from going negative: from 0 with step -1, (-1 +
        // 5) % 5 gives 4.
        int t =
            ((from_tab + step * k) % LAUNCHER_BUTTON_COUNT + LAUNCHER_BUTTON_COUNT) % LAUNCHER_BUTTON_COUNT;
        if (dlg.buttons[TAB_ORDER[t]].enabled) {
            dlg.focus = TAB_ORDER[t];
            return;
        }
    }
    dlg.focus = -1;
}

// dlg.focus holds a member index, while move_focus counts in tab positions; this converts the one
// into the other.
int tab_index(int member) {
    for (int t = 0; t < LAUNCHER_BUTTON_COUNT; ++t)
        if (TAB_ORDER[t] == member) return t;
    return -1;
}

bool key_is(int key, const char* name) {
    const HostKey* k = host_key_at(key);
    return k && ::strcasecmp(k->name, name) == 0;
}

void on_key(LauncherDialog& dlg, const HostDialogEvent& e) {
    if (key_is(e.key, "ESC")) {
        launcher_dlg_on_command(dlg, LAUNCHER_IDCANCEL);
    } else if (key_is(e.key, "TAB")) {
        // With no focus, the start is chosen so that one step lands on an end: TAB goes from 4 to
        // 0, SHIFT+TAB from 0 to 4.
        int from = dlg.focus >= 0 ? tab_index(dlg.focus) : (e.shift ? 0 : LAUNCHER_BUTTON_COUNT - 1);
        move_focus(dlg, from, e.shift ? -1 : 1);
    } else if (key_is(e.key, "SPACE") || key_is(e.key, "ENTER") || key_is(e.key, "KPENTER")) {
        if (dlg.focus >= 0 && dlg.buttons[dlg.focus].enabled)
            launcher_dlg_on_command(dlg, dlg.buttons[dlg.focus].id);
    }
}

void on_button_down(LauncherDialog& dlg, int x, int y) {
    int b = button_at(dlg, x, y);
    // Bare background and disabled buttons both end up here and start a window drag.
    if (b < 0) {
        launcher_dlg_on_lbutton_down(dlg, LAUNCHER_MK_LBUTTON, x, y);
        return;
    }
    // A press only arms the button; the command waits for the release. The capture lets the dialog
    // follow the mouse when it leaves the button.
    dlg.pressed = b;
    dlg.pressed_inside = true;
    dlg.focus = b;
    set_capture(dlg, true);
}

void on_motion(LauncherDialog& dlg, int x, int y) {
    if (dlg.pressed >= 0) {
        // Sliding off the button lifts it and sliding back pushes it down again; the press itself
        // lasts until the release.
        dlg.pressed_inside = in_button(dlg.buttons[dlg.pressed], x, y);
        return;
    }
    launcher_dlg_on_mouse_move(dlg, dlg.dragging ? LAUNCHER_MK_LBUTTON : 0, x, y);
}

void on_button_up(LauncherDialog& dlg, int x, int y) {
    if (dlg.pressed < 0) {
        launcher_dlg_on_lbutton_up(dlg, 0, x, y);
        return;
    }
    int b = dlg.pressed;
    // Releasing outside the button cancels the click.
    bool click = in_button(dlg.buttons[b], x, y) && dlg.buttons[b].enabled;
    // The press and the capture are cleared before the command runs, because INSTALL and SETUP
    // repaint the dialog from inside it and would draw the button still pressed.
    dlg.pressed = -1;
    dlg.pressed_inside = false;
    set_capture(dlg, false);
    if (click) launcher_dlg_on_command(dlg, dlg.buttons[b].id);
}

// Whether the window takes a mouse event at this point: inside its region, or
// anywhere while it holds the mouse.
bool takes_mouse(const LauncherDialog& dlg, int x, int y) {
    return dlg.capture || in_region(dlg, x, y);
}

} // namespace

LauncherButton* launcher_dlg_button(LauncherDialog& dlg, int id) {
    for (LauncherButton& b : dlg.buttons)
        if (b.id == id) return &b;
    return nullptr;
}

void launcher_dlg_show_install_state(LauncherDialog& dlg, bool installed) {
    // The lookups are used without a null test, so this may run only once the buttons have their
    // ids. EXIT is not touched and keeps its state.
    launcher_dlg_button(dlg, LAUNCHER_ID_INSTALL)->enabled = !installed;
    launcher_dlg_button(dlg, LAUNCHER_IDOK)->enabled = installed;
    launcher_dlg_button(dlg, LAUNCHER_ID_SETUP)->enabled = installed;
    launcher_dlg_button(dlg, LAUNCHER_ID_UNINSTALL)->enabled = installed;
    // A control that is switched off gives up the keyboard focus.
    if (dlg.focus >= 0 && !dlg.buttons[dlg.focus].enabled) move_focus(dlg, tab_index(dlg.focus), 1);
}

LauncherFace launcher_dlg_face(const LauncherDialog& dlg, int index) {
    // The order of the tests decides: pressed goes before focus, and focus before disabled. A
    // button that is held while the mouse is off it shows the focus face, since the press gave it
    // the focus.
    if (dlg.pressed == index && dlg.pressed_inside) return LAUNCHER_FACE_DOWN;
    if (dlg.focus == index) return LAUNCHER_FACE_FOCUS;
    if (!dlg.buttons[index].enabled) return LAUNCHER_FACE_DISABLED;
    return LAUNCHER_FACE_UP;
}

// Needs an open host window, because it sets the icon, shape and title on the way. The first
// picture that is missing or has the wrong size ends it with false.
bool launcher_dlg_on_init_dialog(LauncherDialog& dlg) {
    // The icon, big and small.
    if (!launcher_load_icon("128.ICO", dlg.icon)) return false;
    host_dialog_set_icon(dlg.icon.rgba.data(), dlg.icon.w);
    if (!launcher_load_bitmap("130.BMP", dlg.background)) return false;
    // The window region: the outline moved by the frame's width, which a window
    // without a frame does not have.
    LauncherOutline outline;
    if (!launcher_load_outline("OUTLINE.TBL", outline)) return false;
    // One byte for each window pixel, non-zero inside; in_region reads the same mask that gives
    // the window its shape.
    dlg.outline = launcher_outline_region(outline, LAUNCHER_FRAME_CX, LAUNCHER_FRAME_CY, LAUNCHER_WINDOW_W,
                                          LAUNCHER_WINDOW_H);
    host_dialog_set_shape(dlg.outline.data());
    dlg.dragging = 0;
    for (int k = 0; k < LAUNCHER_BUTTON_COUNT; ++k) {
        int i = LOAD_ORDER[k];
        LauncherButton& b = dlg.buttons[i];
        b.caption = BUTTONS[i].caption;
        b.id = BUTTONS[i].id;
        for (int f = 0; f < 4; ++f) {
            // The file name is caption, face letter and extension, as in INSTALLU.BMP. The size
            // must match because in_button tests a fixed rectangle while blit draws the picture's
            // own size.
            if (!launcher_load_bitmap(std::string(b.caption) + FACE_SUFFIX[f] + ".BMP", b.faces[f]) ||
                b.faces[f].w != LAUNCHER_BUTTON_W || b.faces[f].h != LAUNCHER_BUTTON_H)
                return false;
        }
        b.x = BUTTONS[i].x;
        b.y = LAUNCHER_BUTTON_Y;
    }
    host_dialog_set_title("Tarnvale");
    // Comes after the loop, since it finds the buttons by the ids set there.
    launcher_dlg_show_install_state(dlg, launcher_installed());
    return true;
}

bool launcher_dlg_on_erase_bkgnd(LauncherDialog& dlg) {
    // Starts from black, so places the background does not cover keep nothing from the previous
    // frame.
    dlg.frame.assign(size_t(LAUNCHER_WINDOW_W) * LAUNCHER_WINDOW_H, 0);
    blit(dlg, dlg.background, 0, 0);
    return true;
}

void launcher_dlg_on_paint(LauncherDialog& dlg) {
    if (dlg.minimised) {
        // The icon centred in the client area, over the erased background.
        int left = (LAUNCHER_WINDOW_W - LAUNCHER_ICON_SIZE + 1) / 2;
        int top = (LAUNCHER_WINDOW_H - LAUNCHER_ICON_SIZE + 1) / 2;
        draw_icon(dlg, left, top);
        return;
    }
    // The default painting: the buttons draw their faces.
    for (int i = 0; i < LAUNCHER_BUTTON_COUNT; ++i)
        blit(dlg, dlg.buttons[i].faces[launcher_dlg_face(dlg, i)], dlg.buttons[i].x, dlg.buttons[i].y);
}

const LauncherIcon& launcher_dlg_on_query_drag_icon(const LauncherDialog& dlg) {
    return dlg.icon;
}

void launcher_dlg_on_lbutton_down(LauncherDialog& dlg, unsigned, int x, int y) {
    // The grabbed point is kept in client coordinates, which launcher_dlg_on_mouse_move relies on.
    dlg.grab_x = x;
    dlg.grab_y = y;
    dlg.dragging = 1;
    set_capture(dlg, true);
}

void launcher_dlg_on_mouse_move(LauncherDialog& dlg, unsigned, int x, int y) {
    if (!dlg.dragging) return;
    // The grabbed point stays under the mouse.
    int left = 0, top = 0;
    host_dialog_position(&left, &top);
    // x - grab_x is how far the mouse has left the grabbed point: grabbed at 40, now at 47, a
    // window at 100 moves to 107, and the mouse is over client x 40 again.
    host_dialog_move(left + x - dlg.grab_x, top + y - dlg.grab_y);
}

void launcher_dlg_on_lbutton_up(LauncherDialog& dlg, unsigned, int, int) {
    if (!dlg.dragging) return;
    set_capture(dlg, false);
    dlg.dragging = 0;
}

void launcher_dlg_on_command(LauncherDialog& dlg, int id) {
    switch (id) {
    case LAUNCHER_IDOK:
    // Only records the id, which ends the loop in launcher_dlg_do_modal. RUN's game is started
    // after that, by launcher_init_instance.
    case LAUNCHER_IDCANCEL: dlg.result = id; break;
    // The commands run inside the event loop, so no further event is taken until they return.
    case LAUNCHER_ID_INSTALL: launcher_on_install(dlg); break;
    case LAUNCHER_ID_SETUP: launcher_on_sound_setup(dlg); break;
    case LAUNCHER_ID_UNINSTALL: launcher_on_uninstall(dlg); break;
    default: break;
    }
}

void launcher_dlg_hide(LauncherDialog&) {
    host_dialog_show(false);
}

void launcher_dlg_show(LauncherDialog& dlg) {
    // Painted before it is shown, so the window does not appear with an old frame. INSTALL changes
    // the buttons after this call, and the loop's repaint then draws them.
    repaint(dlg);
    host_dialog_show(true);
}

int launcher_dlg_do_modal(LauncherDialog& dlg, std::string* error) {
    HostDialogConfig config;
    config.width = LAUNCHER_WINDOW_W;
    config.height = LAUNCHER_WINDOW_H;
    config.headless = launcher_config.headless;
    config.script = launcher_config.script;
    config.picture_dir = launcher_config.picture_dir;
    config.video_driver = launcher_config.video_driver;
    std::string why;
    if (!host_dialog_open(config, why)) {
        if (error) *error = why;
        return -1;
    }
    if (!launcher_dlg_on_init_dialog(dlg)) {
        // The window is open by now, so this failure has to close it before returning.
        host_dialog_close();
        if (error) *error = "the launcher's resources are damaged";
        return -1;
    }
    // The first enabled control in tab order takes the focus.
    move_focus(dlg, LAUNCHER_BUTTON_COUNT - 1, 1);
    // Set after the dialog is filled in, because draggable reads its outline and buttons.
    host_dialog_set_hit_test(draggable, &dlg);
    // 0 means still running, so an id that ends the dialog must not be 0.
    dlg.result = 0;
    launcher_dlg_show(dlg);
    while (!dlg.result) {
        HostDialogEvent e = host_dialog_wait();
        switch (e.kind) {
        case HOST_DIALOG_CLOSE: dlg.result = LAUNCHER_IDCANCEL; break;
        case HOST_DIALOG_KEY_DOWN: on_key(dlg, e); break;
        case HOST_DIALOG_BUTTON_DOWN:
            // Outside the shape a mouse event is dropped unless the mouse is captured; with the
            // capture, a release anywhere still ends a press or a drag.
            if (takes_mouse(dlg, e.x, e.y)) on_button_down(dlg, e.x, e.y);
            break;
        case HOST_DIALOG_BUTTON_UP:
            if (takes_mouse(dlg, e.x, e.y)) on_button_up(dlg, e.x, e.y);
            break;
        case HOST_DIALOG_MOTION:
            if (takes_mouse(dlg, e.x, e.y)) on_motion(dlg, e.x, e.y);
            break;
        case HOST_DIALOG_MINIMISED: dlg.minimised = true; break;
        case HOST_DIALOG_RESTORED: dlg.minimised = false; break;
        // Needs nothing of its own, since the repaint below draws the whole window.
        case HOST_DIALOG_EXPOSED: break;
        }
        if (!dlg.result) repaint(dlg);
    }
    // ESC can end the dialog in the middle of a press or a drag, so the capture is given up here
    // before the window closes.
    set_capture(dlg, false);
    host_dialog_close();
    return dlg.result;
}

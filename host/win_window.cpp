/*
 * Runs one dialog at a time out of the global g_dlg, either as a hidden-then-shown SDL window or,
 * headless, as a rectangle on a virtual desktop fed from a parsed script. host_dialog_open has to
 * succeed first; it replaces the whole state and sizes the shape and frame buffers that the later
 * calls index. Callers then loop on host_dialog_wait, which turns script entries or SDL events
 * into the same HostDialogEvent values, and answer with host_dialog_present. The presented picture
 * is kept, so it can be redrawn on showing and saved as a PNG in both modes.
 */
#include "host/win_window.h"

#include "host/host.h"
#include "host/input_keys.h"
#include "host/input_script.h"
#include "host/video.h"

#include <SDL.h>
#include <SDL_shape.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// The whole state of the dialog. After a successful open, shape and frame both hold width x height
// elements, row by row from the top, and keep that size until the next open; the pixel loops
// depend on it.
struct Dialog {
    bool open = false;
    HostDialogConfig config;
    std::vector<uint8_t> shape;  // 1 inside
    std::vector<uint32_t> frame; // the picture last presented
    bool visible = false;
    int x = 0, y = 0;    // headless: the position on the virtual desktop; window: where it was last shown
    bool placed = false; // the window has been shown at its place
    // Headless: the script, the pointer and the shift keys.
    std::vector<ScriptEvent> script;
    // Index of the first script entry not yet consumed; it only grows while the dialog is open.
    size_t next = 0;
    int pointer_x = 0, pointer_y = 0;
    bool shift_left = false, shift_right = false;
    // Window.
    bool sdl_video = false;
    // True only when SDL made the window as a shaped one; host_dialog_set_shape hands SDL a mask
    // in that case alone.
    bool shaped = false;
    SDL_Window* window = nullptr;
    bool (*draggable)(int, int, void*) = nullptr;
    void* drag_context = nullptr;
};
Dialog g_dlg;

// Compares without regard to case; an index that has no host key matches no name.
bool key_named(int key, const char* name) {
    const HostKey* k = host_key_at(key);
    return k && SDL_strcasecmp(k->name, name) == 0;
}

// The key is -1 here because 0 could be taken for a key index; the key branches overwrite it.
HostDialogEvent event_at(HostDialogEventKind kind, int x, int y) {
    HostDialogEvent e{};
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.key = -1;
    return e;
}

// A failed save is only reported on stderr, so the script goes on with its next entry.
void save_picture(const std::string& name) {
    std::string dir = g_dlg.config.picture_dir.empty() ? std::string(".") : g_dlg.config.picture_dir;
    if (!host_dialog_save_png((dir + "/" + name).c_str()))
        std::fprintf(stderr, "script: picture %s could not be saved\n", name.c_str());
}

// Consumes entries until one gives an event for the caller. Shift keys, pictures, releases of
// other keys and buttons other than 0 are dealt with in the loop and never returned.
HostDialogEvent wait_scripted() {
    while (g_dlg.next < g_dlg.script.size()) {
        const ScriptEvent& s = g_dlg.script[g_dlg.next++];
        // Turns the desktop pointer into a client point. A 400 x 300 window opens at (312, 234),
        // so a pointer at (320, 240) gives (8, 6). It is worked out anew for each entry because
        // the caller may have moved the window since the last wait, and it can be negative or
        // beyond the window's size.
        int cx = g_dlg.pointer_x - g_dlg.x, cy = g_dlg.pointer_y - g_dlg.y;
        switch (s.kind) {
        case SCRIPT_MOVE:
            g_dlg.pointer_x = s.x;
            g_dlg.pointer_y = s.y;
            return event_at(HOST_DIALOG_MOTION, s.x - g_dlg.x, s.y - g_dlg.y);
        case SCRIPT_BUTTON_DOWN:
            if (s.button == 0) return event_at(HOST_DIALOG_BUTTON_DOWN, cx, cy);
            break;
        case SCRIPT_BUTTON_UP:
            if (s.button == 0) return event_at(HOST_DIALOG_BUTTON_UP, cx, cy);
            break;
        case SCRIPT_KEY_DOWN:
        case SCRIPT_KEY_UP: {
            bool down = s.kind == SCRIPT_KEY_DOWN;
            // The shift keys only change state; the next ordinary key press carries it in its
            // shift field.
            if (key_named(s.key, "LSHIFT"))
                g_dlg.shift_left = down;
            else if (key_named(s.key, "RSHIFT"))
                g_dlg.shift_right = down;
            else if (down) {
                HostDialogEvent e = event_at(HOST_DIALOG_KEY_DOWN, cx, cy);
                e.key = s.key;
                e.shift = g_dlg.shift_left || g_dlg.shift_right;
                return e;
            }
            break;
        }
        // Saves what the caller last presented, so its answer to an earlier event shows only if it
        // was presented before this wait.
        case SCRIPT_PICTURE: save_picture(s.name); break;
        case SCRIPT_QUIT: return event_at(HOST_DIALOG_CLOSE, cx, cy);
        }
    }
    // The index stays at the end, so further waits return the close event again.
    return event_at(HOST_DIALOG_CLOSE, 0, 0);
}

// Blocks until SDL delivers an event that has a meaning here; the rest are swallowed and the wait
// goes on.
HostDialogEvent wait_window() {
    SDL_Event e;
    while (SDL_WaitEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: return event_at(HOST_DIALOG_CLOSE, 0, 0);
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: return event_at(HOST_DIALOG_CLOSE, 0, 0);
            case SDL_WINDOWEVENT_EXPOSED:
            // A newly shown window needs its picture as much as an uncovered one, so both ask for
            // a present.
            case SDL_WINDOWEVENT_SHOWN: return event_at(HOST_DIALOG_EXPOSED, 0, 0);
            case SDL_WINDOWEVENT_MINIMIZED: return event_at(HOST_DIALOG_MINIMISED, 0, 0);
            case SDL_WINDOWEVENT_RESTORED: return event_at(HOST_DIALOG_RESTORED, 0, 0);
            default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                return event_at(e.type == SDL_MOUSEBUTTONDOWN ? HOST_DIALOG_BUTTON_DOWN
                                                              : HOST_DIALOG_BUTTON_UP,
                                e.button.x, e.button.y);
            break;
        case SDL_MOUSEMOTION: return event_at(HOST_DIALOG_MOTION, e.motion.x, e.motion.y);
        case SDL_KEYDOWN: {
            int key = host_key_by_sdl_scancode(e.key.keysym.scancode);
            // This break leaves only the switch: a key without a host index is skipped and the
            // loop waits on.
            if (key < 0) break;
            HostDialogEvent d = event_at(HOST_DIALOG_KEY_DOWN, 0, 0);
            d.key = key;
            d.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            return d;
        }
        default: break;
        }
    }
    // SDL_WaitEvent gives 0 on an error; reporting a close lets the caller's loop end instead of
    // spinning.
    return event_at(HOST_DIALOG_CLOSE, 0, 0);
}

// SDL calls this with a client point. Where it answers draggable, the window system takes the
// press for moving the window, and it may not arrive as a button event.
SDL_HitTestResult hit_test(SDL_Window*, const SDL_Point* p, void*) {
    if (g_dlg.draggable && g_dlg.draggable(p->x, p->y, g_dlg.drag_context)) return SDL_HITTEST_DRAGGABLE;
    return SDL_HITTEST_NORMAL;
}

void draw_window() {
    if (!g_dlg.window || g_dlg.frame.empty()) return;
    SDL_Surface* s = SDL_GetWindowSurface(g_dlg.window);
    if (!s) return;
    int w = g_dlg.config.width, h = g_dlg.config.height;
    // The conversion writes w x h pixels, so a smaller surface would be overrun.
    if (s->w < w || s->h < h) return;
    // The frame is tightly packed at four bytes a pixel, while the surface has its own format and
    // pitch; SDL converts between them.
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, g_dlg.frame.data(), w * 4, s->format->format, s->pixels,
                      s->pitch);
    SDL_UpdateWindowSurface(g_dlg.window);
}

// On failure this leaves partial state behind, and host_dialog_open undoes it through
// host_dialog_close.
bool open_window(std::string& error) {
    switch (host_video_init_sdl(g_dlg.config.video_driver)) {
    case HOST_VIDEO_STARTED: break;
    case HOST_VIDEO_NO_DISPLAY: error = HOST_NO_DISPLAY; return false;
    case HOST_VIDEO_FAILED: error = "the video backend could not start"; return false;
    }
    // Set before the window is made, so that a failure to make it still shuts the video down.
    g_dlg.sdl_video = true;
    int w = g_dlg.config.width, h = g_dlg.config.height;
    g_dlg.window = SDL_CreateShapedWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, unsigned(w),
                                          unsigned(h), SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    g_dlg.shaped = g_dlg.window != nullptr;
    // Where the video driver has no shaped windows: a plain borderless one.
    if (!g_dlg.window)
        g_dlg.window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (!g_dlg.window) {
        error = std::string("the window cannot be opened: ") + SDL_GetError();
        return false;
    }
    return true;
}

} // namespace

bool host_dialog_open(const HostDialogConfig& config, std::string& error) {
    // Must come before the reset below, which would otherwise lose the window pointer and the
    // record that SDL video was started.
    host_dialog_close();
    g_dlg = Dialog{};
    g_dlg.config = config;
    int w = config.width, h = config.height;
    // These limits keep the headless origin from being negative and the buffer sizes small.
    if (w <= 0 || h <= 0 || w > HOST_DIALOG_DESKTOP_W || h > HOST_DIALOG_DESKTOP_H) {
        error = "bad window size";
        return false;
    }
    // Until a shape is set the full rectangle counts as inside.
    g_dlg.shape.assign(size_t(w) * size_t(h), 1);
    g_dlg.frame.assign(size_t(w) * size_t(h), HOST_DIALOG_DESKTOP_COLOUR);
    if (config.headless) {
        // Headless without a script is allowed: the dialog opens and its first wait returns a
        // close.
        if (!config.script.empty()) {
            std::ifstream f(config.script, std::ios::binary);
            if (!f) {
                error = "cannot read the script " + config.script;
                return false;
            }
            std::stringstream text;
            text << f.rdbuf();
            std::string why;
            if (!host_script_parse(text.str(), g_dlg.script, why)) {
                error = config.script + ": " + why;
                return false;
            }
        }
        g_dlg.x = (HOST_DIALOG_DESKTOP_W - w) / 2;
        g_dlg.y = (HOST_DIALOG_DESKTOP_H - h) / 2;
    } else if (!open_window(error)) {
        host_dialog_close();
        return false;
    }
    g_dlg.open = true;
    return true;
}

// May be called repeatedly or before any open, since both resources are checked and then cleared.
// The window goes before the video system that owns it.
void host_dialog_close() {
    if (g_dlg.window) SDL_DestroyWindow(g_dlg.window);
    g_dlg.window = nullptr;
    if (g_dlg.sdl_video) host_video_quit_sdl();
    g_dlg.sdl_video = false;
    g_dlg.open = false;
}

void host_dialog_set_title(const char* title) {
    if (g_dlg.window) SDL_SetWindowTitle(g_dlg.window, title);
}

void host_dialog_set_icon(const uint8_t* rgba, int size) {
    if (!g_dlg.window || !rgba || size <= 0) return;
    // The surface only borrows the caller's pixels, and freeing it leaves them alone; SDL's
    // signature lacks const, hence the cast.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), size, size, 32, size * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    SDL_SetWindowIcon(g_dlg.window, s);
    SDL_FreeSurface(s);
}

void host_dialog_set_shape(const uint8_t* inside) {
    if (!g_dlg.open || !inside) return;
    int w = g_dlg.config.width, h = g_dlg.config.height;
    // Kept even without a shaped window, because host_dialog_save_png cuts the picture with it.
    for (size_t i = 0; i < g_dlg.shape.size(); ++i) g_dlg.shape[i] = inside[i] ? 1 : 0;
    if (!g_dlg.window || !g_dlg.shaped) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    for (int y = 0; y < h; ++y) {
        // Rows are found through the pitch, which may be wider than w * 4.
        uint8_t* row = static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        for (int x = 0; x < w; ++x) {
            uint8_t a = g_dlg.shape[size_t(y) * size_t(w) + size_t(x)] ? 255 : 0;
            row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
            row[x * 4 + 3] = a;
        }
    }
    SDL_WindowShapeMode mode;
    mode.mode = ShapeModeBinarizeAlpha;
    // The alpha written above is 0 or 255, so a cutoff of 128 separates the two cleanly.
    mode.parameters.binarizationCutoff = 128;
    SDL_SetWindowShape(g_dlg.window, s, &mode);
    SDL_FreeSurface(s);
}

HostDialogEvent host_dialog_wait() {
    if (!g_dlg.open) return event_at(HOST_DIALOG_CLOSE, 0, 0);
    return g_dlg.config.headless ? wait_scripted() : wait_window();
}

void host_dialog_present(const uint32_t* rgb) {
    if (!g_dlg.open || !rgb) return;
    // Copies width x height pixels, so the caller may reuse its buffer afterwards.
    g_dlg.frame.assign(rgb, rgb + g_dlg.frame.size());
    draw_window();
}

void host_dialog_show(bool visible) {
    g_dlg.visible = visible;
    if (!g_dlg.window) return;
    if (visible) {
        SDL_ShowWindow(g_dlg.window);
        // A shaped window is made off the desktop, and showing it may put it
        // back there: it goes where it was last seen, the centre the first time.
        if (g_dlg.placed)
            SDL_SetWindowPosition(g_dlg.window, g_dlg.x, g_dlg.y);
        else
            SDL_SetWindowPosition(g_dlg.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        g_dlg.placed = true;
        SDL_RaiseWindow(g_dlg.window);
        draw_window();
    } else {
        // Read before hiding, so that the next show can put the window back where the user left
        // it.
        SDL_GetWindowPosition(g_dlg.window, &g_dlg.x, &g_dlg.y);
        SDL_HideWindow(g_dlg.window);
    }
    // Lets SDL process the change now, even if the caller does not wait for events soon.
    SDL_PumpEvents();
}

bool host_dialog_visible() {
    return g_dlg.visible;
}

// Asks SDL when there is a window, because a drag by the window system does not update the stored
// x and y.
void host_dialog_position(int* x, int* y) {
    if (g_dlg.window) {
        SDL_GetWindowPosition(g_dlg.window, x, y);
        return;
    }
    *x = g_dlg.x;
    *y = g_dlg.y;
}

// The stored position also serves a hidden window that was shown before: its next show goes there.
void host_dialog_move(int x, int y) {
    if (g_dlg.window) SDL_SetWindowPosition(g_dlg.window, x, y);
    g_dlg.x = x;
    g_dlg.y = y;
}

void host_dialog_capture(bool on) {
    // With capture on, motion keeps arriving when the pointer leaves the window, as it can during
    // a drag.
    if (g_dlg.window) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

// The context is kept as a bare pointer and has to stay valid while the test is set; a null
// draggable removes the test.
bool host_dialog_set_hit_test(bool (*draggable)(int x, int y, void* context), void* context) {
    g_dlg.draggable = draggable;
    g_dlg.drag_context = context;
    if (!g_dlg.window) return false;
    return SDL_SetWindowHitTest(g_dlg.window, draggable ? hit_test : nullptr, nullptr) == 0;
}

bool host_dialog_save_png(const char* host_path) {
    if (!g_dlg.open) return false;
    std::vector<uint8_t> rgb(g_dlg.frame.size() * 3);
    for (size_t i = 0; i < g_dlg.frame.size(); ++i) {
        // A colour of 0x2F4F6F becomes the bytes 2F, 4F, 6F in the file.
        uint32_t c = g_dlg.shape[i] ? g_dlg.frame[i] : HOST_DIALOG_DESKTOP_COLOUR;
        rgb[i * 3] = uint8_t(c >> 16);
        rgb[i * 3 + 1] = uint8_t(c >> 8);
        rgb[i * 3 + 2] = uint8_t(c);
    }
    return host_png_write(host_path, rgb.data(), g_dlg.config.width, g_dlg.config.height);
}

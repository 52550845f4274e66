#include "host/input.h"

#include "host/host.h"
#include "host/input_keys.h"
#include "host/input_script.h"
#include "host/keyboard_port.h"
#include "host/mouse_driver.h"
#include "host/video.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct InputState {
    bool windowed = false;
    std::vector<bool> held;            // by host key index
    int sdl_key_of[SDL_NUM_SCANCODES]; // host key sent for a physical key that is down, -1 none
    bool swallow_enter_up = false;     // the Enter of Alt+Enter
    int repeat_key = -1;               // the key the keyboard repeats: the last one pressed
    bool sysrq = false;                // Print Screen went down with Alt held: it is the SysRq key
    uint64_t repeat_due_ns = 0;
    bool aim_pending = false; // a move not yet turned into mickeys
    bool aim_check = false;   // a move went to the game since the last delivery
    int aim_x = 0, aim_y = 0;
    bool aim_inside = true;           // the host pointer is over the picture, not over the bars or outside
    int queued_dx = 0, queued_dy = 0; // mickeys queued but not yet delivered
    bool cursor_hidden = false;
    std::vector<ScriptEvent> script;
    size_t script_next = 0;
    std::string script_error;
    std::string picture_dir;
} st;

void send_bytes(const uint8_t* b, int n) {
    for (int i = 0; i < n; ++i) host_kbd_send(b[i]);
}

enum { SCAN_SYSRQ = 0x54 };

bool either_held(const char* left, const char* right) {
    for (const char* name : {left, right}) {
        int k = host_key_by_name(name, int(std::strlen(name)));
        if (k >= 0 && st.held[size_t(k)]) return true;
    }
    return false;
}

bool alt_held() {
    return either_held("LALT", "RALT");
}

void send_make(int key) {
    const HostKey& k = *host_key_at(key);
    // With Alt held the keyboard sends Print Screen as the SysRq key, the game's screenshot key.
    if ((k.flags & HOST_KEY_PRINT) && st.sysrq) {
        host_kbd_send(SCAN_SYSRQ);
        return;
    }
    // With Ctrl held the Pause key is Break, whose bytes leave Ctrl held.
    if ((k.flags & HOST_KEY_PAUSE) && either_held("LCTRL", "RCTRL")) {
        const uint8_t brk[4] = {0xE0, 0x46, 0xE0, 0xC6};
        send_bytes(brk, 4);
        return;
    }
    uint8_t b[6];
    send_bytes(b, host_key_make_bytes(k, b));
}

void run_typematic(uint64_t now) {
    if (st.repeat_key < 0 || now < st.repeat_due_ns) return;
    send_make(st.repeat_key);
    uint64_t period = uint64_t(host_kbd_typematic_period_us()) * 1000;
    st.repeat_due_ns += period;
    // After a stall the keyboard goes on at its rate rather than catching up in a burst.
    if (st.repeat_due_ns <= now) st.repeat_due_ns = now + period;
}

void run_script(uint64_t now) {
    while (st.script_next < st.script.size()) {
        const ScriptEvent& e = st.script[st.script_next];
        if (e.time_ms * 1000000ull > now) return;
        ++st.script_next;
        switch (e.kind) {
        case SCRIPT_KEY_DOWN: host_input_key(e.key, true); break;
        case SCRIPT_KEY_UP: host_input_key(e.key, false); break;
        case SCRIPT_MOVE: host_input_pointer_to(e.x, e.y); break;
        case SCRIPT_BUTTON_DOWN: host_input_button(e.button, true); break;
        case SCRIPT_BUTTON_UP: host_input_button(e.button, false); break;
        case SCRIPT_PICTURE: {
            std::string dir = st.picture_dir.empty() ? std::string(".") : st.picture_dir;
            if (!host_video_save_png((dir + "/" + e.name).c_str()))
                std::fprintf(stderr, "script: picture %s could not be saved\n", e.name.c_str());
            break;
        }
        case SCRIPT_QUIT: host_request_quit(); break;
        }
    }
}

void warp_host_pointer(int gx, int gy) {
    SDL_Window* window = SDL_GetMouseFocus();
    int wx, wy;
    if (!window || !host_video_screen_to_window(gx, gy, &wx, &wy)) return; // the pointer is elsewhere
    SDL_WarpMouseInWindow(window, wx, wy);
}

// Turns the pending move into mickeys from where the game's pointer will be
// once what is queued has been delivered.
void flush_aim() {
    if (!st.aim_pending) return;
    st.aim_pending = false;
    int gx, gy;
    host_mouse_game_position(&gx, &gy);
    int dx = st.aim_x - (gx + st.queued_dx), dy = st.aim_y - (gy + st.queued_dy);
    host_mouse_add_motion(dx, dy);
    st.queued_dx += dx;
    st.queued_dy += dy;
    st.aim_check = true;
}

void on_motion(const SDL_MouseMotionEvent& m) {
    int gx, gy, vx, vy, vw, vh;
    if (!host_video_window_to_screen(m.x, m.y, &gx, &gy) || !host_video_viewport(&vx, &vy, &vw, &vh)) return;
    host_input_pointer_to(gx, gy);
    st.aim_inside = m.x >= vx && m.y >= vy && m.x < vx + vw && m.y < vy + vh;
}

void on_key(const SDL_KeyboardEvent& k) {
    SDL_Scancode sc = k.keysym.scancode;
    if (sc < 0 || sc >= SDL_NUM_SCANCODES) return;
    bool down = k.type == SDL_KEYDOWN;
    if (down && k.repeat) return; // the keyboard's own typematic makes the repeats
    if (sc == SDL_SCANCODE_RETURN && down && (k.keysym.mod & KMOD_ALT)) {
        host_video_toggle_fullscreen();
        st.swallow_enter_up = true;
        return;
    }
    if (sc == SDL_SCANCODE_RETURN && !down && st.swallow_enter_up) {
        st.swallow_enter_up = false;
        return;
    }
    if (down) {
        // Text follows the player's layout: a key that types a letter, digit or
        // plain punctuation sends the scan code of that character's US key.
        int key = -1;
        if (sc < SDL_SCANCODE_KP_DIVIDE || sc > SDL_SCANCODE_KP_PERIOD) key = host_key_for_char(k.keysym.sym);
        if (key < 0) key = host_key_by_sdl_scancode(sc);
        if (key < 0) return;
        st.sdl_key_of[sc] = key;
        host_input_key(key, true);
    } else {
        int key = st.sdl_key_of[sc];
        st.sdl_key_of[sc] = -1;
        if (key >= 0) host_input_key(key, false);
    }
}

} // namespace

bool host_input_start(const HostOptions& options) {
    host_kbd_reset();
    host_mouse_reset_state();
    st = InputState{};
    st.windowed = !options.headless;
    st.held.assign(size_t(host_key_count()), false);
    std::fill(std::begin(st.sdl_key_of), std::end(st.sdl_key_of), -1);
    st.picture_dir = options.picture_dir;
    if (!options.script.empty() && !host_script_load(options.script, st.script, st.script_error))
        return false;
    return true;
}

void host_input_stop() {
    if (st.cursor_hidden) SDL_ShowCursor(SDL_ENABLE);
    st.cursor_hidden = false;
}

void host_input_on_yield(uint64_t now_ns) {
    run_script(now_ns);
    run_typematic(now_ns);
    host_kbd_deliver();
    flush_aim();
    host_mouse_deliver();
    st.queued_dx = st.queued_dy = 0;
    if (st.aim_check) {
        st.aim_check = false;
        int gx, gy;
        host_mouse_game_position(&gx, &gy);
        // The game clamped, froze or moved its pointer: the host's follows it.
        // A pointer on its way out of the picture is let go, so that it can leave the window.
        if (st.windowed && st.aim_inside && (gx != st.aim_x || gy != st.aim_y)) warp_host_pointer(gx, gy);
    }
}

void host_input_on_window_event(const SDL_Event& e) {
    if (!st.cursor_hidden && st.windowed) {
        // The game draws its own cursor; the host's would sit on top of it.
        SDL_ShowCursor(SDL_DISABLE);
        st.cursor_hidden = true;
    }
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: on_key(e.key); break;
    case SDL_MOUSEMOTION: on_motion(e.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int b = e.button.button == SDL_BUTTON_LEFT     ? MOUSE_BUTTON_LEFT
                : e.button.button == SDL_BUTTON_RIGHT  ? MOUSE_BUTTON_RIGHT
                : e.button.button == SDL_BUTTON_MIDDLE ? MOUSE_BUTTON_MIDDLE
                                                       : -1;
        if (b >= 0) host_input_button(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            host_input_release_all();
        else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            host_request_quit();
        break;
    case SDL_QUIT: host_request_quit(); break;
    default: break;
    }
}

void host_input_key(int key, bool down) {
    const HostKey* k = host_key_at(key);
    if (!k) return;
    if (down) {
        if (k->flags & HOST_KEY_PRINT) st.sysrq = alt_held();
        send_make(key);
        st.held[size_t(key)] = true;
        if (k->flags & HOST_KEY_PAUSE) return; // Pause does not repeat
        st.repeat_key = key;
        st.repeat_due_ns = host_time_ns() + uint64_t(host_kbd_typematic_delay_ms()) * 1000000;
    } else {
        if (!st.held[size_t(key)]) return;
        st.held[size_t(key)] = false;
        if ((k->flags & HOST_KEY_PRINT) && st.sysrq) {
            st.sysrq = false;
            host_kbd_send(SCAN_SYSRQ | 0x80);
        } else {
            uint8_t b[6];
            send_bytes(b, host_key_break_bytes(*k, b));
        }
        if (st.repeat_key == key) st.repeat_key = -1;
    }
}

void host_input_pointer_to(int x, int y) {
    st.aim_pending = true;
    st.aim_inside = true;
    st.aim_x = x;
    st.aim_y = y;
}

void host_input_button(int button, bool down) {
    // A move before the press reaches the game first, so the click latches where the pointer went.
    flush_aim();
    host_mouse_set_button(button, down);
}

void host_input_release_all() {
    for (int i = 0; i < host_key_count(); ++i)
        if (st.held[size_t(i)]) host_input_key(i, false);
    std::fill(std::begin(st.sdl_key_of), std::end(st.sdl_key_of), -1);
    st.repeat_key = -1;
    for (int b = 0; b < 3; ++b) host_mouse_set_button(b, false);
}

const std::string& host_input_script_error() {
    return st.script_error;
}
bool host_input_script_running() {
    return st.script_next < st.script.size();
}

#include "host/video.h"

#include "host/host.h"
#include "host/input.h"
#include "host/vesa.h"
#include "host/video_frame.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

namespace {

constexpr uint64_t RETRACE_HZ = 70;
constexpr uint64_t NS_PER_SECOND = 1000000000ull;

struct Window {
    bool sdl_video = false; // the SDL video subsystem is ours
    bool headless = true;
    int scale = 0;
    bool fullscreen = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* frame = nullptr; // the mode's pixels, nearest sampling
    SDL_Texture* sharp = nullptr; // an integer multiple of the frame, sampled linearly
    int frame_w = 0, frame_h = 0;
    int sharp_k = 0;
    bool targets = false;
    int max_texture = 0;
    uint64_t last_retrace = 0;
    HostFrameKeeper shown;        // what the frame texture holds
    std::vector<uint8_t> written; // the card's blocks written since the last look
    std::vector<uint8_t> suspect; // the displayed page's rows in them
};

Window g_win;

// The 4:3 picture inside an output of w x h pixels.
struct Layout {
    SDL_Rect dst;
    int integer_scale; // 0 when the picture is not an integer multiple
};

Layout layout_for(int out_w, int out_h, int pic_w, int pic_h) {
    Layout l{};
    int64_t dw, dh;
    if (int64_t(out_w) * pic_h <= int64_t(out_h) * pic_w) {
        dw = out_w;
        dh = int64_t(out_w) * pic_h / pic_w;
    } else {
        dh = out_h;
        dw = int64_t(out_h) * pic_w / pic_h;
    }
    if (dw >= pic_w) {
        // Prefer the largest integer multiple when it fills the window as well.
        int64_t k = dw / pic_w;
        if (k * pic_w == dw && k * pic_h == dh) l.integer_scale = int(k);
    }
    l.dst = SDL_Rect{int((out_w - dw) / 2), int((out_h - dh) / 2), int(dw), int(dh)};
    return l;
}

void destroy_textures() {
    if (g_win.frame) SDL_DestroyTexture(g_win.frame);
    if (g_win.sharp) SDL_DestroyTexture(g_win.sharp);
    g_win.frame = g_win.sharp = nullptr;
    g_win.frame_w = g_win.frame_h = g_win.sharp_k = 0;
    host_frame_forget(g_win.shown);
}

void close_window() {
    destroy_textures();
    if (g_win.renderer) SDL_DestroyRenderer(g_win.renderer);
    if (g_win.window) SDL_DestroyWindow(g_win.window);
    g_win.renderer = nullptr;
    g_win.window = nullptr;
}

bool open_window(int w, int h) {
    int k = g_win.scale;
    if (k <= 0) {
        // Automatic: the largest multiple that leaves room on the desktop.
        SDL_DisplayMode dm;
        k = 1;
        if (SDL_GetDesktopDisplayMode(0, &dm) == 0)
            while ((k + 1) * w <= dm.w * 9 / 10 && (k + 1) * h <= dm.h * 9 / 10) ++k;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (g_win.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    g_win.window =
        SDL_CreateWindow("Tarnvale", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w * k, h * k, flags);
    if (!g_win.window) return false;
    SDL_SetWindowMinimumSize(g_win.window, 320, 240);
    g_win.renderer =
        SDL_CreateRenderer(g_win.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!g_win.renderer) g_win.renderer = SDL_CreateRenderer(g_win.window, -1, SDL_RENDERER_SOFTWARE);
    if (!g_win.renderer) {
        close_window();
        return false;
    }
    SDL_RendererInfo info;
    g_win.targets = false;
    g_win.max_texture = 4096;
    if (SDL_GetRendererInfo(g_win.renderer, &info) == 0) {
        g_win.targets = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        if (info.max_texture_width > 0)
            g_win.max_texture = SDL_min(info.max_texture_width, info.max_texture_height);
    }
    return true;
}

bool ensure_frame_texture(int w, int h) {
    if (g_win.frame && g_win.frame_w == w && g_win.frame_h == h) return true;
    destroy_textures();
    g_win.frame =
        SDL_CreateTexture(g_win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!g_win.frame) return false;
    SDL_SetTextureScaleMode(g_win.frame, SDL_ScaleModeNearest);
    g_win.frame_w = w;
    g_win.frame_h = h;
    return true;
}

SDL_Texture* sharp_texture(int k) {
    if (!g_win.targets) return nullptr;
    while (k > 1 && (k * g_win.frame_w > g_win.max_texture || k * g_win.frame_h > g_win.max_texture)) --k;
    if (g_win.sharp && g_win.sharp_k == k) return g_win.sharp;
    if (g_win.sharp) SDL_DestroyTexture(g_win.sharp);
    g_win.sharp = SDL_CreateTexture(g_win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    k * g_win.frame_w, k * g_win.frame_h);
    g_win.sharp_k = g_win.sharp ? k : 0;
    if (g_win.sharp) SDL_SetTextureScaleMode(g_win.sharp, SDL_ScaleModeLinear);
    return g_win.sharp;
}

const uint8_t* displayed_page();

// Brings the frame texture up to the displayed page: only the rows in blocks the card
// may have written are compared, and only the rows that changed since the texture was
// last filled are converted and uploaded. False when nothing changed.
bool update_frame_texture(int w, int h) {
    const uint8_t* page = displayed_page();
    if (!page) return false;
    g_win.written.resize(size_t(host_vesa_block_count()));
    host_vesa_take_written_blocks(g_win.written.data());
    g_win.suspect.resize(size_t(h));
    host_frame_rows_in_blocks(g_win.written.data(), int(g_win.written.size()), HOST_VESA_BLOCK,
                              host_vesa_display_offset(), w, h, g_win.suspect.data());
    HostFrameRows rows =
        host_frame_find_changes(g_win.shown, page, w, h, host_vesa_dac(), g_win.suspect.data());
    if (rows.count == 0) return false;
    SDL_Rect r{0, rows.first, w, rows.count};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(g_win.frame, &r, &pixels, &pitch) != 0) {
        host_frame_forget(g_win.shown);
        return true;
    }
    host_frame_keep_rows(g_win.shown, page, w, h, host_vesa_dac(), rows, static_cast<uint32_t*>(pixels),
                         pitch / 4);
    SDL_UnlockTexture(g_win.frame);
    return true;
}

// Draws the frame texture into the back buffer, scaled; the caller presents it.
void draw_frame(int w, int h) {
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(g_win.renderer, &out_w, &out_h);
    Layout l = layout_for(out_w, out_h, w, h);
    if (l.integer_scale) {
        SDL_RenderCopy(g_win.renderer, g_win.frame, nullptr, &l.dst);
        return;
    }
    // Sharp scaling: nearest up to the integer multiple at or above the size, then linear.
    int k = SDL_max(1, (l.dst.w + w - 1) / w);
    SDL_Texture* sharp = sharp_texture(k);
    if (sharp && SDL_SetRenderTarget(g_win.renderer, sharp) == 0) {
        SDL_RenderCopy(g_win.renderer, g_win.frame, nullptr, nullptr);
        SDL_SetRenderTarget(g_win.renderer, nullptr);
        SDL_RenderCopy(g_win.renderer, sharp, nullptr, &l.dst);
    } else {
        SDL_SetRenderTarget(g_win.renderer, nullptr);
        SDL_SetTextureScaleMode(g_win.frame, SDL_ScaleModeLinear);
        SDL_RenderCopy(g_win.renderer, g_win.frame, nullptr, &l.dst);
        SDL_SetTextureScaleMode(g_win.frame, SDL_ScaleModeNearest);
    }
}

// Draws the displayed page into the back buffer. Unless forced (the window itself
// changed), a page and DAC the same as last time draw nothing: false, nothing to present.
bool render_frame(bool force) {
    if (!g_win.renderer) return false;
    int w = host_vesa_width(), h = host_vesa_height();
    bool have_frame = w > 0 && h > 0 && ensure_frame_texture(w, h);
    bool changed = have_frame && update_frame_texture(w, h);
    if (!changed && !force) return false;
    SDL_SetRenderTarget(g_win.renderer, nullptr);
    SDL_SetRenderDrawColor(g_win.renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_win.renderer);
    if (have_frame) draw_frame(w, h);
    return true;
}

void present(bool force) {
    if (render_frame(force)) SDL_RenderPresent(g_win.renderer);
}

void pump_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: host_request_quit(); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED)
                present(true);
            host_input_on_window_event(e);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL: host_input_on_window_event(e); break;
        default: break;
        }
    }
}

const uint8_t* displayed_page() {
    int w = host_vesa_width(), h = host_vesa_height();
    if (w <= 0 || h <= 0) return nullptr;
    uint32_t off = host_vesa_display_offset();
    if (off + uint32_t(w) * h > host_vesa_memory_size()) return nullptr;
    return host_vesa_memory() + off;
}

} // namespace

bool host_video_convert_argb(uint32_t* argb, int pitch_pixels) {
    const uint8_t* src = displayed_page();
    if (!src) return false;
    int w = host_vesa_width(), h = host_vesa_height();
    uint32_t colours[256];
    host_frame_build_colours(host_vesa_dac(), colours);
    host_frame_convert_block(src, w, argb, pitch_pixels, w, h, colours);
    return true;
}

bool host_video_convert_rgb(uint8_t* rgb) {
    const uint8_t* src = displayed_page();
    if (!src) return false;
    size_t n = size_t(host_vesa_width()) * host_vesa_height();
    uint32_t colours[256];
    host_frame_build_colours(host_vesa_dac(), colours);
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = colours[src[i]];
        rgb[i * 3] = uint8_t(c >> 16);
        rgb[i * 3 + 1] = uint8_t(c >> 8);
        rgb[i * 3 + 2] = uint8_t(c);
    }
    return true;
}

bool host_video_save_png(const char* host_path) {
    int w = host_vesa_width(), h = host_vesa_height();
    if (w <= 0 || h <= 0) return false;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    if (!host_video_convert_rgb(rgb.data())) return false;
    return host_png_write(host_path, rgb.data(), w, h);
}

bool host_video_save_window_png(const char* host_path) {
    if (!g_win.renderer || !render_frame(true)) return false;
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(g_win.renderer, &out_w, &out_h);
    std::vector<uint8_t> rgb(size_t(out_w) * out_h * 3);
    bool ok =
        SDL_RenderReadPixels(g_win.renderer, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), out_w * 3) == 0;
    SDL_RenderPresent(g_win.renderer);
    return ok && host_png_write(host_path, rgb.data(), out_w, out_h);
}

// SDL falls back to these when there is no display; a window on them is seen by nobody.
static bool driver_shows_nothing(const char* name) {
    return name && (SDL_strcasecmp(name, "offscreen") == 0 || SDL_strcasecmp(name, "dummy") == 0);
}

HostVideoStart host_video_init_sdl(const std::string& video_driver) {
    if (!video_driver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, video_driver.c_str());
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    bool named = asked && *asked;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (!named) return HOST_VIDEO_NO_DISPLAY;
        std::fprintf(stderr, "video: %s\n", SDL_GetError());
        return HOST_VIDEO_FAILED;
    }
    if (!named && driver_shows_nothing(SDL_GetCurrentVideoDriver())) {
        host_video_quit_sdl();
        return HOST_VIDEO_NO_DISPLAY;
    }
    return HOST_VIDEO_STARTED;
}

void host_video_quit_sdl() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last subsystem out also closes what SDL opened for all of them (its bus connection).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

HostVideoStart host_video_start(const HostOptions& options) {
    host_vesa_reset(options);
    g_win = Window{};
    g_win.headless = options.headless;
    g_win.scale = options.scale;
    g_win.fullscreen = options.fullscreen;
    if (g_win.headless) return HOST_VIDEO_STARTED;
    HostVideoStart started = host_video_init_sdl(options.video_driver);
    g_win.sdl_video = started == HOST_VIDEO_STARTED;
    return started;
}

void host_video_stop() {
    close_window();
    if (g_win.sdl_video) host_video_quit_sdl();
    g_win.sdl_video = false;
    host_vesa_release();
}

void host_video_on_yield(uint64_t now_ns) {
    if (!g_win.sdl_video) return;
    pump_events();
    uint64_t retrace = now_ns * RETRACE_HZ / NS_PER_SECOND;
    if (retrace != g_win.last_retrace) {
        g_win.last_retrace = retrace;
        if (g_win.window) present(false);
    }
}

void host_video_toggle_fullscreen() {
    g_win.fullscreen = !g_win.fullscreen;
    if (g_win.window) {
        SDL_SetWindowFullscreen(g_win.window, g_win.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        present(true);
    }
}

void host_video_on_mode_change() {
    if (!g_win.sdl_video) return;
    int w = host_vesa_width(), h = host_vesa_height();
    if (w <= 0) {
        close_window(); // back to the terminal
        return;
    }
    if (!g_win.window && !open_window(w, h)) {
        // A game without a screen would wait for input nobody can give: end in order.
        std::fprintf(stderr, "video: the window cannot be opened: %s\n", SDL_GetError());
        host_request_quit();
        return;
    }
    present(true);
}

// A flip shows at once; a page the same as the one shown needs nothing.
void host_video_on_display_start() {
    if (g_win.window) present(false);
}

bool host_video_has_window() {
    return g_win.window != nullptr;
}

void host_video_resize_window(int w, int h) {
    if (!g_win.window) return;
    SDL_SetWindowSize(g_win.window, w, h);
    // The window system answers asynchronously; wait a little for the new size.
    for (int i = 0; i < 200; ++i) {
        pump_events();
        int ww = 0, wh = 0;
        SDL_GetWindowSize(g_win.window, &ww, &wh);
        if (ww == w && wh == h) break;
        SDL_Delay(5);
    }
    present(true);
}

bool host_video_viewport(int* x, int* y, int* w, int* h) {
    int pw = host_vesa_width(), ph = host_vesa_height();
    if (!g_win.window || pw <= 0) return false;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(g_win.window, &ww, &wh);
    if (ww <= 0 || wh <= 0) return false;
    Layout l = layout_for(ww, wh, pw, ph);
    *x = l.dst.x;
    *y = l.dst.y;
    *w = l.dst.w;
    *h = l.dst.h;
    return l.dst.w > 0 && l.dst.h > 0;
}

bool host_video_window_to_screen(int wx, int wy, int* sx, int* sy) {
    int x, y, w, h;
    if (!host_video_viewport(&x, &y, &w, &h)) return false;
    int pw = host_vesa_width(), ph = host_vesa_height();
    *sx = SDL_clamp(int(int64_t(wx - x) * pw / w), 0, pw - 1);
    *sy = SDL_clamp(int(int64_t(wy - y) * ph / h), 0, ph - 1);
    return true;
}

bool host_video_screen_to_window(int sx, int sy, int* wx, int* wy) {
    int x, y, w, h;
    if (!host_video_viewport(&x, &y, &w, &h)) return false;
    int pw = host_vesa_width(), ph = host_vesa_height();
    // The centre of the screen pixel, so mapping back gives the same pixel.
    *wx = x + int((int64_t(sx) * 2 + 1) * w / (2 * pw));
    *wy = y + int((int64_t(sy) * 2 + 1) * h / (2 * ph));
    return true;
}

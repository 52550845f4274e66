// The window that shows the emulated VESA card: presentation of the displayed
// page through the DAC, scaling, fullscreen, the window's event pump, and
// pictures of the screen for tests.
#pragma once
#include <cstdint>
#include <string>

struct HostOptions;
enum HostVideoStart { HOST_VIDEO_STARTED, HOST_VIDEO_NO_DISPLAY, HOST_VIDEO_FAILED };
// A window is opened only on a video driver that shows one, unless the user named
// a driver that shows nothing (SDL_VIDEODRIVER or --video-driver).
HostVideoStart host_video_start(const HostOptions& options);
// SDL's video subsystem on such a driver (the game's window and the launcher's).
HostVideoStart host_video_init_sdl(const std::string& video_driver);
void host_video_quit_sdl();
void host_video_stop();
// Called from host_yield(): pumps window events and presents the screen when due.
void host_video_on_yield(uint64_t now_ns);
void host_video_toggle_fullscreen();

// The card tells the window about a mode set (text mode 3 closes it) and a new
// display start (a page flip is shown at once).
void host_video_on_mode_change();
void host_video_on_display_start();

// The displayed page through the DAC as 8-bit RGB (components expanded as
// (v << 2) | (v >> 4)) or as 32-bit 0xFFRRGGBB; width x height pixels of the
// current mode. False in text mode.
bool host_video_convert_rgb(uint8_t* rgb);
bool host_video_convert_argb(uint32_t* argb, int pitch_pixels);
// Writes the displayed page through the DAC as a PNG file (a host path).
bool host_video_save_png(const char* host_path);
// Writes what the window shows now, scaling and bars included (false headless).
bool host_video_save_window_png(const char* host_path);

// Where the picture lies in the window (window coordinates); false when there is
// no window or no graphics mode. The input side maps the host pointer with it.
bool host_video_viewport(int* x, int* y, int* w, int* h);
bool host_video_window_to_screen(int wx, int wy, int* sx, int* sy);
bool host_video_screen_to_window(int sx, int sy, int* wx, int* wy);
bool host_video_has_window();
void host_video_resize_window(int w, int h); // test support

// Writes 8-bit RGB pixels as a PNG file.
bool host_png_write(const char* host_path, const uint8_t* rgb, int width, int height);
// Writes 8-bit RGBA pixels (alpha 0 transparent) as a PNG file.
bool host_png_write_rgba(const char* host_path, const uint8_t* rgba, int width, int height);

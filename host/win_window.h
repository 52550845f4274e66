// The launcher's dialog window: a borderless window of a fixed size cut to a
// shape (a shaped window where the video driver has them, else a plain
// borderless one), dragged by the window system through a hit test where it can,
// hidden and shown around the programs the launcher starts.
//
// Headless, the same calls run without a window: the window stands on a virtual
// desktop of HOST_DIALOG_DESKTOP_W x HOST_DIALOG_DESKTOP_H, centred, and a script
// (the host's script format) drives it: "move X Y" puts the pointer at desktop
// pixel (X, Y), buttons and keys go to the window, "picture NAME" saves what the
// window shows, "quit" and the script's end close it.
#pragma once
#include <cstdint>
#include <string>

enum { HOST_DIALOG_DESKTOP_W = 1024, HOST_DIALOG_DESKTOP_H = 768 };
// Seen through the window where the shape cuts it away, in pictures of it.
inline constexpr uint32_t HOST_DIALOG_DESKTOP_COLOUR = 0x2F4F6Fu;

struct HostDialogConfig {
    int width = 0, height = 0;
    bool headless = false;
    std::string script;      // headless: the script file
    std::string picture_dir; // headless: where "picture" writes
    std::string video_driver;
};

enum HostDialogEventKind {
    HOST_DIALOG_BUTTON_DOWN, // left button, client point
    HOST_DIALOG_BUTTON_UP,
    HOST_DIALOG_MOTION,
    HOST_DIALOG_KEY_DOWN, // key: the host key index (host/input_keys.h)
    HOST_DIALOG_CLOSE,    // the window was closed, or the script ended
    HOST_DIALOG_EXPOSED,  // the picture must be presented again
    HOST_DIALOG_MINIMISED,
    HOST_DIALOG_RESTORED,
};

struct HostDialogEvent {
    HostDialogEventKind kind;
    int x, y; // client coordinates
    int key;
    bool shift;
};

// Opens the window hidden, centred on the desktop; error is HOST_NO_DISPLAY when
// no display can show it.
bool host_dialog_open(const HostDialogConfig& config, std::string& error);
void host_dialog_close();
void host_dialog_set_title(const char* title);
// size x size RGBA pixels: the icon of the window and of its minimised form.
void host_dialog_set_icon(const uint8_t* rgba, int size);
// width x height bytes, nonzero inside the window: the rest is cut away.
void host_dialog_set_shape(const uint8_t* inside);
// Waits for the next event.
HostDialogEvent host_dialog_wait();
// Shows a picture of width x height 0xRRGGBB pixels.
void host_dialog_present(const uint32_t* rgb);
void host_dialog_show(bool visible);
bool host_dialog_visible();
void host_dialog_position(int* x, int* y); // desktop coordinates of the client's origin
void host_dialog_move(int x, int y);
void host_dialog_capture(bool on);
// The window system drags the window where draggable(x, y) says so. False when
// it cannot; the caller then drags the window itself.
bool host_dialog_set_hit_test(bool (*draggable)(int x, int y, void* context), void* context);
// Writes the picture last presented as a PNG file, the desktop colour where the
// shape cuts the window away.
bool host_dialog_save_png(const char* host_path);

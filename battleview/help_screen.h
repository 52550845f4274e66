// The help screen: a full-screen guide to the war map's keys and buttons for the
// current resolution, with one back button.
#pragma once
#include "platform/ui_button.h"

#include <cstdint>

enum : uint16_t { HELP_LABEL_BACK = 71 };
enum : uint32_t { HELP_PICTURE_MAX = 1024 * 768 };

// The back button, moved to the resolution's place when the screen opens.
extern ButtonRecord battle_help_button;

// The picture entry and the back button's place for a war-map mode; false for a
// mode the game has no guide for.
bool help_picture_for_mode(uint32_t mode, const char** entry, int32_t* button_x, int32_t* button_y);

// Unpacks a guide of size packed bytes into out, which holds exactly width x height
// bytes: true only when it unpacks to exactly that many (out is then the picture).
bool help_unpack_picture(const uint8_t* packed, uint32_t size, int32_t width, int32_t height, uint8_t* out);

// Runs the help screen until Esc, its back button or a right click.
void hud_show_help();

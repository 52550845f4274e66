// The installer's message box: the game's framed box with the installer's frame
// pieces, its Yes and No labels (interface texts 7 and 8) and colour 255, and no
// screenshots, animation or sound while it is open.
#pragma once
#include <cstdint>

enum InstallBoxType : int32_t {
    INSTALL_BOX_NOTICE = 1,   // closes at once on any key or left click
    INSTALL_BOX_QUESTION = 2, // Yes or No
    INSTALL_BOX_ANY_INPUT = 4,
};

// The text is split in place at line ends; x or y of -1 centres the box. Returns 1
// for Yes, else 0. A question answers Yes to the Yes label's first letter and No to
// the No label's (a key counts when, upper-cased, it equals that letter), to Esc and
// to a right click; the other types close on any of them.
int32_t install_message_box(char* text, const uint8_t* texture, int32_t x, int32_t y, int32_t type);
// Loads message entry `key` ("MSG0003": the language suffix is added) and shows it.
int32_t install_show_message(const char* key, int32_t type);

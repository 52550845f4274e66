// PLACEHOLDER support: what the placeholder screens of the menu, the strategic
// layer and the battle share until their real screens exist. Delete with the last
// placeholder.
//
// Headless runs and tests answer a placeholder through an environment variable:
// a comma-separated list of answers taken one per call, each an integer or a
// pair "a:b". When the list is missing or used up, the placeholder shows its
// choices and waits for a key or a click.
#pragma once
#include <cstdint>

// Appends one line to the DOS file named by TARNVALE_TRACE (for example
// C:\TRACE.TXT), when it is set: what the placeholders were asked to do.
void placeholder_trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The next scripted answer of the variable; false when there is none left.
bool placeholder_next_answer(const char* variable, int32_t* first, int32_t* second);

struct PlaceholderChoice {
    const char* text; // shown on its own row
    int32_t key;      // the key that takes it (upper case), 0 none
    int32_t result;
};

// Draws the title and the choices in the bundled font on the bundled frame
// texture (palette MAINMENU.PAL) and waits for a choice's key or a click on its
// row. Returns the choice's result, or quit_result when the host asks to end.
int32_t placeholder_choose(const char* title, const char* subtitle, const PlaceholderChoice* choices,
                           int32_t count, int32_t quit_result);

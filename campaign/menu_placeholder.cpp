// PLACEHOLDER main menu (see menu.h).
#include "campaign/menu.h"

#include "platform/placeholder_view.h"
#include "platform/screen.h"

// An answer supplied by placeholder_next_answer is returned as it comes and nothing is asked;
// otherwise the user picks from the table. Both ways write the same trace line.
int32_t menu_run_main() {
    int32_t choice = 0;
    if (placeholder_next_answer("TARNVALE_MENU", &choice, nullptr)) {
        placeholder_trace("menu %d (page flipping %s)", int(choice), page_flipping_on ? "on" : "off");
        return choice;
    }
    static const PlaceholderChoice choices[] = {
        {"1  Play the campaign", '1', MENU_CAMPAIGN},
        {"2  Intro", '2', MENU_INTRO},
        {"3  Credits", '3', MENU_CREDITS},
        {"4  Tutorial 1", '4', MENU_TUTORIAL},
        {"5  Tutorial 2", '5', MENU_TUTORIAL + 1},
        {"Esc  Exit", 27, MENU_EXIT},
    };
    // The 6 is the table's length and must change with it.
    choice = placeholder_choose("Tarnvale", "Main menu (placeholder)", choices, 6, MENU_EXIT);
    placeholder_trace("menu %d (page flipping %s)", int(choice), page_flipping_on ? "on" : "off");
    return choice;
}

// The options screen's save slots: their names as the slots hold them, the dated
// names the screen makes, and what an edit starts with and gives.
#include "campaign/options_screen.h"

#include "gamedata/loaders.h"
#include "host/dos.h"
#include "platform/font.h"
#include "platform/ui_services.h"

#include <cstdio>
#include <cstring>

namespace {

enum { TEXT_EMPTY_SLOT = 39 };

} // namespace

void options_read_slots(OptionsSlots& slots) {
    for (int32_t n = 0; n < OPTIONS_SLOT_COUNT; ++n) {
        slots.in_use[n] = save_read_slot_name(n, slots.names[n]);
        slots.loadable[n] = slots.in_use[n] && save_slot_holds_campaign(n);
    }
}

const char* options_shown_name(const OptionsSlots& slots, int32_t slot) {
    if (slot < 0 || slot >= OPTIONS_SLOT_COUNT || !slots.in_use[slot]) return ui_other_text(TEXT_EMPTY_SLOT);
    const char* name = slots.names[slot];
    return name[0] == TEXT_COLOUR_ESCAPE ? name + 1 : name;
}

void options_dated_name(char out[OPTIONS_NAME_SIZE], int32_t month, int32_t day, int32_t hour,
                        int32_t minute) {
    // A month outside the table would read past the names.
    const char* name = month >= 0 && month < MONTH_COUNT ? month_names[month] : "";
    std::snprintf(out, OPTIONS_NAME_SIZE, "%c%.*s %d - %d:%02d", TEXT_COLOUR_ESCAPE, int(MONTH_NAME_SIZE),
                  name, int(day), int(hour), int(minute));
}

void options_dated_name_now(char out[OPTIONS_NAME_SIZE]) {
    DosDate date{};
    DosTime time{};
    dos_get_date(&date);
    dos_get_time(&time);
    options_dated_name(out, int32_t(date.month) - 1, date.day, time.hour, time.minute);
}

void options_edit_start(const char* name, char out[OPTIONS_NAME_SIZE]) {
    if (name[0] == TEXT_COLOUR_ESCAPE) {
        out[0] = 0;
        return;
    }
    std::snprintf(out, OPTIONS_NAME_SIZE, "%s", name);
}

void options_accept_edit(const char* edited, char out[OPTIONS_NAME_SIZE]) {
    if (edited[0] == 0) {
        options_dated_name_now(out);
        return;
    }
    std::snprintf(out, OPTIONS_NAME_SIZE, "%s", edited);
}

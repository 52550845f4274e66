/*
 * Puts range checks in front of the loaded text, sample-name and icon tables and hands the lookups
 * to the widgets as one set of function pointers. A number outside its table gives an empty string
 * or a null icon.
 */
#include "gamedata/ui_link.h"

#include "gamedata/loaders.h"
#include "platform/ui_services.h"

namespace {

// Slot 0 is refused too: valid numbers here start at 1.
const char* other_text(int32_t n) {
    return (n >= 1 && n < OTHER_TEXT_SLOTS) ? other_texts[n] : "";
}
const char* big_map_text(int32_t line) {
    return (line >= 0 && line < BIG_MAP_TEXT_COUNT) ? big_map_texts[line] : "";
}
const char* info_text(int32_t line) {
    return (line >= 0 && line < INFO_TEXT_COUNT) ? info_texts[line] : "";
}
const char* button_text(int32_t label) {
    return (label >= 0 && label < BUTTON_TEXT_COUNT) ? button_texts[label].text : "";
}
const ByteRunFrame* button_icon(int32_t label) {
    if (label < 0 || label >= BUTTON_TEXT_COUNT) return nullptr;
    return reinterpret_cast<const ByteRunFrame*>(button_icons[label]);
}
const char* sample_name(int32_t n) {
    return (n >= 0 && n < SAMPLE_NAME_COUNT) ? sample_names[n] : "";
}

// Static storage, because its address is handed out.
const UiTextSource source = {other_text, big_map_text, info_text, button_text, button_icon, sample_name};

} // namespace

void gamedata_connect_ui() {
    ui_set_text_source(&source);
}

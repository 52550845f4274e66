// The widgets' accessors of the game's tables.
#include "platform/ui_services.h"

#include "platform/sound.h"

// Kept as a pointer, not a copy, so the caller's struct must outlive the widgets' use of it. Until
// it is set, texts are empty and icons null.
static const UiTextSource* g_source = nullptr;

void ui_set_text_source(const UiTextSource* source) {
    g_source = source;
}

// Turns a null table entry into an empty text, so callers such as ui_play_sample can read the
// first character without a test of their own.
static const char* safe(const char* s) {
    return s ? s : "";
}

const char* ui_other_text(int32_t n) {
    return g_source && g_source->other_text ? safe(g_source->other_text(n)) : "";
}
const char* ui_big_map_text(int32_t line) {
    return g_source && g_source->big_map_text ? safe(g_source->big_map_text(line)) : "";
}
const char* ui_info_text(int32_t line) {
    return g_source && g_source->info_text ? safe(g_source->info_text(line)) : "";
}
const char* ui_button_text(int32_t label) {
    return g_source && g_source->button_text ? safe(g_source->button_text(label)) : "";
}
const ByteRunFrame* ui_button_icon(int32_t label) {
    return g_source && g_source->button_icon ? g_source->button_icon(label) : nullptr;
}
const char* ui_sample_name(int32_t n) {
    return g_source && g_source->sample_name ? safe(g_source->sample_name(n)) : "";
}
void ui_play_sample(int32_t n) {
    const char* name = ui_sample_name(n);
    if (*name) sound_play(name);
}

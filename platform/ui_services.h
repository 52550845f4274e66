// What the widgets take from the game's tables (language texts, sample names, button
// icons, campaign records). The tables are filled above this layer, so the program
// flow hands the widgets these accessors at start-up; an accessor left null gives an
// empty text or no picture.
#pragma once
#include <cstdint>

struct ByteRunFrame;

struct UiTextSource {
    const char* (*other_text)(int32_t n);      // OTHER.<lang>, counted from 1 (1 yes, 2 no)
    const char* (*big_map_text)(int32_t line); // BIG_MAP.<lang>, counted from 0
    const char* (*info_text)(int32_t line);    // INFOTEXT.<lang>, counted from 0
    const char* (*button_text)(int32_t label); // BUTTONS.<lang> record of the label
    const ByteRunFrame* (*button_icon)(int32_t label);
    const char* (*sample_name)(int32_t n); // SAMPLES.DEF record n
};
void ui_set_text_source(const UiTextSource* source);
const char* ui_other_text(int32_t n);
const char* ui_big_map_text(int32_t line);
const char* ui_info_text(int32_t line);
const char* ui_button_text(int32_t label);
const ByteRunFrame* ui_button_icon(int32_t label);
const char* ui_sample_name(int32_t n);
void ui_play_sample(int32_t n); // plays sample n of the sample table, if it has a name
inline const char* text_yes() {
    return ui_other_text(1);
}
inline const char* text_no() {
    return ui_other_text(2);
}

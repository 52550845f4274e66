// Quick help (screen zones from .QH files and their tooltips) and the pop-ups of
// army units, unit types, upgrades and officers.
#pragma once
#include <cstdint>

enum {
    HELP_MAX_ZONES = 60,
    HELP_TEXT_SIZE = 400,
    MESSAGE_TEXT_SIZE = 2000,
    HELP_MAX_NUMBER = 32767, // larger numbers in a zone line are read as this
    HELP_IDLE_SHOW = 144,
    HELP_IDLE_DONE = 1152,
    POPUP_SAMPLE = 26,
    POPUP_VALUE_COLOUR = 119,
    POPUP_LABEL_COLOUR = 107,
};

struct QuickHelpZone {
    int32_t x, y; // top-left corner on the screen
    int32_t w, h; // the zone holds x..x+w and y..y+h, edges included
    char text[HELP_TEXT_SIZE];
};
extern QuickHelpZone help_zones[HELP_MAX_ZONES];
extern int32_t help_zone_count;
extern char message_text[MESSAGE_TEXT_SIZE];
enum : int32_t { QUICK_HELP_DEFAULT = 1 };
extern int32_t quick_help_on; // 1 the quick help shows

void help_load_zones(const char* name, int32_t dx, int32_t dy, int32_t append);
// Parses quick-help text (NUL-terminated) into the zone table, as help_load_zones does.
void help_parse_zones(const char* text, int32_t dx, int32_t dy, int32_t append);
void help_clear_zones();
// Skips non-digits up to the line's end, reads the decimal number there (0 when the
// line ends first, at most HELP_MAX_NUMBER) and returns the position behind it.
const char* help_scan_uint(uint32_t* value, const char* text);
// The first zone that holds the point, or -1.
int32_t help_zone_at(int32_t px, int32_t py);
void help_tick(uint8_t text_colour, uint8_t fill_colour);
void help_show_tooltip(int32_t x, int32_t y, char* text, uint8_t text_colour, uint8_t fill_colour);
// Where a tooltip of bw x bh goes for a pointer at (x, y).
void help_tooltip_place(int32_t x, int32_t y, int32_t bw, int32_t bh, int32_t* tx, int32_t* ty);

// The records the pop-ups show, handed over by the campaign and the definition tables.
struct PopupArmyUnit {
    const char* name;
    int32_t type;
    int32_t strength;
    int32_t rank;
    int32_t experience;
};
struct PopupCommander {
    const char* name;
    const char* rank_name;
    int32_t experience;
};
struct UiRecordSource {
    bool (*army_unit)(int32_t index, PopupArmyUnit* out);
    const uint8_t* (*unit_type)(int32_t type); // the 207-byte unit-type record
    const uint8_t* (*upgrade)(int32_t index);  // the 142-byte upgrade record
    bool (*commander)(int32_t index, PopupCommander* out);
    int32_t (*type_price)(int32_t type);
    int32_t (*experience_for_rank)(int32_t type, int32_t rank); // without the random part
    bool (*type_available)(int32_t type);
};
void ui_set_record_source(const UiRecordSource* source);

// The pop-up texts (written to `out`, at most `size` bytes with the NUL).
void ui_format_army_unit(char* out, int32_t size, const PopupArmyUnit& unit, const uint8_t* type_record,
                         int32_t next_experience);
void ui_format_unit_type(char* out, int32_t size, const uint8_t* type_record, int32_t price);
void ui_format_upgrade(char* out, int32_t size, const uint8_t* upgrade_record, bool plain);
void ui_format_commander(char* out, int32_t size, const PopupCommander& officer);

void ui_popup_army_unit(int32_t index, int32_t x, int32_t y, int32_t pulse, const uint8_t* a,
                        const uint8_t* b);
void ui_popup_unit_type(int32_t type, int32_t x, int32_t y, int32_t pulse, const uint8_t* a,
                        const uint8_t* b);
void ui_popup_upgrade(int32_t index, int32_t x, int32_t y, int32_t pulse, const uint8_t* a, const uint8_t* b,
                      char* out);
void ui_popup_commander(int32_t index, int32_t x, int32_t y, int32_t pulse, const uint8_t* a,
                        const uint8_t* b);

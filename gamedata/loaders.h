// Start-up loaders: the unit types, the map element kinds, the language texts,
// the sample-name lists, the interface pictures and the save directories.
#pragma once
#include <cstdint>

enum {
    WALL_KIND_COUNT = 4,
    BRIDGE_KIND_COUNT = 4,
    SPECIAL_OBJECT_MAX = 40,
    KIND_NAME_SIZE = 20,
    DISPLAY_TEXT_COUNT = 2,
    DISPLAY_TEXT_SIZE = 16,
    SELECTION_LABEL_COUNT = 5,
    SELECTION_LABEL_SIZE = 7,
    INFO_TEXT_COUNT = 40,
    INFO_TEXT_SIZE = 22,
    MONTH_COUNT = 12,
    MONTH_NAME_SIZE = 16,
    BIG_MAP_TEXT_COUNT = 40,
    BIG_MAP_TEXT_SIZE = 22,
    BUTTON_TEXT_COUNT = 74,
    BUTTON_TEXT_SIZE = 38,
    BUTTON_ICON_COLUMN = 29, // the icon base name starts at the line's 30th character
    BUTTON_ICON_NAME_MAX = 8,
    OTHER_TEXT_SLOTS = 66, // slots 1-65; slot 0 is unused
    OTHER_TEXT_MAX = 50,
    SAMPLE_NAME_SIZE = 13,
    SAMPLE_NAME_COUNT = 200,
    M_SOUND_COUNT = 40,
    A_SOUND_COUNT = 90,
    Z_SOUND_COUNT = 48,
    S_SOUND_COUNT = 20,
    O_SOUND_COUNT = 20,
    H_SOUND_COUNT = 28,
    SHAPE_HIGHLIGHT_COUNT = 13,
    PANEL_ICON_COUNT = 4,
    DIGIT_ICON_COUNT = 10,
};

struct WallKind {
    char name[KIND_NAME_SIZE];
    uint8_t defence;
    int16_t durability;
    int16_t destroy_sound; // record of o_sound_names
};
struct BridgeKind {
    char name[KIND_NAME_SIZE];
    uint8_t defence;
    uint8_t durability;
    int16_t destroy_sound;
};
struct SpecialObjectKind {
    char name[KIND_NAME_SIZE];
    uint8_t defence;
    uint8_t durability;
    int16_t destroy_sound;
};
struct ButtonText {
    char text[BUTTON_TEXT_SIZE];
};

extern WallKind wall_kinds[WALL_KIND_COUNT];
extern BridgeKind bridge_kinds[BRIDGE_KIND_COUNT];
extern SpecialObjectKind special_object_kinds[SPECIAL_OBJECT_MAX];
extern int32_t special_object_count;

extern char display_texts[DISPLAY_TEXT_COUNT][DISPLAY_TEXT_SIZE];
extern char selection_labels[SELECTION_LABEL_COUNT][SELECTION_LABEL_SIZE];
extern char info_texts[INFO_TEXT_COUNT][INFO_TEXT_SIZE];
extern char month_names[MONTH_COUNT][MONTH_NAME_SIZE];
extern char big_map_texts[BIG_MAP_TEXT_COUNT][BIG_MAP_TEXT_SIZE];
extern ButtonText button_texts[BUTTON_TEXT_COUNT];
// other_texts[n] is line n of OTHER.<lang>, kept to other_text_sizes[n] bytes.
extern char other_texts[OTHER_TEXT_SLOTS][OTHER_TEXT_MAX];
extern const uint8_t other_text_sizes[OTHER_TEXT_SLOTS];
// Slots 1 and 2 are the yes and no answers (text_yes and text_no, platform/ui_services.h).

extern char sample_names[SAMPLE_NAME_COUNT][SAMPLE_NAME_SIZE];
extern char m_sound_names[M_SOUND_COUNT][3][SAMPLE_NAME_SIZE];
extern char a_sound_names[A_SOUND_COUNT][4][SAMPLE_NAME_SIZE];
extern char z_sound_names[Z_SOUND_COUNT][2][SAMPLE_NAME_SIZE];
extern char s_sound_names[S_SOUND_COUNT][1][SAMPLE_NAME_SIZE];
extern char o_sound_names[O_SOUND_COUNT][2][SAMPLE_NAME_SIZE];
extern char h_sound_names[H_SOUND_COUNT][3][SAMPLE_NAME_SIZE];

// Pictures: a missing or oversized picture leaves its pointer null (drawn as nothing).
extern const uint8_t* shape_highlights[SHAPE_HIGHLIGHT_COUNT];
extern uint32_t shape_highlight_sizes[SHAPE_HIGHLIGHT_COUNT]; // their packed lengths
extern uint32_t panel_icon_offsets[PANEL_ICON_COUNT];
extern const uint8_t* panel_icons[PANEL_ICON_COUNT];
extern uint32_t digit_icon_offsets[DIGIT_ICON_COUNT];
extern const uint8_t* digit_icons[DIGIT_ICON_COUNT];
extern const uint8_t* last_territory_icon;
extern const uint8_t* button_icons[BUTTON_TEXT_COUNT];

enum InterfacePictureId {
    PIC_ULED_ON,
    PIC_ULED_OFF,
    PIC_ZLED_ON,
    PIC_LEV_GFK,
    PIC_LISTA_0B, // kept packed
    PIC_LISTA_0,
    PIC_O_LEDON,
    PIC_O_LEDOFF,
    PIC_IL_CISLA,
    PIC_CLR_0,
    PIC_MRAZIK,
    PIC_PARALIZ,
    INTERFACE_PICTURE_COUNT
};
struct InterfacePicture {
    const char* file;
    uint32_t capacity;
    uint8_t* data; // null when missing
    int32_t size;
};
extern InterfacePicture interface_pictures[INTERFACE_PICTURE_COUNT];

// JEDNOTKY.DEF into unit_types; false (table unchanged) unless it is exactly
// 18630 bytes.
bool load_unit_types();

void load_unit_type_names();
void load_wall_kinds();
void load_bridge_kinds();
void load_special_objects();
// The tables a battle map's cells and units are read against: the unit types, walls,
// bridges and special objects.
void load_battle_tables();
void load_research_names();
void load_upgrade_names();
void load_button_texts();
void load_display_texts();
void load_info_texts();
void load_month_names();
void load_big_map_texts();
void load_selection_labels();
void load_panel_icons();
void load_sample_names();
void load_rank_names();
void load_m_sounds();
void load_a_sounds();
void load_z_sounds();
void load_s_sounds();
void load_o_sounds();
void load_h_sounds();
void load_interface_pictures();
void load_misc_texts();
void load_select_pictures();
// GAMMA.TBL from COMMON into the gamma tables; a missing, empty or short table is
// logged and leaves the identity rows.
void load_gamma_table();
void save_ensure_directory(const char* path);
void save_create_directories();

// The icon base name of a button line (from its 30th character, at most 8
// characters, trailing blanks dropped) into out (9 bytes); empty for none.
void button_icon_name(const ButtonText& b, char* out);
// The start-up loaders in their order, from the language texts to OTHER.<lang>.
void startup_run_loaders();

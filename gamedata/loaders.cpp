/*
 * Fills the game's shared tables from definition files, language text files, sample lists and
 * pictures. Text goes line by line into fixed-size fields, so an entry's line number in its file
 * is its index in the table. Pictures are packed into static buffers here, and the tables hold
 * pointers into them. Apart from load_unit_types, which reports failure to its caller, the loaders
 * log a problem and go on with what they have. Order matters in two places: unit types come before
 * their names, and button texts before the button icons they name. language_suffix must be set
 * before any language file is read.
 */
#include "gamedata/loaders.h"

#include "gamedata/config.h"
#include "gamedata/data_files.h"
#include "gamedata/parser/defparse.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "host/dos.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/log.h"
#include "platform/palette.h"

#include <cstdio>
#include <cstring>

// destroy_sound in these kinds is either -1 or a valid index into o_sound_names, because
// checked_sound filters it while loading.
WallKind wall_kinds[WALL_KIND_COUNT];
BridgeKind bridge_kinds[BRIDGE_KIND_COUNT];
SpecialObjectKind special_object_kinds[SPECIAL_OBJECT_MAX];
int32_t special_object_count;

char display_texts[DISPLAY_TEXT_COUNT][DISPLAY_TEXT_SIZE];
char selection_labels[SELECTION_LABEL_COUNT][SELECTION_LABEL_SIZE];
char info_texts[INFO_TEXT_COUNT][INFO_TEXT_SIZE];
char month_names[MONTH_COUNT][MONTH_NAME_SIZE];
char big_map_texts[BIG_MAP_TEXT_COUNT][BIG_MAP_TEXT_SIZE];
// The text of a button carries its label and, from BUTTON_ICON_COLUMN on, the name of its icon
// file, which button_icon_name cuts out.
ButtonText button_texts[BUTTON_TEXT_COUNT];
// Each slot is OTHER_TEXT_MAX bytes wide, but load_misc_texts fills it only up to its entry in
// other_text_sizes, so no entry there may exceed OTHER_TEXT_MAX. Slot 0 has size 0 and gets no
// text.
char other_texts[OTHER_TEXT_SLOTS][OTHER_TEXT_MAX];
// clang-format off
const uint8_t other_text_sizes[OTHER_TEXT_SLOTS] = {
    0,
    8, 8, 30, 30, 20, 12, 18, 20, 20, 20,   // 1-10
    20, 20, 20, 20, 20, 20, 22, 12, 20, 20, // 11-20
    20, 12, 14, 18, 14, 14, 16, 16, 16, 20, // 21-30
    20, 30, 30, 40, 28, 50, 34, 34, 20, 12, // 31-40
    34, 10, 44, 44, 24, 24, 24, 24, 28, 28, // 41-50
    28, 36, 30, 28, 16, 36, 28, 12, 34, 12, // 51-60
    24, 24, 20, 20, 20,                     // 61-65
};
// clang-format on

char sample_names[SAMPLE_NAME_COUNT][SAMPLE_NAME_SIZE];
// The first index of these tables is a sound record, the second a name within it. load_sample_list
// fills them as one flat run of names, so the inner sizes must match the per_record value passed
// by each loader.
char m_sound_names[M_SOUND_COUNT][3][SAMPLE_NAME_SIZE];
char a_sound_names[A_SOUND_COUNT][4][SAMPLE_NAME_SIZE];
char z_sound_names[Z_SOUND_COUNT][2][SAMPLE_NAME_SIZE];
char s_sound_names[S_SOUND_COUNT][1][SAMPLE_NAME_SIZE];
char o_sound_names[O_SOUND_COUNT][2][SAMPLE_NAME_SIZE];
char h_sound_names[H_SOUND_COUNT][3][SAMPLE_NAME_SIZE];

// These point into select_buffer, and an entry is null with size 0 when its picture is missing or
// did not fit.
const uint8_t* shape_highlights[SHAPE_HIGHLIGHT_COUNT];
uint32_t shape_highlight_sizes[SHAPE_HIGHLIGHT_COUNT];
// An offset is the icon's place in its packed buffer, noted even for an icon that failed to load,
// so the matching pointer has to be tested for null first.
uint32_t panel_icon_offsets[PANEL_ICON_COUNT];
const uint8_t* panel_icons[PANEL_ICON_COUNT];
uint32_t digit_icon_offsets[DIGIT_ICON_COUNT];
const uint8_t* digit_icons[DIGIT_ICON_COUNT];
const uint8_t* last_territory_icon;
// Parallel to button_texts. Null means that the button names no icon or that its icon could not be
// loaded.
const uint8_t* button_icons[BUTTON_TEXT_COUNT];

namespace {

// Capacities of the packed buffers. A picture that no longer fits is logged and left null, so
// adding or enlarging pictures may mean raising these.
enum {
    LINE_BUFFER = 256,
    SELECT_BUFFER_SIZE = 131072,
    PANEL_ICON_BUFFER_SIZE = 16384,
    DIGIT_ICON_BUFFER_SIZE = 16384,
    LAST_TERRITORY_BUFFER_SIZE = 4096,
    BUTTON_ICON_BUFFER_SIZE = 131072,
};

// Static storage, since the public tables keep pointers into it. Running a picture loader again
// packs from the start and overwrites what earlier pointers refer to.
uint8_t select_buffer[SELECT_BUFFER_SIZE];
uint8_t panel_icon_buffer[PANEL_ICON_BUFFER_SIZE];
uint8_t digit_icon_buffer[DIGIT_ICON_BUFFER_SIZE];
uint8_t last_territory_buffer[LAST_TERRITORY_BUFFER_SIZE];
uint8_t button_icon_buffer[BUTTON_ICON_BUFFER_SIZE];

uint8_t pic_uled_on[64], pic_uled_off[64], pic_zled_on[64], pic_lev_gfk[256];
uint8_t pic_lista_0b[32768], pic_lista_0[64000], pic_o_ledon[1024], pic_o_ledoff[1024];
uint8_t pic_il_cisla[512], pic_clr_0[16384], pic_mrazik[2048], pic_paraliz[2048];
// Must stay in the same order as interface_pictures: entry i is loaded into picture_storage[i]
// with the capacity given by interface_pictures[i].
uint8_t* const picture_storage[INTERFACE_PICTURE_COUNT] = {
    pic_uled_on, pic_uled_off, pic_zled_on,  pic_lev_gfk, pic_lista_0b, pic_lista_0,
    pic_o_ledon, pic_o_ledoff, pic_il_cisla, pic_clr_0,   pic_mrazik,   pic_paraliz,
};

void language_file(char* out, size_t size, const char* base) {
    // Callers pass 16 bytes. With the longest base names of 8 characters that leaves room for the
    // dot, a suffix of up to 6 and the terminator; snprintf cuts anything longer.
    std::snprintf(out, size, "%s.%s", base, language_suffix);
}

// Null tells the caller to return early, which leaves its table as it was.
const char* load_text_or_log(const char* name) {
    const char* text = data_load_def_text(name);
    if (!text) log_errorf("Error reading file %s !!!!", name);
    return text;
}

// Lines of a line file into count fields of field_size bytes, stride apart.
void load_lines(const char* name, char* base, size_t stride, size_t field_size, int count, bool fixed) {
    // Stride and field size differ when the field sits inside a record: for unit names the stride
    // is sizeof(UnitType) while only the name field is written. For plain text tables the two are
    // equal.
    const char* p = load_text_or_log(name);
    if (!p) return;
    char line[LINE_BUFFER];
    for (int i = 0; i < count; ++i) {
        p = def_next_line(line, sizeof line, p);
        if (!p) {
            // With fixed the file must have a line for every entry. Without it an early end is
            // normal, and the remaining fields keep their contents.
            if (fixed) log_errorf("Short file %s !!!!", name);
            return;
        }
        def_copy_text(base + static_cast<size_t>(i) * stride, field_size, line);
    }
}

void load_language_lines(const char* base_name, char* base, size_t stride, size_t field_size, int count,
                         bool fixed) {
    char name[16];
    language_file(name, sizeof name, base_name);
    load_lines(name, base, stride, field_size, count, fixed);
}

// Reads one decimal line of a kind file; false at the end of the text.
bool next_number(const char*& p, int32_t& value) {
    char line[LINE_BUFFER];
    // At the end of the text p becomes null, so a caller must stop after the first false and not
    // call again with the same p.
    p = def_next_line(line, sizeof line, p);
    if (!p) return false;
    value = def_parse_int(line);
    return true;
}

// -1 passes through unchanged and is also what a bad value turns into.
int16_t checked_sound(int32_t v, const char* file) {
    // A record outside o_sound_names would be read past the table.
    if (v < -1 || v >= O_SOUND_COUNT) {
        log_errorf("Bad sound %d in file %s !!!!", v, file);
        return -1;
    }
    return static_cast<int16_t>(v);
}

// Reads up to count kinds of three numbers; returns the kinds read, or -1 when
// the file cannot be read. An end inside a kind (or, with all_required, before
// the last kind) logs a short file.
template <typename Kind> int load_kind_numbers(const char* file, Kind* kinds, int count, bool all_required) {
    // The file is a plain run of numbers, three to a kind: defence, durability, destroy sound.
    // With 7 numbers, kinds 0 and 1 are stored, the third kind stops at got 1, a short file is
    // logged and 2 is returned. A kind cut short is not stored at all.
    const char* p = load_text_or_log(file);
    if (!p) return -1;
    for (int i = 0; i < count; ++i) {
        int32_t v[3];
        int got = 0;
        while (got < 3 && next_number(p, v[got])) ++got;
        if (got < 3) {
            if (got > 0 || all_required) log_errorf("Short file %s !!!!", file);
            return i;
        }
        // The casts keep only the low bits that fit the field, without a range check. Durability
        // takes the type of the field because Kind is a template parameter.
        kinds[i].defence = static_cast<uint8_t>(v[0]);
        kinds[i].durability = static_cast<decltype(kinds[i].durability)>(v[1]);
        kinds[i].destroy_sound = checked_sound(v[2], file);
    }
    return count;
}

template <typename Kind> void load_kind_names(const char* base_name, Kind* kinds, int count, bool fixed) {
    // Starts at the name of the first kind and steps by whole records, so the numbers loaded
    // before are not touched.
    load_language_lines(base_name, kinds[0].name, sizeof(Kind), sizeof kinds[0].name, count, fixed);
}

// A sample list: records of per_record names; "#" stores the empty name.
void load_sample_list(const char* file, char* base, int records, int per_record, bool whole_records) {
    const char* p = data_load_def_text(file);
    if (!p) {
        log_errorf("Error reading file %s !!!!", file);
        return;
    }
    char line[LINE_BUFFER];
    for (int r = 0; r < records; ++r) {
        for (int k = 0; k < per_record; ++k) {
            p = def_next_line(line, sizeof line, p);
            if (!p) {
                // Ending between records is accepted silently. Only an end inside a record is
                // logged, and only for lists that ask for whole records.
                if (whole_records && k > 0) log_errorf("Short file %s", file);
                return;
            }
            // The table is addressed as a flat run of names: with 3 names per record, record 2,
            // name 1 is slot 2 * 3 + 1 = 7. An empty name still needs its "#" line, otherwise all
            // later names would shift by one slot.
            char* slot = base + (static_cast<size_t>(r) * per_record + k) * SAMPLE_NAME_SIZE;
            def_copy_text(slot, SAMPLE_NAME_SIZE, std::strcmp(line, "#") == 0 ? "" : line);
        }
    }
}

// Appends a picture to a packed buffer; null when it is missing or does not fit.
const uint8_t* append_picture(const char* name, uint8_t* buffer, uint32_t capacity, uint32_t& used,
                              int32_t& size) {
    // Only the room left in the buffer is offered. On failure used does not move, so the next
    // picture takes the same place and a partial load leaves no gap.
    size = data_load_common(name, buffer + used, capacity - used);
    if (size < 0) {
        size = 0;
        return nullptr;
    }
    const uint8_t* start = buffer + used;
    used += static_cast<uint32_t>(size);
    return start;
}

void terminate_text(char* field, size_t size) {
    // Overwrites the last byte whatever it held, so a name that fills its whole field loses its
    // last character.
    field[size - 1] = 0;
}

bool valid_index(unsigned v, unsigned limit) {
    return v < limit;
}

// Ability kinds whose parameter B is a unit type (transformations, summoning, take-off and
// landing); for the others it is a sight range, a resistance factor or an attack value.
bool ability_names_a_type(uint16_t kind) {
    return kind == ABILITY_CHANGE_FORM || kind == ABILITY_CHANGE_BACK || kind == ABILITY_SUMMON ||
           kind == ABILITY_TAKE_OFF || kind == ABILITY_LAND || kind == ABILITY_CHANGE_FORM_2 ||
           kind == ABILITY_CHANGE_BACK_2;
}

} // namespace

bool load_unit_types() {
    // Reading into a staging buffer keeps unit_types unchanged when the file is refused. The extra
    // byte makes sure a longer file cannot pass for one of exactly the right size.
    static uint8_t staging[UNIT_TYPE_FILE_SIZE + 1];
    int32_t n = data_load_common("JEDNOTKY.DEF", staging, sizeof staging);
    // A file of any other size would fill the records with shifted fields.
    if (n != UNIT_TYPE_FILE_SIZE) return false;
    // The file is a raw image of the table, so the layout of UnitType must match it byte for byte.
    // The copy also replaces the names, which is why load_unit_type_names has to run afterwards.
    std::memcpy(unit_types, staging, UNIT_TYPE_FILE_SIZE);
    for (int t = 0; t < UNIT_TYPE_COUNT; ++t) {
        UnitType& u = unit_types[t];
        // Unterminated names would be read past their fields.
        terminate_text(u.name, sizeof u.name);
        terminate_text(u.graphics, sizeof u.graphics);
        terminate_text(u.turret_graphics, sizeof u.turret_graphics);
        terminate_text(u.portrait, sizeof u.portrait);
        for (WeaponPictures& w : u.weapons) {
            terminate_text(w.muzzle, sizeof w.muzzle);
            terminate_text(w.fire_anim, sizeof w.fire_anim);
            terminate_text(w.impact, sizeof w.impact);
        }
        terminate_text(u.projectile, sizeof u.projectile);
        terminate_text(u.morph_anim, sizeof u.morph_anim);
        terminate_text(u.death_anim, sizeof u.death_anim);
        // Sound records and type numbers become indexes: out of range they are cleared.
        bool bad = false;
        // Clears a bad field to 0, which is a valid index in every table, and marks the type.
        // However many fields of a type are bad, it gets one log line.
        auto check = [&bad](uint8_t& field, unsigned limit) {
            if (!valid_index(field, limit)) {
                field = 0;
                bad = true;
            }
        };
        check(u.engine_sound, M_SOUND_COUNT);
        for (uint8_t& s : u.weapon_sounds) check(s, A_SOUND_COUNT);
        check(u.sound_z, Z_SOUND_COUNT);
        check(u.sound_s, S_SOUND_COUNT);
        check(u.sound_h, H_SOUND_COUNT);
        // For other abilities parameter B is an ordinary value that may well reach
        // UNIT_TYPE_COUNT, so checking it there would wipe good data.
        if (ability_names_a_type(u.ability)) check(u.ability_param_b, UNIT_TYPE_COUNT);
        // destruction_param is treated as a type number only when destruction is 1; otherwise it
        // stays as read.
        if (u.destruction == 1 && u.destruction_param >= UNIT_TYPE_COUNT) {
            u.destruction_param = 0;
            bad = true;
        }
        if (bad) log_errorf("Bad value in JEDNOTKY.DEF: type %d", t);
    }
    return true;
}

void load_unit_type_names() {
    // A list shorter than UNIT_TYPE_COUNT is allowed: the remaining types keep the names from
    // JEDNOTKY.DEF.
    load_language_lines("UNITS", unit_types[0].name, sizeof(UnitType), sizeof unit_types[0].name,
                        UNIT_TYPE_COUNT, false);
}

void load_wall_kinds() {
    // Names are read only after a complete set of numbers, so a short or unreadable MURY.DEF
    // leaves the wall names as they were.
    if (load_kind_numbers("MURY.DEF", wall_kinds, WALL_KIND_COUNT, true) == WALL_KIND_COUNT)
        load_kind_names("MURY", wall_kinds, WALL_KIND_COUNT, true);
}

void load_bridge_kinds() {
    if (load_kind_numbers("MOSTY.DEF", bridge_kinds, BRIDGE_KIND_COUNT, true) == BRIDGE_KIND_COUNT)
        load_kind_names("MOSTY", bridge_kinds, BRIDGE_KIND_COUNT, true);
}

void load_special_objects() {
    // The number of kinds is open here, so fewer than SPECIAL_OBJECT_MAX is no error, and the
    // names file does not affect the count.
    int n = load_kind_numbers("SPECOBJ.DEF", special_object_kinds, SPECIAL_OBJECT_MAX, false);
    if (n < 0) return;
    special_object_count = n;
    load_kind_names("SPECOBJ", special_object_kinds, SPECIAL_OBJECT_MAX, false);
}

void load_research_names() {
    load_language_lines("RESEARCH", research_items[0].name, sizeof(ResearchItem),
                        sizeof research_items[0].name, RESEARCH_MAX, false);
}

void load_upgrade_names() {
    load_language_lines("UPGRADES", upgrades[0].name, sizeof(UpgradeRecord), sizeof upgrades[0].name,
                        UPGRADE_COUNT, false);
}

void load_button_texts() {
    load_language_lines("BUTTONS", button_texts[0].text, sizeof(ButtonText), BUTTON_TEXT_SIZE,
                        BUTTON_TEXT_COUNT, true);
}

void load_display_texts() {
    load_language_lines("DISPLAY", display_texts[0], DISPLAY_TEXT_SIZE, DISPLAY_TEXT_SIZE, DISPLAY_TEXT_COUNT,
                        true);
}

void load_info_texts() {
    load_language_lines("INFOTEXT", info_texts[0], INFO_TEXT_SIZE, INFO_TEXT_SIZE, INFO_TEXT_COUNT, false);
}

void load_month_names() {
    load_language_lines("MESIACE", month_names[0], MONTH_NAME_SIZE, MONTH_NAME_SIZE, MONTH_COUNT, false);
}

void load_big_map_texts() {
    load_language_lines("BIG_MAP", big_map_texts[0], BIG_MAP_TEXT_SIZE, BIG_MAP_TEXT_SIZE, BIG_MAP_TEXT_COUNT,
                        false);
}

void load_selection_labels() {
    load_language_lines("SELTAB", selection_labels[0], SELECTION_LABEL_SIZE, SELECTION_LABEL_SIZE,
                        SELECTION_LABEL_COUNT, true);
}

void load_misc_texts() {
    char name[16];
    language_file(name, sizeof name, "OTHER");
    const char* p = load_text_or_log(name);
    if (!p) return;
    char line[LINE_BUFFER];
    // Starts at 1 because slot 0 holds no text: the first line of the file goes to slot 1.
    for (int slot = 1; slot < OTHER_TEXT_SLOTS; ++slot) {
        p = def_next_line(line, sizeof line, p);
        if (!p) {
            log_errorf("Short file %s !!!!", name);
            return;
        }
        def_copy_text(other_texts[slot], other_text_sizes[slot], line);
    }
}

void load_rank_names() {
    char name[16];
    language_file(name, sizeof name, "HODNOSTI");
    const char* p = load_text_or_log(name);
    if (!p) return;
    char line[LINE_BUFFER];
    for (RankRecord& r : rank_records) {
        // Each rank takes two lines, the full name and then the short one. A short file breaks out
        // of the loop instead of returning, so def_load_ranks still runs.
        if (!(p = def_next_line(line, sizeof line, p))) break;
        def_copy_text(r.name, sizeof r.name, line);
        if (!(p = def_next_line(line, sizeof line, p))) break;
        def_copy_text(r.short_name, sizeof r.short_name, line);
    }
    def_load_ranks();
}

void load_sample_names() {
    load_sample_list("SAMPLES.DEF", sample_names[0], SAMPLE_NAME_COUNT, 1, false);
}
void load_m_sounds() {
    load_sample_list("M_SOUNDS.DEF", m_sound_names[0][0], M_SOUND_COUNT, 3, false);
}
void load_a_sounds() {
    load_sample_list("A_SOUNDS.DEF", a_sound_names[0][0], A_SOUND_COUNT, 4, false);
}
void load_z_sounds() {
    load_sample_list("Z_SOUNDS.DEF", z_sound_names[0][0], Z_SOUND_COUNT, 2, false);
}
void load_s_sounds() {
    load_sample_list("S_SOUNDS.DEF", s_sound_names[0][0], S_SOUND_COUNT, 1, false);
}
void load_o_sounds() {
    load_sample_list("O_SOUNDS.DEF", o_sound_names[0][0], O_SOUND_COUNT, 2, false);
}
void load_h_sounds() {
    load_sample_list("H_SOUNDS.DEF", h_sound_names[0][0], H_SOUND_COUNT, 3, true);
}

void load_select_pictures() {
    char name[] = "SELECT_A.LZ0";
    uint32_t used = 0;
    for (int n = 0; n < SHAPE_HIGHLIGHT_COUNT; ++n) {
        // Position 7 is the letter after the underscore: n = 2 gives SELECT_C.LZ0. The scheme
        // holds for up to 26 pictures.
        name[7] = static_cast<char>('A' + n);
        int32_t size;
        shape_highlights[n] = append_picture(name, select_buffer, SELECT_BUFFER_SIZE, used, size);
        shape_highlight_sizes[n] = shape_highlights[n] ? uint32_t(size) : 0;
        if (!shape_highlights[n]) log_errorf("Error loading file: %s", name);
    }
}

void load_gamma_table() {
    int32_t n = archive_load_common("GAMMA.TBL", scratch_buffer, SCRATCH_BUFFER_SIZE);
    // A missing or empty table is passed on as null with length 0, so the palette code is called
    // either way and never sees stale scratch data.
    palette_load_gamma(n > 0 ? scratch_buffer : nullptr, n > 0 ? n : 0);
}

void load_panel_icons() {
    static const char* const panel_files[PANEL_ICON_COUNT] = {"UF_ATACK.ICO", "UF_UPGRD.ICO", "UF_RECRU.ICO",
                                                              "UF_BUY.ICO"};
    uint32_t used = 0;
    int32_t size;
    for (int i = 0; i < PANEL_ICON_COUNT; ++i) {
        // Noted before loading, since append_picture moves used. If the first icon has 300 bytes,
        // the second gets offset 300; if that one is missing, the third gets 300 as well.
        panel_icon_offsets[i] = used;
        panel_icons[i] =
            append_picture(panel_files[i], panel_icon_buffer, PANEL_ICON_BUFFER_SIZE, used, size);
        if (!panel_icons[i]) log_errorf("Error reading file: %s", panel_files[i]);
    }
    char vm[] = "VM_0.ICO";
    // The digit icons have a buffer of their own, so packing starts again at 0, as it does for the
    // last territory icon below.
    used = 0;
    for (int i = 0; i < DIGIT_ICON_COUNT; ++i) {
        // Position 3 is the digit in the name, so this works for at most ten icons.
        vm[3] = static_cast<char>('0' + i);
        digit_icon_offsets[i] = used;
        digit_icons[i] = append_picture(vm, digit_icon_buffer, DIGIT_ICON_BUFFER_SIZE, used, size);
        if (!digit_icons[i]) log_errorf("Error reading file: %s !!!!", vm);
    }
    used = 0;
    last_territory_icon =
        append_picture("LASTTERT.ICO", last_territory_buffer, LAST_TERRITORY_BUFFER_SIZE, used, size);
    if (!last_territory_icon) log_errorf("Error reading file: %s", "LASTTERT.ICO");
}

// Each capacity is the size of the storage array at the same index in picture_storage, so the two
// lists must be changed together. Data and size are filled in by load_interface_pictures.
InterfacePicture interface_pictures[INTERFACE_PICTURE_COUNT] = {
    {"ULED_ON.LZ", sizeof pic_uled_on, nullptr, 0},    {"ULED_OFF.LZ", sizeof pic_uled_off, nullptr, 0},
    {"ZLED_ON.LZ", sizeof pic_zled_on, nullptr, 0},    {"LEV_GFK.LZ", sizeof pic_lev_gfk, nullptr, 0},
    {"LISTA_0B.LZ0", sizeof pic_lista_0b, nullptr, 0}, {"LISTA_0.LZ", sizeof pic_lista_0, nullptr, 0},
    {"O_LEDON.LZ", sizeof pic_o_ledon, nullptr, 0},    {"O_LEDOFF.LZ", sizeof pic_o_ledoff, nullptr, 0},
    {"IL_CISLA.LZ", sizeof pic_il_cisla, nullptr, 0},  {"CLR_0.ICO", sizeof pic_clr_0, nullptr, 0},
    {"MRAZIK.ICO", sizeof pic_mrazik, nullptr, 0},     {"PARALIZ.ICO", sizeof pic_paraliz, nullptr, 0},
};

// out needs room for BUTTON_ICON_NAME_MAX + 1 bytes. It comes back empty when the text ends before
// the icon column or has only blanks there.
void button_icon_name(const ButtonText& b, char* out) {
    out[0] = 0;
    size_t len = std::strlen(b.text);
    // Without this test a short label would be read past its terminator.
    if (len <= BUTTON_ICON_COLUMN) return;
    def_copy_text(out, BUTTON_ICON_NAME_MAX + 1, b.text + BUTTON_ICON_COLUMN);
    size_t n = std::strlen(out);
    while (n > 0 && (out[n - 1] == ' ' || out[n - 1] == '\t')) out[--n] = 0;
    size_t lead = 0;
    while (out[lead] == ' ' || out[lead] == '\t') ++lead;
    // Trailing blanks are already gone, so n is the length up to the last character kept. For "
    // QUIT " n is 6 and lead 2, and 5 bytes move: the four letters and the terminator. The ranges
    // overlap, hence memmove.
    if (lead) std::memmove(out, out + lead, n - lead + 1);
}

void load_interface_pictures() {
    for (int i = 0; i < INTERFACE_PICTURE_COUNT; ++i) {
        InterfacePicture& p = interface_pictures[i];
        int32_t n = data_load_common(p.file, picture_storage[i], p.capacity);
        if (n < 0) {
            // Cleared so that a failed reload does not leave the entry describing an older
            // picture.
            p.data = nullptr;
            p.size = 0;
            log_errorf("Error loading file \"%s\" !!!!", p.file);
            continue;
        }
        p.data = picture_storage[i];
        p.size = n;
    }
    uint32_t used = 0;
    for (int i = 0; i < BUTTON_TEXT_COUNT; ++i) {
        char base[BUTTON_ICON_NAME_MAX + 1];
        // Reads button_texts, so load_button_texts must have run before, as startup_run_loaders
        // arranges.
        button_icon_name(button_texts[i], base);
        button_icons[i] = nullptr;
        // A button without an icon name is normal and is not logged.
        if (!base[0]) continue;
        char file[BUTTON_ICON_NAME_MAX + 8];
        std::snprintf(file, sizeof file, "%s.ICO", base);
        int32_t size;
        button_icons[i] = append_picture(file, button_icon_buffer, BUTTON_ICON_BUFFER_SIZE, used, size);
        if (!button_icons[i]) log_errorf("Error opening file: %s !\n", file);
    }
}

void save_ensure_directory(const char* path) {
    DosStat st;
    // A directory that cannot be made is only logged, and the caller goes on. Only the last part
    // of the path is created, so its parent must exist.
    if (dos_stat(path, &st) != 0 && dos_mkdir(path) != 0) log_errorf("Error creating directory: %s", path);
}

void save_create_directories() {
    // Comes first because the other directories lie inside it.
    save_ensure_directory("SAVE");
    char path[32];
    // Makes nine directories, SAVE0000 to SAVE0008.
    for (int i = 0; i <= 8; ++i) {
        std::snprintf(path, sizeof path, "SAVE\\SAVE%04d", i);
        save_ensure_directory(path);
    }
    save_ensure_directory("SAVE\\WORKDIR");
}

void load_battle_tables() {
    // The result is not needed here: on failure the unit types already in memory stay as they are,
    // and the other tables are still loaded.
    load_unit_types();
    load_wall_kinds();
    load_bridge_kinds();
    load_special_objects();
}

void startup_run_loaders() {
    // load_unit_types is not part of this list and must have succeeded before, since these names
    // are written into its records.
    load_unit_type_names();
    load_wall_kinds();
    load_bridge_kinds();
    load_special_objects();
    load_research_names();
    load_upgrade_names();
    load_button_texts();
    load_display_texts();
    load_info_texts();
    load_month_names();
    load_big_map_texts();
    load_selection_labels();
    load_panel_icons();
    load_sample_names();
    load_rank_names();
    load_m_sounds();
    load_a_sounds();
    load_z_sounds();
    load_s_sounds();
    load_o_sounds();
    load_h_sounds();
    // Has to stay after load_button_texts, whose lines name the button icons.
    load_interface_pictures();
    def_load_music();
    def_load_bonuses();
    def_load_formations();
    load_misc_texts();
}

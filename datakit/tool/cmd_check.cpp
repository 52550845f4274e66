// "data check": the consistency check of the bundled COMMON data. Every name a
// definition refers to exists, every line fits its field, every count is within
// its table. Prints one line a fault; exit code 1 when there is any.
#include "datakit/tool/command.h"
#include "datakit/tool/kit.h"

#include "battle/state/records.h"
#include "campaign/end_turn.h"
#include "campaign/frame.h"
#include "campaign/officer_names.h"
#include "campaign/territory_map.h"
#include "gamedata/parser/defparse.h"
#include "gamedata/scripts/level.h"
#include "gamedata/scripts/script_keywords.h"
#include "platform/lzw.h"
#include "platform/ui_help.h"
#include "gamedata/loaders.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/picture.h"

#include <cctype>
#include <strings.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Checker {
    std::map<std::string, std::string> files;
    int faults = 0;

    void fault(const std::string& file, const std::string& what) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), what.c_str());
        ++faults;
    }
    const std::string* get(const std::string& name) {
        auto it = files.find(name);
        if (it == files.end()) {
            fault(name, "missing");
            return nullptr;
        }
        return &it->second;
    }
    // The values of a line file as the game reads them.
    bool values(const std::string& name, std::vector<std::string>& out) {
        out.clear();
        const std::string* text = get(name);
        if (!text) return false;
        char line[512];
        for (const char* p = text->c_str(); (p = def_next_line(line, sizeof line, p));) out.push_back(line);
        return true;
    }
    void check_lines(const std::string& name, size_t min, size_t max, size_t field_size,
                     std::vector<std::string>* keep = nullptr) {
        std::vector<std::string> v;
        if (!values(name, v)) return;
        if (v.size() < min || v.size() > max)
            fault(name, std::to_string(v.size()) + " lines, expected " +
                            (min == max ? std::to_string(min)
                                        : std::to_string(min) + " to " + std::to_string(max)));
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i].size() > field_size - 1)
                fault(name, "line " + std::to_string(i + 1) + " \"" + v[i] + "\" is longer than " +
                                std::to_string(field_size - 1));
            if (v[i].empty()) fault(name, "line " + std::to_string(i + 1) + " is empty");
        }
        if (keep) *keep = v;
    }
    // Section-file lines fit the parser's 79 characters.
    void check_section_file(const std::string& name) {
        const std::string* text = get(name);
        if (!text) return;
        std::istringstream s(*text);
        std::string line;
        int n = 0;
        while (std::getline(s, line)) {
            ++n;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > DEF_LINE_SIZE - 1)
                fault(name, "line " + std::to_string(n) + " is longer than 79");
        }
    }
};

bool is_number(const std::string& s) {
    size_t i = s[0] == '-' ? 1 : 0;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

struct SampleList {
    const char* file;
    int records_max;
    int per_record;
};
const SampleList SAMPLE_LISTS[] = {
    {"SAMPLES.DEF", SAMPLE_NAME_COUNT, 1}, {"M_SOUNDS.DEF", M_SOUND_COUNT, 3},
    {"A_SOUNDS.DEF", A_SOUND_COUNT, 4},    {"Z_SOUNDS.DEF", Z_SOUND_COUNT, 2},
    {"S_SOUNDS.DEF", S_SOUND_COUNT, 1},    {"O_SOUNDS.DEF", O_SOUND_COUNT, 2},
    {"H_SOUNDS.DEF", H_SOUND_COUNT, 3},
};

// The pictures and palettes the screens load, with their sizes: a picture (.LZ, its
// plain bytes) holds exactly w x h pixels; a palette loaded at entry `first` holds
// whole colours, no more than are left from there.
struct ScreenPicture {
    const char* name;
    int w, h;
};
struct ScreenPalette {
    const char* name;
    int first;
    int last = 255; // a screen's own palette leaves the frame column's colours from 192 on alone
};
const ScreenPicture SCREEN_PICTURES[] = {
    // the main menu
    {"MAINMENU.LZ", 640, 480},
    {"MAINM_BG.LZ", 255, 272},
    {"MAINM_0.LZ", 255, 62},
    {"MAINM_1.LZ", 255, 62},
    {"MAINM_2.LZ", 255, 62},
    {"MAINM_3.LZ", 255, 62},
    {"MAINM_4.LZ", 255, 62},
    {"MAINM_5.LZ", 255, 62},
    {"MAINM_6.LZ", 255, 62},
    {"MAINMD0.LZ", 255, 62},
    {"MAINMD1.LZ", 255, 62},
    {"MAINMD2.LZ", 255, 62},
    {"MAINMD3.LZ", 255, 62},
    {"MAINMD4.LZ", 255, 62},
    {"MAINMD5.LZ", 255, 62},
    {"MAINMD6.LZ", 255, 62},
    {"MM_LOAD.LZ", 402, 255},
    {"DIFFIC.LZ", 249, 152},
    {"DIFF01.LZ", 200, 31},
    {"DIFF02.LZ", 200, 31},
    {"TUTMNU.LZ", 250, 214},
    {"T01.LZ", 200, 31},
    {"T02.LZ", 200, 31},
    {"T01C.LZ", 200, 31},
    {"T02C.LZ", 200, 31},
    {"T01CH.LZ", 200, 31},
    {"T02CH.LZ", 200, 31},
    // the strategic screens' frame
    {"BIG_MAP.LZ", 640, 480},
    {"BM_LSTA.LZ", 65, 89},
    {"ET_PAN.LZ", 41, 36},
    {"ET_BTN0.LZ", 41, 36},
    {"ET_BTN1.LZ", 41, 36},
    {"VMM_FULL.LZ", 575, 480},
    // the big map
    {"HMLA__02.LZ", 379, 259},
    {"VMM_LST1.LZ", 163, 41},
    {"VMM_LST2.LZ", 406, 174},
    {"SB_BG01.LZ", 163, 429},
    {"SB_BAR01.LZ", 16, 373},
    // the units screen
    {"VMU_FULL.LZ", 575, 480},
    {"UNITS.LZ", 406, 464},
    {"VMU_LST1.LZ", 154, 41},
    {"VMU_LST2.LZ", 241, 141},
    {"VMU_SLCT.LZ", 146, 17},
    {"SB_BG03.LZ", 163, 287},
    // the buy screen
    {"VMB_FULL.LZ", 575, 480},
    {"BUY.LZ", 406, 464},
    {"VMB_LST1.LZ", 163, 41},
    {"VMB_LST2.LZ", 241, 141},
    {"VMB_DIS2.LZ", 132, 16},
    {"SB_BG04.LZ", 163, 287},
    // their list box's thumb, as long as the track (the arrows are the research screen's)
    {"SB_BAR03.LZ", 16, 231},
    // the production screen
    {"VMF_FULL.LZ", 575, 480},
    {"FACTORY.LZ", 569, 464},
    {"LEVEL_02.LZ", 379, 259},
    // the research screen
    {"VMR_FULL.LZ", 575, 480},
    {"RSRCH_BG.LZ", 406, 464},
    {"VMR_LST1.LZ", 120, 40},
    {"RES_BAR.LZ", 260, 16},
    // the hierarchy screen
    {"VMH_FULL.LZ", 575, 480},
    {"HIERARCH.LZ", 406, 464},
    // the lists' scroll bars (thumb, background, arrows)
    {"SB_BAR02.LZ", 16, 417},
    {"SB_BG02.LZ", 163, 473},
    {"SB_UP.LZ", 22, 28},
    {"SB_DOWN.LZ", 22, 28},
    // the info and statistics screens
    {"VMI_FULL.LZ", 575, 480},
    {"INFO.LZ", 412, 464},
    {"VMS_FULL.LZ", 575, 480},
    {"STATS.LZ", 569, 464},
    // the battle options
    {"MAP_OPT.LZ", 436, 355},
    {"OPT_BAR.LZ", 10, 12},
};
// Pictures kept packed (.LZ0) and unpacked at each drawing.
const ScreenPicture PACKED_PICTURES[] = {
    {"UNT_ACT.LZ0", 150, 22},
    {"PRP_ACT.LZ0", 142, 89},
    {"PLK_ACT.LZ0", 138, 67},
    {"BRG_ACT.LZ0", 138, 171},
    {"RTA_SEL.LZ0", 132, 16},
    // the help screen's guides, one a screen size
    {"HELP640.LZ0", 640, 480},
    {"HELP800.LZ0", 800, 600},
    {"HELP1024.LZ0", 1024, 768},
};
// Messages the screens show.
const char* const SCREEN_MESSAGES[] = {"MSG0005", "MSG0006", "MSG0007", "MSG0009",
                                       "MSG0012", "MSG0030", "MSG0031"};
const ScreenPalette SCREEN_PALETTES[] = {
    // the main menu
    {"MAINMENU.PAL", 0},
    {"CURSOR.PAL", 250},
    // the strategic screens' frame
    {"BIG_MAP.PAL", 192},
    {"_SHARED1.PAL", 0},
    {"_SHARED2.PAL", 118},
    {"_SHARED3.PAL", 118},
    // the screens' own palettes
    {"LEVEL_02.PAL", 128, 191},
    {"_RSEARCH.PAL", 128, 191},
    {"_HIERAR.PAL", 128, 191},
    {"_INFO.PAL", 128, 191},
    {"_STATS.PAL", 128, 191},
    // the help screen's (the cursor's colours go over 250-255)
    {"HELP.PAL", 0},
};
// The own buttons' pictures (four each) of the screens.
const char* const SCREEN_BUTTON_STYLES[] = {"VMFBT_", "MAINB_", "WMMIN_", "WMPLS_", "WMOPT_", "WMHLP"};
// The unit colours the units and buy screens read back to back: each file holds
// exactly its own range.
struct ExactPalette {
    const char* name;
    int colours;
};
const ExactPalette EXACT_PALETTES[] = {{"UNITS.PAL", 96}, {"SYSTEM.PAL", 16}};
// Texts and samples the screens name by number (counted from 1 and from 0).
const int SCREEN_OTHER_TEXTS[] = {23, 24, 25, 26, 27, 28, 39, 40, 42, 44, 45,
                                  46, 47, 48, 49, 50, 51, 54, 55, 56, 57};
const int SCREEN_SAMPLES[] = {37, 38, 43, 0, 19, 22, 33, 34, 35};

// The end of turn's data: the officer names, the messages' numbers and the levels'
// attacks.
struct MessageNumbers {
    const char* name;
    int numbers; // how many "%d" the game formats into it
};
const MessageNumbers END_TURN_MESSAGES[] = {{"MSG0013", 0}, {"MSG0015", 0}, {"MSG0016", 0}, {"MSG0023", 1}};

// The "%d" of a message; -1 when it holds any other conversion, which the game's
// formatting would read past its one number.
int count_numbers(const std::string& text) {
    int n = 0;
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 2)) {
        if (at + 1 >= text.size() || text[at + 1] != 'd') return -1;
        ++n;
    }
    return n;
}

void check_end_turn_files(Checker& c) {
    if (const std::string* names = c.get("C_NAMES.DEF")) {
        OfficerNameSpan spans[OFFICER_NAMES_MAX + 1];
        int32_t n = campaign_split_officer_names(names->data(), int32_t(names->size()), spans);
        // The splitter stops at 200: a 201st name would never be offered.
        std::string rest = names->substr(n > 0 ? size_t(spans[n - 1].start + spans[n - 1].length) : 0);
        if (n == OFFICER_NAMES_MAX &&
            campaign_split_officer_names(rest.data(), int32_t(rest.size()), spans) > 0)
            c.fault("C_NAMES.DEF", "more than 200 names");
        std::set<std::string> seen;
        for (int32_t i = 0; i < n; ++i) {
            std::string name = names->substr(size_t(spans[i].start), size_t(spans[i].length));
            if (name.size() > OFFICER_NAME_CHARS)
                c.fault("C_NAMES.DEF", "\"" + name + "\" is longer than 29");
            std::string key = name;
            for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (!seen.insert(key).second) c.fault("C_NAMES.DEF", "\"" + name + "\" is there twice");
        }
        if (n == 0) c.fault("C_NAMES.DEF", "no names");
    }
    for (const MessageNumbers& m : END_TURN_MESSAGES)
        if (const std::string* t = c.get(m.name); t && count_numbers(*t) != m.numbers)
            c.fault(m.name, count_numbers(*t) < 0 ? std::string("holds a conversion other than %d")
                                                  : "holds " + std::to_string(count_numbers(*t)) +
                                                        " %d, not " + std::to_string(m.numbers));
    for (const auto& [name, text] : c.files) {
        if (name.rfind("LEVEL_", 0) != 0 || name.size() < 4 || name.substr(name.size() - 4) != ".DEF")
            continue;
        const char* p = def_find_section("LevelInit", nullptr, text.c_str());
        char line[DEF_LINE_SIZE];
        int32_t lo = 0, hi = 0, attack_types = 0;
        while ((p = def_section_line(p, line, sizeof line, 1))) {
            int code = def_script_keyword(line);
            if (code == SCRIPT_ATTACK_UNITS) attack_types += def_count_args(line);
            if (code != SCRIPT_ATTACK_FLAGS) continue;
            def_int_arg(1, &lo, line);
            def_int_arg(2, &hi, line);
        }
        if (lo < 0 || lo > hi || hi > ENEMY_ARMY_MAX)
            c.fault(name, "AttackFlags(" + std::to_string(lo) + "," + std::to_string(hi) +
                              ",...) is not an army size range within 0-50");
        if (attack_types == 0) c.fault(name, "AttackUnits lists no unit type");
    }
    // The screen buttons' overlays stay packed: each unpacks to a whole 37 x 24 picture.
    for (const char* overlay : {"BML_ON.LZ0", "BML_OFF.LZ0"})
        if (const std::string* f = c.get(overlay)) {
            std::string plain(SCREEN_BUTTON_OVERLAY_PACKED_MAX, '\0');
            int32_t n = lzw_unpack(f->data(), uint32_t(f->size()), plain.data(), uint32_t(plain.size()));
            if (n != SCREEN_BUTTON_W * SCREEN_BUTTON_H || f->size() > SCREEN_BUTTON_OVERLAY_PACKED_MAX)
                c.fault(overlay, "does not unpack to 37 x 24 within its room");
        }
    std::vector<std::string> big_map_texts;
    if (c.values("BIG_MAP.ENG", big_map_texts) && big_map_texts.size() < 30)
        c.fault("BIG_MAP.ENG", "texts 29 and 30, the status box's labels, are missing");
    // The frame's quick help: every zone on the 640 x 480 screen (edges included).
    if (const std::string* qh = c.get("STRBAR.QH")) {
        help_parse_zones(qh->c_str(), 0, 0, 0);
        for (int32_t z = 0; z < help_zone_count; ++z) {
            const QuickHelpZone& h = help_zones[z];
            if (h.x < 0 || h.y < 0 || h.x + h.w > 639 || h.y + h.h > 479)
                c.fault("STRBAR.QH", "zone " + std::to_string(z + 1) + " at " + std::to_string(h.x) + " " +
                                         std::to_string(h.y) + " runs off the screen");
        }
        if (help_zone_count == 0) c.fault("STRBAR.QH", "no zones");
        help_clear_zones();
    }
}

// The big map's own files: its messages (MSG0026 formats one number), the list's
// command icons, its button style and its quick help inside the screen.
const MessageNumbers BIG_MAP_MESSAGES[] = {{"MSG0000", 0}, {"MSG0001", 0}, {"MSG0002", 0}, {"MSG0008", 0},
                                           {"MSG0010", 0}, {"MSG0011", 0}, {"MSG0026", 1}};
const int BIG_MAP_OTHER_TEXTS[] = {27, 29, 30, 31, 42, 43, 63, 64, 65};

void check_big_map_files(Checker& c) {
    for (const MessageNumbers& m : BIG_MAP_MESSAGES)
        if (const std::string* text = c.get(m.name))
            if (count_numbers(*text) != m.numbers)
                c.fault(m.name, "holds " + std::string(count_numbers(*text) < 0 ? "a conversion other than %d"
                                                                                : "the wrong count of %d"));
    std::vector<std::string> other;
    if (c.files.count("OTHER.ENG") && c.values("OTHER.ENG", other))
        for (int n : BIG_MAP_OTHER_TEXTS)
            if (size_t(n) > other.size()) c.fault("OTHER.ENG", "text " + std::to_string(n) + " is missing");
    for (const char* icon : {"VMM_LI_0.ICO", "VMM_LI_1.ICO", "VMM_LI_2.ICO"})
        if (const std::string* f = c.get(icon))
            if (!picture_validate_frame(reinterpret_cast<const uint8_t*>(f->data()), uint32_t(f->size())))
                c.fault(icon, "is no run picture");
    for (const char* suffix : {"_N", "_A", "_D", "_P"}) {
        std::string name = std::string("BIGMB_") + suffix + ".BTN";
        const std::string* f = c.get(name);
        if (!f || f->size() < sizeof(ByteRunFrame)) continue;
        ByteRunFrame head;
        std::memcpy(&head, f->data(), sizeof head);
        // The strategic screens place these buttons 70 x 28.
        if (head.left + head.width > 70 || head.top + head.rows > 28) c.fault(name, "larger than 70 x 28");
    }
    for (const char* qh : {"STRMAP.QH", "STRMAP1.QH", "STRMAP2.QH"})
        if (const std::string* f = c.get(qh)) {
            help_parse_zones(f->c_str(), 0, 0, 0);
            if (help_zone_count == 0) c.fault(qh, "no zones");
            for (int32_t z = 0; z < help_zone_count; ++z) {
                const QuickHelpZone& h = help_zones[z];
                if (h.x < 0 || h.y < 0 || h.x + h.w > 639 || h.y + h.h > 479)
                    c.fault(qh, "zone " + std::to_string(z + 1) + " runs off the screen");
            }
            help_clear_zones();
        }
}

// The options screen's own files: its pictures and palette, its messages, the texts
// and samples it names, its minus and plus buttons (16 x 16), the turning icon and
// its quick help inside the screen.
const ScreenPicture OPTIONS_PICTURES[] = {
    {"VMO_FULL.LZ", 575, 480}, {"OPTIONS.LZ", 569, 464}, {"VMO_BAR.LZ", 10, 12}};
const char* const OPTIONS_MESSAGES[] = {"MSG0003", "MSG0004", "MSG0017", "MSG0019", "MSG0032", "MSG0033"};
const int OPTIONS_OTHER_TEXTS[] = {12, 13, 14, 15, 38, 39};
const int OPTIONS_SAMPLES[] = {31, 32, 33, 34, 35, 36, 43};

void check_options_files(Checker& c) {
    for (const ScreenPicture& p : OPTIONS_PICTURES)
        if (const std::string* f = c.get(p.name); f && f->size() != size_t(p.w) * size_t(p.h))
            c.fault(p.name, std::to_string(f->size()) + " bytes, not " + std::to_string(p.w) + " x " +
                                std::to_string(p.h));
    if (const std::string* f = c.get("_OPTIONS.PAL");
        f && (f->empty() || f->size() % 3 || f->size() > 64 * 3))
        c.fault("_OPTIONS.PAL", "not whole colours within 128-191");
    for (const char* m : OPTIONS_MESSAGES) c.get(m);
    std::vector<std::string> other, samples;
    if (c.files.count("OTHER.ENG") && c.values("OTHER.ENG", other))
        for (int n : OPTIONS_OTHER_TEXTS)
            if (size_t(n) > other.size() || other[size_t(n - 1)].empty())
                c.fault("OTHER.ENG", "text " + std::to_string(n) + " is missing");
    if (c.files.count("SAMPLES.DEF") && c.values("SAMPLES.DEF", samples))
        for (int n : OPTIONS_SAMPLES)
            if (size_t(n) >= samples.size() || samples[size_t(n)] == "#")
                c.fault("SAMPLES.DEF", "sample " + std::to_string(n) + " has no sound");
    for (const char* style : {"VMMIN_", "VMPLS_"})
        for (const char* suffix : {"_N", "_A", "_D", "_P"}) {
            std::string name = std::string(style) + suffix + ".BTN";
            const std::string* f = c.get(name);
            if (!f || f->size() < sizeof(ByteRunFrame)) continue;
            ByteRunFrame head;
            std::memcpy(&head, f->data(), sizeof head);
            if (head.left + head.width > 16 || head.top + head.rows > 16)
                c.fault(name, "larger than 16 x 16");
        }
    if (const std::string* f = c.get("OPTNS.CNM"))
        if (!picture_validate_animation(reinterpret_cast<const uint8_t*>(f->data()), uint32_t(f->size())))
            c.fault("OPTNS.CNM", "is no picture animation");
    if (const std::string* f = c.get("STROPT.QH")) {
        help_parse_zones(f->c_str(), 0, 0, 0);
        if (help_zone_count == 0) c.fault("STROPT.QH", "no zones");
        for (int32_t z = 0; z < help_zone_count; ++z) {
            const QuickHelpZone& h = help_zones[z];
            if (h.x < 0 || h.y < 0 || h.x + h.w > 639 || h.y + h.h > 479)
                c.fault("STROPT.QH", "zone " + std::to_string(z + 1) + " runs off the screen");
        }
        help_clear_zones();
    }
}

// A level's big map: the click map passes the game's own check, and two territories
// touch in it exactly when the level's neighbour masks say they border.
void check_level_map(Checker& c, const std::string& clk_name, const std::string& map) {
    const uint8_t* m = reinterpret_cast<const uint8_t*>(map.data());
    if (const char* why = territory_map_check(m, uint32_t(map.size()), CLK_MAP_WIDTH, CLK_MAP_HEIGHT)) {
        c.fault(clk_name, why);
        return;
    }
    std::vector<int32_t> owner(size_t(CLK_MAP_WIDTH) * CLK_MAP_HEIGHT);
    for (int y = 0; y < CLK_MAP_HEIGHT; ++y)
        for (int x = 0; x < CLK_MAP_WIDTH; ++x)
            owner[size_t(y) * CLK_MAP_WIDTH + x] = territory_at_point(x, y, m);
    uint32_t touch[CLK_TERRITORY_LIMIT] = {};
    auto meet = [&](int32_t a, int32_t b) {
        if (a == 0 || b == 0 || a == b) return;
        touch[a] |= 1u << b;
        touch[b] |= 1u << a;
    };
    for (int y = 0; y < CLK_MAP_HEIGHT; ++y)
        for (int x = 0; x < CLK_MAP_WIDTH; ++x) {
            int32_t t = owner[size_t(y) * CLK_MAP_WIDTH + x];
            if (x + 1 < CLK_MAP_WIDTH) meet(t, owner[size_t(y) * CLK_MAP_WIDTH + x + 1]);
            if (y + 1 < CLK_MAP_HEIGHT) meet(t, owner[size_t(y + 1) * CLK_MAP_WIDTH + x]);
        }
    const std::string ssd_name = clk_name.substr(0, clk_name.size() - 4) + ".SSD";
    const std::string* ssd = c.get(ssd_name);
    if (!ssd) return;
    if (ssd->size() != 4 * CLK_TERRITORY_LIMIT) {
        c.fault(ssd_name, "not 32 neighbour masks");
        return;
    }
    for (int t = 0; t < CLK_TERRITORY_LIMIT; ++t) {
        uint32_t mask;
        std::memcpy(&mask, ssd->data() + 4 * t, 4);
        for (int b = 0; b < CLK_TERRITORY_LIMIT; ++b)
            if (((mask ^ touch[t]) >> b) & 1)
                c.fault(clk_name,
                        "territories " + std::to_string(t) + " and " + std::to_string(b) +
                            ((touch[t] >> b) & 1 ? " touch but do not border" : " border but do not touch"));
    }
}

// On the big map territory 0 is none, and a special territory can never be attacked:
// a level after the first has neither a territory 0 nor a special End territory.
void check_level_territories(Checker& c, const std::string& name, const std::string& text) {
    const char* p = def_find_section("LevelInit", nullptr, text.c_str());
    char line[DEF_LINE_SIZE];
    int32_t end = -1;
    std::set<int32_t> special;
    while ((p = def_section_line(p, line, sizeof line, 1))) {
        int code = def_script_keyword(line);
        int32_t t = -1;
        def_int_arg(1, &t, line);
        if (code == SCRIPT_TERRITORY && t == 0) c.fault(name, "a territory 0, which the big map cannot show");
        if (code == SCRIPT_END) end = t;
        if (code == SCRIPT_SET_SPECIAL_TERRITORY) special.insert(t);
    }
    if (end >= 0 && special.count(end)) c.fault(name, "the End territory is special and can never be won");
}

void check_level_maps(Checker& c) {
    for (const auto& [name, content] : c.files) {
        int level = 0;
        char tail[8] = {};
        if (std::sscanf(name.c_str(), "LEVEL_%2d.%3s", &level, tail) != 2) continue;
        if (std::string(tail) == "CLK") check_level_map(c, name, content);
        if (std::string(tail) == "DEF" && level > 1) check_level_territories(c, name, content);
    }
    if (c.files.count("LEVEL_02.DEF") && !c.files.count("LEVEL_02.CLK")) c.fault("LEVEL_02.CLK", "missing");
}

// What the steps of the check share: the files, the faults, the sample lists'
// record counts, the unit types in use and the section counts of the tables.
struct DataCheck {
    Checker c;
    std::map<std::string, int> records;
    std::vector<bool> used = std::vector<bool>(UNIT_TYPE_COUNT, false);
    std::set<std::string> portraits; // the portrait names of the used types
    std::vector<UnitType> types;     // the unit-type table, when it has its size
    int upgrade_n = 0, research_n = 0;
};

// The files of the folders given after flag, by upper-case name; whether one was given.
bool read_flag_dirs(const TvkitArgs& args, const char* flag, Checker& c) {
    bool given = false;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != flag) continue;
        given = true;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(args[i + 1], ec)) {
            if (!e.is_regular_file()) continue;
            std::string name = e.path().filename().string();
            for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            std::ifstream f(e.path(), std::ios::binary);
            c.files[name] = std::string(std::istreambuf_iterator<char>(f), {});
        }
    }
    return given;
}

// Sample lists: whole records, within their tables.
void check_sample_lists(DataCheck& dc) {
    Checker& c = dc.c;
    std::map<std::string, int>& records = dc.records;
    for (const SampleList& l : SAMPLE_LISTS) {
        std::vector<std::string> v;
        if (!c.values(l.file, v)) continue;
        if (v.size() % l.per_record) c.fault(l.file, "ends inside a record");
        records[l.file] = static_cast<int>(v.size()) / l.per_record;
        if (records[l.file] > l.records_max)
            c.fault(l.file, "more records than " + std::to_string(l.records_max));
        for (const std::string& s : v)
            if (s.size() > SAMPLE_NAME_SIZE - 1) c.fault(l.file, "sample name \"" + s + "\" is too long");
    }
}

// Unit types: sounds within their lists, costs that the rules can divide by, types that exist.
void check_unit_types(DataCheck& dc) {
    Checker& c = dc.c;
    std::map<std::string, int>& records = dc.records;
    std::vector<bool>& used = dc.used;
    const std::string* units = c.get("JEDNOTKY.DEF");
    if (units && units->size() != UNIT_TYPE_FILE_SIZE)
        c.fault("JEDNOTKY.DEF", std::to_string(units->size()) + " bytes, expected 18630");
    else if (units) {
        dc.types.resize(UNIT_TYPE_COUNT);
        UnitType* types = dc.types.data();
        std::memcpy(types, units->data(), UNIT_TYPE_FILE_SIZE);
        for (int t = 0; t < UNIT_TYPE_COUNT; ++t) used[t] = types[t].graphics[0] != 0;
        for (int t = 0; t < UNIT_TYPE_COUNT; ++t) {
            const UnitType& u = types[t];
            std::string where = "type " + std::to_string(t);
            if (!used[t]) {
                static const UnitType empty{};
                if (std::memcmp(&u.graphics, &empty.graphics, sizeof u - sizeof u.name) != 0)
                    c.fault("JEDNOTKY.DEF", where + " has no graphics but other values");
                continue;
            }
            auto in_list = [&](int v, const char* list) {
                if (v >= records[list])
                    c.fault("JEDNOTKY.DEF", where + " names record " + std::to_string(v) + " of " + list);
            };
            in_list(u.engine_sound, "M_SOUNDS.DEF");
            for (uint8_t s : u.weapon_sounds) in_list(s, "A_SOUNDS.DEF");
            in_list(u.sound_z, "Z_SOUNDS.DEF");
            in_list(u.sound_s, "S_SOUNDS.DEF");
            in_list(u.sound_h, "H_SOUNDS.DEF");
            if (u.ap_max > 0 && u.ap_step == 0) c.fault("JEDNOTKY.DEF", where + " moves with ap_step 0");
            bool attacks = u.attack[0] || u.attack[1] || u.attack[2] || u.attack[3];
            if (attacks && u.ap_attack == 0) c.fault("JEDNOTKY.DEF", where + " attacks with ap_attack 0");
            // The enemy AI divides by these and would fire or act for ever at no cost.
            if (u.ability != 0 && u.ability_ap == 0)
                c.fault("JEDNOTKY.DEF", where + " has an ability with ability_ap 0");
            if (u.defence == 0) c.fault("JEDNOTKY.DEF", where + " has defence 0");
            if (u.destruction == 1 && (u.destruction_param >= UNIT_TYPE_COUNT || !used[u.destruction_param]))
                c.fault("JEDNOTKY.DEF", where + " becomes an unused type");
            if (u.ability == 5 && (u.ability_param_b >= UNIT_TYPE_COUNT || !used[u.ability_param_b]))
                c.fault("JEDNOTKY.DEF", where + " summons an unused type");
            // A change of form takes the type in ability_param_b; one past the table is never made.
            bool changes_type = u.ability == 2 || u.ability == 3 || u.ability == 7 || u.ability == 8 ||
                                u.ability == 16 || u.ability == 17;
            if (changes_type && u.ability_param_b >= UNIT_TYPE_COUNT)
                c.fault("JEDNOTKY.DEF", where + " changes into a type past the table");
            if (std::strlen(u.name) > 29) c.fault("JEDNOTKY.DEF", where + " name is longer than 29");
            if (u.portrait[0])
                dc.portraits.insert(std::string(u.portrait, strnlen(u.portrait, sizeof u.portrait)));
            else
                c.fault("JEDNOTKY.DEF", where + " names no portrait");
        }
    }
}

// The shot pictures the used types name: muzzle flashes and impacts as whole picture
// animations, 16 projectiles of 21 x 21 bytes each (the third character the facing),
// and the end of a destroyed bridge.
void check_shot_pictures(DataCheck& dc) {
    Checker& c = dc.c;
    const std::string* units = c.files.count("JEDNOTKY.DEF") ? &c.files["JEDNOTKY.DEF"] : nullptr;
    if (!units || units->size() != UNIT_TYPE_FILE_SIZE) return;
    UnitType types[UNIT_TYPE_COUNT];
    std::memcpy(types, units->data(), UNIT_TYPE_FILE_SIZE);
    std::set<std::string> animations = {"MOST_END"}, projectiles;
    for (int t = 0; t < UNIT_TYPE_COUNT; ++t) {
        const UnitType& u = types[t];
        if (!dc.used[t]) continue;
        for (const WeaponPictures& w : u.weapons) {
            if (w.muzzle[0]) animations.insert(std::string(w.muzzle, strnlen(w.muzzle, sizeof w.muzzle)));
            if (w.impact[0]) animations.insert(std::string(w.impact, strnlen(w.impact, sizeof w.impact)));
        }
        if (u.projectile_flags && u.projectile[0]) {
            std::string name(u.projectile, strnlen(u.projectile, sizeof u.projectile));
            if (name.size() < 3)
                c.fault("JEDNOTKY.DEF",
                        "type " + std::to_string(t) + " projectile \"" + name + "\" has no facing");
            else
                projectiles.insert(name);
        }
    }
    for (const std::string& a : animations) {
        const std::string* pic = c.get(a + ".PNM");
        if (pic && !picture_validate_animation(reinterpret_cast<const uint8_t*>(pic->data()),
                                               static_cast<uint32_t>(pic->size())))
            c.fault(a + ".PNM", "not a whole picture animation");
    }
    for (const std::string& p : projectiles)
        for (char h : std::string("0123456789ABCDEF")) {
            std::string entry = p;
            entry[2] = h;
            const std::string* pic = c.get(entry);
            if (pic && pic->size() != 21 * 21)
                c.fault(entry, std::to_string(pic->size()) + " bytes, not 21 x 21");
        }
}

// Language texts: line counts and lengths, the button icons.
void check_language_texts(DataCheck& dc) {
    Checker& c = dc.c;
    c.check_lines("UNITS.ENG", UNIT_TYPE_COUNT, UNIT_TYPE_COUNT,
                  28); // 27 characters, see the unit info screen
    std::vector<std::string> buttons;
    c.check_lines("BUTTONS.ENG", BUTTON_TEXT_COUNT, BUTTON_TEXT_COUNT, BUTTON_TEXT_SIZE, &buttons);
    for (const std::string& b : buttons) {
        ButtonText t{};
        std::strncpy(t.text, b.c_str(), BUTTON_TEXT_SIZE - 1);
        char icon[BUTTON_ICON_NAME_MAX + 1];
        button_icon_name(t, icon);
        if (icon[0] && !c.files.count(std::string(icon) + ".ICO"))
            c.fault("BUTTONS.ENG", std::string("icon ") + icon + ".ICO does not exist");
        if (b.size() > BUTTON_ICON_COLUMN + BUTTON_ICON_NAME_MAX)
            c.fault("BUTTONS.ENG", "\"" + b + "\" runs past the icon name");
    }
    std::vector<std::string> other;
    c.check_lines("OTHER.ENG", OTHER_TEXT_SLOTS - 1, OTHER_TEXT_SLOTS - 1, OTHER_TEXT_MAX, &other);
    for (size_t i = 0; i < other.size() && i + 1 < OTHER_TEXT_SLOTS; ++i)
        if (other[i].size() > other_text_sizes[i + 1] - 1u)
            c.fault("OTHER.ENG", "line " + std::to_string(i + 1) + " is longer than " +
                                     std::to_string(other_text_sizes[i + 1] - 1));
    c.check_lines("DISPLAY.ENG", DISPLAY_TEXT_COUNT, DISPLAY_TEXT_COUNT, DISPLAY_TEXT_SIZE);
    c.check_lines("SELTAB.ENG", SELECTION_LABEL_COUNT, SELECTION_LABEL_COUNT, SELECTION_LABEL_SIZE);
    c.check_lines("INFOTEXT.ENG", 1, INFO_TEXT_COUNT, INFO_TEXT_SIZE);
    c.check_lines("BIG_MAP.ENG", 1, BIG_MAP_TEXT_COUNT, BIG_MAP_TEXT_SIZE);
    c.check_lines("MESIACE.ENG", MONTH_COUNT, MONTH_COUNT, MONTH_NAME_SIZE);
    std::vector<std::string> ranks;
    c.check_lines("HODNOSTI.ENG", 2 * RANK_RECORD_COUNT, 2 * RANK_RECORD_COUNT, 24, &ranks);
    for (size_t i = 1; i < ranks.size(); i += 2)
        if (ranks[i].size() > 9) c.fault("HODNOSTI.ENG", "short name \"" + ranks[i] + "\" is longer than 9");
}

// Kind files: three numbers a kind, names beside them.
void check_kind_files(DataCheck& dc) {
    Checker& c = dc.c;
    std::map<std::string, int>& records = dc.records;
    // A map cell keeps an object's strength in a byte: a wall's durability above 255 would be
    // cut to its low byte, and a broken piece starts at durability / 2 less up to 19.
    struct KindFile {
        const char* base;
        int min, max;
        int durability_min, durability_max;
    };
    for (const KindFile& k : {KindFile{"MURY", 4, 4, 40, 255}, KindFile{"MOSTY", 4, 4, 1, 255},
                              KindFile{"SPECOBJ", 1, SPECIAL_OBJECT_MAX, 1, 255}}) {
        std::string def = std::string(k.base) + ".DEF";
        std::vector<std::string> v;
        if (!c.values(def, v)) continue;
        if (v.size() % 3 || static_cast<int>(v.size() / 3) < k.min || static_cast<int>(v.size() / 3) > k.max)
            c.fault(def, std::to_string(v.size()) + " numbers, not 3 for each of its kinds");
        for (size_t i = 0; i + 2 < v.size(); i += 3) {
            for (int j = 0; j < 3; ++j)
                if (!is_number(v[i + j])) c.fault(def, "\"" + v[i + j] + "\" is not a number");
            int defence = std::atoi(v[i].c_str()), durability = std::atoi(v[i + 1].c_str()),
                sound = std::atoi(v[i + 2].c_str());
            if (defence < 0 || defence > 255 || durability < k.durability_min ||
                durability > k.durability_max)
                c.fault(def, "kind " + std::to_string(i / 3) + " has values out of range");
            if (sound < -1 || sound >= records["O_SOUNDS.DEF"])
                c.fault(def, "kind " + std::to_string(i / 3) + " names a missing O_SOUNDS.DEF record");
        }
        size_t kinds = v.size() / 3;
        c.check_lines(std::string(k.base) + ".ENG", kinds, kinds, KIND_NAME_SIZE);
    }
}

// The number of sections name(first), name(first + 1), ... in a file; a gap before a
// later section and more than max sections are faults.
int section_count(Checker& c, const char* file, const char* name, int first, int max) {
    const std::string* t = c.get(file);
    if (!t) return 0;
    int n = first;
    while (def_find_section(name, std::to_string(n).c_str(), t->c_str())) ++n;
    if (def_find_section(name, std::to_string(n + 1).c_str(), t->c_str()))
        c.fault(file,
                std::string(name) + "(" + std::to_string(n) + ") is missing: later sections are never read");
    if (n - first > max) c.fault(file, "more than " + std::to_string(max) + " " + name + " sections");
    return n - first;
}

void check_type(DataCheck& dc, const char* file, const std::string& where, int32_t t) {
    if (t < 0 || t >= UNIT_TYPE_COUNT || !dc.used[t])
        dc.c.fault(file, where + " names unit type " + std::to_string(t) + ", which is unused");
}

// Definition tables, read by the game's own readers' rules: their lines fit, their sections are counted.
void count_table_sections(DataCheck& dc) {
    Checker& c = dc.c;
    for (const char* f : {"RESEARCH.DEF", "UPGRADES.DEF", "UPGROUPS.DEF", "HODNOSTI.DEF", "BONUSES.DEF",
                          "FORMACIE.DEF", "MUSIC.DEF"})
        c.check_section_file(f);
    dc.upgrade_n = section_count(c, "UPGRADES.DEF", "Upgrade", 0, UPGRADE_COUNT);
    dc.research_n = section_count(c, "RESEARCH.DEF", "Item", 0, RESEARCH_MAX);
}

// Research items: names, prerequisites and what they make.
void check_research(DataCheck& dc) {
    Checker& c = dc.c;
    const std::vector<bool>& used = dc.used;
    const int research_n = dc.research_n, upgrade_n = dc.upgrade_n;
    char line[DEF_LINE_SIZE];
    char str[DEF_LINE_SIZE];
    // The units and buy screens price every type by its group-2 item.
    std::vector<int> price_of(UNIT_TYPE_COUNT, -1);
    if (const std::string* t = c.get("RESEARCH.DEF")) {
        for (int n = 0; n < research_n; ++n) {
            const char* p = def_find_section("Item", std::to_string(n).c_str(), t->c_str());
            int words = 0, kind = 4, data = 0, group = 0, price = 0;
            std::string where = "Item(" + std::to_string(n) + ")";
            while ((p = def_section_line(p, line, sizeof line, 1))) {
                int code = def_table_keyword(line);
                int32_t v;
                if (code == 1) {
                    def_str_arg(1, str, sizeof str, line);
                    if (std::strlen(str) > 27) c.fault("RESEARCH.DEF", where + " name is longer than 27");
                } else if (code == 3) {
                    def_str_arg(1, str, sizeof str, line);
                    kind = !std::strcmp(str, "UnitType") ? 3 : !std::strcmp(str, "UpgradeItem") ? 2 : 4;
                } else if (code == 5) {
                    def_str_arg(1, str, sizeof str, line);
                    if (!strcasecmp(str, "Races")) group = RESEARCH_GROUP_RACES;
                } else if (code == 18) {
                    def_int_arg(1, &v, line);
                    price = v;
                } else if (code == 6) {
                    def_int_arg(1, &v, line);
                    data = v;
                } else if (code == 7) {
                    int k = def_count_args(line);
                    words += 1 + k;
                    for (int i = 1; i <= k; ++i) {
                        def_int_arg(i, &v, line);
                        if (v < 0 || v >= research_n)
                            c.fault("RESEARCH.DEF",
                                    where + " needs item " + std::to_string(v) + ", which does not exist");
                    }
                }
            }
            // The screens take the type's own item when it prices it, else the first.
            if (group == RESEARCH_GROUP_RACES && data >= 0 && data < UNIT_TYPE_COUNT &&
                (price_of[size_t(data)] < 0 || n == data))
                price_of[size_t(data)] = price;
            if (words > PREREQ_ROW_WORDS - 1)
                c.fault("RESEARCH.DEF", where + " has more than 20 prerequisite words");
            if (kind == 3 && (data < 0 || data >= UNIT_TYPE_COUNT || !used[data]))
                c.fault("RESEARCH.DEF",
                        where + " makes unit type " + std::to_string(data) + ", which is unused");
            if (kind == 2 && (data < 0 || data >= upgrade_n))
                c.fault("RESEARCH.DEF",
                        where + " makes upgrade " + std::to_string(data) + ", which does not exist");
        }
        for (int t = 0; t < UNIT_TYPE_COUNT; ++t)
            if (used[size_t(t)] && price_of[size_t(t)] <= 0)
                c.fault("RESEARCH.DEF", "unit type " + std::to_string(t) + " has no price (a Races item)");
    }
}

// The research and upgrade names.
void check_table_names(DataCheck& dc) {
    Checker& c = dc.c;
    const int research_n = dc.research_n, upgrade_n = dc.upgrade_n;
    c.check_lines("RESEARCH.ENG", research_n, research_n, sizeof(ResearchItem::name));
    c.check_lines("UPGRADES.ENG", upgrade_n, upgrade_n, sizeof(UpgradeRecord::name));
}

// Upgrades: names and the unit types they suit.
void check_upgrades(DataCheck& dc) {
    Checker& c = dc.c;
    const int upgrade_n = dc.upgrade_n;
    char line[DEF_LINE_SIZE];
    char str[DEF_LINE_SIZE];
    if (const std::string* t = c.get("UPGRADES.DEF")) {
        for (int n = 0; n < upgrade_n; ++n) {
            const char* p = def_find_section("Upgrade", std::to_string(n).c_str(), t->c_str());
            int types = 0;
            std::string where = "Upgrade(" + std::to_string(n) + ")";
            while ((p = def_section_line(p, line, sizeof line, 1))) {
                int code = def_table_keyword(line);
                if (code == 1) {
                    def_str_arg(1, str, sizeof str, line);
                    if (std::strlen(str) > 29) c.fault("UPGRADES.DEF", where + " name is longer than 29");
                }
                if (code != 15) continue;
                int k = def_count_args(line);
                for (int i = 1; i <= k; ++i, ++types) {
                    int32_t v;
                    def_int_arg(i, &v, line);
                    check_type(dc, "UPGRADES.DEF", where, v);
                }
            }
            if (types > UPGRADE_TYPES_MAX)
                c.fault("UPGRADES.DEF", where + " has more than 90 suitable types");
        }
    }
}

// Upgrade groups: known groups of used unit types, within their table.
void check_upgrade_groups(DataCheck& dc) {
    Checker& c = dc.c;
    char line[DEF_LINE_SIZE];
    char str[DEF_LINE_SIZE];
    if (const std::string* t = c.get("UPGROUPS.DEF")) {
        const char* p = def_find_section("UpgradeGroups", nullptr, t->c_str());
        if (!p) c.fault("UPGROUPS.DEF", "no UpgradeGroups section");
        int counts[UPGRADE_GROUP_COUNT] = {};
        while ((p = def_section_line(p, line, sizeof line, 1))) {
            if (def_table_keyword(line) != 16) continue;
            def_str_arg(1, str, sizeof str, line);
            int g = def_upgrade_group_of(str);
            if (g == 6) c.fault("UPGROUPS.DEF", std::string("unknown group \"") + str + "\"");
            int k = def_count_args(line);
            for (int i = 2; i <= k; ++i, ++counts[g]) {
                int32_t v;
                def_int_arg(i, &v, line);
                check_type(dc, "UPGROUPS.DEF", str, v);
            }
        }
        for (int g = 0; g < UPGRADE_GROUP_COUNT; ++g)
            if (counts[g] > UPGRADE_GROUP_TYPES) c.fault("UPGROUPS.DEF", "a group has more than 20 types");
    }
}

// Ranks: every rank defined once, with its five values.
void check_ranks(DataCheck& dc) {
    Checker& c = dc.c;
    char line[DEF_LINE_SIZE];
    if (const std::string* t = c.get("HODNOSTI.DEF")) {
        bool seen[RANK_RECORD_COUNT] = {};
        const char* p = def_find_section("CommandersParameters", nullptr, t->c_str());
        while ((p = def_section_line(p, line, sizeof line, 1))) {
            if (def_script_keyword(line) != KW_DEFINE_COMMANDER) continue;
            int32_t r;
            def_int_arg(1, &r, line);
            if (r < 0 || r >= RANK_RECORD_COUNT || def_count_args(line) != 5)
                c.fault("HODNOSTI.DEF", std::string("bad line ") + line);
            else
                seen[r] = true;
        }
        for (int r = 0; r < RANK_RECORD_COUNT; ++r)
            if (!seen[r]) c.fault("HODNOSTI.DEF", "rank " + std::to_string(r) + " is not defined");
    }
}

// The level and formation bonuses: every section there.
void check_bonuses(DataCheck& dc) {
    Checker& c = dc.c;
    if (section_count(c, "BONUSES.DEF", "UnitLevel", 1, LEVEL_BONUS_COUNT) != LEVEL_BONUS_COUNT)
        c.fault("BONUSES.DEF", "UnitLevel(1) to UnitLevel(12) are not all there");
    if (section_count(c, "FORMACIE.DEF", "Formation", 1, FORMATION_BONUS_COUNT) != FORMATION_BONUS_COUNT)
        c.fault("FORMACIE.DEF", "Formation(1) to Formation(3) are not all there");
}

// Songs: names that fit, within the table.
void check_music(DataCheck& dc) {
    Checker& c = dc.c;
    char line[DEF_LINE_SIZE];
    char str[DEF_LINE_SIZE];
    if (const std::string* t = c.get("MUSIC.DEF")) {
        const char* p = def_find_section("MusicFiles", nullptr, t->c_str());
        int songs = 0;
        while ((p = def_section_line(p, line, sizeof line, 1))) {
            if (def_script_keyword(line) != KW_ADD_MUSIC) continue;
            ++songs;
            for (int i : {1, 3, 4}) {
                def_str_arg(i, str, sizeof str, line);
                if (std::strlen(str) > 11 || !str[0] || str[0] == ' ')
                    c.fault("MUSIC.DEF", std::string("argument ") + std::to_string(i) + " of " + line);
            }
        }
        if (songs > MUSIC_MAX) c.fault("MUSIC.DEF", "more than 16 songs");
    }
}

// The interface pictures the start-up loads.
// The bottom bar's pictures: plain pixels of their sizes; the radar's frames from
// RAD00.LZ on without a gap; a portrait for every used unit type, in the units' and
// the system's colours only, which every war-map palette and the strategic screens
// that show it share.
void check_bar_pictures(DataCheck& dc) {
    Checker& c = dc.c;
    auto check_size = [&](const std::string& name, size_t bytes, bool packed = false) {
        const std::string* p = c.get(name);
        if (!p) return;
        std::string plain = *p;
        if (packed) {
            try {
                plain = kit::lzw_unpack_bytes(*p, name);
            } catch (const kit::Error&) {
                c.fault(name, "is not a packed block");
                return;
            }
        }
        if (plain.size() != bytes)
            c.fault(name, std::to_string(plain.size()) + " bytes, expected " + std::to_string(bytes));
    };
    check_size("LISTA_0.LZ", 640 * 100);
    check_size("LISTA_1.LZ", 640 * 100);
    check_size("LISTA_0B.LZ0", 160 * 68, true);
    check_size("LISTAPAT.LZ", 32 * 100);
    check_size("WM_STAT.LZ", 408 * 175);
    check_size("GU_LISTA.LZ", 145 * 78);
    check_size("GOTOLSTA.LZ", 176 * 91);
    check_size("I_TAB", 60 * 45);
    for (const char* icon : {"I_MOVE", "I_SELECT", "I_ATTACK", "I_LOWER", "I_UPPER"})
        check_size(icon, 20 * 20);
    for (const char* lamp : {"ULED_ON.LZ", "ULED_OFF.LZ", "ZLED_ON.LZ"}) check_size(lamp, 4 * 4);
    check_size("LEV_GFK.LZ", 9 * 9);
    // The battle's own: the end's pictures, the war map's frame pieces, the portal.
    check_size("M_ACCOMP.LZ", 340 * 80);
    check_size("M_FAILED.LZ", 340 * 80);
    check_size("RAM2ROH.DTA", 10 * 10);
    check_size("RAM2HORZ.DTA", 76 * 10);
    check_size("RAM2VERT.DTA", 10 * 69);
    c.get("PORTAL.PNM");
    int radar = 0;
    for (;; ++radar) {
        char name[32];
        std::snprintf(name, sizeof name, "RAD%02d.LZ", radar);
        if (radar > 99 || !c.files.count(name)) break;
        check_size(name, 78 * 76);
    }
    if (radar == 0) c.fault("RAD00.LZ", "missing");
    for (int n = radar + 1; n <= 99; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "RAD%02d.LZ", n);
        if (c.files.count(name)) c.fault(name, "follows a missing radar frame");
    }
    for (const std::string& p : dc.portraits) {
        const std::string* px = c.get(p + ".LZ");
        if (!px) continue;
        if (px->size() != 60 * 50) c.fault(p + ".LZ", std::to_string(px->size()) + " bytes, expected 3000");
        for (unsigned char v : *px)
            if (v < 128 || v > 239) {
                c.fault(p + ".LZ",
                        "colour " + std::to_string(v) + " lies outside the units' and the system's 128-239");
                break;
            }
    }
}

void check_start_up_pictures(DataCheck& dc) {
    Checker& c = dc.c;
    std::vector<std::string> pictures = {"UF_ATACK.ICO", "UF_UPGRD.ICO", "UF_RECRU.ICO", "UF_BUY.ICO",
                                         "LASTTERT.ICO"};
    for (char ch = 'A'; ch <= 'M'; ++ch) pictures.push_back(std::string("SELECT_") + ch + ".LZ0");
    for (int d = 0; d < DIGIT_ICON_COUNT; ++d) pictures.push_back("VM_" + std::to_string(d) + ".ICO");
    for (const InterfacePicture& p : interface_pictures) pictures.push_back(p.file);
    for (const std::string& p : pictures) c.get(p);
}

// Every research item has its description, R%03d.BRF of the RESEARCH folder; a race
// may fall back on RACES.BRF.
void check_research_texts(Checker& c) {
    const std::string* def = c.files.count("RESEARCH.DEF") ? &c.files["RESEARCH.DEF"] : nullptr;
    if (!def) return; // reported with the research table
    char line[DEF_LINE_SIZE];
    for (int n = 0; n < RESEARCH_MAX; ++n) {
        const char* p = def_find_section("Item", std::to_string(n).c_str(), def->c_str());
        if (!p) break;
        bool race = false;
        while ((p = def_section_line(p, line, sizeof line, 1)))
            if (std::strstr(line, "Group(") && std::strstr(line, "Races")) race = true;
        char name[16];
        std::snprintf(name, sizeof name, "R%03d.BRF", n);
        if (c.files.count(name) || (race && c.files.count("RACES.BRF"))) continue;
        c.fault(name, race ? "missing, and so is RACES.BRF"
                           : "missing: item " + std::to_string(n) + " has no description");
    }
}

// Every research item has its entry text on the info screen, R%03d.INF of the
// RESEARCH folder, or TECH.INF is there to stand in for it.
void check_info_texts(DataCheck& dc) {
    Checker& c = dc.c;
    if (c.files.count("TECH.INF")) return;
    for (int n = 0; n < dc.research_n; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "R%03d.INF", n);
        if (!c.files.count(name)) c.fault(name, "missing, and so is TECH.INF");
    }
}

// The pictures, palettes, texts and samples of the screens' table.
void check_screen_files(DataCheck& dc) {
    Checker& c = dc.c;
    std::vector<std::string> other;
    if (c.files.count("OTHER.ENG")) c.values("OTHER.ENG", other); // a missing file is reported once, above
    for (const ScreenPicture& p : SCREEN_PICTURES) {
        const std::string* f = c.get(p.name);
        size_t want = size_t(p.w) * size_t(p.h);
        if (f && f->size() != want)
            c.fault(p.name, std::to_string(f->size()) + " bytes, not " + std::to_string(p.w) + " x " +
                                std::to_string(p.h));
    }
    for (const ScreenPalette& p : SCREEN_PALETTES) {
        const std::string* f = c.get(p.name);
        size_t room = size_t(p.last + 1 - p.first);
        if (f && (f->empty() || f->size() % 3 || f->size() / 3 > room))
            c.fault(p.name, std::to_string(f->size()) + " bytes: not whole colours, or more than the " +
                                std::to_string(room) + " from entry " + std::to_string(p.first) + " to " +
                                std::to_string(p.last));
    }
    for (const ExactPalette& p : EXACT_PALETTES) {
        const std::string* f = c.get(p.name);
        if (f && f->size() != size_t(p.colours) * 3)
            c.fault(p.name, std::to_string(f->size()) + " bytes, expected " + std::to_string(p.colours * 3));
    }
    for (const ScreenPicture& p : PACKED_PICTURES) {
        const std::string* f = c.get(p.name);
        if (!f) continue;
        std::string plain;
        try {
            plain = kit::lzw_unpack_bytes(*f, p.name);
        } catch (const kit::Error&) {
            c.fault(p.name, "is not a packed block");
            continue;
        }
        if (plain.size() != size_t(p.w) * size_t(p.h))
            c.fault(p.name, "unpacks to " + std::to_string(plain.size()) + " bytes, not " +
                                std::to_string(p.w) + " x " + std::to_string(p.h));
    }
    for (const char* m : SCREEN_MESSAGES) c.get(m);
    check_research_texts(c);
    check_info_texts(dc);
    // The info and statistics screens' quick help and the level's name on the statistics.
    for (const char* f : {"STRINFO.QH", "STRSTAT.QH", "LEVEL02"}) c.get(f);
    for (const char* style : SCREEN_BUTTON_STYLES)
        for (const char* suffix : {"_N", "_A", "_D", "_P"}) c.get(std::string(style) + suffix + ".BTN");
    for (int n : SCREEN_OTHER_TEXTS)
        if (size_t(n) > other.size()) c.fault("OTHER.ENG", "text " + std::to_string(n) + " is missing");
    std::vector<std::string> samples;
    if (!c.values("SAMPLES.DEF", samples)) return;
    for (int n : SCREEN_SAMPLES)
        if (size_t(n) >= samples.size() || samples[size_t(n)] == "#")
            c.fault("SAMPLES.DEF", "sample " + std::to_string(n) + " has no sound");
    // The battle's: either side's reaction fire and a reinforcement's portal.
    for (int n : {23, 24, 42})
        if (size_t(n) >= samples.size() || samples[size_t(n)] == "#")
            c.fault("SAMPLES.DEF", "sample " + std::to_string(n) + " has no sound");
}

// The reinforcements of every level: its attack list (the first 20 entries, as the
// battle reads them) holds a type that neither flies nor summons, and its lowest
// reinforcement rank (AttackFlags' third value) is at most its highest (the fourth).
void check_level_reinforcements(DataCheck& dc) {
    for (const auto& [name, text] : dc.c.files) {
        if (name.rfind("LEVEL_", 0) != 0 || name.size() < 4 || name.substr(name.size() - 4) != ".DEF")
            continue;
        const char* p = def_find_section("LevelInit", nullptr, text.c_str());
        char line[DEF_LINE_SIZE];
        int32_t lo = 0, hi = 0;
        bool arrives = false;
        while ((p = def_section_line(p, line, sizeof line, 1))) {
            int code = def_script_keyword(line);
            if (code == SCRIPT_ATTACK_UNITS) {
                arrives = false;
                for (int i = 1; i <= def_count_args(line) && i <= LEVEL_ATTACK_UNITS_MAX; ++i) {
                    int32_t t = -1;
                    def_int_arg(i, &t, line);
                    if (t >= 0 && size_t(t) < dc.types.size() && dc.types[size_t(t)].graphics[0] &&
                        !(dc.types[size_t(t)].class_bits & CLASS_FLYING) &&
                        dc.types[size_t(t)].ability != ABILITY_SUMMON)
                        arrives = true;
                }
            }
            if (code == SCRIPT_ATTACK_FLAGS) {
                def_int_arg(3, &lo, line);
                def_int_arg(4, &hi, line);
            }
        }
        if (!arrives && !dc.types.empty())
            dc.c.fault(
                name,
                "AttackUnits lists no used type that walks and does not summon: no reinforcement arrives");
        if (lo > hi)
            dc.c.fault(name, "AttackFlags' reinforcement ranks " + std::to_string(lo) + " to " +
                                 std::to_string(hi) + " run backwards");
    }
}

// The unit information screen: INFO's palette, tables, panels and backgrounds of
// their sizes, NO_INFO.ENG, and for every used type an information name whose
// picture (437 x 390), palette (192 colours) and description exist, the words of
// its list with pictures and palettes too; COMMON's row buttons and leave button.
// Given with --info (the INFO folders, later ones winning).
const ScreenPicture INFO_PICTURES[] = {
    {"INFOPAN.LZ", 640, 480}, {"INFOLSTA.LZ", 433, 64},  {"NAMELSTA.LZ", 200, 80},
    {"IBG_600.LZ", 800, 600}, {"IBG_768.LZ", 1024, 768},
};
enum { INFO_PICTURE_W = 437, INFO_PICTURE_H = 390, INFO_TYPE_COLOURS = 192, INFO_NAME_MAX = 8 };

void check_info_files(DataCheck& dc, const TvkitArgs& args) {
    Checker info;
    if (!read_flag_dirs(args, "--info", info)) return;
    auto sized = [&](const std::string& name, size_t bytes) {
        const std::string* f = info.get(name);
        if (f && f->size() != bytes)
            info.fault(name, std::to_string(f->size()) + " bytes, expected " + std::to_string(bytes));
    };
    sized("PALETA.NRM", 768);
    sized("PALETA.LGH", 256);
    sized("PALETA.DRK", 256);
    for (const ScreenPicture& p : INFO_PICTURES) sized(p.name, size_t(p.w) * size_t(p.h));
    auto picture = [&](const std::string& name) {
        sized(name + ".LZ", INFO_PICTURE_W * INFO_PICTURE_H);
        sized(name + ".PAL", INFO_TYPE_COLOURS * 3);
    };
    if (const std::string* t = info.get("NO_INFO.ENG"); t && t->empty())
        info.fault("NO_INFO.ENG", "is empty");
    for (size_t t = 0; t < dc.types.size() && t < dc.used.size(); ++t) {
        if (!dc.used[t]) continue;
        const UnitType& u = dc.types[t];
        const std::string where = "type " + std::to_string(t);
        if (strnlen(u.name, sizeof u.name) > UNIT_TYPE_NAME_CHARS)
            dc.c.fault("JEDNOTKY.DEF", where + " has a name longer than 27, over its info name");
        char name[UNIT_TYPE_INFO_SIZE];
        unit_type_info_name(u, name);
        if (!name[0]) {
            dc.c.fault("JEDNOTKY.DEF", where + " has no info name");
            continue;
        }
        picture(name);
        if (const std::string* d = info.get(std::string(name) + ".ENG"); d && d->empty())
            info.fault(std::string(name) + ".ENG", "is empty");
        auto list = info.files.find(std::string(name) + ".LST");
        if (list == info.files.end()) continue;
        std::istringstream words(list->second);
        for (std::string w; words >> w;) {
            if (w.size() > INFO_NAME_MAX) info.fault(list->first, "the word " + w + " is longer than 8");
            picture(w);
        }
    }
    dc.c.faults += info.faults;
    for (const char* suffix : {"_N", "_A", "_D", "_P", "LN", "RN", "LD", "RD"})
        dc.c.get(std::string("IINFO_") + suffix + ".BTN");
    for (const char* suffix : {"_N", "_P"}) dc.c.get(std::string("IEXIT_") + suffix + ".BTN");
    dc.c.get("UNITINFO.QH");
}

int data_check(const TvkitArgs& args) {
    DataCheck dc;
    read_flag_dirs(args, "--dir", dc.c); // the COMMON folders
    if (dc.c.files.empty()) {
        std::fprintf(stderr, "data check: give the COMMON folders with --dir DIR\n");
        return 2;
    }
    check_sample_lists(dc);
    check_unit_types(dc);
    check_shot_pictures(dc);
    check_language_texts(dc);
    check_kind_files(dc);
    count_table_sections(dc);
    check_research(dc);
    check_table_names(dc);
    check_upgrades(dc);
    check_upgrade_groups(dc);
    check_ranks(dc);
    check_bonuses(dc);
    check_music(dc);
    check_start_up_pictures(dc);
    check_bar_pictures(dc);
    check_screen_files(dc);
    check_end_turn_files(dc.c);
    check_big_map_files(dc.c);
    check_options_files(dc.c);
    check_level_maps(dc.c);
    check_level_reinforcements(dc);
    check_info_files(dc, args);
    if (dc.c.faults) std::fprintf(stderr, "data check: %d fault(s)\n", dc.c.faults);
    return dc.c.faults ? 1 : 0;
}

} // namespace

TVKIT_COMMAND("data check", "--dir COMMON_DIR [--dir ...] [--info INFO_DIR ...]", data_check);

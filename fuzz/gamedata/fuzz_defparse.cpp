// The definition parser on arbitrary text: every operation on every line.
#include "gamedata/parser/defparse.h"

#include <cstdint>
#include <string>

// Walks the text in three ways: the lines of each named section, each section found by stepping
// from header to header, and finally every line regardless of sections. The outer loops advance on
// the pointer the parser returns and end when it is null.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* t = text.c_str();
    static const char* const names[] = {"Item", "S", "MusicFiles", "UpgradeGroups", "E", ""};
    char line[DEF_LINE_SIZE];
    char arg[DEF_ARG_SIZE];
    char str[12];
    // The sum only keeps the results alive; it wraps by design.
    uint32_t v = 0;
    int32_t section_arg = 0;
    for (const char* name : names) {
        const char* p = def_find_section(name, nullptr, t);
        while ((p = def_section_line(p, line, sizeof line, 1))) {
            int k = def_count_args(line);
            v += uint32_t(def_script_keyword(line) + def_config_keyword(line) + def_table_keyword(line) +
                          def_bonus_keyword(line));
            // Goes one index past the counted arguments, so a line with 2 is asked for 0 to 3 and
            // a missing argument is covered too.
            for (int n = 0; n <= k + 1; ++n) {
                int32_t x;
                def_int_arg(n, &x, line);
                def_str_arg(n, str, sizeof str, line);
                v += uint32_t(x) + uint32_t(str[0]);
            }
        }
        for (const char* s = t; (s = def_next_section(name, s, arg, &section_arg));) {
            v += uint32_t(section_arg);
            // Looks the section up again from the start of the text by the argument just read, so
            // the two searches are used together.
            const char* q = def_find_section(name, arg, t);
            while ((q = def_section_line(q, line, sizeof line, 0))) v += uint32_t(line[0]);
        }
    }
    for (const char* p = t; (p = def_next_line(line, sizeof line, p));) v += uint32_t(line[0]);
    return v == 0x7fffffffu ? 1 : 0;
}

// The text definition format: section files (named sections of keyword calls)
// and line files (one value a line). The parser keeps no state: every operation
// takes a text position (a pointer into a NUL-terminated text) and returns the
// next one, null for none.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
    DEF_LINE_SIZE = 80,    // a section-file line is at most 79 characters
    DEF_ARG_SIZE = 32,     // a header argument is at most 31 characters
    DEF_KEYWORD_SIZE = 64, // a keyword is at most 63 characters
};

// The first body line of the first header matching name (and arg, ignoring
// case, when arg is not null), or null.
const char* def_find_section(const char* name, const char* arg, const char* text);
// The first body line after the next header matching name from pos; the
// header's argument text (DEF_ARG_SIZE bytes) and its decimal value go to the
// outputs that are not null. Null at the end of the text.
const char* def_next_section(const char* name, const char* pos, char* arg_out, int32_t* arg_number_out);
// The next body line into line_out (line_size bytes, truncated), or null at
// the section's end. skip_blanks 1 drops leading blanks and empty lines.
const char* def_section_line(const char* pos, char* line_out, size_t line_size, int skip_blanks);
// The next value of a line file into line_out (truncated to line_size), or null.
const char* def_next_line(char* line_out, size_t line_size, const char* pos);

int def_count_args(const char* line);
void def_int_arg(int n, int32_t* value_out, const char* line);
// Argument n raw, truncated to out_size - 1 characters and NUL-terminated.
void def_str_arg(int n, char* out, size_t out_size, const char* line);

// Decimal with blanks skipped and an optional '-'; stops at the first other
// character; no digits give 0.
int32_t def_parse_int(const char* text);
// Copies at most size - 1 characters and NUL-terminates (size > 0).
void def_copy_text(char* dst, size_t size, const char* src);

int def_script_keyword(const char* line);
int def_config_keyword(const char* line);
int def_table_keyword(const char* line);
int def_bonus_keyword(const char* line);

enum ScriptKeyword {
    KW_DEFINE_COMMANDER = 36,
    KW_ADD_MUSIC = 44,
};

// The officer name list C_NAMES.DEF: one name a line. The officers offered for hire
// take the next name that no officer and no open offer bears.
#pragma once
#include <cstdint>

enum {
    OFFICER_NAMES_MAX = 200,
    OFFICER_NAME_CHARS = 29, // a name's room of 30 bytes with its NUL
};

struct OfficerNameSpan {
    int32_t start;  // in the text
    int32_t length; // up to the first byte below 32; blanks inside stay
};

// Splits the list: bytes up to 32 before a name are skipped, a name ends at the first
// byte below 32. Returns the number of names (at most 200).
int32_t campaign_split_officer_names(const char* text, int32_t length, OfficerNameSpan* names);

// The next free name of the list text (as campaign_next_officer_name takes it).
void campaign_pick_officer_name(const char* text, int32_t length, char* name);
// The next free name from officer_name_index on, wrapping once through the list,
// cut to 29 characters; officer_name_index moves behind it. An empty name when the
// list cannot be read or every name is taken.
void campaign_next_officer_name(char* name);

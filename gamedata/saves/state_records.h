// The records that both state files hold (the army, the officers, the level
// record): the checks on a state's unpacked bytes, each logging the first value
// it refuses, and the ends of the names read into the tables.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/log.h"

bool state_check_army(const uint8_t* p);
bool state_check_commanders(const uint8_t* p);
// The level record: its territory and unit counts, and a level whose level file
// is in the COMMON archive.
bool state_check_level(const uint8_t* p);
// Names from a file are used as strings and file names; one without its zero
// byte would be read on past its field. These end every name of the level record,
// the army and the officers inside its field.
void state_end_level_names();
void state_end_army_names();
template <size_t N> void state_end_name(char (&s)[N]) {
    s[N - 1] = 0;
}

// A cell number that indexes the cell table.
bool state_valid_cell(int64_t cell);

// A record read from a state's bytes, which need not be aligned for it.
template <typename T> T state_get(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Logs why a state is refused and refuses it.
#define STATE_REFUSE(...)                                                                                    \
    do {                                                                                                     \
        log_errorf(__VA_ARGS__);                                                                             \
        return false;                                                                                        \
    } while (0)

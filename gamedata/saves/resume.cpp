#include "gamedata/saves/resume.h"

#include "gamedata/saves/saves.h"
#include "gamedata/scripts/level.h"
#include "host/dos.h"
#include "platform/archive.h"
#include "platform/log.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

const char WORKDIR[] = "SAVE\\WORKDIR";
enum { PATH_SIZE = 80, ENTRY_NAME_SIZE = 13 };

// The files of a battle left to the menu, in the order they are checked.
const char* const RESUME_FILES[] = {"MISSION.CNT", "RET_DATA.CNT", "BIG_MAP.CNT", "MAP.CNT"};

void join(char* out, const char* dir, const char* name) {
    std::snprintf(out, PATH_SIZE, "%s\\%s", dir, name);
}

bool present(const char* name) {
    char path[PATH_SIZE];
    join(path, WORKDIR, name);
    DosStat st;
    return dos_stat(path, &st) == 0 && !(st.attrib & DOS_ATTR_DIRECTORY);
}

// A name of a record's field: it must end inside the field, or it would be read
// on into the next one.
template <size_t N> bool ended(const char (&field)[N], const char* what) {
    if (std::memchr(field, 0, N)) return true;
    log_errorf("Save: the mission record's %s does not end inside its %d bytes", what, int(N));
    return false;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// R, two digits of the level and two of a territory: a random mission, which has no file.
bool is_random_mission(const char* name) {
    if (name[0] != 'R' || std::strlen(name) != 5) return false;
    for (int i = 1; i < 5; ++i)
        if (!is_digit(name[i])) return false;
    return (name[3] - '0') * 10 + (name[4] - '0') < TERRITORY_COUNT;
}

// An entry of the COMMON archive, the name compared in upper case as the loaders do.
bool common_has(const char* name, const char* extension) {
    char entry[ENTRY_NAME_SIZE + 8];
    int n = std::snprintf(entry, sizeof entry, "%s%s", name, extension);
    if (n <= 0 || n >= ENTRY_NAME_SIZE) return false;
    for (char* p = entry; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
    return archive_entry_offset("COMMON", entry) >= 0;
}

bool mission_exists(const char* name, const char* what, bool none_allowed) {
    if (none_allowed && strcasecmp(name, "none") == 0) return true;
    if (is_random_mission(name) || (name[0] && name[0] != 'R' && common_has(name, ".DEF"))) return true;
    log_errorf("Save: the mission record's %s \"%s\" names no mission", what, name);
    return false;
}

bool events_valid(uint16_t count, const int16_t* events, const char* what) {
    if (count > MISSION_EVENT_LIST_MAX) {
        log_errorf("Save: the mission record's %s list holds %u events, more than %d", what, count,
                   MISSION_EVENT_LIST_MAX);
        return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
        int16_t e;
        std::memcpy(&e, events + i, sizeof e); // the list is not aligned in the packed record
        if (e < 0 || e >= LEVEL_EVENT_COUNT) {
            log_errorf("Save: the mission record's %s list names level event %d", what, e);
            return false;
        }
    }
    return true;
}

// Reads the checked file into out, or false (logged) when it is refused.
template <typename T> bool read_record(const char* name, T* out) {
    T record;
    if (!save_read_exact(name, &record, sizeof record)) return false;
    *out = record;
    return true;
}

// The four files kept aside after one of them was refused.
void keep_set_aside(const char* refused) {
    log_errorf("Save: the interrupted battle cannot be resumed: %s is refused; its files are kept aside",
               refused);
    for (const char* f : RESUME_FILES)
        if (present(f)) save_keep_aside(f);
}

} // namespace

bool save_check_mission_record(const MissionRecord& r) {
    if (!ended(r.name, "name") || !ended(r.ok_mission, "mission after a win") ||
        !ended(r.bad_mission, "mission after a loss") || !ended(r.tutorial_file, "tutorial file") ||
        !ended(r.music, "music") || !ended(r.start_text, "start text") ||
        !ended(r.ok_text, "text of a win") || !ended(r.bad_text, "text of a loss"))
        return false;
    if (!mission_exists(r.name, "name", false) ||
        !mission_exists(r.ok_mission, "mission after a win", true) ||
        !mission_exists(r.bad_mission, "mission after a loss", true))
        return false;
    if (r.tutorial_file[0] && !common_has(r.tutorial_file, "")) {
        log_errorf("Save: the mission record's tutorial file \"%s\" is not in the data", r.tutorial_file);
        return false;
    }
    uint16_t ok_count, bad_count;
    std::memcpy(&ok_count, &r.ok_event_count, sizeof ok_count);
    std::memcpy(&bad_count, &r.bad_event_count, sizeof bad_count);
    return events_valid(ok_count, r.ok_events, "won") && events_valid(bad_count, r.bad_events, "lost");
}

bool save_check_ret_data(const RetData& ret) {
    // Only a battle being played is ever left to the menu; another state (7, say)
    // would end the level whatever the battle's result.
    if (ret.state != RET_PLAY_MISSION) {
        log_errorf("Save: the return record's state is %u, not that of a battle being played", ret.state);
        return false;
    }
    uint16_t t;
    std::memcpy(&t, &ret.territory, sizeof t);
    // The battle's result is scored on this territory.
    if (t >= TERRITORY_COUNT) {
        log_errorf("Save: the return record's territory %u is outside 0-31", t);
        return false;
    }
    return true;
}

int save_read_resume_files(MissionRecord* record, RetData* ret) {
    for (const char* f : RESUME_FILES)
        if (!present(f)) return 0;
    MissionRecord m;
    RetData r;
    if (!read_record("MISSION.CNT", &m) || !save_check_mission_record(m)) {
        keep_set_aside("MISSION.CNT");
        return -1;
    }
    if (!read_record("RET_DATA.CNT", &r) || !save_check_ret_data(r)) {
        keep_set_aside("RET_DATA.CNT");
        return -1;
    }
    const uint8_t* state;
    int32_t n = save_read_state("BIG_MAP.CNT", &state);
    if (n < 0 || !save_check_campaign_state(state, uint32_t(n))) {
        keep_set_aside("BIG_MAP.CNT");
        return -1;
    }
    n = save_read_state("MAP.CNT", &state);
    if (n < 0 || !save_check_battle_state(state, uint32_t(n))) {
        keep_set_aside("MAP.CNT");
        return -1;
    }
    *record = m;
    *ret = r;
    return 1;
}

void save_aside_name(const char* name, char* out) {
    // An 8.3 name: the base of up to 8 characters and the extension BAD.
    size_t base = std::strcspn(name, ".");
    if (base > 8) base = 8;
    std::memcpy(out, name, base);
    std::memcpy(out + base, ".BAD", 5);
}

bool save_is_aside_name(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot && strcasecmp(dot, ".BAD") == 0;
}

bool save_keep_aside_in(const char* dir, const char* name) {
    char from[PATH_SIZE], aside[ENTRY_NAME_SIZE], to[PATH_SIZE];
    join(from, dir, name);
    save_aside_name(name, aside);
    join(to, dir, aside);
    dos_chmod(to, false); // an older one kept aside gives way, even when read-only
    if (dos_rename(from, to) == 0) {
        log_errorf("Save: %s kept aside as %s", from, aside);
        return true;
    }
    log_errorf("Save: %s could not be kept aside as %s; it stays as it is", from, aside);
    return false;
}

bool save_keep_aside(const char* name) {
    return save_keep_aside_in(WORKDIR, name);
}

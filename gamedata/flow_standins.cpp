// STAND-IN definitions of flow_standins.h. The save-file operations work as the
// game needs them; the level and mission readers only fill the defaults, and the
// animation scripts show nothing.
#include "gamedata/flow_standins.h"

#include "campaign/records.h"
#include "gamedata/tables.h"
#include "host/dos.h"
#include "platform/buffers.h"
#include "platform/lzw.h"

#include <cstdio>
#include <cstring>

CampaignLevel campaign_level;
CampaignLevel* campaign_level_ptr = &campaign_level;
LevelEvent level_events[LEVEL_EVENT_COUNT];
LevelEventAction event_action;
MissionRecord mission_record;
AiTypeWeight ai_type_weights[90];

int32_t level_load(int32_t level_number, CampaignLevel* level) {
    char name[16];
    std::snprintf(name, sizeof name, "LEVEL_%02d.DEF", int(level_number));
    (void)name; // the level file is not read here yet: the record is left as it is
    (void)level;
    return -1;
}

void level_read_event(int32_t, LevelEventAction* action) {
    std::memset(action, 0, sizeof *action);
    action->change_territory = -1;
}

void level_reread_territory_mission(int32_t) {}

int32_t mission_read_record(int32_t, const char* name, MissionRecord* record, int32_t) {
    std::memset(record, 0, sizeof *record);
    std::snprintf(record->name, sizeof record->name, "%s", name ? name : "");
    for (char* s : {record->ok_mission, record->bad_mission, record->music, record->start_text, record->ok_text,
                    record->bad_text})
        std::memcpy(s, "none", 5);
    return record->name[0] ? 0 : -1;
}

void level_play_start_script(int32_t) {}
void level_play_end_script(int32_t) {}
void mission_play_start_script(const char*, int32_t) {}
void mission_play_won_script(const char*, int32_t) {}
void mission_play_lost_script(const char*, int32_t) {}

static_assert(sizeof research_items == 9400 && sizeof upgrades == 5112 && sizeof unit_type_availability == 180);
static_assert(sizeof campaign_statistics == 56 && sizeof officer_offers == 360 && sizeof level_events == 320);

namespace {

void workdir_path(char* out, size_t size, const char* name) {
    std::snprintf(out, size, "SAVE\\WORKDIR\\%s", name);
}

struct Block {
    void* data;
    uint32_t size;
};

// The campaign state's blocks in their file order.
const Block* campaign_blocks() {
    static const Block blocks[] = {
        {&research_count, 4},
        {research_items, 9400},
        {&upgrade_count, 4},
        {upgrades, 5112},
        {unit_type_availability, 180},
        {army_units, 3168},
        {commanders, 616},
        {&campaign_level, 1911},
        {level_events, 320},
        {&player_state, 22},
        {campaign_statistics, 56},
        {officer_offers, 360},
        {&officer_name_index, 4},
        {&offer_cooldown, 4},
        {&difficulty, 4},
        {nullptr, 0},
    };
    return blocks;
}

} // namespace

int32_t save_write_file(const char* name, const void* data, uint32_t length) {
    int32_t packed = lzw_pack(data, scratch_buffer, length, SCRATCH_BUFFER_SIZE);
    if (packed < 0) return -1;
    char path[DOS_PATH_MAX];
    workdir_path(path, sizeof path, name);
    int h = dos_open(path, DOS_OPEN_WRITE);
    if (h < 0) return -1;
    int written = dos_write(h, scratch_buffer, uint32_t(packed));
    int closed = dos_close(h);
    return written == packed ? closed : -1;
}

int32_t save_read_file(const char* name, void* destination, uint32_t capacity) {
    char path[DOS_PATH_MAX];
    workdir_path(path, sizeof path, name);
    int h = dos_open(path, DOS_OPEN_READ);
    if (h < 0) return -1;
    int32_t length = dos_file_length(h);
    // A file larger than the scratch area would be read past its end.
    if (length < 0 || uint32_t(length) > SCRATCH_BUFFER_SIZE) {
        dos_close(h);
        return -1;
    }
    int n = dos_read(h, scratch_buffer, uint32_t(length));
    dos_close(h);
    if (n != length) return -1;
    return lzw_unpack(scratch_buffer, uint32_t(n), destination, capacity);
}

void save_delete_file(const char* name) {
    char path[DOS_PATH_MAX];
    workdir_path(path, sizeof path, name);
    dos_unlink(path);
}

int32_t save_write_campaign(const char* name) {
    uint32_t at = 0;
    for (const Block* b = campaign_blocks(); b->data; ++b) {
        std::memcpy(work_buffer + at, b->data, b->size);
        at += b->size;
    }
    return save_write_file(name, work_buffer, at);
}

int32_t save_read_campaign(const char* name) {
    int32_t n = save_read_file(name, work_buffer, WORK_BUFFER_SIZE);
    // A short file would leave the later blocks half old, half new.
    if (n != int32_t(CAMPAIGN_STATE_SIZE)) return 0;
    uint32_t at = 0;
    for (const Block* b = campaign_blocks(); b->data; ++b) {
        std::memcpy(b->data, work_buffer + at, b->size);
        at += b->size;
    }
    return 1;
}

void save_clear_workdir() {
    DosFind f;
    if (dos_find_first("SAVE\\WORKDIR\\*.*", &f) != 0) return;
    do {
        if (f.attrib & DOS_ATTR_DIRECTORY) continue;
        char path[DOS_PATH_MAX + sizeof f.name];
        workdir_path(path, sizeof path, f.name);
        dos_chmod(path, false);
        dos_unlink(path);
    } while (dos_find_next(&f) == 0);
    dos_find_close(&f);
}

// Save files. The running game lives in SAVE\WORKDIR: every state file there is
// written whole and LZW-packed and read back whole. The nine slots SAVE\SAVE0000
// to SAVE\SAVE0008 hold byte copies of those files plus NAME.SAV (the title and a
// zero byte, not packed).
//
// Every file is written under a temporary name in its directory and renamed over
// the old one only when it is complete; a slot is built beside the old one
// (SAVE000n.NEW) and swapped in, so an interrupted save leaves the old save or the
// new one; a loaded slot becomes the work directory the same way (WORKDIR.NEW). A
// packed file carries an 8-byte check after its LZW block ("TVC1" and the CRC-32 of
// the unpacked bytes); readers of the block format stop at its end mark and never
// see it, and files without it are still read.
#pragma once
#include <cstdint>

enum : uint32_t {
    SAVE_SLOT_COUNT = 9,
    SAVE_TITLE_MAX = 80,
    CAMPAIGN_STATE_SIZE = 21165,
    BATTLE_STATE_FIXED_SIZE = 452707, // plus 10 per battle event and 89 per objective
    BATTLE_STATE_EVENTS_OFFSET = 447164,
    SAVE_UNPACKED_CAPACITY = 524288, // the largest state file any reader takes
    SAVE_CHECK_SIZE = 8,
};

// The largest packed file: the codec's worst case for the largest state, and the check.
constexpr uint32_t save_pack_capacity() {
    uint64_t n = SAVE_UNPACKED_CAPACITY;
    return uint32_t(3 + 255 + ((n + n / 2047 + 3) * 12 + 7) / 8 + 1 + SAVE_CHECK_SIZE);
}

enum { SAVE_MISSING = -1, SAVE_REFUSED = -2 };

// Packs length bytes and writes SAVE\WORKDIR\<name>: 0, or -1 when the file could
// not be written whole (the previous file then stays as it was).
int save_write_file(const char* name, const void* data, uint32_t length);
// Reads and unpacks SAVE\WORKDIR\<name> into destination: the unpacked length,
// SAVE_MISSING when it cannot be opened, SAVE_REFUSED (logged) when it is damaged
// or longer than capacity. destination is untouched unless the read succeeds.
int32_t save_read_file(const char* name, void* destination, uint32_t capacity);
// The same for a file of one fixed layout: 1 when it unpacks to exactly size
// bytes; otherwise 0 (logged unless missing) and destination untouched.
int save_read_exact(const char* name, void* destination, uint32_t size);
// Reads and unpacks SAVE\WORKDIR\<name> into the saves' own buffer: the unpacked
// length with *state pointing at the bytes (good until the next read), or
// SAVE_MISSING / SAVE_REFUSED (logged).
int32_t save_read_state(const char* name, const uint8_t** state);
// Deletes SAVE\WORKDIR\<name>; a missing file is no error.
void save_delete_file(const char* name);
// True when SAVE\WORKDIR\<name> is a file.
bool save_file_exists(const char* name);

// The campaign state (BIG_MAP.SAV, BIG_MAP.CNT): 0, or -1 when it was not written.
int save_write_campaign(const char* name);
// 1 read; 0 when the file is missing or refused (then nothing changes).
int save_read_campaign(const char* name);
// The battle state (MAP.CNT, MISSION.SAV) with the three values of the writer.
int save_write_battle(const char* name, int32_t selected_unit, int32_t view_col, int32_t view_row);
// 1 read; 0 missing; -1 refused (logged). Nothing changes unless it returns 1.
int save_read_battle(const char* name, int32_t* selected_unit, int32_t* view_col, int32_t* view_row);

// The checks on a state's unpacked bytes that the readers run before anything
// changes; each logs what it refuses.
bool save_check_campaign_state(const uint8_t* state, uint32_t length);
bool save_check_battle_state(const uint8_t* state, uint32_t length);
// The battle state's checks in the order the reader runs them. The length check
// (the two counts and the length they need) comes first: the others read the
// blocks where the counts put them.
enum BattleStateCheck {
    BATTLE_CHECK_LENGTH,
    BATTLE_CHECK_ARMY,
    BATTLE_CHECK_COMMANDERS,
    BATTLE_CHECK_LEVEL,
    BATTLE_CHECK_UNITS,
    BATTLE_CHECK_CELLS,
    BATTLE_CHECK_EVENTS,
    BATTLE_CHECK_OBJECTIVES,
    BATTLE_CHECK_AI,
    BATTLE_CHECK_SELECTION, // the selected unit and the view's origin
    BATTLE_CHECK_COUNT
};
// One of them on its own: false when it refuses, or when the length check does.
bool save_check_battle_part(const uint8_t* state, uint32_t length, BattleStateCheck check);
// The readers' second half: the checks, then the tables filled from the state.
// False (nothing changed) when a check refuses.
bool save_load_campaign_state(const uint8_t* state, uint32_t length);
bool save_load_battle_state(const uint8_t* state, uint32_t length, int32_t* selected_unit, int32_t* view_col,
                            int32_t* view_row);

void save_clear_workdir();
void save_clear_slot(int n);
// Copies the work directory's files into slot n with NAME.SAV holding the title:
// 0, or -1 when the new slot could not be built (the old slot then stays).
int save_store_slot(int n, const char* title);
// True when slot n holds a saved campaign: its BIG_MAP.SAV exists.
bool save_slot_holds_campaign(int n);
// Makes the work directory a copy of slot n's files (NAME.SAV included): the copy
// is built as SAVE\WORKDIR.NEW and swapped in only when it is whole. 0, or -1 when
// the slot's BIG_MAP.SAV is missing or fails the campaign-state checks (a refused
// one is renamed BIG_MAP.BAD, so the slot counts as empty from then on) or the copy
// could not be made; the work directory then stays as it was.
int save_restore_slot(int n);
// The campaign's save into slot n: BIG_MAP.SAV written, then the slot stored; the
// old slot stays whole until the new one is complete. 0 or -1.
int save_campaign_to_slot(int n, const char* title);
// Finishes or undoes a slot store or a work-directory swap that was interrupted
// (run at start-up, after the save directories exist, and before every slot
// operation).
void save_recover_slots();
void save_recover_slot(int n);
void save_recover_workdir();
// The title in slot n's NAME.SAV into out (81 bytes): its first SAVE_TITLE_MAX
// bytes, NUL-terminated, without a leading byte 1 (a colour switch of the font,
// which would take the title's first letter as its colour); false when the file
// cannot be opened (out is then empty).
bool save_read_slot_title(int n, char* out);
// The same with a leading byte 1 kept: the options screen's mark of a name it made
// from the date, which it never shows.
bool save_read_slot_name(int n, char* out);

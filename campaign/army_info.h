// The strategic unit information screen: the battle's unit information screen shown
// for a record of the campaign army. It steps through the army's 48 slots (those
// whose flags are not 0, wrapping), always offers the rename, shows the type's own
// description (NO_INFO when it has none) and draws its values column from a
// temporary battle unit built from the record in battle slot 0.
#pragma once
#include "battleview/unit_info.h"

#include <cstdint>

// The army slot shown when the choose button was used, else -1; -1 at once for a
// slot outside 0-47.
int32_t armyinfo_run_screen(int32_t army_slot);
// The values column of an army record: battle slots 0-49 marked not in use, slot 0
// the record's unit (without its command assignment), the hierarchy built again.
void armyinfo_draw_type_stats(int32_t army_slot);
// The rename box on the record's name; true when the edit was accepted.
bool armyinfo_rename_dialog(int32_t army_slot);
// The number of army slots whose flags are not 0, and the next of them from a slot
// in a direction (+1 up, -1 down) within 48 steps, wrapping; the slot itself when no
// other is.
int32_t armyinfo_count_shown(int32_t army_slot);
int32_t armyinfo_step(int32_t army_slot, int32_t direction);

// As the battle screen's own.
inline void armyinfo_draw_buttons(const ButtonImages* row_images, const ButtonImages* exit_images) {
    unitinfo_draw_buttons(row_images, exit_images);
}
inline int32_t armyinfo_split_lines(char* text, int32_t* offsets) {
    return unitinfo_split_lines(text, offsets);
}
inline void armyinfo_draw_lines(int32_t first, int32_t count, const int32_t* offsets) {
    unitinfo_draw_text_page(first, count, offsets);
}

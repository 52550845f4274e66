/*
 * Defines the storage behind the bottom bar's redraw marks and buttons and the battle values that
 * the presentation reads.
 */
#include "battle/state/bar_link.h"

uint8_t bar_marks = 0;
uint8_t bar_redraw_count = 0;
ButtonRecord panel_buttons[PANEL_BUTTON_SLOTS];
int32_t panel_button_count = 0;
ButtonImages panel_button_images;
uint8_t panel_buttons_dirty = 0;
uint16_t battle_stage = 0;
uint32_t battle_phase = 0;
uint32_t units_placed = 0;
uint32_t deploy_unit_count = 0;
uint8_t overlay_changed = 0;
char group_notice_text[GROUP_NOTICE_SIZE];
int32_t view_shake_rows = 0;

/*
 * Holds one set of step globals, shared by whichever unit is moving; they start at rest, with no
 * step running and the slide off.
 */
#include "battle/move_step.h"

uint32_t move_anim_state = MOVE_DONE;
uint32_t move_anim_skip = 1;
uint8_t movement_type_current = 0;
uint8_t move_interrupted = 0;
uint32_t move_step_dir = 0;
uint32_t move_next_dir = 0;
uint32_t move_turret_delay = 0;
uint32_t move_slide_dir = 0;
uint32_t move_frame = 0;
uint32_t move_frames_done = 0;
uint32_t move_frames_total = 0;
uint32_t move_from_shape = 0;
uint32_t move_to_shape = 0;
int32_t move_height_delta = 0;
uint8_t move_sprite_delay = 0;

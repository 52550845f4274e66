// The globals of one step of a unit between two cells: the move animation advances
// them, the squad composer places a squad's figures between the two cells' layouts
// by the fraction of the slide done, and the unit queue reads the slide's direction.
#pragma once
#include <cstdint>

enum MoveAnimState : uint32_t {
    MOVE_DONE = 0,
    MOVE_START = 1,
    MOVE_TURN = 2,
    MOVE_SLIDE = 3,  // toward the border of the new cell
    MOVE_ARRIVE = 4, // from the border to the new cell's anchor
    MOVE_STOPPED = 5,
};

extern uint32_t move_anim_state;      // MoveAnimState
extern uint32_t move_anim_skip;       // 1 no slide and no gradual turn, 2 animated
extern uint8_t movement_type_current; // 0 Normal, 1 Fast, 2 Jump
extern uint8_t move_interrupted;
extern uint32_t move_step_dir;     // facing from the old cell to the new one
extern uint32_t move_next_dir;     // facing from the new cell to the following one
extern uint32_t move_turret_delay; // frames between turret steps while sliding
extern uint32_t move_slide_dir;    // facing of the slide
extern uint32_t move_frame;        // frame of the current half of the slide
extern uint32_t move_frames_done;  // slide frames of this step so far
extern uint32_t move_frames_total; // estimated slide frames of the step
extern uint32_t move_from_shape;   // shape class - 1 of the old cell
extern uint32_t move_to_shape;     // shape class - 1 of the new cell
extern int32_t move_height_delta;  // north-corner entry of the old shape minus the new one's
extern uint8_t move_sprite_delay;  // frames until the moving unit's next movement frame

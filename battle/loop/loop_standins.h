// STAND-INS for the player's input loop and the other side's run, until they are
// built. Each acts on the battle's real state as those loops end.
#pragma once

// STAND-IN (the player's input loop): yields to the host and presents the changed
// rectangles until a key answers: W wins, L loses, Esc leaves to the menu (the
// battle is saved), K destroys the key unit (the next pass refresh ends the battle),
// R picks the next war-map resolution as the battle options do (the battle is saved
// and entered again). A request to end the program leaves to the menu, and so does a
// headless run without a script, which has nobody to answer.
void player_pass_standin();

// STAND-IN (the other side's run): the reinforcement choice (not in reaction fire)
// and the reinforcement sequence's frames, then the end of a run as an AI that is
// done at once: phase 1 becomes 4, any other 0; the reinforcement cooldowns drop by
// 1; selected_group is restored.
void other_side_run_standin();

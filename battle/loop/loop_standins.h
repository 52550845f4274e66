// STAND-IN for the player's input loop, until it is built. It acts on the battle's
// real state as that loop ends.
#pragma once

// STAND-IN (the player's input loop): yields to the host and presents the changed
// rectangles until a key answers: W wins, L loses, Esc leaves to the menu (the
// battle is saved), K destroys the key unit (the next pass refresh ends the battle),
// R picks the next war-map resolution as the battle options do (the battle is saved
// and entered again). A request to end the program leaves to the menu, and so does a
// headless run without a script, which has nobody to answer.
void player_pass_standin();

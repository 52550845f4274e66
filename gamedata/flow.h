// The program flow: start-up, the top-level state loop and shutdown.
#pragma once
#include <string>
#include <vector>

// The game's main: takes the game's own arguments ("-S3" and the like) and
// returns the program's exit code.
int game_main(const std::vector<std::string>& args);

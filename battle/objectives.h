// The mission's objectives, tested every frame: the battle is won when all are
// fulfilled while no action runs. Kinds 1-4 stay done once fulfilled; kinds 5 and
// 6 (a unit on an escape or a start square) are worked out anew at every test.
#pragma once

// 1 when every objective is fulfilled now (also with none), else 0; keeps each
// objective's done mark, which the mission panel shows. An objective naming a cell
// or slot outside the tables (a damaged save) is passed over.
int objective_check_all();

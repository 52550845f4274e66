// Hands the widgets the language texts, sample names and button icons the
// start-up loaders fill.
#pragma once

void gamedata_connect_ui();

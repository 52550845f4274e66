// Connects the sound layer to the definition tables it reads: the seven
// sample-name lists, the music table, the CD-music switch and the menu loop's
// volume from the configuration. Called once at start-up, before sound_init.
#pragma once

void gamedata_connect_sound();

// Fills the entry points through which the levels below reach the battle view: the
// view entry table of the battle state and the platform's transformation services.
// Called once at start-up.
#pragma once

void battleview_connect();

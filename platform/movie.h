// Movies of the MOVIE archive and talking-head clips of the SPEAKER archive.
// PLACEHOLDER: movie_placeholder.cpp stands in for both players until they are
// built: every movie behaves as a missing entry, and a clip shows nothing.
#pragma once
#include <cstdint>

// 1 when the user stopped the movie, else 0.
int32_t movie_play(const char* name);
void clip_play_speaker(const char* speech, const char* clip);

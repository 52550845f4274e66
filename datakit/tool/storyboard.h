// Movie storyboards and talking-head sources (datakit/movies/), turned into the
// frames, palettes and sound that the Smacker writer and the clip packer take.
//
// A storyboard:
//   movie NAME size=WxH fps=N                the MOVIE entry's name, picture size, frame rate
//   ramp NAME from=#rrggbb to=#rrggbb        16 shades from dark to light (at most 15 ramps;
//                                            colour 0 is black)
//   scene SECONDS [fade_in=S] [fade_out=S]   the next scene; the lines under it draw each of its
//                                            frames, in order
//     sky RAMP [reverse=1]                   the whole picture, a dithered top-to-bottom gradient
//     hills RAMP base=Y amplitude=N [phase=P]   a hill line, filled below it
//     disc RAMP x=X y=Y r=R                  a ball lit from the upper left
//     box RAMP x=X y=Y w=W h=H               a box shaded from top to bottom
//     tower RAMP x=X y=Y w=W h=H             a box with battlements, lit from the left
//     caption RAMP text="..." y=Y [x=X] [scale=N] [from=S] [to=S]
//                                            words in the bundled font (centred without x) in the
//                                            ramp's lightest shade over a shadow in its darkest,
//                                            shown from..to seconds into the scene
//   sound [bpm=N] [norm=PEAK]                the movie's sound (22050 Hz mono, as long as the movie)
//     layer WAVE key=value ...               as in tvkit gen sound
//     part WAVE notes="..." key=value ...
// A number of a drawing line may be written A..B: it moves from A to B over the scene.
//
// A talking head:
//   clip NAME size=WxH                       the SPEAKER entry's name and picture size
//   ramp ...                                 as above
//   head back=RAMP skin=RAMP hair=RAMP cloth=RAMP eyes=RAMP lips=RAMP
//   mouth SHAPE ...                          one mouth a frame (0 closed, 1 half open, 2 open,
//                                            3 round); their count is the loop's length
//   blink FRAME ...                          the frames (from 0) with closed eyes
#pragma once
#include "datakit/media/clip_writer.h"
#include "datakit/media/smacker_writer.h"
#include "datakit/tool/glyphs.h"

#include <string>

namespace kit {

struct MovieBoard {
    std::string name;
    SmkSource source;
};
struct ClipBoard {
    std::string name;
    ClipSource source;
};

// Both throw kit::Error naming the file and line of a fault.
MovieBoard movie_from_storyboard(const std::string& path, const Glyphs& font);
ClipBoard clip_from_source(const std::string& path);

} // namespace kit

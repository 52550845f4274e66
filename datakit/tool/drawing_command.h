// The form the drawing commands "NAME OUTDIR FONT_SOURCE" share: some screens'
// pictures drawn with the bundled font into one folder.
#pragma once
#include "datakit/tool/command.h"
#include "datakit/tool/glyphs.h"
#include "datakit/tool/kit.h"

// Writes the screens' files into out; throws kit::Error on bad input.
using DrawingFn = void (*)(const kit::Glyphs& g, const kit::fs::path& out);

// Checks the arguments (2 on a wrong count), reads the font, makes OUTDIR and draws;
// a kit::Error is printed after "tvkit NAME: " (1).
int drawing_command_run(const TvkitArgs& args, const char* name, DrawingFn draw);

/*
 * Runs a drawing command from argument count to exit code. The font is read before the folder is
 * made, so a bad font leaves no new folder behind.
 */
#include "datakit/tool/drawing_command.h"

#include <cstdio>

int drawing_command_run(const TvkitArgs& args, const char* name, DrawingFn draw) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tvkit %s OUTDIR FONT_SOURCE\n", name);
        return 2;
    }
    try {
        kit::Glyphs g = kit::read_glyphs(args[1]);
        kit::fs::path out(args[0]);
        kit::fs::create_directories(out);
        draw(g, out);
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit %s: %s\n", name, e.what());
        return 1;
    }
    return 0;
}

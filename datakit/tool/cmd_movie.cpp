// "movie encode": a storyboard of datakit/movies/ (see storyboard.h) written as
// a Smacker movie. With --source it also writes what the movie must decode to,
// for the tests: "TVMS", width, height, frames, sound rate, channels and sample
// frames (32-bit each), then per frame its 768 6-bit palette bytes and its
// pixels, then the 16-bit samples.
#include "datakit/media/smacker_writer.h"
#include "datakit/tool/command.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/storyboard.h"

#include <cstdio>

namespace {

// Takes the bytes by shifting, so the order is low byte first on any host: 0x01020304 goes out as
// 04 03 02 01.
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

std::string source_dump(const SmkSource& s) {
    std::string out = "TVMS";
    // With an audio_rate of 0 the channel and sample frame fields are written as 0 and the
    // division is skipped; with sound, audio_channels must not be 0. The count is per channel:
    // 2000 samples in 2 channels give 1000.
    for (uint32_t v :
         {s.width, s.height, uint32_t(s.frames.size()), s.audio_rate, s.audio_rate ? s.audio_channels : 0u,
          s.audio_rate ? uint32_t(s.audio.size() / s.audio_channels) : 0u})
        put32(out, v);
    for (size_t f = 0; f < s.frames.size(); ++f) {
        // The palettes are indexed by frame number, so every frame needs its own entry of at least
        // 768 bytes.
        out.append(reinterpret_cast<const char*>(s.palettes[f].data()), 768);
        out.append(reinterpret_cast<const char*>(s.frames[f].data()), s.frames[f].size());
    }
    for (int16_t v : s.audio) {
        // The cast to unsigned keeps sign bits out of the shift: -2 is 0xFFFE and goes out as FE
        // FF.
        out.push_back(char(uint16_t(v) & 0xFF));
        out.push_back(char(uint16_t(v) >> 8));
    }
    return out;
}

int movie_encode(const TvkitArgs& args) {
    std::string board, out, font, source;
    for (size_t i = 0; i < args.size(); ++i) {
        // Taking the value with ++i keeps the loop from reading it again as a path; a repeated
        // option keeps its last value.
        if (args[i] == "--font" && i + 1 < args.size())
            font = args[++i];
        else if (args[i] == "--source" && i + 1 < args.size())
            source = args[++i];
        else if (board.empty())
            board = args[i];
        else if (out.empty())
            out = args[i];
        else {
            std::fprintf(stderr, "movie encode: unknown argument %s\n", args[i].c_str());
            return 2;
        }
    }
    if (board.empty() || out.empty() || font.empty()) {
        std::fprintf(stderr,
                     "usage: tvkit movie encode STORYBOARD OUT.SMK --font FONT_SOURCE [--source OUT]\n");
        return 2;
    }
    try {
        kit::MovieBoard m = kit::movie_from_storyboard(board, kit::read_glyphs(font));
        std::string bytes, error;
        // The movie is built in memory first, so a failure here leaves OUT.SMK unwritten. Throwing
        // puts it through the same handler as the kit's own errors, with status 1; bad arguments
        // return 2.
        if (!smk_write(m.source, bytes, error)) throw kit::Error(board + ": " + error);
        kit::write_file_atomic(out, bytes);
        // Dumps the same source that was encoded. If this write fails, the movie is already in
        // place though the command returns 1.
        if (!source.empty()) kit::write_file_atomic(source, source_dump(m.source));
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit movie encode: %s\n", e.what());
        return 1;
    }
    return 0;
}

int clip_pack(const TvkitArgs& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tvkit clip pack SOURCE OUT\n");
        return 2;
    }
    try {
        kit::ClipBoard c = kit::clip_from_source(args[0]);
        std::string bytes, error;
        // As in movie_encode, a false return becomes a kit::Error naming the input, before OUT is
        // touched.
        if (!clip_write(c.source, bytes, error)) throw kit::Error(args[0] + ": " + error);
        kit::write_file_atomic(args[1], bytes);
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit clip pack: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

// These argument summaries are repeated in the usage messages of the two functions, so change them
// together.
TVKIT_COMMAND("movie encode", "STORYBOARD OUT.SMK --font FONT_SOURCE [--source OUT]", movie_encode);
TVKIT_COMMAND("clip pack", "SOURCE OUT", clip_pack);

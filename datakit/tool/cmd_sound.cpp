// "gen sound": the bundled sounds from the parameter file datakit/sound/sounds.txt.
//
//   sound NAME len=SECONDS [norm=PEAK] [loop=CROSSFADE]   a SAMPLES entry (raw PCM,
//     layer WAVE key=value ...                           11025 Hz, its format from its
//                                                        name: '8' first 8-bit, 'S' second stereo)
//   music NAME bpm=N beats=N [loop]                      a SAMPLES entry, 16-bit stereo
//     part WAVE notes="A3:1 C4+E4:2 r:1" key=value ...
//   track N bpm=N beats=N [rate=22050]                   CD track N: cd/CDAUDIO/TRACKnn.WAV
//     part ...
//   speech NAME text="..." [archive=SAMPLES]             a SPEAKER (or SAMPLES) entry (RIFF WAVE), spoken by
//                                                        espeak-ng (--no-espeak: synthesized)
//   engine START MOVE STOP                               start + move and stop each fit 34000 bytes
//   limit BYTES NAME ...                                 the named entries together fit BYTES
#include "datakit/tool/cmd_sound_synth.h"
#include "datakit/tool/command.h"
#include "datakit/tool/script_lines.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// EFFECT_LIMIT caps one sound entry; ENGINE_LIMIT caps START plus MOVE, and STOP by itself. Music
// and tracks are not held to either.
enum { EFFECT_LIMIT = 50000, ENGINE_LIMIT = 34000 };

// Writes a sibling .tmp file and renames it, so a failed write does not leave a partial file under
// the final name. A failure to make the directory is not reported here; it shows up when the
// stream can't be written.
bool write_file(const fs::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".tmp";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream f(tmp, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!f) {
            error = "cannot write " + tmp.string();
            return false;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        error = "cannot rename " + tmp.string();
        return false;
    }
    return true;
}

// Text handed to the speech synthesizer on its command line: letters, digits and
// plain punctuation only.
bool speakable(const std::string& t) {
    // The text ends up inside double quotes in a shell command, where a double quote, dollar sign,
    // backquote or backslash would have a meaning of its own. Keep those out when adding to this
    // list.
    for (char c : t)
        if (!(std::isalnum(uint8_t(c)) || c == ' ' || c == '.' || c == ',' || c == '!' || c == '?' ||
              c == '\'' || c == '-'))
            return false;
    return !t.empty();
}

// Holds the state of one run over the script. Each block method returns true or leaves a message
// in error through fail, and gen_sound stops at the first false. Since engine and limit look up
// sizes recorded by earlier blocks, their lines must come after the entries they name.
struct Generator {
    fs::path out;
    bool use_espeak = true;
    // Filled by sound and music only, with the byte count of the PCM data. A speech entry is not
    // recorded, even with archive=SAMPLES, so engine and limit don't find it.
    std::map<std::string, size_t> sizes; // SAMPLES entry sizes
    std::string error;

    // The block (the header line and its layer/part lines) ends at the next header.
    bool sound(const Line& head, const std::vector<Line>& body) {
        const std::string& name = head.words[1];
        SoundBuffer buf;
        buf.rate = 11025;
        // The name alone sets the format: 8SBOOM is 8-bit stereo, 8MBOOM 8-bit mono and 1SBOOM
        // 16-bit stereo.
        buf.channels = (name.size() > 1 && name[1] == 'S') ? 2 : 1;
        int bits = name[0] == '8' ? 8 : 16;
        double len = param_num(head.params, "len", 0);
        double xfade = param_num(head.params, "loop", 0);
        // A missing len reads as 0 and is refused here, which makes it a required key.
        if (len <= 0 || len > 30) return fail(head, "len must be from 0 to 30 seconds");
        // The crossfade is rendered as extra length that synth_make_loop later folds into the
        // start. With len=2 loop=0.5 this is 27562 frames; taking off the 5512 of the crossfade
        // leaves 22050, the 2 seconds asked for.
        buf.data.assign(size_t((len + xfade) * buf.rate) * size_t(buf.channels), 0.0f);
        for (const Line& l : body) {
            if (l.words.size() < 2 || l.words[0] != "layer")
                return fail(l, "expected: layer WAVE key=value ...");
            if (!synth_layer(buf, l.words[1], l.params, error)) return fail(l, error);
        }
        // The loop is made before normalizing, because mixing the tail into the head can change
        // the peak.
        if (xfade > 0) synth_make_loop(buf, size_t(xfade * buf.rate));
        synth_normalize(buf, param_num(head.params, "norm", 0.9));
        std::vector<uint8_t> bytes = pcm_bytes(buf, bits);
        // At 11025 Hz the limit allows about 4.5 seconds of 8-bit mono, 2.3 of 16-bit mono and 1.1
        // of 16-bit stereo.
        if (bytes.size() > EFFECT_LIMIT)
            return fail(head, name + " is " + std::to_string(bytes.size()) + " bytes, over 50000");
        sizes[name] = bytes.size();
        // write_file reports a bare reason; fail then puts the line number in front of it and
        // supplies the false result.
        return write_file(out / "fs" / "SAMPLES" / name, bytes, error) || fail(head, error);
    }

    // Renders the body shared by music and track into buf. The caller must set buf.rate first,
    // since the buffer length is worked out from it.
    bool piece(const Line& head, const std::vector<Line>& body, SoundBuffer& buf) {
        double bpm = param_num(head.params, "bpm", 100), beats = param_num(head.params, "beats", 16);
        // The defaults of 16 beats at 100 bpm last 16 * 60 / 100 = 9.6 seconds.
        if (bpm <= 0 || beats <= 0 || beats * 60 / bpm > 120)
            return fail(head, "bpm and beats give 0 to 120 seconds");
        buf.channels = 2;
        // The frame count is cut to a whole number before doubling, so the buffer always holds
        // complete left and right pairs.
        buf.data.assign(size_t(beats * 60.0 / bpm * buf.rate) * 2, 0.0f);
        // Only the presence of loop matters here, unlike in sound, where it is a crossfade length.
        // Notes ringing past the end are carried round to the start instead.
        bool wrap = head.params.count("loop") > 0;
        for (const Line& l : body) {
            if (l.words.size() < 2 || l.words[0] != "part" || !l.params.count("notes"))
                return fail(l, "expected: part WAVE notes=\"...\" key=value ...");
            if (!synth_part(buf, bpm, l.words[1], l.params.at("notes"), l.params, wrap, error))
                return fail(l, error);
        }
        // Normalizing waits until all parts are mixed, so their gains only set the balance between
        // them.
        synth_normalize(buf, param_num(head.params, "norm", 0.85));
        return true;
    }

    bool music(const Line& head, const std::vector<Line>& body) {
        SoundBuffer buf;
        buf.rate = 11025;
        if (!piece(head, body, buf)) return false;
        std::vector<uint8_t> bytes = pcm_bytes(buf, 16);
        sizes[head.words[1]] = bytes.size();
        return write_file(out / "fs" / "SAMPLES" / head.words[1], bytes, error) || fail(head, error);
    }

    bool track(const Line& head, const std::vector<Line>& body) {
        // A word that is no number reads as 0 and fails the range check.
        int n = std::atoi(head.words[1].c_str());
        if (n < 1 || n > 99) return fail(head, "a track number is 1 to 99");
        SoundBuffer buf;
        buf.rate = int(param_num(head.params, "rate", 22050));
        if (buf.rate < 8000 || buf.rate > 48000) return fail(head, "rate 8000 to 48000");
        if (!piece(head, body, buf)) return false;
        char file[32];
        std::snprintf(file, sizeof file, "TRACK%02d.WAV", n);
        return write_file(out / "cd" / "CDAUDIO" / file, wav_bytes(buf, 16), error) || fail(head, error);
    }

    bool speech(const Line& head) {
        const std::string& name = head.words[1];
        // A talking head's speech, or a battle event's text spoken from SAMPLES.
        const std::string archive = head.params.count("archive") ? head.params.at("archive") : "SPEAKER";
        if (archive != "SPEAKER" && archive != "SAMPLES") return fail(head, "archive= is SPEAKER or SAMPLES");
        std::string text = head.params.count("text") ? head.params.at("text") : "";
        if (!speakable(text))
            return fail(head, "speech needs text= of letters, digits and plain punctuation");
        SoundBuffer buf;
        buf.rate = 11025;
        bool spoken = false;
        if (use_espeak) {
            // The bundled data must be the same on every machine: no quiet fallback.
            if (std::system("command -v espeak-ng >/dev/null 2>&1") != 0)
                return fail(head, "espeak-ng is not installed (scripts/deps.sh installs it; --no-espeak "
                                  "synthesizes the speech instead)");
            if (head.params.count("voice") && !speakable(head.params.at("voice")))
                return fail(head, "bad voice");
            fs::path tmp = out / ("speech-" + name + ".wav");
            // Speed and pitch are fixed; a script line can only choose the voice, with en as the
            // default.
            std::string cmd = "espeak-ng -v " +
                              (head.params.count("voice") ? head.params.at("voice") : std::string("en")) +
                              " -s 135 -p 35 -w '" + tmp.string() + "' \"" + text + "\" >/dev/null 2>&1";
            if (std::system(cmd.c_str()) == 0) {
                std::ifstream f(tmp, std::ios::binary);
                std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                           std::istreambuf_iterator<char>());
                // Success takes a zero exit status, a readable WAVE file and at least one frame.
                // wav_parse also replaces buf.rate, so the entry keeps the rate espeak-ng
                // produced, not the 11025 set above.
                spoken = wav_parse(bytes, buf) && buf.frames() > 0;
            }
            std::error_code ec;
            // Removed before the result is checked, so that a failed attempt is cleaned up as
            // well.
            fs::remove(tmp, ec);
            if (!spoken) return fail(head, "espeak-ng could not speak the text");
        } else {
            // The fixed seed makes the same text give the same sound on each run.
            synth_babble(buf, text, 5);
        }
        if (buf.channels == 2) { // speech is mono
            std::vector<float> m(buf.frames());
            // Averaging the two channels, rather than adding them, keeps the result within the
            // original range.
            for (size_t i = 0; i < m.size(); ++i) m[i] = 0.5f * (buf.data[2 * i] + buf.data[2 * i + 1]);
            buf.data = m;
            buf.channels = 1;
        }
        std::printf("gen sound: %s %s\n", name.c_str(), spoken ? "spoken by espeak-ng" : "synthesized");
        // Speech is stored with a WAVE header in either archive, while sound and music entries are
        // bare PCM.
        return write_file(out / "fs" / archive / name, wav_bytes(buf, 16), error) || fail(head, error);
    }

    bool engine(const Line& l) {
        if (l.words.size() != 4) return fail(l, "expected: engine START MOVE STOP ('-' for none)");
        // Gives 0 for '-' and -1 for an unknown name, so that an absent sample can be told from a
        // wrong one.
        auto size = [&](const std::string& n) -> long {
            if (n == "-") return 0;
            auto it = sizes.find(n);
            return it == sizes.end() ? -1 : long(it->second);
        };
        long s = size(l.words[1]), m = size(l.words[2]), t = size(l.words[3]);
        if (s < 0 || m < 0 || t < 0) return fail(l, "an engine names a sample not made above");
        // START and MOVE share one budget: 20000 + 14000 bytes just fit, 20000 + 15000 do not.
        if (s + m > ENGINE_LIMIT || t > ENGINE_LIMIT) return fail(l, "engine samples over 34000 bytes");
        return true;
    }

    bool limit(const Line& l) {
        if (l.words.size() < 3) return fail(l, "expected: limit BYTES NAME ...");
        long max = std::atol(l.words[1].c_str()), sum = 0;
        for (size_t i = 2; i < l.words.size(); ++i) {
            auto it = sizes.find(l.words[i]);
            if (it == sizes.end()) return fail(l, l.words[i] + " is not made above");
            // A name listed twice is counted twice.
            sum += long(it->second);
        }
        if (sum > max) return fail(l, "together " + std::to_string(sum) + " bytes, over " + l.words[1]);
        return true;
    }

    bool fail(const Line& l, const std::string& why) {
        // The caller often passes error itself as why; the new string is complete before it is
        // assigned, so this works.
        error = "line " + std::to_string(l.number) + ": " + why;
        return false;
    }
};

// Returns 2 for wrong arguments, 1 for an unreadable file or a failing line, and 0 when the whole
// script has run. Entries written before a failing line stay on disk.
int gen_sound(const TvkitArgs& args) {
    std::string params, out;
    Generator g;
    for (size_t i = 0; i < args.size(); ++i) {
        // A --params or --out without a value after it fails this test and is reported as an
        // unknown argument.
        if (args[i] == "--params" && i + 1 < args.size())
            params = args[++i];
        else if (args[i] == "--out" && i + 1 < args.size())
            out = args[++i];
        else if (args[i] == "--no-espeak")
            g.use_espeak = false;
        else {
            std::fprintf(stderr, "gen sound: unknown argument %s\n", args[i].c_str());
            return 2;
        }
    }
    if (params.empty() || out.empty()) {
        std::fprintf(stderr, "gen sound: --params FILE and --out DIR are required\n");
        return 2;
    }
    g.out = out;
    std::ifstream f(params);
    if (!f) {
        std::fprintf(stderr, "gen sound: cannot read %s\n", params.c_str());
        return 1;
    }
    std::vector<Line> lines;
    std::string text;
    for (int n = 1; std::getline(f, text); ++n) {
        Line l;
        std::string err;
        if (!tokenize(text, n, l, err)) {
            std::fprintf(stderr, "gen sound: %s:%d: %s\n", params.c_str(), n, err.c_str());
            return 1;
        }
        // Lines without words are dropped, which is what lets the loop below read words[0]
        // unchecked.
        if (!l.words.empty()) lines.push_back(l);
    }
    for (size_t i = 0; i < lines.size();) {
        const Line& head = lines[i];
        std::vector<Line> body;
        // Collects the layer and part lines after the header, whichever they are; sound and piece
        // refuse the wrong sort. One with no header above it becomes a header itself and ends up
        // as an unknown line.
        size_t j = i + 1;
        while (j < lines.size() && (lines[j].words[0] == "layer" || lines[j].words[0] == "part"))
            body.push_back(lines[j++]);
        const std::string& kind = head.words[0];
        bool ok;
        // These two checks come first because the block methods read words[1] without testing for
        // it.
        if ((kind == "sound" || kind == "music" || kind == "speech" || kind == "track") &&
            head.words.size() != 2)
            ok = g.fail(head, kind + " takes one name");
        else if ((kind == "sound" || kind == "music" || kind == "speech") && !valid_entry_name(head.words[1]))
            ok = g.fail(head, "'" + head.words[1] + "' is not an upper-case 8.3 entry name");
        else if (kind == "sound")
            ok = g.sound(head, body);
        else if (kind == "music")
            ok = g.music(head, body);
        else if (kind == "track")
            ok = g.track(head, body);
        else if (kind == "speech")
            ok = body.empty() ? g.speech(head) : g.fail(body[0], "speech has no parts");
        else if (kind == "engine")
            ok = g.engine(head);
        else if (kind == "limit")
            ok = g.limit(head);
        else
            ok = g.fail(head, "unknown line '" + kind + "'");
        if (!ok) {
            std::fprintf(stderr, "gen sound: %s: %s\n", params.c_str(), g.error.c_str());
            return 1;
        }
        // j is already past the body, so the next pass starts at the next header.
        i = j;
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("gen sound", "--params FILE --out GEN_DIR [--no-espeak]", gen_sound);

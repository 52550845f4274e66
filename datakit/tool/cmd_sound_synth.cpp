/*
 * Synthesizes sounds as float samples and converts them to and from PCM and WAVE bytes. Layers and
 * parts both end up in render_tone, which adds each tone to what the buffer already holds, so the
 * caller must set the rate and channels and fill the buffer with zeros first. Looping and
 * normalizing then work on the finished mix, and pcm_bytes or wav_bytes turn it into bytes. The
 * random numbers come from a small seeded generator, so the same parameters and seed repeat the
 * same noise.
 */
#include "datakit/tool/cmd_sound_synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {
constexpr double PI = 3.14159265358979323846;

// Pseudo-random source whose sequence depends on the seed alone; a seed of 0 is replaced by 1.
struct Lcg {
    uint32_t s;
    explicit Lcg(uint32_t seed) : s(seed ? seed : 1) {}
    double next() { // -1..1
        s = s * 1664525u + 1013904223u;
        // The upper 24 bits, divided by 2^23, give 0 to just under 2, shifted to -1 to just under
        // 1. Seed 1 gives about -0.527 first.
        return double(s >> 8) / double(1u << 23) - 1.0;
    }
};

double osc(const std::string& wave, double phase, Lcg& rng, double duty) {
    // Phase counts whole cycles, so only its fraction picks the place in the wave.
    double f = phase - std::floor(phase);
    if (wave == "sine") return std::sin(2 * PI * f);
    if (wave == "square") return f < duty ? 1.0 : -1.0;
    if (wave == "saw") return 2 * f - 1;
    if (wave == "tri") return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
    // Any name not matched above sounds as noise, which is why synth_layer checks the name
    // beforehand.
    return rng.next();
}

// Note name to frequency: A4 = 440 Hz.
bool note_freq(const std::string& n, double& hz) {
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (n.size() < 2) return false;
    char c = char(std::toupper(uint8_t(n[0])));
    if (c < 'A' || c > 'G') return false;
    int semi = semis[c - 'A'];
    size_t i = 1;
    if (n[i] == '#') {
        // The semitone may leave the 0 to 11 range: Cb4 becomes -1, and the sum below still lands
        // on 59, the same as B3.
        ++semi;
        ++i;
    } else if (n[i] == 'b') {
        --semi;
        ++i;
    }
    if (i >= n.size() || !std::isdigit(uint8_t(n[i]))) return false;
    int octave = n[i] - '0';
    // Bb3 is semitone 10 in octave 3, so 4 * 12 + 10 = 58, about 233 Hz. A4 comes out as 69, the
    // reference in the next line.
    int midi = (octave + 1) * 12 + semi;
    hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

// Envelope of a note or layer: attack, exponential decay, release at the end.
double envelope(double t, double len, double a, double d, double r) {
    double e = 1.0;
    if (a > 0 && t < a) e = t / a;
    // The decay is counted from the end of the attack, so the attack still reaches full level.
    // With a=0.1 and d=0.5 the level at 0.6 seconds is exp(-1), about 0.37.
    if (d > 0) e *= std::exp(-(t - std::min(t, a)) / d);
    if (r > 0 && t > len - r) e *= std::max(0.0, (len - t) / r);
    return e;
}

// One-pole low-pass filter; y carries the last output from sample to sample, so each tone needs
// its own instance.
struct OnePole {
    double a = 1.0, y = 0.0;
    void set_lowpass(double cutoff, int rate) {
        // A cutoff of 0 gives a = 1, which passes the input through unchanged. 1000 Hz at a rate
        // of 11025 gives about 0.43.
        a = cutoff <= 0 ? 1.0 : 1.0 - std::exp(-2 * PI * cutoff / rate);
    }
    double step(double x) {
        y += a * (x - y);
        return y;
    }
};

// Renders one tone of wave into dst (frames, channels) from frame start.
void render_tone(SoundBuffer& buf, const std::string& wave, const SoundParams& p, size_t start, size_t frames,
                 double f0, double f1, double gain, bool wrap, uint32_t seed) {
    // Frames past the end of the buffer are dropped, or carried round to its start when wrap is
    // set. Samples are added and not limited here; the peak is dealt with later by normalizing and
    // by the clamp in pcm_bytes.
    const int rate = buf.rate;
    const size_t total = buf.frames();
    double a = param_num(p, "a", 0.002), d = param_num(p, "d", 0), r = param_num(p, "r", 0.01);
    double pan = param_num(p, "pan", 0.0);
    double trem = param_num(p, "trem", 0), trem_depth = param_num(p, "tremdepth", 0.5);
    double vib = param_num(p, "vib", 0), vib_depth = param_num(p, "vibdepth", 0.01);
    double duty = param_num(p, "duty", 0.5);
    double crackle = param_num(p, "density", 0.02);
    double pulse = param_num(p, "pulse", 0), pulse_duty = param_num(p, "pulseduty", 0.4);
    OnePole lp, lp2, hp;
    lp.set_lowpass(param_num(p, "lp", 0), rate);
    // The second filter has the same cutoff and runs after the first, for a steeper slope.
    lp2.set_lowpass(param_num(p, "lp", 0), rate);
    double hp_cut = param_num(p, "hp", 0);
    hp.set_lowpass(hp_cut, rate);
    Lcg rng(seed);
    double phase = 0;
    double len = double(frames) / rate;
    // Panning only lowers the far side: pan=0.5 leaves the right at full gain and halves the left,
    // while 0 keeps both full.
    double gl = gain * std::min(1.0, 1.0 - pan), gr = gain * std::min(1.0, 1.0 + pan);
    for (size_t i = 0; i < frames; ++i) {
        size_t at = start + i;
        if (at >= total) {
            // The test for an empty buffer also guards the remainder below against dividing by
            // zero.
            if (!wrap || total == 0) break;
            at %= total;
        }
        // Time follows i and not at, so the envelope and the glide run on unbroken when the tone
        // wraps round.
        double t = double(i) / rate;
        // The glide is even in pitch, not in hertz: from 400 to 100 Hz it passes 200 Hz halfway.
        // An f1 of 0 means a steady tone.
        double f = (f1 > 0 && f0 > 0) ? f0 * std::pow(f1 / f0, t / std::max(len, 1e-6)) : f0;
        if (vib > 0) f *= 1.0 + vib_depth * std::sin(2 * PI * vib * t);
        // Adding up the phase step by step keeps the wave continuous while glide or vibrato
        // changes f.
        phase += f / rate;
        double x;
        if (wave == "crackle")
            x = (rng.next() * 0.5 + 0.5) < crackle ? rng.next() : 0.0;
        else
            x = osc(wave, phase, rng, duty);
        x = lp2.step(lp.step(x));
        // High-pass by subtracting the low-passed signal. Without the test, a cutoff of 0 would
        // pass everything through the filter and cancel the tone.
        if (hp_cut > 0) x -= hp.step(x);
        double e = envelope(t, len, a, d, r);
        // Tremolo moves the level between 1 - tremdepth and 1.
        if (trem > 0) e *= 1.0 - trem_depth * (0.5 + 0.5 * std::sin(2 * PI * trem * t));
        if (pulse > 0) {
            double ph = t * pulse - std::floor(t * pulse);
            // With pulse=10 and pulseduty=0.4, each tenth of a second sounds for 0.04 seconds,
            // falling to exp(-2), about 0.14, and is then silent.
            e *= ph < pulse_duty ? std::exp(-ph / (pulse_duty * 0.5)) : 0.0;
        }
        x *= e;
        if (buf.channels == 2) {
            buf.data[2 * at] += float(x * gl);
            buf.data[2 * at + 1] += float(x * gr);
        } else {
            buf.data[at] += float(x * gain);
        }
    }
}

// Empty pieces are dropped, so doubled or trailing separators do no harm.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}
} // namespace

double param_num(const SoundParams& p, const std::string& key, double fallback) {
    auto it = p.find(key);
    if (it == p.end()) return fallback;
    char* end = nullptr;
    double v = std::strtod(it->second.c_str(), &end);
    // The number must take up the whole value: 0.5s gives the fallback, just as a missing key
    // does.
    return (end && *end == 0) ? v : fallback;
}

bool synth_layer(SoundBuffer& buf, const std::string& wave, const SoundParams& p, std::string& error) {
    static const char* const waves[] = {"noise", "sine", "square", "saw", "tri", "crackle"};
    if (std::find_if(std::begin(waves), std::end(waves), [&](const char* w) { return wave == w; }) ==
        std::end(waves)) {
        error = "unknown layer wave '" + wave + "'";
        return false;
    }
    double start = param_num(p, "start", 0);
    double total = double(buf.frames()) / buf.rate;
    // By default a layer lasts to the end of the buffer. A start at or past the end then leaves no
    // duration and is refused below.
    double dur = param_num(p, "dur", total - start);
    if (start < 0 || dur <= 0) {
        error = "a layer needs start >= 0 and dur > 0";
        return false;
    }
    render_tone(buf, wave, p, size_t(start * buf.rate), size_t(dur * buf.rate), param_num(p, "f0", 220),
                param_num(p, "f1", 0), param_num(p, "gain", 0.5), p.count("wrap") > 0,
                uint32_t(param_num(p, "seed", 1)));
    return true;
}

bool synth_part(SoundBuffer& buf, double bpm, const std::string& wave, const std::string& notes,
                const SoundParams& p, bool wrap, std::string& error) {
    if (bpm <= 0) {
        error = "bpm must be above 0";
        return false;
    }
    std::vector<std::string> list = split(notes, ' ');
    if (list.empty()) {
        error = "a part needs notes";
        return false;
    }
    const double beat = 60.0 / bpm;
    const size_t total = buf.frames();
    const double gain = param_num(p, "gain", 0.3);
    const double legato = param_num(p, "legato", 1.0);
    size_t at = 0;
    uint32_t seed = uint32_t(param_num(p, "seed", 7));
    // Starts the list again from its first note until the buffer is full: two one-beat notes in a
    // four-beat piece are played twice.
    for (size_t k = 0; at < total; k = (k + 1) % list.size()) {
        const std::string& n = list[k];
        size_t colon = n.find(':');
        if (colon == std::string::npos) {
            error = "note '" + n + "' has no ':beats'";
            return false;
        }
        double beats = std::atof(n.c_str() + colon + 1);
        if (beats <= 0) {
            error = "note '" + n + "' has no length";
            return false;
        }
        size_t frames = size_t(beats * beat * buf.rate);
        std::string pitch = n.substr(0, colon);
        if (pitch != "r" && pitch != "R") {
            // legato scales how long a note sounds and ring adds seconds to it, while the step to
            // the next note stays the same. One beat at 120 bpm and 11025 Hz is 5512 frames;
            // legato=0.5 and ring=0.1 make it sound for 2756 + 1102 = 3858.
            size_t sounding = size_t(double(frames) * legato) + size_t(param_num(p, "ring", 0) * buf.rate);
            for (const std::string& one : split(pitch, '+')) {
                double hz = 0;
                if (one == "x")
                    hz = param_num(p, "f0", 100);
                else if (!note_freq(one, hz)) {
                    error = "bad note '" + one + "'";
                    return false;
                }
                // An x is a noise hit whatever the part's wave. The seed moves on with each tone,
                // so repeated hits differ from one another but stay the same from run to run.
                render_tone(buf, one == "x" ? "noise" : wave, p, at, sounding, hz, 0, gain, wrap, seed++);
            }
        }
        // Rests and notes alike move the position on; the tones of a chord share one start.
        at += frames;
        // A note too short for a single frame would never move at forward, and the loop would not
        // end.
        if (frames == 0) break;
    }
    return true;
}

void synth_make_loop(SoundBuffer& buf, size_t x) {
    size_t n = buf.frames();
    // The crossfade must be shorter than half the buffer; otherwise nothing changes and the length
    // stays as it was.
    if (x == 0 || x * 2 >= n) return;
    size_t keep = n - x;
    int c = buf.channels;
    for (size_t i = 0; i < x; ++i) {
        double w = double(i) / double(x);
        for (int ch = 0; ch < c; ++ch) {
            float& head = buf.data[i * c + ch];
            float tail = buf.data[(keep + i) * c + ch];
            // At i = 0 the head is wholly the frame that followed the last one kept, so the jump
            // from end to start is as smooth as the original sound. The weight then moves over to
            // the head's own samples.
            head = float(head * w + tail * (1 - w));
        }
    }
    buf.data.resize(keep * size_t(c));
}

void synth_normalize(SoundBuffer& buf, double peak) {
    float m = 0;
    for (float v : buf.data) m = std::max(m, std::fabs(v));
    // Silence is left alone, since there is no peak to divide by.
    if (m <= 0) return;
    float k = float(peak / m);
    for (float& v : buf.data) v *= k;
}

void synth_babble(SoundBuffer& buf, const std::string& text, uint32_t seed) {
    // One syllable a letter group: a glottal pulse train through two formants.
    static const double formants[5][2] = {{730, 1090}, {530, 1840}, {270, 2290}, {570, 840}, {300, 870}};
    Lcg rng(seed);
    // Only the length of the text counts, not its letters: 30 characters make 10 syllables, and
    // short texts still get 3.
    size_t syllables = std::max<size_t>(3, text.size() / 3);
    double syl = 0.16;
    // Half a second of silence follows the last syllable; 10 syllables last 1.6 + 0.5 = 2.1
    // seconds.
    size_t frames = size_t(double(syllables) * syl * buf.rate) + buf.rate / 2;
    buf.data.assign(frames * size_t(buf.channels), 0.0f);
    double phase = 0;
    for (size_t s = 0; s < syllables; ++s) {
        // The factor 4.99 keeps the index within 0 to 4, the five rows of formants.
        int v = int((rng.next() * 0.5 + 0.5) * 4.99);
        // The pitch falls from 130 Hz towards 97.5 over the whole text.
        double pitch = 130.0 * (1.0 - 0.25 * double(s) / double(syllables));
        size_t start = size_t(double(s) * syl * buf.rate), len = size_t(syl * 0.85 * buf.rate);
        double y1[2] = {0, 0}, y2[2] = {0, 0};
        for (size_t i = 0; i < len && start + i < frames; ++i) {
            phase += pitch / buf.rate;
            double src = (phase - std::floor(phase)) < 0.08 ? 1.0 : 0.0;
            double out = 0;
            for (int f = 0; f < 2; ++f) {
                double w = 2 * PI * formants[v][f] / buf.rate, rr = 0.97;
                // A two-pole resonator tuned to the formant. The radius of 0.97 must stay below 1,
                // or the ringing would grow instead of dying away.
                double y = src + 2 * rr * std::cos(w) * y1[f] - rr * rr * y2[f];
                y2[f] = y1[f];
                y1[f] = y;
                out += y * (f == 0 ? 1.0 : 0.5);
            }
            double t = double(i) / double(len);
            // A half sine over the syllable brings both ends to zero, which avoids clicks.
            out *= std::sin(PI * t);
            buf.data[(start + i) * size_t(buf.channels)] += float(out * 0.05);
        }
    }
    synth_normalize(buf, 0.8);
}

std::vector<uint8_t> pcm_bytes(const SoundBuffer& buf, int bits) {
    std::vector<uint8_t> out;
    out.reserve(buf.data.size() * size_t(bits / 8));
    for (float v : buf.data) {
        // Without the clamp, a sample beyond full scale would wrap round in the integer casts
        // below.
        double x = std::clamp(double(v), -1.0, 1.0);
        if (bits == 8) {
            // 8-bit samples are unsigned with silence at 128, so the range is 1 to 255.
            out.push_back(uint8_t(std::lround(x * 127.0) + 128));
        } else {
            int16_t s = int16_t(std::lround(x * 32767.0));
            // 16-bit samples are signed, low byte first: 0.5 becomes 16384, stored as 00 40.
            out.push_back(uint8_t(s & 0xFF));
            out.push_back(uint8_t((uint16_t(s) >> 8) & 0xFF));
        }
    }
    return out;
}

std::vector<uint8_t> wav_bytes(const SoundBuffer& buf, int bits) {
    std::vector<uint8_t> pcm = pcm_bytes(buf, bits);
    std::vector<uint8_t> out;
    out.reserve(44 + pcm.size());
    auto put = [&](const char* s) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(s[i]));
    };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    put("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus the
    // samples.
    u32(uint32_t(36 + pcm.size()));
    put("WAVE");
    put("fmt ");
    u32(16);
    u16(1);
    u16(uint16_t(buf.channels));
    u32(uint32_t(buf.rate));
    // Bytes a second, then bytes a frame: 22050 Hz 16-bit stereo gives 88200 and 4.
    u32(uint32_t(buf.rate * buf.channels * bits / 8));
    u16(uint16_t(buf.channels * bits / 8));
    u16(uint16_t(bits));
    put("data");
    u32(uint32_t(pcm.size()));
    out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

// Walks the chunks until it meets the data, skipping those it doesn't know. It accepts only plain
// PCM, 8 or 16 bits, mono or stereo, and leaves out untouched when it returns false.
bool wav_parse(const std::vector<uint8_t>& f, SoundBuffer& out) {
    auto u32 = [&](size_t at) {
        return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 |
               uint32_t(f[at + 3]) << 24;
    };
    auto u16 = [&](size_t at) { return uint16_t(f[at] | f[at + 1] << 8); };
    if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 || std::memcmp(f.data() + 8, "WAVE", 4) != 0)
        return false;
    size_t at = 12;
    int channels = 0, bits = 0, rate = 0;
    while (at + 8 <= f.size()) {
        uint32_t size = u32(at + 4);
        size_t body = at + 8;
        if (std::memcmp(f.data() + at, "fmt ", 4) == 0 && body + 16 <= f.size()) {
            if (u16(body) != 1) return false;
            channels = u16(body + 2);
            rate = int(u32(body + 4));
            bits = u16(body + 14);
        } else if (std::memcmp(f.data() + at, "data", 4) == 0) {
            // The format values are still 0 if no fmt chunk came before the data, so this refuses
            // that order too.
            if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate <= 0) return false;
            // espeak-ng leaves the size open when it streams: take what the file holds.
            size_t len = std::min<size_t>(size, f.size() - body);
            out.rate = rate;
            out.channels = channels;
            out.data.clear();
            size_t step = size_t(bits / 8);
            // A last sample cut off in the middle is left out.
            for (size_t i = 0; i + step <= len; i += step) {
                double v = bits == 8 ? (double(f[body + i]) - 128.0) / 128.0
                                     : double(int16_t(u16(body + i))) / 32768.0;
                out.data.push_back(float(v));
            }
            // Drops a left sample that has no right one, so that the data ends on a whole frame.
            out.data.resize(out.frames() * size_t(channels));
            return true;
        }
        // Chunks are padded to an even length: one of 5 bytes is followed by the next after 6.
        at = body + size + (size & 1);
    }
    return false;
}

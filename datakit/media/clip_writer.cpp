/*
 * Packs a series of 8-bit pictures into one byte string: a header, then for each frame the
 * LZW-packed difference from the frame before it. clip_write checks the source's dimensions and
 * frame sizes first, then has clip_change_data describe each changed frame and packs the result.
 * Numbers are written low byte first.
 */
#include "datakit/media/clip_writer.h"

#include "platform/lzw.h"

#include <algorithm>

namespace {

void put16(std::string& s, uint32_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char((v >> 8) & 0xFF));
}
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

} // namespace

// Both frames must hold at least width x height pixels; their sizes are not checked here.
std::string clip_change_data(const std::vector<uint8_t>* before, const std::vector<uint8_t>& now,
                             uint32_t width, uint32_t height) {
    size_t total = size_t(width) * height;
    auto differs = [&](size_t i) { return !before || (*before)[i] != now[i]; };
    uint32_t left = width, top = height, right = 0, bottom = 0;
    for (size_t i = 0; i < total; ++i)
        if (differs(i)) {
            uint32_t x = uint32_t(i % width), y = uint32_t(i / width);
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    std::string out;
    // No pixel differed, so the bounds become zeros instead of their starting values.
    if (left > right) left = top = right = bottom = 0;
    put16(out, left);
    put16(out, top);
    put16(out, right);
    put16(out, bottom);
    size_t i = 0, run_end = 0; // run_end: the pixel after the last run
    while (i < total) {
        if (!differs(i)) {
            ++i;
            continue;
        }
        size_t end = i;
        // Extend over short unchanged gaps: a new run would cost more than their pixels.
        for (;;) {
            while (end < total && differs(end)) ++end;
            // With 7 unchanged pixels between 3 and 2 changed ones, one run takes 8 + 12 = 20
            // bytes and two take 16 + 5 = 21. From 8 on, joining saves nothing.
            size_t gap = end;
            while (gap < total && gap - end < CLIP_GAP_JOIN && !differs(gap)) ++gap;
            if (gap < total && gap - end < CLIP_GAP_JOIN && differs(gap))
                end = gap;
            else
                break;
        }
        // The skip counts from the end of the last run, across row ends: after pixels 100-109, a
        // run at 130 has skip 20.
        put32(out, uint32_t(i - run_end));
        put32(out, uint32_t(end - i));
        out.append(reinterpret_cast<const char*>(now.data() + i), end - i);
        run_end = end;
        i = end;
    }
    put32(out, CLIP_RUN_END);
    return out;
}

bool clip_write(const ClipSource& s, std::string& out, std::string& error) {
    size_t total = size_t(s.width) * s.height;
    if (s.width == 0 || s.height == 0 || total > 640u * 480u) {
        error = "a clip is 1 to 640 x 480 pixels";
        return false;
    }
    if (s.frames.empty()) {
        error = "a clip needs at least one frame";
        return false;
    }
    for (const auto& f : s.frames)
        if (f.size() != total) {
            error = "a frame is not width x height pixels";
            return false;
        }
    // From here on a failure leaves out partly written.
    out.clear();
    put32(out, uint32_t(s.frames.size()));
    out.append(reinterpret_cast<const char*>(s.palette.data()), s.palette.size());
    put32(out, s.width);
    put32(out, s.height);
    for (size_t f = 0; f < s.frames.size(); ++f) {
        if (f > 0 && s.frames[f] == s.frames[f - 1]) {
            put32(out, 0);
            continue;
        }
        std::string plain = clip_change_data(f ? &s.frames[f - 1] : nullptr, s.frames[f], s.width, s.height);
        std::string packed(lzw_pack_bound(uint32_t(plain.size())), '\0');
        int32_t n = lzw_pack(plain.data(), packed.data(), uint32_t(plain.size()), uint32_t(packed.size()));
        // A size of 0 would read as an unchanged picture, so it must not be written.
        if (n <= 0) {
            error = "packing failed";
            return false;
        }
        // A whole frame is total + 20 bytes before packing, so one that hardly shrinks can exceed
        // total.
        if (size_t(n) > total) {
            error = "frame " + std::to_string(f) + " packs to " + std::to_string(n) +
                    " bytes, more than the player's w x h packed-frame buffer";
            return false;
        }
        put32(out, uint32_t(n));
        out.append(packed.data(), size_t(n));
    }
    return true;
}

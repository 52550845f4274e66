// Minimal 8-bit indexed PNG files for the reference pictures: written with stored
// (uncompressed) deflate blocks, and read back in that same form.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace pngio {

// Bitwise CRC-32 that returns the running register without the final inversion, so a result can be
// passed back as c to continue over more bytes. chunk() does the closing xor.
inline uint32_t crc32(const uint8_t* p, size_t n, uint32_t c = 0xFFFFFFFFu) {
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // The mask 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return c;
}

// Most significant byte first, as PNG fields and the zlib checksum need: 0x01020304 is appended as
// 01 02 03 04.
inline void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}

inline void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    // The CRC covers type and data but not the length, so those two are joined first.
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

// palette: 256 x RGB.
inline bool write(const std::string& path, const std::vector<uint8_t>& px, int w, int h,
                  const std::vector<uint8_t>& palette) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        // Filter type 0 leads each row, making it w + 1 bytes long; px must hold at least w * h
        // bytes.
        raw.push_back(0);
        raw.insert(raw.end(), px.begin() + size_t(y) * w, px.begin() + size_t(y + 1) * w);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    // A stored block's length has 16 bits, so 70000 bytes become blocks of 65535 and 4465, with
    // the final flag on the second. The pos == 0 test still gives empty input one final block.
    for (size_t pos = 0; pos < raw.size() || pos == 0;) {
        size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
        z.push_back(pos + n == raw.size() ? 1 : 0);
        // Deflate wants the length low byte first, then its complement, unlike PNG's own fields.
        z.push_back(uint8_t(n)), z.push_back(uint8_t(n >> 8)), z.push_back(uint8_t(~n)),
            z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
        pos += n;
        if (n == 0) break;
    }
    uint32_t a = 1, b = 0;
    // Adler-32 of the unpacked bytes; b must add the a just updated.
    for (uint8_t c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
    put32(z, (b << 16) | a);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    put32(ihdr, uint32_t(w)), put32(ihdr, uint32_t(h));
    // Depth 8, colour type 3 (indexed), then default compression, filter and no interlace.
    ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    chunk(out, "PLTE", palette);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return bool(f);
}

inline uint32_t get32(const std::vector<uint8_t>& v, size_t at) {
    return uint32_t(v[at]) << 24 | uint32_t(v[at + 1]) << 16 | uint32_t(v[at + 2]) << 8 | v[at + 3];
}

// Reads a file written by write(); false for anything else.
inline bool read(const std::string& path, std::vector<uint8_t>& px, int& w, int& h) {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (in.size() < 8) return false;
    std::vector<uint8_t> z;
    size_t at = 8;
    while (at + 12 <= in.size()) {
        uint32_t n = get32(in, at);
        std::string type(in.begin() + long(at + 4), in.begin() + long(at + 8));
        if (at + 12 + n > in.size()) return false;
        if (type == "IHDR") w = int(get32(in, at + 8)), h = int(get32(in, at + 12));
        // Image data may span several IDAT chunks, which form one stream.
        if (type == "IDAT") z.insert(z.end(), in.begin() + long(at + 8), in.begin() + long(at + 8 + n));
        at += 12 + n;
    }
    std::vector<uint8_t> raw;
    // Skips the two-byte zlib header.
    size_t p = 2;
    for (;;) {
        if (p + 5 > z.size()) return false;
        bool last = z[p] & 1;
        if ((z[p] >> 1) & 3) return false; // only stored blocks
        size_t n = z[p + 1] | z[p + 2] << 8;
        p += 5;
        if (p + n > z.size()) return false;
        raw.insert(raw.end(), z.begin() + long(p), z.begin() + long(p + n));
        p += n;
        if (last) break;
    }
    // The size must match the filter bytes too: 4 x 2 pixels need 10 bytes.
    if (w <= 0 || h <= 0 || raw.size() != size_t(w + 1) * size_t(h)) return false;
    px.clear();
    // Drops each filter byte: at width 4, row 1 is bytes 6 to 9.
    for (int y = 0; y < h; ++y)
        px.insert(px.end(), raw.begin() + long(y * (w + 1) + 1), raw.begin() + long((y + 1) * (w + 1)));
    return true;
}

} // namespace pngio

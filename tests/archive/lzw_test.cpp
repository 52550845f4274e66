#include "platform/lzw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes pack(const Bytes& in) {
    Bytes out(lzw_pack_bound(uint32_t(in.size())) + 1);
    int32_t n = lzw_pack(in.data(), out.data(), uint32_t(in.size()), uint32_t(out.size()));
    EXPECT_GE(n, 0);
    out.resize(size_t(n < 0 ? 0 : n));
    return out;
}

// Unpacks into a buffer of exactly capacity bytes, so the sanitizer sees any write past it.
int32_t unpack(const Bytes& block, size_t capacity, Bytes& out) {
    std::vector<uint8_t>* heap = new std::vector<uint8_t>(capacity);
    int32_t n = lzw_unpack(block.data(), uint32_t(block.size()), heap->data(), uint32_t(capacity));
    out = *heap;
    delete heap;
    if (n >= 0) out.resize(size_t(n));
    return n;
}

Bytes bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Writes codes most significant bit first, for hand-made blocks.
struct Codes {
    Bytes out;
    uint64_t acc = 0;
    int bits = 0;
    explicit Codes(Bytes header) : out(std::move(header)) {}
    Codes& put(uint32_t code, int width) {
        acc = acc << width | code;
        bits += width;
        while (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(acc >> bits));
        }
        return *this;
    }
    Bytes done() {
        if (bits) out.push_back(uint8_t(acc << (8 - bits)));
        bits = 0;
        return out;
    }
};

} // namespace

TEST(Lzw, WorkedExamplesByteForByte) {
    struct Case {
        const char* name;
        Bytes in;
        Bytes packed;
    };
    const Case cases[] = {
        {"abc", bytes("abc"), {0x03, 0x00, 0x03, 0x61, 0x62, 0x63, 0x05, 0x36}},
        {"one a", bytes("a"), {0x01, 0x00, 0x02, 0x61, 0x14}},
        {"four a", bytes("aaaa"), {0x01, 0x00, 0x02, 0x61, 0x20, 0x50}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pack(c.in), c.packed) << c.name;
        Bytes out;
        EXPECT_EQ(unpack(c.packed, c.in.size(), out), int32_t(c.in.size())) << c.name;
        EXPECT_EQ(out, c.in) << c.name;
    }
}

TEST(Lzw, EmptyInputAndEmptyBlock) {
    uint8_t dst[4] = {9, 9, 9, 9};
    EXPECT_EQ(lzw_pack("x", dst, 0, sizeof dst), 0);
    EXPECT_EQ(dst[0], 9);
    const uint8_t empty[] = {0, 0, 7};
    EXPECT_EQ(lzw_unpack(empty, sizeof empty, dst, sizeof dst), 0);
    EXPECT_EQ(lzw_unpack(empty, 0, dst, sizeof dst), 0);
    EXPECT_EQ(dst[0], 9);
}

TEST(Lzw, AllByteValuesWriteNoList) {
    Bytes in(512);
    for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 7);
    Bytes p = pack(in);
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p[0], 0x00);
    EXPECT_EQ(p[1], 0x01);
    EXPECT_EQ(p[2], 9);
    // The first code follows the header at once: byte 0 is literal 0, nine zero bits.
    EXPECT_EQ(p[3], 0x00);
    Bytes out;
    EXPECT_EQ(unpack(p, in.size(), out), int32_t(in.size()));
    EXPECT_EQ(out, in);
}

TEST(Lzw, RoundTrips) {
    std::mt19937 rng(1234);
    struct Case {
        std::string name;
        Bytes in;
    };
    std::vector<Case> cases;
    Bytes random(70000);
    for (auto& b : random) b = uint8_t(rng());
    cases.push_back({"random", random});
    Bytes runs;
    while (runs.size() < 100000) runs.insert(runs.end(), rng() % 300 + 1, uint8_t(rng() % 5));
    cases.push_back({"runs", runs});
    cases.push_back({"one long run", Bytes(200000, 0x41)});
    Bytes alternating(5000);
    for (size_t i = 0; i < alternating.size(); ++i) alternating[i] = i % 2 ? 'b' : 'a';
    cases.push_back({"alternating", alternating});
    // Few values and little repetition: thousands of codes, so the dictionary fills and resets.
    Bytes filling(60000);
    for (auto& b : filling) b = uint8_t(rng() % 4);
    cases.push_back({"dictionary filling", filling});
    Bytes all;
    for (int r = 0; r < 40; ++r)
        for (int v = 0; v < 256; ++v) all.push_back(uint8_t((v * 31 + r) & 0xFF));
    cases.push_back({"all values", all});
    for (size_t n = 1; n < 40; ++n) {
        Bytes small(n);
        for (auto& b : small) b = uint8_t(rng() % 3 + 'x');
        cases.push_back({"small " + std::to_string(n), small});
    }
    for (const Case& c : cases) {
        Bytes p = pack(c.in);
        EXPECT_LE(p.size(), lzw_pack_bound(uint32_t(c.in.size()))) << c.name;
        Bytes out;
        EXPECT_EQ(unpack(p, c.in.size(), out), int32_t(c.in.size())) << c.name;
        EXPECT_EQ(out, c.in) << c.name;
        // With room to spare, the bytes past the output stay as they were.
        Bytes roomy(c.in.size() + 40, 0xA5);
        ASSERT_EQ(lzw_unpack(p.data(), uint32_t(p.size()), roomy.data(), uint32_t(roomy.size())),
                  int32_t(c.in.size()))
            << c.name;
        EXPECT_TRUE(std::equal(c.in.begin(), c.in.end(), roomy.begin())) << c.name;
        EXPECT_EQ(Bytes(roomy.begin() + std::ptrdiff_t(c.in.size()), roomy.end()), Bytes(40, 0xA5)) << c.name;
    }
}

TEST(Lzw, DictionaryResetAt4095) {
    // Literal 0 only (A = 1): every code adds an entry, so 4093 codes take next from 2 to
    // 4095; the packer then writes the control code at 12 bits and starts again at 2 bits.
    Codes ok({1, 0, 2, 0x61});
    Codes bad({1, 0, 2, 0x61});
    uint32_t next = 2;
    int width = 2;
    for (int i = 0; i < 4093; ++i) {
        ok.put(0, width);
        bad.put(0, width);
        if (++next == (1u << width)) ++width;
    }
    EXPECT_EQ(next, 4095u);
    EXPECT_EQ(width, 12);
    Bytes good = ok.put(1, 12).put(0, 2).put(1, 2).put(1, 2).done();
    Bytes out;
    EXPECT_EQ(unpack(good, 5000, out), 4094);
    // Without the reset the next code would define entry 4095.
    Bytes overfull = bad.put(0, 12).put(1, 12).put(1, 2).done();
    EXPECT_EQ(unpack(overfull, 5000, out), LZW_ERROR_DICTIONARY);
}

TEST(Lzw, MalformedBlocksAreRefused) {
    Bytes abc = pack(bytes("abcabcabcabcabc"));
    Bytes truncated(abc.begin(), abc.end() - 2);
    struct Case {
        const char* name;
        Bytes block;
        size_t capacity;
        int32_t want;
    };
    const Case cases[] = {
        {"one byte", {1}, 16, LZW_ERROR_HEADER},
        {"A above 256", {0x2D, 0x01, 9}, 16, LZW_ERROR_HEADER},
        {"width 0", {1, 0, 0, 0x61}, 16, LZW_ERROR_HEADER},
        {"width 13", {1, 0, 13, 0x61, 0, 0, 0, 0}, 16, LZW_ERROR_HEADER},
        {"value list cut", {5, 0, 3, 1, 2}, 16, LZW_ERROR_HEADER},
        {"code above next", Codes({1, 0, 2, 0x61}).put(3, 2).done(), 16, LZW_ERROR_CODE},
        {"code equal to next", Codes({1, 0, 2, 0x61}).put(0, 2).put(3, 2).done(), 16, LZW_ERROR_CODE},
        {"no end mark", truncated, 64, LZW_ERROR_TRUNCATED},
        {"one end mark only", Codes({1, 0, 2, 0x61}).put(0, 2).put(1, 2).done(), 16, LZW_ERROR_TRUNCATED},
        {"output too small", abc, 14, LZW_ERROR_OUTPUT},
        {"no room at all", abc, 0, LZW_ERROR_OUTPUT},
    };
    for (const Case& c : cases) {
        Bytes out;
        EXPECT_EQ(unpack(c.block, c.capacity, out), c.want) << c.name;
    }
    Bytes out;
    EXPECT_EQ(unpack(abc, 15, out), 15);
}

TEST(Lzw, OverlappingCopyRepeatsTheFirstByte) {
    for (const char* s : {"aaaaaaaaaaaaaaaaaaaaaaa", "abababababababababab", "aabaabaabaabaab"}) {
        Bytes in = bytes(s), out;
        EXPECT_EQ(unpack(pack(in), in.size(), out), int32_t(in.size())) << s;
        EXPECT_EQ(out, in) << s;
    }
}

TEST(Lzw, FinalByteIsAlwaysWritten) {
    // "ab": A = 2, W0 = 2; codes 0 at 2 bits, then (next reached 4) 1, 2 at 3 bits and 2 at
    // 2 bits: 10 bits, the last byte completed with zero bits.
    EXPECT_EQ(pack(bytes("ab")), (Bytes{0x02, 0x00, 0x02, 0x61, 0x62, 0x0A, 0x80}));
    // Where the codes end on a byte boundary a whole zero byte still follows.
    int boundary_cases = 0;
    for (uint32_t bits = 1; bits < 4096; ++bits) {
        Bytes in;
        for (uint32_t v = bits; v > 1; v >>= 1) in.push_back(v & 1 ? 'b' : 'a');
        if (in.empty()) continue;
        Bytes p = pack(in), out;
        ASSERT_EQ(unpack(p, in.size(), out), int32_t(in.size()));
        Bytes shorter(p.begin(), p.end() - 1);
        if (unpack(shorter, in.size(), out) == int32_t(in.size())) {
            ++boundary_cases;
            EXPECT_EQ(p.back(), 0x00);
        }
    }
    EXPECT_GT(boundary_cases, 0);
}

TEST(Lzw, PackerRefusesTooSmallDestination) {
    Bytes in(1000);
    std::mt19937 rng(7);
    for (auto& b : in) b = uint8_t(rng());
    Bytes whole = pack(in);
    ASSERT_GT(whole.size(), in.size()); // random bytes grow
    for (size_t cap : {size_t(0), size_t(2), size_t(100), whole.size() - 1}) {
        Bytes* dst = new Bytes(cap);
        EXPECT_EQ(lzw_pack(in.data(), dst->data(), uint32_t(in.size()), uint32_t(cap)), LZW_ERROR_OUTPUT)
            << cap;
        delete dst;
    }
    Bytes exact(whole.size());
    EXPECT_EQ(lzw_pack(in.data(), exact.data(), uint32_t(in.size()), uint32_t(exact.size())),
              int32_t(whole.size()));
    EXPECT_EQ(exact, whole);
}

TEST(Lzw, PackerResetsWhenNextReaches4095) {
    // Two values (A = 2, W0 = 2) and little repetition: every code the packer writes adds an
    // entry, so the control code must come after exactly 4095 - 3 codes, at 12 bits, and the
    // code behind it is read at W0 again.
    std::mt19937 rng(99);
    Bytes in(40000);
    for (auto& b : in) b = uint8_t(rng() & 1 ? 'y' : 'x');
    Bytes p = pack(in);
    ASSERT_EQ(p[0], 2);
    ASSERT_EQ(p[2], 2);
    size_t bit = 8 * 5; // behind the header and the two listed values
    auto get = [&](int width) {
        uint32_t c = 0;
        for (int i = 0; i < width; ++i, ++bit) c = c << 1 | ((p[bit / 8] >> (7 - bit % 8)) & 1);
        return c;
    };
    uint32_t next = 3, codes = 0;
    int width = 2;
    for (;;) {
        ASSERT_LT(bit + width, p.size() * 8);
        uint32_t c = get(width);
        if (c == 2) break;
        ASSERT_LT(c, next);
        ++codes;
        if (++next == (1u << width)) ++width;
    }
    EXPECT_EQ(codes, 4095u - 3);
    EXPECT_EQ(width, 12);
    EXPECT_LT(get(2), 2u); // a literal at W0, not a second control code
}

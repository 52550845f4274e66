#include "platform/lzw.h"

#include <cstring>

namespace {

int bit_length(uint32_t v) {
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

// Packer: a trie of child lists per code, nodes taken in order from a pool.
struct PackNode {
    uint16_t symbol; // literal code of the extending byte
    uint16_t code;
    int16_t next; // next sibling, -1 none
};
PackNode pack_nodes[LZW_MAX_CODES];
int16_t pack_child[LZW_MAX_CODES]; // first child of each code, -1 none
uint32_t pack_node_count;
uint16_t pack_literal[256];

struct BitWriter {
    uint8_t* out;
    uint32_t capacity;
    uint32_t pos;
    uint64_t acc;
    int bits;
    bool overflow;

    void put(uint32_t code, int width) {
        acc = (acc << width) | code;
        bits += width;
        while (bits >= 8) {
            bits -= 8;
            byte(uint8_t(acc >> bits));
        }
    }
    void byte(uint8_t b) {
        if (pos >= capacity) {
            overflow = true;
            return;
        }
        out[pos++] = b;
    }
    // The last byte is completed with zero bits and always written.
    void finish() {
        byte(uint8_t(acc << (8 - bits)));
        bits = 0;
    }
};

// Codes above the literals get their empty child list when they are assigned.
void pack_reset(uint32_t literals) {
    for (uint32_t i = 0; i < literals; ++i) pack_child[i] = -1;
    pack_node_count = 0;
}

// Unpacker dictionary: literals hold their byte, later entries point into the output.
struct UnpackEntry {
    uint32_t start;
    uint16_t length;
    uint8_t value;
};
UnpackEntry unpack_dict[LZW_MAX_CODES];

struct BitReader {
    const uint8_t* in;
    uint32_t size;
    uint32_t pos; // next byte to load
    uint64_t acc;
    int bits;

    // False when the block ends before the code's last bit.
    bool get(int width, uint32_t& code) {
        if (bits < width) refill();
        if (bits < width) return false;
        bits -= width;
        code = uint32_t(acc >> bits) & ((1u << width) - 1);
        return true;
    }
    // Whole bytes until more than 56 bits are held: eight at once while the block has them.
    void refill() {
        if (size - pos >= 8) {
            uint64_t v = 0;
            for (int i = 0; i < 8; ++i) v = v << 8 | in[pos + i];
            int take = (63 - bits) >> 3;
            acc = acc << (take * 8) | v >> (64 - take * 8);
            pos += uint32_t(take);
            bits += take * 8;
            return;
        }
        while (bits <= 56 && pos < size) {
            acc = (acc << 8) | in[pos++];
            bits += 8;
        }
    }
};

// Row n holds FFh in its first n bytes: the part of a block a string of n bytes takes.
struct BlockMasks {
    uint8_t row[17][16];
    constexpr BlockMasks() : row{} {
        for (int n = 0; n <= 16; ++n)
            for (int i = 0; i < 16; ++i) row[n][i] = i < n ? 0xFF : 0;
    }
};
constexpr BlockMasks BLOCK_MASKS;
constexpr uint32_t BLOCK = 16;

// Copies n bytes from below d to d, every source byte lying below d (d - s >= n). With a
// block of room at d, a string of at most a block is one masked block: the bytes past the
// string are written back as they were, so nothing past it changes. This spares most
// strings the length-dependent branches of a call to memcpy.
inline void copy_string(uint8_t* d, const uint8_t* s, uint32_t n, uint32_t room) {
    if (n <= BLOCK && room >= BLOCK) {
        uint64_t s0, s1, d0, d1, m0, m1;
        std::memcpy(&s0, s, 8);
        std::memcpy(&s1, s + 8, 8);
        std::memcpy(&d0, d, 8);
        std::memcpy(&d1, d + 8, 8);
        std::memcpy(&m0, BLOCK_MASKS.row[n], 8);
        std::memcpy(&m1, BLOCK_MASKS.row[n] + 8, 8);
        d0 = (s0 & m0) | (d0 & ~m0);
        d1 = (s1 & m1) | (d1 & ~m1);
        std::memcpy(d, &d0, 8);
        std::memcpy(d + 8, &d1, 8);
        return;
    }
    std::memcpy(d, s, n);
}

} // namespace

uint32_t lzw_pack_bound(uint32_t size) {
    if (size == 0) return 0;
    // One code per byte, a control code per reset (at least every 2047 codes), three at the end.
    uint64_t codes = uint64_t(size) + size / 2047 + 3;
    uint64_t bound = 3 + 255 + (codes * LZW_MAX_WIDTH + 7) / 8 + 1;
    return bound > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(bound);
}

int32_t lzw_pack(const void* src_v, void* dst_v, uint32_t size, uint32_t capacity) {
    const uint8_t* src = static_cast<const uint8_t*>(src_v);
    if (size == 0) return 0;
    bool present[256] = {};
    for (uint32_t i = 0; i < size; ++i) present[src[i]] = true;
    uint32_t a = 0;
    uint8_t values[256];
    for (uint32_t v = 0; v < 256; ++v)
        if (present[v]) {
            pack_literal[v] = uint16_t(a);
            values[a++] = uint8_t(v);
        }
    const int w0 = bit_length(a + 1);

    BitWriter w{static_cast<uint8_t*>(dst_v), capacity, 0, 0, 0, false};
    w.byte(uint8_t(a));
    w.byte(uint8_t(a >> 8));
    w.byte(uint8_t(w0));
    if (a < 256)
        for (uint32_t i = 0; i < a; ++i) w.byte(values[i]);

    uint32_t next = a + 1;
    int width = w0;
    pack_reset(a);
    uint32_t prefix = pack_literal[src[0]];
    for (uint32_t i = 1; i < size; ++i) {
        uint16_t k = pack_literal[src[i]];
        int16_t n = pack_child[prefix];
        while (n >= 0 && pack_nodes[n].symbol != k) n = pack_nodes[n].next;
        if (n >= 0) {
            prefix = pack_nodes[n].code;
            continue;
        }
        PackNode& node = pack_nodes[pack_node_count];
        node.symbol = k;
        node.code = uint16_t(next);
        node.next = pack_child[prefix];
        pack_child[prefix] = int16_t(pack_node_count);
        pack_child[next] = -1;
        ++pack_node_count;
        // Children are found newest first here; each symbol occurs once per list, so
        // the order of the walk cannot change which child is found.
        w.put(prefix, width);
        ++next;
        if (next == 4095) {
            w.put(a, width);
            pack_reset(a);
            next = a + 1;
            width = w0;
        } else if (next == (1u << width)) {
            ++width;
        }
        prefix = k;
        if (w.overflow) return LZW_ERROR_OUTPUT;
    }
    w.put(prefix, width);
    ++next;
    if (next == (1u << width)) ++width;
    w.put(a, width);
    w.put(a, w0);
    w.finish();
    if (w.overflow) return LZW_ERROR_OUTPUT;
    return int32_t(w.pos);
}

int32_t lzw_unpack(const void* src_v, uint32_t src_size, void* dst_v, uint32_t capacity) {
    const uint8_t* src = static_cast<const uint8_t*>(src_v);
    uint8_t* dst = static_cast<uint8_t*>(dst_v);
    if (src_size == 0) return 0; // what the packer makes of empty input
    if (src_size < 2) return LZW_ERROR_HEADER;
    uint32_t a = uint32_t(src[0]) | uint32_t(src[1]) << 8;
    if (a == 0) return 0;
    if (a > 256 || src_size < 3) return LZW_ERROR_HEADER;
    const int w0 = src[2];
    // A wider start would let codes pass the 4096-entry dictionary.
    if (w0 < 1 || w0 > LZW_MAX_WIDTH) return LZW_ERROR_HEADER;
    uint32_t header = 3;
    if (a < 256) {
        if (src_size < 3 + a) return LZW_ERROR_HEADER;
        for (uint32_t i = 0; i < a; ++i) unpack_dict[i] = {0, 1, src[3 + i]};
        header += a;
    } else {
        for (uint32_t i = 0; i < 256; ++i) unpack_dict[i] = {0, 1, uint8_t(i)};
    }

    BitReader r{src, src_size, header, 0, 0};
    uint32_t out = 0;
    uint32_t next = a + 1;
    int width = w0;
    for (;;) {
        uint32_t c;
        if (!r.get(width, c)) return LZW_ERROR_TRUNCATED;
        if (c == a) {
            next = a + 1;
            width = w0;
            if (!r.get(width, c)) return LZW_ERROR_TRUNCATED;
            if (c == a) return int32_t(out);
        }
        // Unchecked, such a code would read a dictionary entry that holds nothing yet.
        if (c >= next) return LZW_ERROR_CODE;
        // Unchecked, the dictionary would grow past its 4096 entries.
        if (next > 4094) return LZW_ERROR_DICTIONARY;
        const UnpackEntry e = unpack_dict[c];
        unpack_dict[next] = {out, uint16_t(e.length + 1), 0};
        ++next;
        if (next == (1u << width)) ++width;
        // Unchecked, a long run of codes would write past the caller's buffer.
        if (e.length > capacity - out) return LZW_ERROR_OUTPUT;
        if (c < a) {
            dst[out++] = e.value;
        } else if (out - e.start >= e.length) {
            copy_string(dst + out, dst + e.start, e.length, capacity - out);
            out += e.length;
        } else {
            // The entry defined just before ends with the first byte of this copy.
            const uint8_t* s = dst + e.start;
            for (uint32_t i = 0; i < e.length; ++i) dst[out + i] = s[i];
            out += e.length;
        }
    }
}

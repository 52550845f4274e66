/*
 * Turns a movie source into the bytes of one Smacker file in two passes. The first compares each
 * frame with the one before it, records the block codes and counts them over the whole movie; the
 * counts then shape the Huffman trees. The second writes each frame's palette, sound and video
 * bits into a body of its own, since the header and tables ahead of the bodies need their sizes
 * and the largest sound chunk. The source is checked before any of this, and the later steps
 * index, divide and recurse on the strength of those checks.
 */
#include "datakit/media/smacker_writer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <queue>
#include <set>

namespace {

// Equal values here belong to different fields and never share a word: BLOCK_FULL sits in the low
// two bits of a type code, FRAME_KEY in a frame size, FLAG_PALETTE in a flag byte.
enum : uint32_t {
    BLOCK_FULL = 1,
    BLOCK_SKIP = 2,
    FRAME_KEY = 1,    // in a frame size
    FLAG_PALETTE = 1, // in a frame's flags
    FLAG_TRACK0 = 2,  // sound of the first track
    AUDIO_PRESENT = 0x40000000u,
    AUDIO_16BIT = 0x20000000u,
    AUDIO_STEREO = 0x10000000u,
    PALETTE_SKIP = 0x80, // a run of entries kept from the previous palette
    PALETTE_SKIP_MAX = 128,
};

// The run lengths a block-type code can name, by its six-bit index.
constexpr uint32_t BLOCK_RUNS[64] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,  14,  15,   16,
                                     17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,  29,  30,  31,   32,
                                     33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,  45,  46,  47,   48,
                                     49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 128, 256, 512, 1024, 2048};

struct BitWriter {
    std::string bytes;
    // 0 means the last byte is full or there is none yet, so the next bit opens a new byte.
    uint32_t bit = 0;                          // bits used in the last byte
    // Bits fill each byte from bit 0 up and calls join without padding: put(1, 1) and then put(2,
    // 2) leave 101 binary, the byte 5.
    void put(uint32_t value, uint32_t count) { // lowest bit first
        for (uint32_t i = 0; i < count; ++i) {
            if (bit == 0) bytes.push_back('\0');
            if ((value >> i) & 1) bytes.back() = char(uint8_t(bytes.back()) | (1u << bit));
            bit = (bit + 1) & 7;
        }
    }
    void put_code(const std::vector<uint8_t>& path) { // decisions from the root, 1 = second branch
        for (uint8_t b : path) put(b, 1);
    }
};

void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

// A binary code tree: leaves carry symbols; the first child is reached by a 0 bit.
struct CodeTree {
    // Children are indexes, not pointers, because the vector may move its nodes while a tree is
    // being built. A node has both children or neither, so testing the first is enough to know a
    // leaf.
    struct Node {
        int first = -1, second = -1;
        uint32_t symbol = 0;
    };
    std::vector<Node> nodes;
    int root = -1;
    std::map<uint32_t, std::vector<uint8_t>> codes;

    // Walks down from node n with path holding the decisions so far, and hands path back as it
    // came. When the root itself is a leaf, its symbol gets an empty code and costs no bits.
    void assign(int n, std::vector<uint8_t>& path) {
        const Node& node = nodes[size_t(n)];
        if (node.first < 0) {
            codes[node.symbol] = path;
            return;
        }
        path.push_back(0);
        assign(node.first, path);
        path.back() = 1;
        assign(node.second, path);
        path.pop_back();
    }
    // Inner nodes count as well as leaves: a tree of k symbols has 2k - 1 entries.
    size_t entries() const { return nodes.size(); }
};

// Huffman's construction over the counts; ties are broken by node order, so the
// same movie always gives the same file.
CodeTree huffman_tree(const std::map<uint32_t, uint64_t>& counts) {
    // The counts must not be empty, or there is no root to take from the queue. Counts {5: 1, 6:
    // 1, 7: 2} join 5 and 6 first; 7 then ties with that pair at 2 and wins by its lower index, so
    // 7 is coded 0, 5 is 10 and 6 is 11.
    CodeTree t;
    using Item = std::pair<uint64_t, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    for (const auto& [symbol, count] : counts) {
        t.nodes.push_back({-1, -1, symbol});
        queue.push({count, int(t.nodes.size() - 1)});
    }
    while (queue.size() > 1) {
        Item a = queue.top();
        queue.pop();
        Item b = queue.top();
        queue.pop();
        t.nodes.push_back({a.second, b.second, 0});
        queue.push({a.first + b.first, int(t.nodes.size() - 1)});
    }
    t.root = queue.top().second;
    std::vector<uint8_t> path;
    t.assign(t.root, path);
    return t;
}

// A balanced tree over the byte values: at most 8 bits a code, far inside the
// depth a reader accepts for these small trees.
CodeTree balanced_tree(const std::set<uint32_t>& symbols) {
    CodeTree t;
    std::vector<uint32_t> list(symbols.begin(), symbols.end());
    // Builds the subtree over list[lo, hi) and returns its index. An empty range would recurse
    // without end, so the symbol set needs at least one member.
    auto build = [&](auto& self, size_t lo, size_t hi) -> int {
        if (hi - lo == 1) {
            t.nodes.push_back({-1, -1, list[lo]});
            return int(t.nodes.size() - 1);
        }
        // The first half takes the odd one: three symbols split into two and one, so no half is
        // ever empty.
        size_t mid = lo + (hi - lo + 1) / 2;
        int a = self(self, lo, mid);
        int b = self(self, mid, hi);
        t.nodes.push_back({a, b, 0});
        return int(t.nodes.size() - 1);
    };
    t.root = build(build, 0, list.size());
    std::vector<uint8_t> path;
    t.assign(t.root, path);
    return t;
}

// Writes the tree in preorder: a 1 bit for an inner node followed by both subtrees, a 0 bit and
// the eight-bit value for a leaf.
void write_byte_tree(BitWriter& w, const CodeTree& t, int n) {
    const CodeTree::Node& node = t.nodes[size_t(n)];
    if (node.first < 0) {
        w.put(0, 1);
        w.put(node.symbol, 8);
        return;
    }
    w.put(1, 1);
    write_byte_tree(w, t, node.first);
    write_byte_tree(w, t, node.second);
}

// One of the four header trees: 16-bit symbols coded by a tree whose leaves
// name their value through a low-byte and a high-byte tree.
struct BigTree {
    CodeTree tree, low, high;
    uint16_t escapes[3] = {};

    // Expects symbols below 65536, so that both halves fit the byte trees, and at least one of
    // them.
    explicit BigTree(const std::map<uint32_t, uint64_t>& counts) {
        tree = huffman_tree(counts);
        std::set<uint32_t> lows, highs;
        for (const auto& [symbol, count] : counts) {
            lows.insert(symbol & 0xFF);
            highs.insert(symbol >> 8);
        }
        low = balanced_tree(lows);
        high = balanced_tree(highs);
        // A leaf whose value equals an escape becomes a slot of the reader's recent-value
        // cache; values no leaf carries keep every leaf fixed.
        int found = 0;
        // Searches downwards from 0xFFFF and stops only after three free values, so the counts
        // must leave that many. Type codes stay below 256 and always do; smk_write checks the
        // pixel pairs before it builds their tree.
        for (uint32_t v = 0xFFFF; found < 3; --v)
            if (!counts.count(v)) escapes[found++] = uint16_t(v);
    }

    // Same preorder as the byte trees, but a leaf spells its value as a low-byte code and then a
    // high-byte code, so both byte trees have to be in the stream already.
    void write_leaves(BitWriter& w, int n) const {
        const CodeTree::Node& node = tree.nodes[size_t(n)];
        if (node.first < 0) {
            w.put(0, 1);
            w.put_code(low.codes.at(node.symbol & 0xFF));
            w.put_code(high.codes.at(node.symbol >> 8));
            return;
        }
        w.put(1, 1);
        write_leaves(w, node.first);
        write_leaves(w, node.second);
    }

    // Each byte tree is framed by a 1 bit before it and a 0 bit after it, as is the whole tree.
    // The escapes stand between the byte trees and the leaves.
    void write(BitWriter& w) const {
        w.put(1, 1); // present
        w.put(1, 1);
        write_byte_tree(w, low, low.root);
        w.put(0, 1);
        w.put(1, 1);
        write_byte_tree(w, high, high.root);
        w.put(0, 1);
        for (uint16_t e : escapes) w.put(e, 16);
        write_leaves(w, tree.root);
        w.put(0, 1);
    }

    // The size the header gives the reader for this tree's table: its entries and
    // the three cache slots, four bytes each.
    uint32_t table_size() const { return uint32_t(tree.entries() + 3) * 4; }
    // Throws for a symbol that was not counted, so whatever is written must have passed through
    // the counting loop first.
    void put(BitWriter& w, uint32_t symbol) const { w.put_code(tree.codes.at(symbol)); }
};

// The codes of one frame's video, in the order they are written.
struct FrameCodes {
    // Runs parallel to full: entry k there belongs to type code k, and is empty for a skipped run.
    std::vector<uint32_t> types;             // block-type codes
    std::vector<std::vector<uint32_t>> full; // per type code: the full-block codes it is followed by
};

// Index of the longest run that fits in left, which must be at least 1 for the search to stop. A
// stretch of 200 blocks becomes 128, 59 and 13, at indexes 59, 58 and 12.
uint32_t run_index(uint32_t left) {
    uint32_t i = 63;
    while (BLOCK_RUNS[i] > left) --i;
    return i;
}

// Pixel pairs of one full block as the reader takes them: per row the right pair, then the left.
void full_block_codes(const std::vector<uint8_t>& frame, uint32_t width, uint32_t bx, uint32_t by,
                      std::vector<uint32_t>& out) {
    // Adds eight codes a block, two for each of its four rows. Within a pair the left pixel is the
    // low byte.
    for (uint32_t r = 0; r < 4; ++r) {
        const uint8_t* row = frame.data() + size_t(by * 4 + r) * width + bx * 4;
        out.push_back(uint32_t(row[2]) | uint32_t(row[3]) << 8);
        out.push_back(uint32_t(row[0]) | uint32_t(row[1]) << 8);
    }
}

FrameCodes frame_codes(const SmkSource& s, size_t f) {
    uint32_t bw = s.width / 4, bh = s.height / 4, blocks = bw * bh;
    const std::vector<uint8_t>& now = s.frames[f];
    // The first frame has nothing to be compared with, so all its blocks stay marked as changed
    // and are coded in full.
    std::vector<bool> changed(blocks, true);
    if (f > 0) {
        const std::vector<uint8_t>& before = s.frames[f - 1];
        for (uint32_t b = 0; b < blocks; ++b) {
            uint32_t bx = b % bw, by = b / bw;
            bool same = true;
            for (uint32_t r = 0; r < 4 && same; ++r) {
                size_t at = size_t(by * 4 + r) * s.width + bx * 4;
                same = std::memcmp(now.data() + at, before.data() + at, 4) == 0;
            }
            changed[b] = !same;
        }
    }
    FrameCodes codes;
    uint32_t b = 0;
    while (b < blocks) {
        // Blocks are numbered row by row, and a stretch of equal state may run over the end of a
        // row.
        uint32_t end = b;
        while (end < blocks && changed[end] == changed[b]) ++end;
        uint32_t type = changed[b] ? BLOCK_FULL : BLOCK_SKIP;
        while (b < end) {
            uint32_t i = run_index(end - b);
            // The run index lies above the two type bits: 128 full blocks give 59 << 2 | 1 = 237.
            codes.types.push_back(i << 2 | type);
            // Added for skipped runs too, to keep both lists the same length.
            codes.full.emplace_back();
            if (type == BLOCK_FULL)
                for (uint32_t k = 0; k < BLOCK_RUNS[i]; ++k)
                    full_block_codes(now, s.width, (b + k) % bw, (b + k) / bw, codes.full.back());
            b += BLOCK_RUNS[i];
        }
    }
    return codes;
}

// Without a previous palette all 256 entries are written out. The longest chunk is 1 + 768 bytes,
// padded to 772, and its length of 193 units still fits the one byte.
std::string palette_chunk(const std::array<uint8_t, 768>* before, const std::array<uint8_t, 768>& now) {
    std::string c(1, '\0'); // the length in 4-byte units, filled in below
    uint32_t i = 0;
    while (i < 256) {
        uint32_t n = 0;
        while (before && i + n < 256 && n < PALETTE_SKIP_MAX &&
               std::memcmp(before->data() + (i + n) * 3, now.data() + (i + n) * 3, 3) == 0)
            ++n;
        if (n > 0) {
            // The low seven bits hold the run less one, so 128 entries give 0xFF. A colour's bytes
            // are at most 63 and cannot be mistaken for a skip.
            c.push_back(char(PALETTE_SKIP | (n - 1)));
            i += n;
            continue;
        }
        for (int k = 0; k < 3; ++k) c.push_back(char(now[i * 3 + uint32_t(k)]));
        ++i;
    }
    while (c.size() % 4) c.push_back('\0');
    c[0] = char(c.size() / 4);
    return c;
}

bool check_source(const SmkSource& s, std::string& error) {
    if (s.width == 0 || s.height == 0 || s.width % 4 || s.height % 4 || s.width > SMK_MAX_SIDE ||
        s.height > SMK_MAX_SIDE) {
        error = "width and height must be multiples of 4 from 4 to 4096";
        return false;
    }
    // smk_write reads frames and palettes by the same index and takes frame 0 for granted when it
    // builds the trees.
    if (s.frames.empty() || s.frames.size() != s.palettes.size()) {
        error = "every frame needs its palette, and a movie at least one frame";
        return false;
    }
    for (const auto& f : s.frames)
        if (f.size() != size_t(s.width) * s.height) {
            error = "a frame is not width x height pixels";
            return false;
        }
    for (const auto& p : s.palettes)
        for (uint8_t v : p)
            if (v > 63) {
                error = "palette components are 6-bit";
                return false;
            }
    if (s.frame_rate == 0) {
        error = "no frame rate";
        return false;
    }
    if (s.audio_rate) {
        // The rate shares its word with flags in the top bits, hence the 24-bit limit. The channel
        // test has to come before the remainder, which would otherwise divide by zero.
        if (s.audio_rate > 0xFFFFFF || (s.audio_channels != 1 && s.audio_channels != 2) ||
            s.audio.size() % s.audio_channels) {
            error = "sound needs a rate below 2^24 and whole mono or stereo sample frames";
            return false;
        }
        // With at least as many sample frames as frames, no share from smk_audio_share comes out
        // empty.
        if (s.audio.size() / s.audio_channels < s.frames.size()) {
            error = "every frame must carry some sound";
            return false;
        }
    }
    return true;
}

} // namespace

// Each share ends where the next begins, so nothing is lost or sent twice: 10 sample frames over 3
// frames give [0, 3), [3, 6) and [6, 10). No frames give an empty range.
void smk_audio_share(size_t sample_frames, size_t frames, size_t i, size_t* begin, size_t* end) {
    *begin = frames ? sample_frames * i / frames : 0;
    *end = frames ? sample_frames * (i + 1) / frames : 0;
}

// Both failures return before out is touched, so the caller's string then keeps its old contents.
bool smk_write(const SmkSource& s, std::string& out, std::string& error) {
    if (!check_source(s, error)) return false;
    size_t n = s.frames.size();
    // Kept for the whole movie, because no code can be written until every frame has been counted.
    std::vector<FrameCodes> codes(n);
    std::map<uint32_t, uint64_t> type_counts, full_counts;
    for (size_t f = 0; f < n; ++f) {
        codes[f] = frame_codes(s, f);
        for (size_t k = 0; k < codes[f].types.size(); ++k) {
            ++type_counts[codes[f].types[k]];
            for (uint32_t v : codes[f].full[k]) ++full_counts[v];
        }
    }
    // Leaves at least four of the 65536 pair values unused, enough for the escape search to end.
    if (full_counts.size() > 0xFFFF - 3) {
        error = "the movie uses too many pixel pairs for three free escape values";
        return false;
    }
    // The two mono-block trees are never read: one leaf each.
    const std::map<uint32_t, uint64_t> unused = {{0, 1}};
    BigTree map_tree(unused), colour_tree(unused), full_tree(full_counts), type_tree(type_counts);
    BitWriter trees;
    map_tree.write(trees);
    colour_tree.write(trees);
    full_tree.write(trees);
    type_tree.write(trees);

    std::vector<std::string> bodies(n);
    std::vector<uint8_t> flags(n, 0);
    uint32_t audio_max = 0;
    size_t sample_frames = s.audio_rate ? s.audio.size() / s.audio_channels : 0;
    for (size_t f = 0; f < n; ++f) {
        std::string& body = bodies[f];
        // Compared with the previous frame only, which is also the palette the skip runs refer to.
        if (f == 0 || s.palettes[f] != s.palettes[f - 1]) {
            flags[f] |= FLAG_PALETTE;
            body += palette_chunk(f ? &s.palettes[f - 1] : nullptr, s.palettes[f]);
        }
        if (s.audio_rate) {
            size_t a = 0, b = 0;
            smk_audio_share(sample_frames, n, f, &a, &b);
            uint32_t bytes = uint32_t((b - a) * s.audio_channels * 2);
            // The largest sound chunk without its length field; the header carries it.
            audio_max = std::max(audio_max, bytes);
            flags[f] |= FLAG_TRACK0;
            // The length counts its own four bytes: three stereo sample frames are 12 bytes of
            // sound and are announced as 16.
            put32(body, bytes + 4);
            for (size_t k = a * s.audio_channels; k < b * s.audio_channels; ++k) {
                // The cast to unsigned keeps the sign of a negative sample from spreading when its
                // high byte is shifted down.
                body.push_back(char(uint16_t(s.audio[k]) & 0xFF));
                body.push_back(char(uint16_t(s.audio[k]) >> 8));
            }
        }
        BitWriter video;
        // Must follow the order of counting: a type code, then the pixel pairs of all the blocks
        // in its run.
        for (size_t k = 0; k < codes[f].types.size(); ++k) {
            type_tree.put(video, codes[f].types[k]);
            for (uint32_t v : codes[f].full[k]) full_tree.put(video, v);
        }
        // Happens when both trees are single leaves, whose codes have no bits, as in a one-block
        // movie of a single colour.
        if (video.bytes.empty()) video.bytes.push_back('\0'); // a reader wants video bytes in every frame
        body += video.bytes;
        while (body.size() % 4) body.push_back('\0');
    }

    // The fields from here to the last zero word add up to the 104 bytes of SMK_HEADER_SIZE;
    // adding or dropping one shifts everything after it.
    out.clear();
    out += "SMK2";
    put32(out, s.width);
    put32(out, s.height);
    put32(out, uint32_t(n));
    // A negative rate keeps its two's complement bits.
    put32(out, uint32_t(s.frame_rate));
    put32(out, 0); // no ring frame, no doubling or interlacing
    put32(out, audio_max);
    // The largest chunks of the six unused tracks; their rates are zeroed further down.
    for (int i = 1; i < 7; ++i) put32(out, 0);
    put32(out, uint32_t(trees.bytes.size()));
    // The placeholder trees have one entry each, so their table size is (1 + 3) * 4 = 16.
    put32(out, map_tree.table_size());
    put32(out, colour_tree.table_size());
    put32(out, full_tree.table_size());
    put32(out, type_tree.table_size());
    // Stereo at 22050 Hz gives 0x70005622: three flags over the rate.
    put32(out, s.audio_rate ? (s.audio_rate | AUDIO_PRESENT | AUDIO_16BIT |
                               (s.audio_channels == 2 ? uint32_t(AUDIO_STEREO) : 0u))
                            : 0);
    for (int i = 1; i < 7; ++i) put32(out, 0);
    put32(out, 0);
    // The bodies are padded to multiples of 4, which leaves the low bits of a size free for the
    // key flag: a first frame of 1236 bytes is stored as 1237.
    for (size_t f = 0; f < n; ++f)
        put32(out, uint32_t(bodies[f].size()) | (f == 0 ? uint32_t(FRAME_KEY) : 0u));
    for (size_t f = 0; f < n; ++f) out.push_back(char(flags[f]));
    out += trees.bytes;
    for (const std::string& body : bodies) out += body;
    return true;
}

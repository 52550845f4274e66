// Any bytes as an LZW block, into destinations of several sizes; whatever unpacks
// must pack and unpack again to the same bytes.
#include "platform/lzw.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    for (uint32_t cap : {0u, 7u, 256u, 1u << 18}) {
        std::vector<uint8_t> out(cap);
        int32_t n = lzw_unpack(data, uint32_t(size), out.data(), cap);
        if (n > int32_t(cap)) std::abort();
        if (n > 0 && cap == 1u << 18) {
            std::vector<uint8_t> packed(lzw_pack_bound(uint32_t(n)));
            int32_t p = lzw_pack(out.data(), packed.data(), uint32_t(n), uint32_t(packed.size()));
            if (p <= 0) std::abort();
            std::vector<uint8_t> again(static_cast<size_t>(n));
            if (lzw_unpack(packed.data(), uint32_t(p), again.data(), uint32_t(n)) != n) std::abort();
            if (std::memcmp(again.data(), out.data(), size_t(n)) != 0) std::abort();
        }
    }
    return 0;
}

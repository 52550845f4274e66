// The settings store's file of any content: read, written back and read again,
// it holds the same keys and values.
#include "host/win_registry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HostRegStore store;
    if (!host_reg_parse_store(std::string(reinterpret_cast<const char*>(data), size), store)) return 0;
    HostRegStore again;
    if (!host_reg_parse_store(host_reg_format_store(store), again) || again.keys.size() != store.keys.size())
        std::abort();
    for (size_t i = 0; i < store.keys.size(); ++i) {
        if (again.keys[i].path != store.keys[i].path ||
            again.keys[i].values.size() != store.keys[i].values.size())
            std::abort();
        for (size_t v = 0; v < store.keys[i].values.size(); ++v)
            if (again.keys[i].values[v].data != store.keys[i].values[v].data ||
                again.keys[i].values[v].type != store.keys[i].values[v].type)
                std::abort();
    }
    return 0;
}

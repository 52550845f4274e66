// Input scripts of any content: the parser answers events or a line's error.
#include "host/input_script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ScriptEvent> events;
    std::string error;
    bool ok = host_script_parse(std::string(reinterpret_cast<const char*>(data), size), events, error);
    if (!ok && error.empty()) std::abort(); // a refusal always says why
    uint64_t last = 0;
    for (const ScriptEvent& e : events) {
        if (e.time_ms < last || e.time_ms > SCRIPT_MAX_MS) std::abort(); // times never go back
        last = e.time_ms;
    }
    return 0;
}

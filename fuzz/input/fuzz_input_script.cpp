// Input scripts of any content: the parser answers events or a line's error, and
// the file loader takes a file of any size only within its bound.
#include "host/input_script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A file of the input in a private folder, removed at the end.
const std::string& script_file() {
    static std::string path;
    if (path.empty()) {
        char tmpl[] = "/tmp/tvfuzz-XXXXXX";
        const char* dir = ::mkdtemp(tmpl);
        if (!dir) std::abort();
        path = std::string(dir) + "/script.txt";
        std::atexit([] { std::filesystem::remove_all(std::filesystem::path(path).parent_path()); });
    }
    return path;
}

void check_events(const std::vector<ScriptEvent>& events) {
    uint64_t last = 0;
    for (const ScriptEvent& e : events) {
        if (e.time_ms < last || e.time_ms > SCRIPT_MAX_MS) std::abort(); // times never go back
        last = e.time_ms;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ScriptEvent> events;
    std::string error;
    std::string text(reinterpret_cast<const char*>(data), size);
    bool ok = host_script_parse(text, events, error);
    if (!ok && error.empty()) std::abort(); // a refusal always says why
    check_events(events);
    // The loader with a bound that the fuzzer's inputs reach.
    const uint32_t bound = 512;
    std::ofstream(script_file(), std::ios::binary | std::ios::trunc) << text;
    ok = host_script_load(script_file(), events, error, bound);
    if (size > bound && ok) std::abort();
    if (!ok && error.find(script_file()) == std::string::npos) std::abort(); // the message names the file
    check_events(events);
    return 0;
}

/*
 * Decides for DOS file calls whether they fail and how much of a write gets through. Once
 * dos_faults_arm has stored the settings and zeroed the counts, dos_fault_pass answers for calls
 * in general and dos_fault_write for writes; both count through counted_call_fails and record a
 * fault with strike. Unarmed, both let calls through without counting them.
 */
#include "host/dos_faults.h"

#include "host/host.h"

namespace {

bool armed = false;
bool crashed = false;
bool struck = false;
DosFaults faults;
int32_t calls = 0, writes = 0;

// Counts a watched call; true when it is the one that fails.
bool counted_call_fails(DosCall call) {
    if (!(faults.watched & call)) return false;
    // The count is compared before it is raised, so fail_call 0 hits the next watched call and -1
    // matches none.
    bool fails = crashed || calls == faults.fail_call;
    ++calls;
    return fails;
}

void strike() {
    struck = true;
    if (faults.crash) crashed = true;
}

} // namespace

void dos_faults_arm(const DosFaults& f) {
    // A copy is kept because dos_fault_write uses up write_limit as it goes.
    faults = f;
    armed = true;
    crashed = struck = false;
    calls = writes = 0;
}

void dos_faults_disarm() {
    armed = crashed = struck = false;
    faults = DosFaults{};
    calls = writes = 0;
}

int32_t dos_faults_calls() {
    return calls;
}
int32_t dos_faults_writes() {
    return writes;
}
bool dos_faults_struck() {
    return struck;
}

bool dos_fault_pass(DosCall call) {
    if (!armed || !counted_call_fails(call)) return true;
    strike();
    return false;
}

uint32_t dos_fault_write(uint32_t size) {
    if (!armed) return size;
    bool was_crashed = crashed;
    // Both tests run before either result is used, so both counts advance. Writes are counted even
    // when DOS_CALL_WRITE is not watched.
    bool by_call = counted_call_fails(DOS_CALL_WRITE);
    bool by_count = writes++ == faults.fail_write;
    uint32_t allowed = size;
    if (was_crashed) {
        allowed = 0;
    } else if (by_call || by_count) {
        allowed = size / 2; // a write cut short
    }
    // With 100 bytes left, a write of 60 passes and leaves 40; a second write of 60 is cut to 40
    // and strikes.
    if (faults.write_limit >= 0 && allowed > faults.write_limit) allowed = uint32_t(faults.write_limit);
    if (faults.write_limit >= 0) faults.write_limit -= allowed;
    if (allowed < size || by_call || by_count) strike();
    return allowed;
}

bool dos_faults_parse(const std::string& text, DosFaults& out, std::string& error) {
    out = DosFaults{};
    size_t start = 0;
    // The <= lets an empty text or a trailing comma yield one empty item, which is then refused.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        size_t eq = item.find('=');
        std::string key = item.substr(0, eq);
        uint64_t n = 0;
        // Without a '=' the value is not looked at; "call=" is refused too, since
        // host_parse_decimal rejects an empty string.
        bool number = eq != std::string::npos && host_parse_decimal(item.substr(eq + 1), 0x7FFFFFFF, n);
        if (item == "crash") {
            out.crash = true;
        } else if (number && key == "call") {
            out.fail_call = int32_t(n);
        } else if (number && key == "write") {
            out.fail_write = int32_t(n);
        } else if (number && key == "bytes") {
            out.write_limit = int64_t(n);
        } else {
            error =
                "--dos-faults wants call=N, write=N, bytes=N or crash, joined by commas, not '" + text + "'";
            return false;
        }
        start = end + 1;
    }
    return true;
}

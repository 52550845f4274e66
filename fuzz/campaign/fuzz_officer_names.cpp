// The officer name list: splitting any bytes into names and taking the next free
// one, with officers and offers bearing some of the names.
#include "campaign/officer_names.h"
#include "campaign/state/records.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte chooses where the search starts, the second how many names are taken.
    int taken = data[1] % 4;
    const char* text = reinterpret_cast<const char*>(data + 2);
    int32_t length = int32_t(size - 2);
    static OfficerNameSpan names[OFFICER_NAMES_MAX];
    int32_t count = campaign_split_officer_names(text, length, names);
    if (count < 0 || count > OFFICER_NAMES_MAX) std::abort();
    for (int32_t i = 0; i < count; ++i) {
        if (names[i].start < 0 || names[i].length <= 0 || names[i].start + names[i].length > length)
            std::abort();
        if (uint8_t(text[names[i].start]) <= 32) std::abort();
    }
    std::memset(commanders, 0, sizeof commanders);
    std::memset(officer_offers, 0, sizeof officer_offers);
    for (int k = 0; k < taken && k < count; ++k) {
        char name[OFFICER_NAME_CHARS + 1] = {};
        officer_name_index = k;
        campaign_pick_officer_name(text, length, name);
        commanders[k].flags = COMMANDER_EXISTS;
        std::memcpy(commanders[k].name, name, sizeof name);
    }
    char name[OFFICER_NAME_CHARS + 1];
    std::memset(name, 'x', sizeof name);
    officer_name_index = int32_t(int8_t(data[0]));
    campaign_pick_officer_name(text, length, name);
    size_t n = strnlen(name, sizeof name);
    if (n > OFFICER_NAME_CHARS) std::abort();
    if (n > 0 && (officer_name_index < 1 || officer_name_index > count)) std::abort();
    return 0;
}

/*
 * Finds a free officer name in a list text. The list is loaded into scratch_buffer, split into
 * spans that point into it, and walked once around from officer_name_index until a name is found
 * that no existing commander or open offer bears. The index is shared state and moves only when a
 * name is found.
 */
#include "campaign/officer_names.h"

#include "campaign/state/records.h"
#include "platform/archive.h"
#include "platform/buffers.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

int32_t campaign_split_officer_names(const char* text, int32_t length, OfficerNameSpan* names) {
    int32_t count = 0;
    int32_t at = 0;
    // Bytes are compared unsigned, so characters above 127 count as part of a name.
    while (at < length && count < OFFICER_NAMES_MAX) {
        while (at < length && uint8_t(text[at]) <= 32) ++at;
        if (at >= length) break;
        int32_t start = at;
        while (at < length && uint8_t(text[at]) >= 32) ++at;
        names[count++] = {start, at - start};
    }
    return count;
}

namespace {

// Letter case is ignored.
bool name_in_use(const char* name) {
    for (const Commander& c : commanders)
        if ((c.flags & COMMANDER_EXISTS) && strncasecmp(c.name, name, sizeof c.name) == 0) return true;
    for (const OfficerOffer& o : officer_offers)
        if (o.turns_left > 0 && strncasecmp(o.name, name, sizeof o.name) == 0) return true;
    return false;
}

} // namespace

void campaign_pick_officer_name(const char* text, int32_t length, char* name) {
    name[0] = 0;
    static OfficerNameSpan names[OFFICER_NAMES_MAX];
    int32_t count = campaign_split_officer_names(text, length, names);
    if (count == 0) return;
    // A saved index outside the list starts it over.
    int32_t first = officer_name_index >= 0 && officer_name_index < count ? officer_name_index : 0;
    for (int32_t k = 0; k < count; ++k) {
        // With 5 names and first at 3 the order is 3, 4, 0, 1, 2.
        int32_t i = (first + k) % count;
        char candidate[OFFICER_NAME_CHARS + 1];
        // Cut before the comparison, so the name is checked in the form it will be stored.
        int32_t len = std::min<int32_t>(names[i].length, OFFICER_NAME_CHARS);
        std::memcpy(candidate, text + names[i].start, size_t(len));
        candidate[len] = 0;
        if (name_in_use(candidate)) continue;
        std::memcpy(name, candidate, size_t(len) + 1);
        // May equal count after the last name; the next call then starts at 0.
        officer_name_index = i + 1;
        return;
    }
}

void campaign_next_officer_name(char* name) {
    name[0] = 0;
    int32_t n = archive_load_common("C_NAMES.DEF", scratch_buffer, SCRATCH_BUFFER_SIZE);
    if (n <= 0) return;
    campaign_pick_officer_name(reinterpret_cast<const char*>(scratch_buffer), n, name);
}

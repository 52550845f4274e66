// The unit information screen's texts: the description's lines, the word list of
// alternative pictures, and their bounded loads from INFO.
#include "battleview/unit_info.h"

#include "gamedata/config.h"
#include "gamedata/loaders.h"
#include "platform/archive.h"

#include <cstdio>
#include <cstring>

namespace {

const char NO_INFO[] = "NO_INFO";

} // namespace

// Returns the number of bytes read, 0 for an empty entry, and -1 when opening or reading fails. No
// terminator is written, so both loaders below pass one byte less than their buffer and end the
// text themselves.
int32_t unitinfo_read_entry(const char* name, void* dst, uint32_t capacity) {
    const int32_t size = archive_stream_open("INFO", name);
    if (size < 0) {
        archive_stream_close();
        return -1;
    }
    // Longer entries are cut at the area they are read into.
    const uint32_t want = uint32_t(size) < capacity ? uint32_t(size) : capacity;
    int32_t got = want ? archive_stream_read(dst, want) : 0;
    archive_stream_close();
    return got < 0 ? -1 : got;
}

// Cuts the text in place: "A\r\nB" gives offsets 0 and 3 and a count of 2. Lines beyond the
// maximum are still cut but get no offset, hence the clamped result.
int32_t unitinfo_split_lines(char* text, int32_t* offsets) {
    int32_t count = 0;
    char* p = text;
    while (*p) {
        if (count < UNITINFO_LINES_MAX) offsets[count] = int32_t(p - text);
        ++count;
        while (*p && *p != '\r' && *p != '\n') ++p;
        if (!*p) break;
        *p++ = 0;
        // CR LF and LF LF end one line.
        if (*p == '\n') *p++ = 0;
    }
    return count < UNITINFO_LINES_MAX ? count : int32_t(UNITINFO_LINES_MAX);
}

int32_t unitinfo_split_words(char* buffer, const char* name, const char** words) {
    int32_t count = 0;
    // Unsigned bytes keep letters above 127 from comparing as negative and being skipped as
    // blanks.
    unsigned char* p = reinterpret_cast<unsigned char*>(buffer);
    while (*p && count < UNITINFO_WORDS_MAX - 1) {
        while (*p && *p <= 32) ++p;
        if (!*p) break;
        words[count++] = reinterpret_cast<char*>(p);
        while (*p > 32) ++p;
        if (*p) *p++ = 0;
    }
    // The loop stops one short of the maximum so that the name always fits as the last word. The
    // other words point into the buffer, which must outlive the list.
    words[count++] = name;
    return count;
}

int32_t unitinfo_load_word_list(const char* name, const char** words, char* buffer) {
    char entry[UNITINFO_WORDS_MAX];
    std::snprintf(entry, sizeof entry, "%s.LST", name);
    const int32_t n = unitinfo_read_entry(entry, buffer, UNITINFO_WORDS_SIZE - 1);
    // A missing list gives 0, while an empty one still gives 1, the name itself.
    if (n < 0) return 0;
    buffer[n] = 0;
    return unitinfo_split_words(buffer, name, words);
}

int32_t unitinfo_load_text(const char* name, char* text) {
    char entry[32];
    text[0] = 0;
    std::snprintf(entry, sizeof entry, "%s.%s", name, language_suffix);
    int32_t n = unitinfo_read_entry(entry, text, UNITINFO_TEXT_SIZE - 1);
    // An empty description falls back to the general text just as a missing one does.
    if (n <= 0) {
        std::snprintf(entry, sizeof entry, "%s.%s", NO_INFO, language_suffix);
        n = unitinfo_read_entry(entry, text, UNITINFO_TEXT_SIZE - 1);
    }
    if (n < 0) n = 0;
    text[n] = 0;
    return n;
}

// Numbers start at 1; one outside the table gives an empty string.
const char* unitinfo_text(int32_t n) {
    return n >= 1 && n <= INFO_TEXT_COUNT ? info_texts[n - 1] : "";
}

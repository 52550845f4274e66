/*
 * Keeps the player's settings as globals and moves them to and from the settings file. config_init
 * sets defaults and calls config_read, which loads the file into config_text and passes it to
 * config_apply_text; that walks two sections and sets a global for each keyword it knows.
 * config_write goes the other way and builds the whole text in the same buffer before it opens a
 * file, so nothing may rely on the text read earlier. music_on and language_suffix take no part in
 * the file.
 */
#include "gamedata/config.h"

#include "gamedata/parser/defparse.h"
#include "host/dos.h"
#include "platform/log.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>

// The globals start with the defaults, so they hold valid settings even before config_init runs.
int32_t war_map_music_volume = CONFIG_DEFAULT_MUSIC_VOLUME;
int32_t war_map_sound_volume = CONFIG_DEFAULT_SOUND_VOLUME;
int32_t big_map_music_volume = CONFIG_DEFAULT_MUSIC_VOLUME;
int32_t big_map_sound_volume = CONFIG_DEFAULT_SOUND_VOLUME;
int32_t war_map_resolution = CONFIG_DEFAULT_RESOLUTION;
uint8_t movement_type_alliance = CONFIG_DEFAULT_MOVEMENT_TYPE;
uint8_t movement_type_other_side = CONFIG_DEFAULT_MOVEMENT_TYPE;
int32_t tutorials_done;
int32_t music_on = CONFIG_DEFAULT_MUSIC_ON;
char language_suffix[4] = CONFIG_DEFAULT_LANGUAGE;

namespace {

const char* const CONFIG_FILE = "TARNVALE.CFG";
const char* const CONFIG_TEMP = "TARNVALE.NEW";

char config_text[CONFIG_TEXT_CAPACITY];

void log_bad_value(const char* line) {
    log_errorf("Bad value in TARNVALE.CFG: %s", line);
}

// Integer argument 1 of a line, held at lo..hi. The digits are read without
// wrapping: 2147483648 is a value above every range, never 0 or a negative one.
int32_t number_arg(const char* line, int32_t lo, int32_t hi) {
    char text[DEF_LINE_SIZE];
    def_str_arg(1, text, sizeof text, line);
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = *p == '-';
    if (negative) ++p;
    const int64_t LIMIT = int64_t(INT32_MAX) + 1; // beyond every range on either side
    int64_t v = 0;
    // Reading stops at the first character that is not a digit, so a text without digits counts as
    // 0.
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        // Holding v here after each digit keeps it at 2147483648 or less, so the next
        // multiplication by ten cannot overflow 64 bits, however many digits follow.
        if (v > LIMIT) v = LIMIT;
    }
    if (negative) v = -v;
    if (v >= lo && v <= hi) return int32_t(v);
    log_bad_value(line);
    // With the volume range 0 to 127, 200 gives 127 and -5 gives 0, and both are logged.
    return v < lo ? lo : hi;
}

// Case does not matter. An unknown word is logged and counts as Fast, which is also the default.
uint8_t movement_type_of(const char* s, const char* line) {
    if (strcasecmp(s, "Normal") == 0) return 0;
    if (strcasecmp(s, "Jump") == 0) return 2;
    if (strcasecmp(s, "Fast") != 0) log_bad_value(line);
    return 1;
}

// The reverse of movement_type_of; a value other than 1 or 2 is written as Normal.
const char* movement_type_name(uint8_t t) {
    return t == 1 ? "Fast" : t == 2 ? "Jump" : "Normal";
}

} // namespace

// The defaults must be in place before config_read, because the file may be missing or name only
// some of the settings. tutorials_done is not reset here: it keeps the caller's value unless the
// file gives one.
void config_init() {
    quick_help_on = QUICK_HELP_DEFAULT;
    war_map_music_volume = CONFIG_DEFAULT_MUSIC_VOLUME;
    war_map_sound_volume = CONFIG_DEFAULT_SOUND_VOLUME;
    big_map_music_volume = CONFIG_DEFAULT_MUSIC_VOLUME;
    big_map_sound_volume = CONFIG_DEFAULT_SOUND_VOLUME;
    war_map_resolution = CONFIG_DEFAULT_RESOLUTION;
    movement_type_alliance = CONFIG_DEFAULT_MOVEMENT_TYPE;
    movement_type_other_side = CONFIG_DEFAULT_MOVEMENT_TYPE;
    gamma_level = GAMMA_LEVEL_DEFAULT;
    music_on = CONFIG_DEFAULT_MUSIC_ON;
    // Three letters and the NUL fill the four bytes exactly.
    std::strcpy(language_suffix, CONFIG_DEFAULT_LANGUAGE);
    config_read();
}

// Without a file the settings stay as they are. When the seek or the read fails, the text counts
// as empty, and config_apply_text still runs on it.
void config_read() {
    int h = dos_open(CONFIG_FILE, DOS_OPEN_READ);
    if (h < 0) return;
    int32_t length = dos_seek(h, 0, DOS_SEEK_END);
    // A file longer than the buffer is read only as far as the buffer holds.
    if (length < 0) length = 0;
    // One byte is kept for the closing NUL, so at most 16383 bytes are read.
    if (length > CONFIG_TEXT_CAPACITY - 1) length = CONFIG_TEXT_CAPACITY - 1;
    int32_t got = 0;
    if (dos_seek(h, 0, DOS_SEEK_SET) == 0) got = dos_read(h, config_text, static_cast<uint32_t>(length));
    dos_close(h);
    if (got < 0) got = 0;
    config_text[got] = 0;
    config_apply_text(config_text);
}

// A keyword counts only in its own section: a volume under OtherSettings falls to the default case
// and is skipped without a log line. When a keyword comes twice, the later line wins.
void config_apply_text(const char* text) {
    char line[DEF_LINE_SIZE];
    char value[DEF_LINE_SIZE];
    const char* p = def_find_section("SoundSettings", nullptr, text);
    while ((p = def_section_line(p, line, sizeof line, 1))) {
        int32_t v;
        switch (int code = def_config_keyword(line)) {
        case 1:
        case 2:
        case 3:
        case 4: {
            v = number_arg(line, 0, 127);
            // The order must follow keyword codes 1 to 4: code 3 takes targets[2], the big map's
            // music volume.
            int32_t* targets[] = {&war_map_music_volume, &war_map_sound_volume, &big_map_music_volume,
                                  &big_map_sound_volume};
            *targets[code - 1] = v;
            break;
        }
        case 9:
            def_str_arg(1, value, sizeof value, line);
            if (strcasecmp(value, "On") == 0)
                quick_help_on = 1;
            else if (strcasecmp(value, "Off") == 0)
                quick_help_on = 0;
            else {
                // A bad word brings back the default instead of keeping the value set before.
                quick_help_on = QUICK_HELP_DEFAULT;
                log_bad_value(line);
            }
            break;
        default: break;
        }
    }
    p = def_find_section("OtherSettings", nullptr, text);
    while ((p = def_section_line(p, line, sizeof line, 1))) {
        switch (def_config_keyword(line)) {
        case 5:
            def_str_arg(1, value, sizeof value, line);
            if (strcasecmp(value, "800x600") == 0)
                war_map_resolution = 0x103;
            else if (strcasecmp(value, "1024x768") == 0)
                war_map_resolution = 0x105;
            else {
                // 640x480 comes through here as well, so only other words are logged.
                war_map_resolution = 0x101;
                if (strcasecmp(value, "640x480") != 0) log_bad_value(line);
            }
            break;
        case 6:
            def_str_arg(1, value, sizeof value, line);
            movement_type_alliance = movement_type_of(value, line);
            break;
        case 7:
            def_str_arg(1, value, sizeof value, line);
            movement_type_other_side = movement_type_of(value, line);
            break;
        // The file counts from 0 to 10 and gamma_level from 10 to 20: a 3 in the file becomes 13,
        // and config_write takes the 10 off again.
        case 8: gamma_level = static_cast<uint16_t>(number_arg(line, 0, 10) + 10); break;
        case 10:
            // Bit n is tutorial n + 1: bit 31 belongs to no tutorial.
            tutorials_done = number_arg(line, 0, INT32_MAX);
            break;
        default: break;
        }
    }
}

// Returns the new end, which the caller must pass to the next call. The buffer needs room for the
// line and two more bytes, and no NUL is added. An empty string adds nothing at all, so a blank
// line has to be given as a single space.
char* config_put_line(char* end, const char* line) {
    size_t n = std::strlen(line);
    if (n == 0) return end;
    std::memcpy(end, line, n);
    end += n;
    *end++ = '\r';
    *end++ = '\n';
    return end;
}

// Appends one indented line with the values in brackets, separated by commas: QuickHelp with On
// gives "QuickHelp(On)" after four spaces. Each value passes through def_copy_text into a
// DEF_LINE_SIZE buffer first. The caller provides the room, as for config_put_line.
char* config_put_key(char* end, const char* key, int count, const char* const* values) {
    // sprintf does not count its closing NUL, so the next character written replaces it.
    end += std::sprintf(end, "    %s(", key);
    for (int i = 0; i < count; ++i) {
        if (i > 0) *end++ = ',';
        char v[DEF_LINE_SIZE];
        def_copy_text(v, sizeof v, values[i]);
        size_t n = std::strlen(v);
        std::memcpy(end, v, n);
        end += n;
    }
    *end++ = ')';
    *end++ = '\r';
    *end++ = '\n';
    return end;
}

int config_write() {
    char* text = config_text;
    char* e = text;
    char num[16];
    const char* v[1];
    // num and v are used again by each call, which works because config_put_key copies the value
    // into the text before it returns.
    auto key_int = [&](const char* key, int32_t value) {
        std::snprintf(num, sizeof num, "%d", value);
        v[0] = num;
        e = config_put_key(e, key, 1, v);
    };
    auto key_str = [&](const char* key, const char* value) {
        v[0] = value;
        e = config_put_key(e, key, 1, v);
    };
    e = config_put_line(e, ";");
    e = config_put_line(e, ";             Tarnvale - Duskreach : Configuration File");
    e = config_put_line(e, ";");
    e = config_put_line(e, " ");
    e = config_put_line(e, "SoundSettings {");
    key_str("QuickHelp", quick_help_on ? "On" : "Off");
    key_int("WarMapMusicVolume", war_map_music_volume);
    key_int("WarMapSoundVolume", war_map_sound_volume);
    key_int("BigMapMusicVolume", big_map_music_volume);
    key_int("BigMapSoundVolume", big_map_sound_volume);
    e = config_put_line(e, "}");
    e = config_put_line(e, " ");
    e = config_put_line(e, "OtherSettings {");
    // A mode other than 0x103 and 0x105 is written as 640x480, matching the fallback used in
    // reading.
    key_str("WarMapResolution", war_map_resolution == 0x103   ? "800x600"
                                : war_map_resolution == 0x105 ? "1024x768"
                                                              : "640x480");
    key_str("SetMovementTypeAlliance", movement_type_name(movement_type_alliance));
    key_str("SetMovementTypeOtherSide", movement_type_name(movement_type_other_side));
    key_int("GammaCorrection", static_cast<int32_t>(gamma_level) - 10);
    key_int("TutorialsDone", tutorials_done);
    e = config_put_line(e, "}");
    uint32_t length = static_cast<uint32_t>(e - text);

    // Written under a temporary name and renamed, so that a failed or
    // interrupted write never leaves a half-written TARNVALE.CFG.
    dos_chmod(CONFIG_FILE, false);
    // The results of both calls are ignored, since neither file has to exist yet.
    dos_chmod(CONFIG_TEMP, false);
    int h = dos_open(CONFIG_TEMP, DOS_OPEN_WRITE);
    if (h < 0) return -1;
    int written = dos_write(h, text, length);
    int closed = dos_close(h);
    // The tests run from left to right, so the rename is reached only after a full write and a
    // good close. On any failure the temporary file is removed.
    if (written != static_cast<int>(length) || closed != 0 || dos_rename(CONFIG_TEMP, CONFIG_FILE) != 0) {
        dos_unlink(CONFIG_TEMP);
        return -1;
    }
    return 0;
}

// Tests by opening for reading, so a file that is there but cannot be opened counts as missing.
int file_exists(const char* path) {
    int h = dos_open(path, DOS_OPEN_READ);
    if (h < 0) return 0;
    dos_close(h);
    return 1;
}

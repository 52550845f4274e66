/*
 * Turns script text into a list of events, each stamped with the script's clock. host_script_load
 * reads the whole file into memory and passes it to host_script_parse, which works line by line:
 * split into words, check the command, append one event or move the clock. Because the clock
 * cannot go back, the events come out in time order without sorting. A parse error empties the
 * list, so a caller gets a whole script or none of it.
 */
#include "host/input_script.h"

#include "host/host.h"

#include "host/input_keys.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace((unsigned char)line[i])) ++i;
        // A '#' starts a comment only where a word would begin: "wait 5 # x" gives two words,
        // while "a#b" stays one word.
        if (i >= line.size() || line[i] == '#') break;
        size_t j = i;
        while (j < line.size() && !std::isspace((unsigned char)line[j])) ++j;
        words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// On an unknown name out keeps its value; the numbers are those of MOUSE_BUTTON_LEFT, _RIGHT and
// _MIDDLE.
bool parse_button(const std::string& s, int& out) {
    if (s == "left")
        out = 0;
    else if (s == "right")
        out = 1;
    else if (s == "middle")
        out = 2;
    else
        return false;
    return true;
}

bool valid_picture_name(const std::string& s) {
    // No slash passes the loop below and no leading dot passes here, so the name cannot lead to
    // another directory. The length is checked before ".png" is added, so a stored name may have
    // four characters more than SCRIPT_MAX_NAME.
    if (s.empty() || s.size() > SCRIPT_MAX_NAME || s[0] == '.') return false;
    for (char c : s)
        if (!std::isalnum((unsigned char)c) && c != '_' && c != '-' && c != '.') return false;
    return true;
}

// The file's bytes, up to max_bytes; a directory, a pipe or a device is no script
// (reading /dev/zero would never end).
bool read_script_file(const std::string& path, uint32_t max_bytes, std::string& text, std::string& error) {
    // O_NONBLOCK keeps the open of a pipe without a writer from hanging before the type check
    // below can refuse it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "the script " + path + " cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat st;
    // The open descriptor is examined, not the path, so the file checked is the file read.
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        error = "the script " + path + " is not a regular file";
        ok = false;
    } else if (ok && uint64_t(st.st_size) > max_bytes) {
        error = "the script " + path + " is larger than " + std::to_string(max_bytes) + " bytes";
        ok = false;
    }
    if (ok) {
        // One byte more than the bound shows a file that grew since it was looked at.
        text.assign(size_t(max_bytes) + 1, '\0');
        size_t got = 0;
        while (got < text.size()) {
            ssize_t r = ::read(fd, text.data() + got, text.size() - got);
            // A signal may interrupt the read before any byte arrives; that is no error, so the
            // read is repeated.
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                // Zero is the end of the file and a success; a negative result is a failure, with
                // errno still set for the message below.
                ok = r == 0;
                break;
            }
            got += size_t(r);
        }
        // Cuts off the zero bytes that filled the buffer beyond what was read.
        text.resize(got);
        if (!ok) error = "the script " + path + " cannot be read (" + std::strerror(errno) + ")";
        if (ok && got > max_bytes) {
            error = "the script " + path + " is larger than " + std::to_string(max_bytes) + " bytes";
            ok = false;
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

bool host_script_load(const std::string& path, std::vector<ScriptEvent>& out, std::string& error,
                      uint32_t max_bytes) {
    out.clear();
    std::string text;
    if (!read_script_file(path, max_bytes, text, error)) return false;
    if (host_script_parse(text, out, error)) return true;
    error = path + ": " + error;
    return false;
}

bool host_script_parse(const std::string& text, std::vector<ScriptEvent>& out, std::string& error) {
    out.clear();
    uint64_t now = 0;
    size_t pos = 0;
    int line_no = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // Steps over the newline. For a last line without one, pos becomes size + 1, which ends
        // the loop as well.
        pos = end + 1;
        ++line_no;
        auto fail = [&](std::string what) {
            // The message goes to a terminal: control bytes of a broken file are shown as '?'.
            for (char& c : what)
                if ((unsigned char)c < 32 || c == 127) c = '?';
            error = "line " + std::to_string(line_no) + ": " + what;
            out.clear();
            return false;
        };
        std::vector<std::string> w = split_words(line);
        if (w.empty()) continue;
        // Starts with the current time and neutral values; each command below fills in only the
        // fields it uses.
        ScriptEvent e{now, SCRIPT_QUIT, -1, 0, 0, 0, {}};
        uint64_t n = 0;
        const std::string& cmd = w[0];
        if (cmd == "wait" || cmd == "at") {
            if (w.size() != 2 || !host_parse_decimal(w[1], SCRIPT_MAX_MS, n))
                return fail(cmd + " wants one number of milliseconds up to 100000000");
            if (cmd == "wait")
                now += n;
            else if (n < now)
                return fail("at " + w[1] + " lies before the script's time " + std::to_string(now));
            else
                now = n;
            // Each number is bounded on its own, but waits add up: 60000000 and then 50000000
            // makes 110000000, which is refused here.
            if (now > SCRIPT_MAX_MS) return fail("the script runs past 100000000 ms");
            continue;
        } else if (cmd == "key") {
            if (w.size() != 3 || (w[1] != "down" && w[1] != "up"))
                return fail("key wants down or up and a key name");
            e.kind = w[1] == "down" ? SCRIPT_KEY_DOWN : SCRIPT_KEY_UP;
            // The name becomes an index now, so a misspelled key is reported with its line and not
            // in the middle of a run.
            e.key = host_key_by_name(w[2].c_str(), int(w[2].size()));
            if (e.key < 0) return fail("no key is named '" + w[2] + "'");
        } else if (cmd == "move") {
            uint64_t x = 0, y = 0;
            if (w.size() != 3 || !host_parse_decimal(w[1], SCRIPT_MAX_COORD, x) ||
                !host_parse_decimal(w[2], SCRIPT_MAX_COORD, y))
                return fail("move wants two pixel coordinates from 0 to 32767");
            e.kind = SCRIPT_MOVE;
            e.x = int(x);
            e.y = int(y);
        } else if (cmd == "button") {
            if (w.size() != 3 || (w[1] != "down" && w[1] != "up") || !parse_button(w[2], e.button))
                return fail("button wants down or up and left, right or middle");
            e.kind = w[1] == "down" ? SCRIPT_BUTTON_DOWN : SCRIPT_BUTTON_UP;
        } else if (cmd == "picture") {
            if (w.size() != 2 || !valid_picture_name(w[1]))
                return fail("picture wants one file name of letters, digits, '.', '_' and '-'");
            e.kind = SCRIPT_PICTURE;
            e.name = w[1];
            // "shot" becomes "shot.png" and "shot.png" stays, but the comparison minds case:
            // "a.PNG" becomes "a.PNG.png". The size test comes first because compare throws when
            // its start lies past the end.
            if (e.name.size() < 4 || e.name.compare(e.name.size() - 4, 4, ".png") != 0) e.name += ".png";
        } else if (cmd == "quit") {
            if (w.size() != 1) return fail("quit takes nothing");
            // Parsing goes on after a quit, so later lines are still checked and stored.
            e.kind = SCRIPT_QUIT;
        } else {
            return fail("unknown command '" + cmd + "'");
        }
        out.push_back(e);
    }
    // The end of the script ends the run, as closing the window does.
    out.push_back(ScriptEvent{now, SCRIPT_QUIT, -1, 0, 0, 0, {}});
    return true;
}

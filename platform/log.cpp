/*
 * Appends messages to three log files, opening and closing the file around each message. A file
 * that cannot be opened loses the message silently, so logging never stops the caller.
 */
#include "platform/log.h"

#include "host/dos.h"

#include <cstdarg>
#include <cstdio>
#include <string>

static void log_append(const char* file, const char* text) {
    // The file is opened in DOS text mode: every line end becomes CR LF.
    std::string line;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\n') line += '\r';
        line += *p;
    }
    line += "\r\n";
    int h = dos_open(file, DOS_OPEN_APPEND);
    if (h < 0) return;
    dos_write(h, line.data(), uint32_t(line.size()));
    dos_close(h);
}

void log_error(const char* text) {
    log_append("TARNVALE.ERR", text);
}
void log_general(const char* text) {
    log_append("log\\log_file", text);
}
void log_action(const char* text) {
    log_append("log\\action.log", text);
}

void log_errorf(const char* format, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, format);
    // Output beyond 511 characters is cut, and the buffer still ends in a NUL.
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    log_error(buf);
}

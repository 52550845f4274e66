// The append-only text logs. Writing never fails the caller.
#pragma once

void log_error(const char* text);   // TARNVALE.ERR in the current directory
void log_general(const char* text); // log\log_file, only where the directory exists
void log_action(const char* text);  // log\action.log, only where the directory exists
// Formats like printf, then appends the result as one log_error line.
void log_errorf(const char* format, ...) __attribute__((format(printf, 1, 2)));

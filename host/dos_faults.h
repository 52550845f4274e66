// A test setting of the DOS file layer: faults injected into its calls, so that
// any writer can be tried against a call that fails or a write cut short. Armed,
// the switch counts the calls it watches from that moment; the nth of them fails,
// or the nth write, or the write that passes a number of bytes written. A failed
// open, read, rename, delete, directory or attribute call does nothing and returns
// -1; a failed close still releases the handle; a failed write writes part of its
// bytes (half, or up to the byte limit) and returns that short count, as DOS
// reports a full disk. In the crash form the failing call and every later watched
// call fail, as when the program stops there. Queries (stat, find, length, seek)
// never fail.
#pragma once
#include <cstdint>
#include <string>

enum DosCall : uint32_t {
    DOS_CALL_OPEN = 1u << 0, // create or open
    DOS_CALL_READ = 1u << 1,
    DOS_CALL_WRITE = 1u << 2,
    DOS_CALL_CLOSE = 1u << 3,
    DOS_CALL_RENAME = 1u << 4,
    DOS_CALL_DELETE = 1u << 5,
    DOS_CALL_MKDIR = 1u << 6,
    DOS_CALL_RMDIR = 1u << 7,
    DOS_CALL_ATTRIB = 1u << 8,
    DOS_CALLS_ALL = (1u << 9) - 1,
};

struct DosFaults {
    uint32_t watched = DOS_CALLS_ALL; // DosCall bits: the calls counted and failed
    int32_t fail_call = -1;           // the nth watched call (0 = the next one) fails; -1 none
    int32_t fail_write = -1;          // the nth write (0 = the next one) fails; -1 none
    int64_t write_limit = -1;         // bytes that may still be written; -1 no limit
    bool crash = false;
};

void dos_faults_arm(const DosFaults& faults);
void dos_faults_disarm();
// Watched calls and writes since the switch was armed.
int32_t dos_faults_calls();
int32_t dos_faults_writes();
// Whether a fault has struck since the switch was armed.
bool dos_faults_struck();
// "call=N", "write=N", "bytes=N" and "crash", joined by commas (the host's
// --dos-faults option); false with error set for anything else.
bool dos_faults_parse(const std::string& text, DosFaults& out, std::string& error);

// The DOS layer's side. false: the call fails.
bool dos_fault_pass(DosCall call);
// How many of size bytes a write may write; fewer when the write fails.
uint32_t dos_fault_write(uint32_t size);

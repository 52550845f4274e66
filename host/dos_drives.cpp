// Drive numbers and disk space: the DOS view of the drive table.
#include "host/dos.h"

#include <sys/statvfs.h>

namespace {

struct DriveSize {
    bool cd = false;
    bool simulated = false;
    uint32_t free_bytes = 0;
};
DriveSize g_sizes[DOS_DRIVE_LETTERS];

// Clamps instead of cutting off high bits: 4 GB exactly would otherwise be reported as 0 bytes.
uint32_t saturate(unsigned long long bytes) {
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(bytes);
}

// Number 1 gives A and 26 gives Z. Anything else gives 0, which callers treat as no drive; the
// meaning of 0 as the current drive is handled in dos_disk_space.
char letter_of(int number) {
    return number >= 1 && number <= DOS_DRIVE_LETTERS ? char('A' + number - 1) : 0;
}

DriveSize* size_of(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return nullptr;
    return &g_sizes[letter - 'A'];
}

} // namespace

int dos_select_drive(int number) {
    char letter = letter_of(number);
    if (letter && dos_drive_mapped(letter)) dos_set_drive(letter);
    return DOS_DRIVE_LETTERS;
}

int dos_current_drive() {
    return dos_get_drive() - 'A' + 1;
}

int dos_disk_space(int number, DosDiskSpace* out) {
    char letter = number == 0 ? dos_get_drive() : letter_of(number);
    if (!letter || !dos_drive_mapped(letter) || !out) return -1;
    struct statvfs sv;
    if (::statvfs(dos_drive_root(letter).c_str(), &sv) != 0) return -1;
    const DriveSize& s = *size_of(letter);
    // Widened before multiplying, so that the clamp sees the true product. Free space uses
    // f_bavail, the blocks an unprivileged user can still get.
    out->total_bytes = saturate((unsigned long long)sv.f_blocks * sv.f_frsize);
    out->free_bytes = saturate((unsigned long long)sv.f_bavail * sv.f_frsize);
    // The simulated size replaces the host's, and the total is raised when needed so that free
    // never exceeds total.
    if (s.simulated) {
        out->free_bytes = s.free_bytes;
        if (out->total_bytes < s.free_bytes) out->total_bytes = s.free_bytes;
    }
    // Comes after the simulated size, so a CD reports 0 free bytes even when a size was set for
    // its letter.
    if (s.cd) out->free_bytes = 0;
    return 0;
}

uint32_t dos_free_space(char letter) {
    DriveSize* s = size_of(letter);
    DosDiskSpace space{};
    // size_of has to accept the letter first, since the subtraction gives a drive number for
    // letters alone: both 'c' and 'C' become 3.
    if (!s || dos_disk_space(letter - (letter >= 'a' ? 'a' : 'A') + 1, &space) != 0) return 0;
    return space.free_bytes;
}

void dos_set_drive_cd(char letter) {
    if (DriveSize* s = size_of(letter)) s->cd = true;
}

bool dos_drive_is_cd(char letter) {
    DriveSize* s = size_of(letter);
    return s && s->cd;
}

void dos_simulate_free_space(char letter, uint32_t free_bytes) {
    if (DriveSize* s = size_of(letter)) {
        s->simulated = true;
        s->free_bytes = free_bytes;
    }
}

// Puts each letter back to the host's own figures and drops the CD marks, so marks and sizes have
// to be set after this call.
void dos_clear_drive_sizes() {
    for (DriveSize& s : g_sizes) s = DriveSize{};
}

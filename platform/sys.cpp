#include "platform/sys.h"

#include "host/dpmi.h"
#include "host/host.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/tick.h"

#include <cstdio>
#include <cstring>

namespace {

struct CriticalState {
    bool installed;
    HostProtHandler old_prot;
    HostRealVector old_real;
    DosBlock stub;
} crit;

struct Int66State {
    bool installed;
    HostRealVector old_real;
    DosBlock block;
    uint32_t linear;
    uint32_t routine;
} guard;

// Real-mode stub of interrupt 24h: AL = 3 (fail the call), IRET.
const uint8_t CRITICAL_STUB[] = {0xB0, 0x03, 0xCF};

// The interrupt 66h routine's 90 bytes of code (offset 14 of the routine): drop a
// nested call through the busy word, switch to the private stack at 0300h, chain
// to the previous handler, give the caller back AX, BX and its flags.
const uint8_t INT66_CODE[90] = {
    0x2E, 0xA3, 0x0A, 0x00,                   // mov cs:[0Ah], ax
    0xB8, 0x01, 0x00,                         // mov ax, 1
    0x2E, 0x87, 0x06, 0x08, 0x00,             // xchg cs:[08h], ax
    0x48,                                     // dec ax
    0x75, 0x05,                               // jnz run
    0x2E, 0xA1, 0x0A, 0x00,                   // mov ax, cs:[0Ah]
    0xCF,                                     // iret (busy: dropped)
    0x2E, 0x89, 0x1E, 0x0C, 0x00,             // run: mov cs:[0Ch], bx
    0x9C, 0x5B,                               // pushf; pop bx
    0xFA,                                     // cli
    0x2E, 0x8C, 0x16, 0x06, 0x00,             // mov cs:[06h], ss
    0x2E, 0x89, 0x26, 0x04, 0x00,             // mov cs:[04h], sp
    0x8C, 0xC8, 0x8E, 0xD0,                   // mov ax, cs; mov ss, ax
    0xBC, 0x00, 0x03,                         // mov sp, 0300h
    0x53, 0x9D,                               // push bx; popf
    0x2E, 0xA1, 0x0A, 0x00,                   // mov ax, cs:[0Ah]
    0x2E, 0x8B, 0x1E, 0x0C, 0x00,             // mov bx, cs:[0Ch]
    0x9C,                                     // pushf
    0x2E, 0xFF, 0x1E, 0x00, 0x00,             // call far cs:[00h]
    0xFA,                                     // cli
    0x2E, 0x8E, 0x16, 0x06, 0x00,             // mov ss, cs:[06h]
    0x2E, 0x8B, 0x26, 0x04, 0x00,             // mov sp, cs:[04h]
    0x2E, 0x8B, 0x1E, 0x0C, 0x00,             // mov bx, cs:[0Ch]
    0x2E, 0xC7, 0x06, 0x08, 0x00, 0x00, 0x00, // mov word cs:[08h], 0
    0x2E, 0xA1, 0x0A, 0x00,                   // mov ax, cs:[0Ah]
    0xCF,                                     // iret
};

} // namespace

uint32_t sys_alloc_dos_memory(DosBlock* block, uint32_t size) {
    uint32_t paragraphs = (size + 15) / 16;
    uint16_t seg = 0, sel = 0;
    if (!host_dpmi_alloc_dos(paragraphs, &seg, &sel)) return 0;
    block->segment = seg;
    block->selector = sel;
    return uint32_t(seg) * 16;
}

void sys_free_dos_memory(DosBlock* block) {
    host_dpmi_free_dos(block->selector);
}

int sys_lock_region(uint32_t linear, uint32_t size) {
    return host_dpmi_lock(linear, size) ? 1 : 0;
}
int sys_unlock_region(uint32_t linear, uint32_t size) {
    return host_dpmi_unlock(linear, size) ? 1 : 0;
}

void sys_critical_error_handler() {
    // AL = 3: the DOS call that met the error fails; nothing is asked.
}

int sys_install_critical_handler() {
    crit.old_prot = host_get_prot_vector(0x24);
    crit.old_real = host_get_real_vector(0x24);
    uint32_t linear = sys_alloc_dos_memory(&crit.stub, 128);
    if (!linear) return 0;
    std::memcpy(host_dos_memory() + linear, CRITICAL_STUB, sizeof CRITICAL_STUB);
    host_set_prot_vector(0x24, sys_critical_error_handler);
    host_set_real_vector(0x24, HostRealVector{uint16_t(linear / 16), uint16_t(linear % 16)});
    crit.installed = true;
    return 1;
}

void sys_remove_critical_handler() {
    if (!crit.installed) return;
    host_set_prot_vector(0x24, crit.old_prot);
    host_set_real_vector(0x24, crit.old_real);
    crit.installed = false;
}

bool sys_critical_handler_installed() {
    return crit.installed;
}

int sys_install_int66_wrapper() {
    HostRealVector old = host_get_real_vector(0x66);
    DosBlock block{};
    uint32_t linear = sys_alloc_dos_memory(&block, INT66_BLOCK_SIZE);
    if (!linear) return 0;
    guard.old_real = old;
    guard.block = block;
    guard.linear = linear;
    guard.routine = (linear + 256) & ~0xFFu;
    uint8_t* r = host_dos_memory() + guard.routine;
    std::memset(r, 0, INT66_ROUTINE_SIZE);
    r[0] = uint8_t(old.offset);
    r[1] = uint8_t(old.offset >> 8);
    r[2] = uint8_t(old.segment);
    r[3] = uint8_t(old.segment >> 8);
    std::memcpy(r + INT66_CODE_OFFSET, INT66_CODE, sizeof INT66_CODE);
    host_set_real_vector(
        0x66, HostRealVector{uint16_t(guard.routine / 16), uint16_t(guard.routine % 16 + INT66_CODE_OFFSET)});
    guard.installed = true;
    return 1;
}

void sys_remove_int66_wrapper() {
    if (!guard.installed) return;
    host_set_real_vector(0x66, guard.old_real);
    sys_free_dos_memory(&guard.block);
    guard.installed = false;
}

bool sys_int66_wrapper_installed() {
    return guard.installed;
}
uint32_t sys_int66_routine_address() {
    return guard.installed ? guard.routine : 0;
}

const SysShutdownStep sys_shutdown_steps[SYS_SHUTDOWN_STEP_COUNT] = {
    {"the interrupt 66h wrapper", sys_remove_int66_wrapper},
    {"the keyboard handler", key_remove},
    {"the pointer handler", pointer_shutdown},
    {"text mode", screen_set_text_mode},
    {"the tick lock and the sound areas", tick_unlock_and_free},
    {"the sound system", sound_shutdown},
    {"the critical-error handler", sys_remove_critical_handler},
};

void sys_shutdown() {
    for (const SysShutdownStep& step : sys_shutdown_steps) step.run();
}

void sys_print_build_stamp(const char* before, const char* after) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s %s %s", before ? before : "", __DATE__ " " __TIME__,
                  after ? after : "");
    host_text_write(buf);
}

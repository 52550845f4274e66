// DOS glue: DOS memory blocks, the critical-error handler, the guard around the
// sound drivers' interrupt 66h, and the ordered shutdown.
#pragma once
#include <cstdint>

struct DosBlock {
    uint16_t segment;  // real-mode segment
    uint16_t selector; // protected-mode selector from the DPMI host
};

uint32_t sys_alloc_dos_memory(DosBlock* block, uint32_t size); // linear address, 0 on failure
void sys_free_dos_memory(DosBlock* block);
int sys_lock_region(uint32_t linear, uint32_t size);
int sys_unlock_region(uint32_t linear, uint32_t size);

int sys_install_critical_handler();
void sys_critical_error_handler();
void sys_remove_critical_handler();
bool sys_critical_handler_installed();

enum { INT66_ROUTINE_SIZE = 128, INT66_BLOCK_SIZE = 1024, INT66_CODE_OFFSET = 14 };
int sys_install_int66_wrapper();
void sys_remove_int66_wrapper();
bool sys_int66_wrapper_installed();
uint32_t sys_int66_routine_address(); // linear address of the routine's first byte

// The shutdown undoes the start-up in this order; each step leaves alone what was
// never installed (the tick lock and the sound system are always in place by then).
struct SysShutdownStep {
    const char* what;
    void (*run)();
};
enum { SYS_SHUTDOWN_STEP_COUNT = 7 };
extern const SysShutdownStep sys_shutdown_steps[SYS_SHUTDOWN_STEP_COUNT];
void sys_shutdown(); // every step, in order
void sys_print_build_stamp(const char* before, const char* after);

// The installer's own system-timer hook: interrupt 08h at the BIOS rate (about
// 18.2 ticks a second) lowers the highlight countdown of the pressed buttons. The
// real-mode part counts the ticks that arrive while the processor is in real mode
// in the spare vector slot at linear address 3C8h; the protected-mode handler takes
// them over. Neither passes the tick on, so the BIOS time of day stands still while
// the installer runs.
#pragma once
#include <cstdint>

enum : uint32_t {
    INSTALL_TICK_SLOT = 0x3C8, // a free slot of the real-mode vector table (vector F2h)
    INSTALL_STUB_BLOCK = 128,  // bytes of DOS memory for the real-mode part
};

extern volatile uint32_t install_highlight_ticks;

// 1 hooked, 0 when the DOS memory for the real-mode part could not be had (then
// nothing is hooked).
int32_t install_hook_timer();
void install_unhook_timer(); // only when hooked; the DOS block is kept
void install_timer_interrupt();
bool install_timer_hooked();
// The real-mode part as it lies in its DOS block.
const uint8_t* install_timer_stub(uint32_t* size);

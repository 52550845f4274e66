// The emulated VESA card and the VGA ports the game programs directly: video
// memory behind a 64 KB banked window, the BIOS video interrupt (VBE functions
// and text mode 3), the DAC and the input status register with a 70 Hz retrace.
#pragma once
#include <cstdint>

struct HostOptions;

// Registers of a BIOS video call, as the DPMI real-mode call passes them.
struct HostVideoRegs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, es = 0, di = 0;
};
// Interrupt 10h: AH=00h mode set (mode 3 returns to text), AX=4F00h..4F0Ah VBE.
void host_int10(HostVideoRegs& regs);

// VGA ports: 3C7h DAC read index, 3C8h DAC write index, 3C9h DAC data (6-bit),
// 3DAh input status (bit 3 vertical retrace, bit 0 display disabled).
uint8_t host_vga_in(uint16_t port);
void host_vga_out(uint16_t port, uint8_t value);

// The 64 KB that a window's linear address (A0000h, or window B's segment x 16)
// shows now; nullptr for any other address. A bank switch changes it.
uint8_t* host_vga_window(uint32_t linear);

// How the card's windows look. Tests set other cards; host_vesa_reset restores
// the default (one 64 KB read/write window A).
struct HostVesaCard {
    uint16_t granularity_kb = 64;
    bool window_a_readable = true;
    bool window_b_present = false;
    bool window_b_readable = false;
    uint16_t window_b_segment = 0xB000;
};
void host_vesa_configure(const HostVesaCard& card);
void host_vesa_reset(const HostOptions& options);
void host_vesa_release();

// What the card holds, for the window, pictures and tests.
uint16_t host_vesa_mode(); // 3 in text mode
int host_vesa_width();     // 0 in text mode
int host_vesa_height();
const uint8_t* host_vesa_memory();
uint32_t host_vesa_memory_size();               // bytes
uint32_t host_vesa_display_offset();            // byte offset of the display start
uint16_t host_vesa_window_position(int window); // 0 = A, 1 = B, in granularity units
const uint8_t* host_vesa_dac();                 // 768 6-bit components
// Every window A position set since the last clear (bank-switch accounting).
int host_vesa_bank_switches();
uint16_t host_vesa_bank_switch(int i);
void host_vesa_clear_bank_log();
uint32_t host_vesa_retrace_count();
// What may have been written since the window last looked, in blocks of the card's
// memory: a block counts from the moment a window shows it (host_vga_window, a bank
// switch away from it, a clearing mode set) until the next take, and a block a window
// shows at the take counts then as well, since the game may write through it later.
constexpr uint32_t HOST_VESA_BLOCK = 0x10000;
int host_vesa_block_count(); // 0 before the card has memory
// Writes 1 or 0 for each of the host_vesa_block_count() blocks, and starts the next span.
void host_vesa_take_written_blocks(uint8_t* written); // vertical retraces begun since start
// Called after every window A position set: a test's stand-in for an interrupt
// that arrives while the game walks the banks (between two rows of a blit).
// Cleared by every host start.
void host_vesa_set_bank_switch_hook(void (*hook)());

#include "installer/core/install_timer.h"

#include "host/dpmi.h"
#include "host/pit.h"
#include "platform/sys.h"

#include <cstring>

volatile uint32_t install_highlight_ticks;

namespace {

// The real-mode handler, 16-bit code: count the tick at 0000:03C8, end the interrupt.
const uint8_t TIMER_STUB[] = {
    0x9C,                         // pushf
    0x50,                         // push ax
    0x1E,                         // push ds
    0x31, 0xC0,                   // xor ax, ax
    0x8E, 0xD8,                   // mov ds, ax
    0x83, 0x06, 0xC8, 0x03, 0x01, // add word [03C8h], 1
    0x83, 0x16, 0xCA, 0x03, 0x00, // adc word [03CAh], 0
    0xB0, 0x20,                   // mov al, 20h
    0xE6, 0x20,                   // out 20h, al
    0x1F,                         // pop ds
    0x58,                         // pop ax
    0x9D,                         // popf
    0xCF,                         // iret
};

struct TimerHook {
    bool hooked = false;
    HostProtHandler old_prot = nullptr;
    HostRealVector old_real{};
    uint32_t old_slot = 0;
    DosBlock block{};
} hook;

uint32_t slot_value() {
    uint32_t v;
    std::memcpy(&v, host_dos_memory() + INSTALL_TICK_SLOT, 4);
    return v;
}
void set_slot(uint32_t v) {
    std::memcpy(host_dos_memory() + INSTALL_TICK_SLOT, &v, 4);
}

} // namespace

const uint8_t* install_timer_stub(uint32_t* size) {
    *size = sizeof TIMER_STUB;
    return TIMER_STUB;
}

int32_t install_hook_timer() {
    if (hook.hooked) return 1;
    hook.old_prot = host_get_prot_vector(HOST_PIT_VECTOR);
    hook.old_real = host_get_real_vector(HOST_PIT_VECTOR);
    hook.old_slot = slot_value();
    set_slot(0);
    install_highlight_ticks = 0;
    uint32_t linear = sys_alloc_dos_memory(&hook.block, INSTALL_STUB_BLOCK);
    if (linear == 0) return 0;
    std::memcpy(host_dos_memory() + linear, TIMER_STUB, sizeof TIMER_STUB);
    host_set_prot_vector(HOST_PIT_VECTOR, install_timer_interrupt);
    host_set_real_vector(HOST_PIT_VECTOR, HostRealVector{uint16_t(linear / 16), uint16_t(linear % 16)});
    hook.hooked = true;
    return 1;
}

void install_timer_interrupt() {
    uint32_t ticks = slot_value() + 1; // the real-mode ticks and this one
    set_slot(0);
    uint32_t left = install_highlight_ticks;
    install_highlight_ticks = left > ticks ? left - ticks : 0;
    host_pit_write_port20(0x20);
}

void install_unhook_timer() {
    if (!hook.hooked) return;
    host_set_prot_vector(HOST_PIT_VECTOR, hook.old_prot);
    host_set_real_vector(HOST_PIT_VECTOR, hook.old_real);
    set_slot(hook.old_slot);
    hook.hooked = false;
}

bool install_timer_hooked() {
    return hook.hooked;
}

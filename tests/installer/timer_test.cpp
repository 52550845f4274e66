// The installer's hook of the system timer.
#include "host/dpmi.h"
#include "host/pit.h"
#include "installer/core/install_timer.h"
#include "installer_fixture.h"

namespace {

class Timer : public insttest::InstallerTest {};

TEST_F(Timer, TicksLowerTheHighlightCountdownUntilUnhooked) {
    start();
    auto old_handler = host_get_prot_vector(HOST_PIT_VECTOR);
    HostRealVector old_real = host_get_real_vector(HOST_PIT_VECTOR);
    // A recognisable value is planted in the slot before hooking, so that the check after
    // unhooking can tell a restored slot from a zeroed one.
    uint32_t slot = 0x12345678;
    std::memcpy(host_dos_memory() + INSTALL_TICK_SLOT, &slot, 4);
    ASSERT_EQ(install_hook_timer(), 1);
    EXPECT_EQ(host_get_prot_vector(HOST_PIT_VECTOR), install_timer_interrupt);
    HostRealVector stub = host_get_real_vector(HOST_PIT_VECTOR);
    uint32_t size = 0;
    const uint8_t* code = install_timer_stub(&size);
    // A real-mode address is segment * 16 + offset, which gives the place in DOS memory where the
    // stub's bytes must lie.
    EXPECT_EQ(std::memcmp(host_dos_memory() + stub.segment * 16u + stub.offset, code, size), 0);

    install_highlight_ticks = 3;
    uint64_t t = host_time_ns();
    // The wait is 2 * 55.56 ms + 5 ms, about 116 ms. That covers two ticks but not a third, so the
    // countdown goes from 3 to 1.
    host_yield_until_ns(t + 1000000000ull / 18 * 2 + 5000000); // two ticks of about 55 ms
    EXPECT_EQ(install_highlight_ticks, 1u);
    // Ticks counted in real mode in the slot come off at the next interrupt as well.
    uint32_t pending = 5;
    std::memcpy(host_dos_memory() + INSTALL_TICK_SLOT, &pending, 4);
    // The 5 pending ticks alone exceed the countdown of 4, so a plain unsigned subtraction would
    // wrap round instead of ending at 0.
    install_highlight_ticks = 4;
    host_yield_until_ns(host_time_ns() + 60000000);
    EXPECT_EQ(install_highlight_ticks, 0u) << "stops at 0";
    std::memcpy(&pending, host_dos_memory() + INSTALL_TICK_SLOT, 4);
    // The slot has to be emptied once its ticks are taken off, or the next interrupt would count
    // them again.
    EXPECT_EQ(pending, 0u);

    install_unhook_timer();
    EXPECT_EQ(host_get_prot_vector(HOST_PIT_VECTOR), old_handler);
    EXPECT_EQ(host_get_real_vector(HOST_PIT_VECTOR).segment, old_real.segment);
    std::memcpy(&slot, host_dos_memory() + INSTALL_TICK_SLOT, 4);
    EXPECT_EQ(slot, 0x12345678u) << "the slot's old value is put back";
    install_highlight_ticks = 2;
    // 200 ms spans at least three ticks, enough to bring 2 down to 0 if the handler were still
    // hooked.
    host_yield_until_ns(host_time_ns() + 200000000);
    EXPECT_EQ(install_highlight_ticks, 2u);
}

TEST_F(Timer, WithoutDosMemoryNothingIsHooked) {
    // The limit is set before start() so that the host comes up without DOS memory.
    options.dos_memory_limit = 0;
    start();
    EXPECT_EQ(install_hook_timer(), 0);
    EXPECT_FALSE(install_timer_hooked());
    EXPECT_EQ(host_get_prot_vector(HOST_PIT_VECTOR), nullptr);
}

} // namespace

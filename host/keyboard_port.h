// The keyboard controller as the game's interrupt 9 handler sees it: port 60h
// delivers one byte per interrupt, port 20h takes the end-of-interrupt, and
// commands written to port 60h (typematic rate) are answered with FAh.
#pragma once
#include <cstddef>
#include <cstdint>

void host_kbd_reset();
// false when the host was started with --no-keyboard: the handler cannot be installed.
bool host_kbd_available();

// A byte from the keyboard, delivered at the next host_kbd_deliver().
void host_kbd_send(uint8_t byte);
size_t host_kbd_pending();
// Each pending byte becomes one call of the interrupt 9 handler with the byte in
// port 60h. Without a handler the bytes are lost, as with nobody reading them.
void host_kbd_deliver();

uint8_t host_kbd_read_port60();
void host_kbd_write_port60(uint8_t byte);
void host_kbd_write_port20(uint8_t byte);
uint32_t host_kbd_eoi_count();

// Typematic timing from the last rate command (power-on: 500 ms, 10.9 a second).
uint32_t host_kbd_typematic_delay_ms();
uint32_t host_kbd_typematic_period_us();

// Test support: every byte delivered to the handler since the last reset.
size_t host_kbd_delivered_count();
uint8_t host_kbd_delivered_byte(size_t i);

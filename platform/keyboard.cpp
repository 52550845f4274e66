/*
 * Hooks the keyboard interrupt and passes its results to the game through shared arrays. The
 * handler records key states and queues translated bytes at the write index; the readers take them
 * from the read index. Both indices are single bytes, so they wrap around the 256-byte ring by
 * themselves. key_install must run before any keys arrive, and key_remove gives the old vector
 * back.
 */
#include "platform/keyboard.h"

#include "host/dpmi.h"
#include "host/host.h"
#include "host/keyboard_port.h"
#include "platform/sys.h"

// Indexed by key number, not raw scan code; volatile because the interrupt handler changes it
// behind the main code.
volatile uint8_t key_state[256];
volatile uint8_t key_queue[256];
// Equal indices mean an empty ring, so one slot stays unused and the ring holds at most 255 bytes.
volatile uint8_t key_queue_read;
volatile uint8_t key_queue_write;
volatile uint8_t key_mode = 1;

// The order matters: the entry at index i becomes key number 0x57 + i. 0x1C at index 2 gives 0x59,
// and 0x53 at index 15 gives 0x66, the last key in the tables.
const uint8_t key_e0_list[16] = {0x57, 0x58, 0x1C, 0x1D, 0x35, 0x38, 0x47, 0x48,
                                 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53};
// These are key numbers after the E0 mapping, hence 0x5C and 0x5A for the right Alt and Ctrl.
const uint8_t key_modifier_list[9] = {0x38, 0x1D, 0x2A, 0x36, 0x3A, 0x45, 0x46, 0x5C, 0x5A};

// One entry per key number; the low byte is queued first, a non-zero high byte
// follows it, 0 queues nothing.
const uint16_t key_tables[4][KEY_TABLE_KEYS] = {
    // plain
    {
        0x0000, 0x001B, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, // 00
        0x0037, 0x0038, 0x0039, 0x0030, 0x002D, 0x003D, 0x0008, 0x0009, // 08
        0x0071, 0x0077, 0x0065, 0x0072, 0x0074, 0x0079, 0x0075, 0x0069, // 10
        0x006F, 0x0070, 0x005B, 0x005D, 0x000D, 0x01F0, 0x0061, 0x0073, // 18
        0x0064, 0x0066, 0x0067, 0x0068, 0x006A, 0x006B, 0x006C, 0x003B, // 20
        0x0027, 0x0060, 0x03F0, 0x005C, 0x007A, 0x0078, 0x0063, 0x0076, // 28
        0x0062, 0x006E, 0x006D, 0x002C, 0x002E, 0x002F, 0x04F0, 0x002A, // 30
        0x05F0, 0x0020, 0x07F0, 0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, // 38
        0x4000, 0x4100, 0x4200, 0x4300, 0x4400, 0x08F0, 0x09F0, 0x4700, // 40
        0x4800, 0x4900, 0x0AF0, 0x4B00, 0x4C00, 0x4D00, 0x0BF0, 0x4F00, // 48
        0x5000, 0x5100, 0x5200, 0x5300, 0x0000, 0x0000, 0x0000, 0x85E0, // 50
        0x86E0, 0x0DE0, 0x02F0, 0x2FE0, 0x06F0, 0x47E0, 0x48E0, 0x49E0, // 58
        0x4BE0, 0x4DE0, 0x4FE0, 0x50E0, 0x51E0, 0x52E0, 0x53E0,         // 60
    },
    // Alt
    {
        0x0000, 0x0100, 0x7800, 0x7900, 0x7A00, 0x7B00, 0x7C00, 0x7D00, // 00
        0x7E00, 0x7F00, 0x8000, 0x8100, 0x8200, 0x8300, 0x0E00, 0xA500, // 08
        0x1000, 0x1100, 0x1200, 0x1300, 0x1400, 0x1500, 0x1600, 0x1700, // 10
        0x1800, 0x1900, 0x1A00, 0x1B00, 0x1C00, 0x01F0, 0x1E00, 0x1F00, // 18
        0x2000, 0x2100, 0x2200, 0x2300, 0x2400, 0x2500, 0x2600, 0x2700, // 20
        0x2800, 0x2900, 0x03F0, 0x0000, 0x2C00, 0x2D00, 0x2E00, 0x2F00, // 28
        0x3000, 0x3100, 0x3200, 0x3300, 0x3400, 0x3500, 0x04F0, 0x0000, // 30
        0x05F0, 0x2000, 0x07F0, 0x6800, 0x6900, 0x6A00, 0x6B00, 0x6C00, // 38
        0x6D00, 0x6E00, 0x6F00, 0x7000, 0x7100, 0x08F0, 0x09F0, 0x9700, // 40
        0x9800, 0x9900, 0x0AF0, 0x9B00, 0x0000, 0x9D00, 0x0BF0, 0x9F00, // 48
        0xA000, 0xA100, 0xA200, 0xA300, 0x0000, 0x0000, 0x0000, 0x8BE0, // 50
        0x8CE0, 0xA6E0, 0x02F0, 0xA5E0, 0x06F0, 0x97E0, 0x98E0, 0x99E0, // 58
        0x9BE0, 0x9DE0, 0x9FE0, 0xA0E0, 0xA1E0, 0xA2E0, 0xA3E0,         // 60
    },
    // Ctrl
    {
        0x0000, 0x001B, 0x0000, 0x0300, 0x0000, 0x0000, 0x0000, 0x001E, // 00
        0x0000, 0x0000, 0x0000, 0x0000, 0x001F, 0x0000, 0x007F, 0x9400, // 08
        0x0011, 0x0017, 0x0005, 0x0012, 0x0014, 0x0019, 0x0015, 0x0009, // 10
        0x000F, 0x0010, 0x001B, 0x001C, 0x000A, 0x01F0, 0x0001, 0x0013, // 18
        0x0004, 0x0006, 0x0007, 0x0008, 0x000A, 0x000B, 0x000C, 0x0000, // 20
        0x0000, 0x0000, 0x03F0, 0x001C, 0x001A, 0x0018, 0x0003, 0x0016, // 28
        0x0002, 0x000E, 0x000D, 0x0000, 0x0000, 0x0000, 0x04F0, 0x0010, // 30
        0x05F0, 0x0020, 0x07F0, 0x5E00, 0x5F00, 0x6000, 0x6100, 0x6200, // 38
        0x6300, 0x6400, 0x6500, 0x6600, 0x6700, 0x08F0, 0x09F0, 0x7700, // 40
        0x8D00, 0x8400, 0x0AF0, 0x7300, 0x0000, 0x7400, 0x0BF0, 0x7500, // 48
        0x9100, 0x7600, 0x9200, 0x9300, 0x0000, 0x0000, 0x0000, 0x89E0, // 50
        0x8AE0, 0xA6E0, 0x02F0, 0x95E0, 0x06F0, 0x77E0, 0x8DE0, 0x84E0, // 58
        0x73E0, 0x74E0, 0x75E0, 0x91E0, 0x76E0, 0x92E0, 0x93E0,         // 60
    },
    // Shift
    {
        0x0000, 0x001B, 0x0021, 0x0040, 0x0023, 0x0024, 0x0025, 0x005E, // 00
        0x0026, 0x002A, 0x0028, 0x0029, 0x005F, 0x002B, 0x0008, 0x0F00, // 08
        0x0051, 0x0057, 0x0045, 0x0052, 0x0054, 0x0059, 0x0055, 0x0049, // 10
        0x004F, 0x0050, 0x007B, 0x007D, 0x000D, 0x01F0, 0x0041, 0x0053, // 18
        0x0044, 0x0046, 0x0047, 0x0048, 0x004A, 0x004B, 0x004C, 0x003A, // 20
        0x0022, 0x007E, 0x03F0, 0x007C, 0x005A, 0x0058, 0x0043, 0x0056, // 28
        0x0042, 0x004E, 0x004D, 0x003C, 0x003E, 0x003F, 0x04F0, 0x002A, // 30
        0x05F0, 0x0020, 0x07F0, 0x5400, 0x5500, 0x5600, 0x5700, 0x5800, // 38
        0x5900, 0x5A00, 0x5B00, 0x5C00, 0x5D00, 0x08F0, 0x09F0, 0x0037, // 40
        0x0038, 0x0039, 0x002D, 0x0034, 0x0035, 0x0036, 0x002B, 0x0031, // 48
        0x0032, 0x0033, 0x0030, 0x002E, 0x0000, 0x0000, 0x0000, 0x87E0, // 50
        0x88E0, 0x0DE0, 0x02F0, 0x3FE0, 0x06F0, 0x47E0, 0x48E0, 0x49E0, // 58
        0x4BE0, 0x4DE0, 0x4FE0, 0x50E0, 0x51E0, 0x52E0, 0x53E0,         // 60
    },

};

namespace {

// Carries the E0 prefix from one interrupt to the next, as each delivers a single byte.
volatile uint8_t e0_pending;
bool installed;
HostProtHandler previous_vector;
uint8_t typematic_delay;
uint8_t typematic_rate;
enum { KEY_ACK = 0xFA, KEY_ACK_POLLS = 1000 };

uint32_t address_of(const volatile void* p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

// Locks or unlocks the memory the interrupt handler uses, since paged-out data must not be touched
// during an interrupt. Any new variable the handler reads or writes belongs in this list.
void lock_handler_data(bool lock) {
    struct Range {
        const volatile void* at;
        uint32_t size;
    };
    const Range ranges[] = {
        {key_state, sizeof key_state},
        {key_queue, sizeof key_queue},
        {&key_queue_read, 1},
        {&key_queue_write, 1},
        {&key_mode, 1},
        {&e0_pending, 1},
        {key_tables, sizeof key_tables},
        {key_e0_list, sizeof key_e0_list},
        {key_modifier_list, sizeof key_modifier_list},
    };
    for (const Range& r : ranges) {
        if (lock)
            sys_lock_region(address_of(r.at), r.size);
        else
            sys_unlock_region(address_of(r.at), r.size);
    }
}

bool is_modifier(uint8_t n) {
    for (uint8_t m : key_modifier_list)
        if (m == n) return true;
    return false;
}

// Sends the end-of-interrupt command to the interrupt controller. Every path out of the handler
// must come through here, or no further keyboard interrupts would be delivered.
void finish_interrupt() {
    host_kbd_write_port20(0x20);
}

// Gives up quietly after KEY_ACK_POLLS reads, so callers cannot tell whether the acknowledgement
// came.
void wait_for_ack() {
    // A keyboard that never answers would hang the game in a spin.
    for (int i = 0; i < KEY_ACK_POLLS && host_kbd_read_port60() != KEY_ACK; ++i) host_yield();
}

} // namespace

int key_install() {
    // Installing twice would save this handler as its own predecessor, and key_remove could then
    // never restore the real one.
    if (installed || !host_kbd_available()) return 0;
    installed = true;
    previous_vector = host_get_prot_vector(9);
    host_set_prot_vector(9, key_interrupt_handler);
    for (volatile uint8_t& s : key_state) s = 0;
    key_queue_read = 0;
    key_queue_write = 0;
    lock_handler_data(true);
    return 1;
}

// Does nothing unless the handler is installed, so it can be called repeatedly.
void key_remove() {
    if (!installed) return;
    installed = false;
    lock_handler_data(false);
    host_set_prot_vector(9, previous_vector);
}

// Resolves the byte to a key number, updates its state, then queues the translated code for
// presses. Releases and prefixes queue nothing.
void key_interrupt_handler() {
    uint8_t b = host_kbd_read_port60();
    uint8_t n = b & 0x7F;
    if (e0_pending) {
        // Cleared whatever the byte turns out to be, so a prefix affects just one byte.
        e0_pending = 0;
        int at = -1;
        for (int i = 0; i < 16; ++i)
            if (key_e0_list[i] == n) at = i;
        // Prefixed codes outside the list, such as E0 2A, are ignored and do not disturb the
        // ordinary key of the same code.
        if (at < 0) return finish_interrupt();
        // E0 1D is found at index 3 and becomes 0x5A; its release, E0 9D, reaches the same number
        // because bit 7 was masked off.
        n = uint8_t(0x57 + at);
        if (b & 0x80) {
            // The pressed bit survives the release, so a quick tap between two checks is still
            // noticed.
            key_state[n] = uint8_t(key_state[n] & ~KEY_HELD);
            return finish_interrupt();
        }
    } else if (b == 0xE0) {
        e0_pending = 1;
        return finish_interrupt();
    } else if (b & 0x80) {
        // Every other byte with bit 7 set, the controller's answers included, is a release.
        key_state[n] = uint8_t(key_state[n] & ~KEY_HELD);
        return finish_interrupt();
    }
    // Done before the queue checks, so key states stay right even when the ring is full or the key
    // is not queued.
    key_state[n] = uint8_t(key_state[n] | KEY_HELD | KEY_PRESSED);
    uint8_t w = key_queue_write;
    // Equal indices give 255 free bytes; read 5 and write 3 give 1. The subtraction wraps in a
    // byte.
    uint8_t free_bytes = uint8_t(key_queue_read - w - 1);
    if (free_bytes == 0) return finish_interrupt();
    // Modifier keys normally show in key_state alone.
    if (!(key_mode & KEY_MODE_MODIFIERS) && is_modifier(n)) return finish_interrupt();
    int table = 0;
    if (key_mode & KEY_MODE_TRANSLATE) {
        // Alt wins over Ctrl and Ctrl over Shift when several are held. Without KEY_MODE_TRANSLATE
        // the plain table is used throughout.
        if ((key_state[0x38] | key_state[0x5C]) & KEY_HELD)
            table = 1;
        else if ((key_state[0x1D] | key_state[0x5A]) & KEY_HELD)
            table = 2;
        else if ((key_state[0x2A] | key_state[0x36]) & KEY_HELD)
            table = 3;
    }
    uint16_t entry = key_tables[table][n];
    if (entry == 0) return finish_interrupt();
    // A zero high byte means a one-byte code, such as 0x0061 for 'a'.
    if ((entry >> 8) == 0) {
        key_queue[w] = uint8_t(entry);
        key_queue_write = uint8_t(w + 1);
    } else if (free_bytes >= 2) {
        // A two-byte code goes in whole or not at all, because a lone prefix would make the reader
        // swallow the next key's byte. 0x3B00 queues 00, then 3B.
        key_queue[w] = uint8_t(entry);
        key_queue[uint8_t(w + 1)] = uint8_t(entry >> 8);
        // The index moves once both bytes are stored, so a reader never sees half a code.
        key_queue_write = uint8_t(w + 2);
    }
    finish_interrupt();
}

// The cast handles wrap-around: write 2 and read 250 give 8.
int key_queue_count() {
    return uint8_t(key_queue_write - key_queue_read);
}

void key_queue_clear() {
    key_queue_read = 0;
    key_queue_write = 0;
}

// Blocks until a byte is there; callers that must not wait check key_queue_count first.
int key_queue_pop() {
    // The keys arrive from the host's yield; spinning without it would never see one.
    while (key_queue_count() == 0) host_yield();
    uint8_t r = key_queue_read;
    uint8_t b = key_queue[r];
    // Moved after the byte is fetched, since this frees the slot for the handler.
    key_queue_read = uint8_t(r + 1);
    return b;
}

// Adds a raw byte without translation, so a two-byte code takes two calls, prefix first.
int key_queue_push(uint8_t byte) {
    uint8_t w = key_queue_write;
    if (uint8_t(w + 1) == key_queue_read) return -1;
    key_queue[w] = byte;
    key_queue_write = uint8_t(w + 1);
    return 0;
}

KeyCode key_read_code() {
    if (key_queue_count() == 0) return 0;
    int first = key_queue_pop();
    // A prefix always has a partner, so the second pop may wait for it. E0 followed by 47 gives
    // 0x47E0.
    if (first == 0x00 || first == 0xE0 || first == 0xF0) return KeyCode(first + 256 * key_queue_pop());
    return KeyCode(first);
}

KeyCode key_read_upper() {
    KeyCode code = key_read_code();
    // Two-byte codes lie outside this range and pass unchanged.
    if (code >= 'a' && code <= 'z') code = KeyCode(code - ('a' - 'A'));
    return code;
}

// Tells whether the key is down now, whereas key_was_pressed reports a latch that stays set until
// key_clear_pressed.
int key_is_down(int key) {
    return (key_state[uint8_t(key)] & KEY_HELD) ? 1 : 0;
}
int key_was_pressed(int key) {
    return (key_state[uint8_t(key)] & KEY_PRESSED) ? 1 : 0;
}
void key_clear_pressed(int key) {
    key_state[uint8_t(key)] = uint8_t(key_state[uint8_t(key)] & ~KEY_PRESSED);
}
void key_set_pressed(int key) {
    key_state[uint8_t(key)] = uint8_t(key_state[uint8_t(key)] | KEY_PRESSED);
}
void key_set_mode(int mode) {
    // Keeps the two defined mode bits and drops the rest.
    key_mode = uint8_t(mode & 3);
}
int key_get_mode() {
    return key_mode;
}

// Command F3 and its parameter are separate bytes, each awaiting an acknowledgement. The parameter
// holds the delay in bits 5 and 6 and the rate below: delay 1 and rate 10 send 42.
void key_set_typematic(int delay, int rate) {
    typematic_delay = uint8_t(delay & 3);
    typematic_rate = uint8_t(rate & 31);
    host_kbd_write_port60(0xF3);
    wait_for_ack();
    host_kbd_write_port60(uint8_t(typematic_delay * 32 + typematic_rate));
    wait_for_ack();
}

void key_reset_for_tests() {
    // The handler is removed first so that no interrupt refills what is cleared next.
    key_remove();
    for (volatile uint8_t& s : key_state) s = 0;
    key_queue_clear();
    key_mode = 1;
    e0_pending = 0;
}

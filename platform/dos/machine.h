// machine.h -- the real-mode PC as the DOS build reaches it: far memory,
// ports and the few BIOS and DOS calls, as inline helpers over the
// compiler's 16-bit code.  Only the DOS backend and its test programs use it.
//
// Pointers of the DOS build are 32-bit offsets from the program's data
// segment (DS = CS = SS in a .COM program); anything beyond 64 KB is reached
// by turning such an offset into a segment and a small offset.
#pragma once

#include <stdint.h>

struct FarAddress {
    uint16_t segment;
    uint16_t offset;
};

// The program's own segment (CS = DS = ES = SS).
inline uint16_t program_segment() {
    uint16_t segment;
    asm volatile("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// The real-mode address of a DS-relative 32-bit offset, with the offset
// part below 16 so that a block of up to 65,520 bytes fits behind it.
inline FarAddress far_address(uint32_t ds_offset) {
    uint32_t linear = (static_cast<uint32_t>(program_segment()) << 4) + ds_offset;
    return {static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 15)};
}

inline FarAddress far_address(const void* pointer) {
    return far_address(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)));
}

inline uint8_t peek_byte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0" : "=q"(value) : "r"(segment), "r"(uint32_t{offset}) : "memory");
    return value;
}

inline uint16_t peek_word(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %w0" : "=r"(value) : "r"(segment), "r"(uint32_t{offset}) : "memory");
    return value;
}

inline void poke_byte(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%k1)" : : "r"(segment), "r"(uint32_t{offset}), "q"(value) : "memory");
}

inline void poke_word(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%k1)" : : "r"(segment), "r"(uint32_t{offset}), "r"(value) : "memory");
}

// Copies count bytes between two real-mode addresses (forward, so an
// overlapping copy must go to the lower address).
inline void far_copy(FarAddress to, FarAddress from, uint16_t count) {
    uint32_t source = from.offset, target = to.offset, bytes = count;
    asm volatile(
        "pushw %%es\n\t"
        "movw %w3, %%es\n\t"
        "movw %w4, %%fs\n\t"
        "cld\n\t"
        "rep movsb %%fs:(%%esi), %%es:(%%edi)\n\t"
        "popw %%es"
        : "+S"(source), "+D"(target), "+c"(bytes)
        : "r"(to.segment), "r"(from.segment)
        : "memory");
}

inline uint8_t port_in(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "d"(port));
    return value;
}

inline void port_out(uint16_t port, uint8_t value) {
    asm volatile("outb %b0, %w1" : : "a"(value), "d"(port));
}

// Registers in and out of a BIOS or DOS call.  Out, every register as the
// call left it.
struct CallRegisters {
    uint16_t ax, bx, cx, dx, si, di;
    uint16_t ds, es;
    uint8_t carry;  // the carry flag (DOS: the call failed)
    uint8_t zero;   // the zero flag (int 16h function 01h: no key)
};

// Issues interrupt vector with the registers of r (start.s).
extern "C" void machine_call(uint32_t vector, CallRegisters* r);

// Registers for a call, DS and ES the program's own segment.
inline CallRegisters registers(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    uint16_t own = program_segment();
    return {ax, bx, cx, dx, 0, 0, own, own, 0, 0};
}

inline CallRegisters call_interrupt(uint8_t vector, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                                    uint16_t dx = 0) {
    CallRegisters r = registers(ax, bx, cx, dx);
    machine_call(vector, &r);
    return r;
}

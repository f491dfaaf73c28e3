// free_list.h -- the free parts of a heap of exact-size blocks, by offset.
// Plain freestanding code: the emulated PC and the DOS backend share it.
#pragma once

#include <stdint.h>

struct FreeRange {
    uint32_t offset;
    uint32_t bytes;
};

// The most free ranges a heap of heap_bytes can have: two free ranges never
// touch, so at least one byte of a block lies between any two.  A list with
// room for as many never refuses a valid release.
constexpr uint32_t most_free_ranges(uint32_t heap_bytes) {
    return (heap_bytes + 1) / 2;
}

// Sorted by offset; two ranges never touch.  The ranges are kept in room
// that the list's owner provides.
struct FreeList {
    FreeRange* ranges;
    uint32_t capacity;
    uint32_t count;
};

// One free range of bytes at offset 0 (none when bytes is 0), the list kept
// in room for capacity ranges.
void free_list_reset(FreeList* list, FreeRange* room, uint32_t capacity, uint32_t bytes);
// Every free byte.
uint32_t free_list_total(const FreeList& list);
// First fit: takes bytes from the first range large enough; false if none is.
bool free_list_take(FreeList* list, uint16_t bytes, uint32_t* offset);
// Gives a range back, joined to its neighbours; false when it overlaps free
// memory, or when it would need another range and the room is full (never
// with room for most_free_ranges of the heap).
bool free_list_give(FreeList* list, uint32_t offset, uint32_t bytes);

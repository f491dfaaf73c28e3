// free_list.h -- the free parts of a heap of exact-size blocks, by offset.
// Plain freestanding code: the emulated PC and the DOS backend share it.
#pragma once

#include <stdint.h>

struct FreeRange {
    uint32_t offset;
    uint32_t bytes;
};

constexpr uint8_t max_free_ranges = 255;

// Sorted by offset; two ranges never touch.
struct FreeList {
    FreeRange ranges[max_free_ranges];
    uint8_t count;
};

// One free range of bytes at offset 0 (none when bytes is 0).
void free_list_reset(FreeList* list, uint32_t bytes);
// Every free byte.
uint32_t free_list_total(const FreeList& list);
// First fit: takes bytes from the first range large enough; false if none is.
bool free_list_take(FreeList* list, uint16_t bytes, uint32_t* offset);
// Gives a range back, joined to its neighbours; false when it overlaps free
// memory or the list has no room for another range.
bool free_list_give(FreeList* list, uint32_t offset, uint32_t bytes);

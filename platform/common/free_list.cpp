// free_list.cpp -- first-fit allocation of exact byte counts, and the
// release that joins a block to the free space around it.
#include "platform/common/free_list.h"

namespace {

void remove_range(FreeList* list, uint32_t index) {
    for (uint32_t i = index; i + 1 < list->count; ++i) list->ranges[i] = list->ranges[i + 1];
    --list->count;
}

// The first range that starts at or after offset; count when none does.
uint32_t first_from(const FreeList& list, uint32_t offset) {
    // Halves the span between low and high, which relies on the ranges being sorted by offset.
    uint32_t low = 0, high = list.count;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        if (list.ranges[middle].offset < offset)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

}  // namespace

void free_list_reset(FreeList* list, FreeRange* room, uint32_t capacity, uint32_t bytes) {
    list->ranges = room;
    list->capacity = capacity;
    list->count = 0;
    if (bytes == 0 || capacity == 0) return;
    list->ranges[0] = {0, bytes};
    list->count = 1;
}

uint32_t free_list_total(const FreeList& list) {
    uint32_t bytes = 0;
    for (uint32_t i = 0; i < list.count; ++i) bytes += list.ranges[i].bytes;
    return bytes;
}

bool free_list_take(FreeList* list, uint16_t bytes, uint32_t* offset) {
    for (uint32_t i = 0; i < list->count; ++i) {
        FreeRange& range = list->ranges[i];
        // A request for 0 bytes fits the first range and changes nothing, but fails when the list
        // is empty.
        if (range.bytes < bytes) continue;
        *offset = range.offset;
        // Cutting from the front keeps the order: taking 30 from {0, 100} yields offset 0 and
        // leaves {30, 70}.
        range.offset += bytes;
        range.bytes -= bytes;
        if (range.bytes == 0) remove_range(list, i);
        return true;
    }
    return false;
}

bool free_list_give(FreeList* list, uint32_t offset, uint32_t bytes) {
    FreeRange* ranges = list->ranges;
    uint32_t at = first_from(*list, offset);
    // Only the neighbours at - 1 and at need checking, as the ranges are sorted and apart. Both
    // checks come before any change, so a refusal leaves the list as it was.
    if (at > 0 && ranges[at - 1].offset + ranges[at - 1].bytes > offset) return false;
    if (at < list->count && offset + bytes > ranges[at].offset) return false;

    bool joins_before = at > 0 && ranges[at - 1].offset + ranges[at - 1].bytes == offset;
    bool joins_after = at < list->count && offset + bytes == ranges[at].offset;
    // The block fills the whole gap: giving 20 bytes at 10 between {0, 10} and {30, 10} leaves one
    // range {0, 40}.
    if (joins_before && joins_after) {
        ranges[at - 1].bytes += bytes + ranges[at].bytes;
        remove_range(list, at);
    } else if (joins_before) {
        ranges[at - 1].bytes += bytes;
    } else if (joins_after) {
        ranges[at].offset = offset;
        ranges[at].bytes += bytes;
    } else {
        // Only a block that touches no free range needs a new entry, so a full list still accepts
        // the joins above.
        if (list->count == list->capacity) return false;
        // Shifts from the end down, so that no range is overwritten before it is copied.
        for (uint32_t i = list->count; i > at; --i) ranges[i] = ranges[i - 1];
        ranges[at] = {offset, bytes};
        ++list->count;
    }
    return true;
}

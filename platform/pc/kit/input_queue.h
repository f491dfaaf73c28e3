// input_queue.h -- presses on their way from a host's events to the
// emulated PC: a host queues them as its events come and hands them out,
// oldest first, when the PC looks for input (host_take_input).
#pragma once

#include <stdint.h>

#include "platform/pc/host.h"

// Far more than anyone types between two looks of a program at its
// keyboard.
constexpr uint8_t input_capacity = 64;

struct InputQueue {
    HostInput items[input_capacity];
    uint8_t head;
    uint8_t count;
};

// Adds input after the rest; false when the queue is full and it is dropped.
bool input_queue_push(InputQueue* queue, HostInput input);
// Takes the oldest input; false when there is none.
bool input_queue_pop(InputQueue* queue, HostInput* input);

// input_queue.h -- presses on their way from a host's events to the
// emulated PC: a host queues them as its events come and hands them out,
// oldest first, when the PC looks for input (host_take_input); and the
// window's closes, which wait beside the presses, so that a burst of them
// never drops a close.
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
    uint8_t closes;        // the window's closes so far
    uint8_t closes_taken;  // and how many of them the PC has taken
};

// Adds input after the rest; false when the queue is full and it is dropped.
bool input_queue_push(InputQueue* queue, HostInput input);
// The window was closed.
void input_queue_close(InputQueue* queue);
// Whether anything waits to be taken.
bool input_queue_waiting(const InputQueue& queue);
// Takes a close not taken yet, else the oldest input; false when there is
// none.  The first close asks the PC to end the show as Esc does, and the
// closing wait, whatever its keyboard buffer holds; a later one ends the
// program at once, as Ctrl+Break does.
bool input_queue_pop(InputQueue* queue, HostInput* input);

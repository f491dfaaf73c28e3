// input_queue.cpp -- a ring of presses.
#include "platform/pc/kit/input_queue.h"

bool input_queue_push(InputQueue* queue, HostInput input) {
    if (queue->count == input_capacity) return false;
    queue->items[(queue->head + queue->count) % input_capacity] = input;
    ++queue->count;
    return true;
}

bool input_queue_pop(InputQueue* queue, HostInput* input) {
    if (queue->count == 0) return false;
    *input = queue->items[queue->head];
    queue->head = static_cast<uint8_t>((queue->head + 1) % input_capacity);
    --queue->count;
    return true;
}

// input_queue.cpp -- a ring of presses.
#include "platform/pc/kit/input_queue.h"

// Keeps presses in a fixed ring and the window's closes in two counts beside it, so that a full
// ring refuses a press but still leaves room for a close. input_queue_pop hands out waiting closes
// before any press.
bool input_queue_push(InputQueue* queue, HostInput input) {
    if (queue->count == input_capacity) return false;
    queue->items[(queue->head + queue->count) % input_capacity] = input;
    ++queue->count;
    return true;
}

void input_queue_close(InputQueue* queue) {
    if (queue->closes < UINT8_MAX) ++queue->closes;
}

bool input_queue_waiting(const InputQueue& queue) {
    return queue.count > 0 || queue.closes_taken < queue.closes;
}

bool input_queue_pop(InputQueue* queue, HostInput* input) {
    if (queue->closes_taken < queue->closes) {
        // The count is compared before it goes up: 0 gives Close, anything later CtrlBreak.
        HostInputKind kind = queue->closes_taken++ == 0 ? HostInputKind::Close : HostInputKind::CtrlBreak;
        *input = {kind, 0, 0};
        return true;
    }
    if (queue->count == 0) return false;
    *input = queue->items[queue->head];
    queue->head = static_cast<uint8_t>((queue->head + 1) % input_capacity);
    --queue->count;
    return true;
}

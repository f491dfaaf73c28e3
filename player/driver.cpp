// driver.cpp -- the life of a player around the show: the memory test,
// one block per picture loaded before the show, the release after it.
#include "player/loader.h"
#include "player/player.h"
#include "platform/platform.h"

uint8_t frame_index;

namespace {

PictureBlocks blocks;

uint32_t frame_block_bytes(const AnimationSet& set) {
    uint32_t bytes = 0;
    for (uint8_t layer = 0; layer < set.layer_count; ++layer) bytes += set.layers[layer].byte_size;
    return bytes;
}

// The memory message, written over the text screen as found; the key that
// ends the wait stays in the buffer.
[[noreturn]] void refuse_to_start() {
    set_text_cursor(1, 24);
    write_text(memory_message);
    while (!key_waiting()) {
    }
    end_program(memory_message_status);
}

void load_frames(const AnimationSet& set) {
    uint16_t last = static_cast<uint16_t>(set.frame_count - 1);
    frame_index = 0;
    for (;;) {
        // Every block of a frame exists before the frame's first file is opened.
        for (uint8_t layer = set.layer_count; layer-- > 0;)
            blocks.layers[frame_index][layer] = allocate_block(set.layers[layer].byte_size);
        uint16_t number = static_cast<uint16_t>(frame_index * set.frame_number_step);
        for (uint8_t layer = 0; layer < set.layer_count; ++layer) {
            const FrameLayer& frame_layer = set.layers[layer];
            load_image(blocks.layers[frame_index][layer],
                       frame_file_name(frame_layer.file_prefix, number), frame_layer.byte_size);
        }
        if (frame_index == last) break;
        ++frame_index;
    }
}

void release_frames(const AnimationSet& set) {
    uint16_t last = static_cast<uint16_t>(set.frame_count - 1);
    frame_index = 0;
    for (;;) {
        for (uint8_t layer = 0; layer < set.layer_count; ++layer)
            release_block(blocks.layers[frame_index][layer], set.layers[layer].byte_size);
        if (frame_index == last) break;
        ++frame_index;
    }
}

}  // namespace

uint32_t set_block_bytes(const AnimationSet& set) {
    uint32_t backdrop = set.backdrop_file != nullptr ? set.backdrop_size : 0;
    return backdrop + set.frame_count * frame_block_bytes(set);
}

void run_player(const AnimationSet& set) {
    // A run that passes the test must have room for every block, so the
    // bar is never below the blocks' total.
    uint32_t needed = set.memory_threshold;
    uint32_t total = set_block_bytes(set);
    if (total > needed) needed = total;
    if (free_memory() < needed) refuse_to_start();

    blocks.backdrop = nullptr;
    if (set.backdrop_file != nullptr) {
        blocks.backdrop = allocate_block(set.backdrop_size);
        load_image(blocks.backdrop, plain_file_name(set.backdrop_file), set.backdrop_size);
    }
    load_frames(set);

    run_animation(set, blocks);

    release_frames(set);
    if (blocks.backdrop != nullptr) release_block(blocks.backdrop, set.backdrop_size);
    end_program(0);
}

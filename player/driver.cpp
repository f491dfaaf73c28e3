// driver.cpp -- the life of a player around the show: the memory test,
// one block per picture loaded before the show in the set's load order,
// the release after it.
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

// Every picture in the set's load order; every block of a frame exists
// before the frame's first file is opened.
void load_pictures(const AnimationSet& set) {
    blocks.backdrop = nullptr;
    frame_index = 0;
    uint16_t count = set_picture_count(set);
    for (uint16_t index = 0; index < count; ++index) {
        SetPicture picture = set_picture(set, index);
        uint8_t* block;
        if (picture.frame < 0) {
            block = blocks.backdrop = allocate_block(picture.size);
        } else {
            frame_index = static_cast<uint8_t>(picture.frame);
            if (picture.layer == 0)
                for (uint8_t layer = set.layer_count; layer-- > 0;)
                    blocks.layers[frame_index][layer] = allocate_block(set.layers[layer].byte_size);
            block = blocks.layers[frame_index][picture.layer];
        }
        load_image(block, picture.name, picture.size);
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

    load_pictures(set);

    run_animation(set, blocks);

    release_frames(set);
    if (blocks.backdrop != nullptr) release_block(blocks.backdrop, set.backdrop_size);
    end_program(0);
}

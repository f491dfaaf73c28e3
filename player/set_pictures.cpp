// set_pictures.cpp -- frame file names and the load order of a set.
#include "player/set_pictures.h"

namespace {

// Returns the terminator's index, where the next call carries on; text past 12 characters is
// dropped.
uint8_t append(FileName* name, uint8_t at, const char* text) {
    while (*text != '\0' && at < sizeof name->text - 1) name->text[at++] = *text++;
    name->text[at] = '\0';
    return at;
}

}  // namespace

FileName plain_file_name(const char* name) {
    FileName result;
    append(&result, 0, name);
    return result;
}

FileName frame_file_name(const char* prefix, uint16_t number) {
    char digits[6];
    uint8_t count = 0;
    // Digits come out lowest first, so 170 is stored as 0, 7, 1 and reversed below; testing last
    // gives 0 its one digit.
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number = static_cast<uint16_t>(number / 10);
    } while (number != 0);
    char decimal[6];
    for (uint8_t i = 0; i < count; ++i) decimal[i] = digits[count - 1 - i];
    decimal[count] = '\0';

    FileName result;
    uint8_t at = append(&result, 0, prefix);
    at = append(&result, at, decimal);
    append(&result, at, ".img");
    return result;
}

uint16_t set_picture_count(const AnimationSet& set) {
    return static_cast<uint16_t>((set.backdrop_file != nullptr ? 1 : 0) + set.frame_count * set.layer_count);
}

SetPicture set_picture(const AnimationSet& set, uint16_t index) {
    SetPicture picture;
    if (set.backdrop_file != nullptr) {
        if (index == 0) {
            picture.name = plain_file_name(set.backdrop_file);
            picture.size = set.backdrop_size;
            picture.rect = set.backdrop_rect;
            picture.frame = -1;
            picture.layer = 0;
            return picture;
        }
        // The backdrop's place is taken off, so that index 1 becomes 0, the first layer of frame
        // 0.
        --index;
    }
    // Layers vary fastest: with two layers, 5 here is layer 1 of frame 2. A set needs at least one
    // layer, or this divides by zero.
    uint16_t frame = static_cast<uint16_t>(index / set.layer_count);
    uint8_t layer = static_cast<uint8_t>(index % set.layer_count);
    const FrameLayer& frame_layer = set.layers[layer];
    // File numbers advance by the set's step: frame 3 of prefix MTOR with step 10 is MTOR30.img.
    picture.name = frame_file_name(frame_layer.file_prefix, static_cast<uint16_t>(frame * set.frame_number_step));
    picture.size = frame_layer.byte_size;
    picture.rect = frame_layer.rect;
    picture.frame = static_cast<int16_t>(frame);
    picture.layer = layer;
    return picture;
}

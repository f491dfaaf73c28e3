// loader.cpp -- frame file names and one whole picture read per file.
#include "player/loader.h"

#include "platform/platform.h"

namespace {

// Writes text from index at and returns the index of the new terminator, so calls can be chained;
// characters beyond the twelfth are dropped silently.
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
    // The body runs once even for 0, giving "0". 170 yields 0, 7, 1, which the loop below
    // reverses; 65535 needs five digits and the terminator.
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

void load_image(uint8_t* buffer, FileName name, uint16_t size) {
    RecordFile file;
    // With the whole picture as the record length, the single record read below fills the buffer.
    uint16_t code = open_file(name.text, size, &file);
    if (code != 0) fatal_stop(code);
    code = read_block(file, buffer, 1);
    if (code != 0) fatal_stop(code);
    code = close_file(file);
    if (code != 0) fatal_stop(code);
}

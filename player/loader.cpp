// loader.cpp -- one whole picture read per file.
#include "player/loader.h"

#include "platform/platform.h"

void load_image(uint8_t* buffer, FileName name, uint16_t size) {
    RecordFile file;
    uint16_t code = open_file(name.text, size, &file);
    if (code != 0) fatal_stop(code);
    // The file was opened with size as its record length, so this one record is the whole picture.
    code = read_block(file, buffer, 1);
    if (code != 0) fatal_stop(code);
    code = close_file(file);
    if (code != 0) fatal_stop(code);
}

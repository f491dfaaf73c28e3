// loader.h -- image file names and the loading of one picture.
#pragma once

#include <stdint.h>

// A plain DOS file name: 8 characters, ".img" and the terminator.
struct FileName {
    char text[13];
};

// prefix, the decimal text of number, ".img".
FileName frame_file_name(const char* prefix, uint16_t number);

// Reads the first size bytes of the named file into buffer; any failure
// ends the program through fatal_stop with the code of the failed step.
void load_image(uint8_t* buffer, FileName name, uint16_t size);

// The name of a fixed file as a FileName.
FileName plain_file_name(const char* name);
